/*
 * Tests TByte, TBit and TFile. A TByte is made of eight TBit objects that can be swapped and
 * shared between bytes, and it converts to and from binary and hex text. A TFile holds its image
 * as a list of TByte handles, where an entry may be empty, and loads it from and saves it to a
 * path. The editing tests check that indexes outside the image are ignored. The disk tests check
 * round trips of every byte value and that a failed Save leaves the old file in place.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "datautil/TArrayList.h"
#include "datautil/TFile.h"
#include "platform/Files.h"
#include "tests/TempPattern.h"

namespace {

// The same temporary folder helper as in the data file tests, plus path() for tests that inspect
// the folder itself.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = TempPattern("qvfile");
        char* d = mkdtemp(tmpl.data());
        path_ = d ? d : "";
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteRaw(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string AllByteValues()
{
    std::string s;
    for (int v = 0; v < 256; ++v) s += static_cast<char>(v);
    return s;
}

// The values of the image's entries, -1 for an empty one.
std::vector<int> Values(TFile& f)
{
    std::vector<int> out;
    // Entries left empty by setSize are mapped to -1 instead of being dereferenced.
    for (const auto& b : f.getByteArray()) out.push_back(b ? b->GetValue() : -1);
    return out;
}

}  // namespace

TEST(TByte, ConversionsFromAndToText)
{
    auto b = TByte::Create(65);
    EXPECT_EQ(b->GetValue(), 65);
    EXPECT_EQ(b->getBinary(), "01000001");
    EXPECT_EQ(b->getHex(), "41");
    // getHex pads to two uppercase digits, so 15 gives "0F".
    EXPECT_EQ(TByte::Create(15)->getHex(), "0F");
    EXPECT_EQ(TByte::Create(160)->getHex(), "A0");
    EXPECT_EQ(TByte::Create(0)->getBinary(), "00000000");
    EXPECT_EQ(TByte::Create(255)->getBinary(), "11111111");

    struct Case {
        bool hex;
        const char* text;
        int value;
    };
    // Hex text reads at most two digits, so "1FF" gives 0x1F = 31; lowercase and other letters
    // count as 0, as "a0", "0f" and "G7" show. Binary text reads at most eight characters, so
    // "111100001" gives 240; in this table '2' and '9' count as one and letters as zero.
    const Case cases[] = {
        {true, "41", 65},
        {true, "a0", 0},
        {true, "A0", 160},
        {true, "F", 15},
        {true, "", 0},
        {true, "1FF", 31},
        {true, "FF", 255},
        {true, "G7", 7},
        {true, "0f", 0},
        {false, "1000001", 65},
        {false, "111100001", 240},
        {false, "101", 5},
        {false, "2", 1},
        {false, "", 0},
        {false, "x1", 1},
        {false, "11111111", 255},
        {false, "9000000a", 128},
        {false, "ä1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hex ? "hex " : "binary ") + c.text);
        auto byte = c.hex ? TByte::fromHex(c.text) : TByte::fromBinary(c.text);
        EXPECT_EQ(byte->GetValue(), c.value);
    }
}

// Non-negative values keep their low 8 bits (511 gives 255, 0x12345678 gives 0x78), and any
// negative value becomes 0. This holds both for SetValue, which returns 0, and for Create.
TEST(TByte, SetValueKeepsLowBitsAndClearsNegatives)
{
    const std::pair<int, int> cases[] = {{0, 0},    {1, 1},    {200, 200},        {255, 255},
                                         {256, 0},  {257, 1},  {511, 255},        {-1, 0},
                                         {-300, 0}, {-256, 0}, {0x12345678, 0x78}};
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        auto b = TByte::Create(255);
        EXPECT_EQ(b->SetValue(in), 0);
        EXPECT_EQ(b->GetValue(), out);
        EXPECT_EQ(TByte::Create(in)->GetValue(), out);
    }
}

TEST(TByte, BitsAreObjectsThatCanBeMovedAndShared)
{
    auto b = TByte::Create(0b10);
    // getBit and SetBit take a non-negative index modulo 8, so 9 means bit 1; a negative index
    // gives nullptr or changes nothing.
    EXPECT_EQ(b->getBit(9), b->getBit(1));
    EXPECT_EQ(b->getBit(9)->GetValue(), 1);
    EXPECT_EQ(b->getBit(-1), nullptr);

    auto one = TBit::Create(7);
    EXPECT_EQ(one->GetValue(), 1);
    // SetBit stores the given TBit object itself, so that object's value becomes that bit of the
    // byte.
    EXPECT_EQ(b->SetBit(8, one), 0);
    EXPECT_EQ(b->getBit(0), one);
    EXPECT_EQ(b->GetValue(), 3);

    // Negative indexes and missing bits change nothing.
    b->SetBit(-1, TBit::Create(1));
    b->SetBit(5, nullptr);
    EXPECT_EQ(b->GetValue(), 3);

    auto other = TByte::Create(0);
    // The same TBit now sits in two bytes, so setting it to 0 changes both of them.
    other->SetBit(7, one);
    EXPECT_EQ(other->GetValue(), 128);
    one->SetValue(0);
    EXPECT_EQ(b->GetValue(), 2);
    EXPECT_EQ(other->GetValue(), 0);

    // clone copies the bits as new objects, so the copy changes independently of the original.
    auto copy = b->clone();
    EXPECT_EQ(copy->GetValue(), 2);
    EXPECT_NE(copy->getBit(1), b->getBit(1));
    copy->SetValue(0);
    EXPECT_EQ(b->GetValue(), 2);
    auto bitCopy = b->getBit(1)->clone();
    EXPECT_NE(bitCopy, b->getBit(1));
    EXPECT_EQ(bitCopy->GetValue(), 1);
}

TEST(TFile, EditingTheImage)
{
    auto f = TFile::Create("unused");
    EXPECT_EQ(f->getSize(), 0);
    auto b1 = TByte::Create(1);
    auto b2 = TByte::Create(2);
    auto b3 = TByte::Create(3);
    f->addByteAtLast(b2);
    f->addByteAtFirst(b1);
    f->addByteAtLast(b3);
    EXPECT_EQ(Values(*f), (std::vector<int>{1, 2, 3}));

    struct Case {
        int index;
        std::vector<int> afterInsert;
        std::vector<int> afterRemove;
    };
    // addByteAtPos ignores a negative index and appends when the index is at or past the end;
    // removeByte ignores any index outside the image.
    const Case cases[] = {
        {-1, {1, 2, 3}, {1, 2, 3}},   {0, {9, 1, 2, 3}, {2, 3}},    {1, {1, 9, 2, 3}, {1, 3}},
        {3, {1, 2, 3, 9}, {1, 2, 3}}, {7, {1, 2, 3, 9}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto g = TFile::Create("unused");
        for (auto& b : {b1, b2, b3}) g->addByteAtLast(b);
        g->addByteAtPos(TByte::Create(9), c.index);
        EXPECT_EQ(Values(*g), c.afterInsert);
        auto h = TFile::Create("unused");
        for (auto& b : {b1, b2, b3}) h->addByteAtLast(b);
        h->removeByte(c.index);
        EXPECT_EQ(Values(*h), c.afterRemove);
    }

    EXPECT_EQ(f->GetByte(1), b2);
    // findByte and containsByte compare objects, not values, so a byte with an equal value is not
    // found.
    EXPECT_EQ(f->findByte(b3), 2);
    EXPECT_EQ(f->containsByte(b3), 1);
    auto lookalike = TByte::Create(3);
    EXPECT_EQ(f->containsByte(lookalike), 0);
    EXPECT_EQ(f->findByte(lookalike), -1);
    f->SetByte(lookalike, 2);
    EXPECT_EQ(f->GetByte(2), lookalike);

    // The array handed out is the image itself.
    f->getByteArray().pop_back();
    EXPECT_EQ(f->getSize(), 2);

    // toArrayList returns a separate list, so adding to it leaves the file alone until
    // fromArrayList, which takes over the same byte objects.
    auto list = f->toArrayList();
    list->AddLast(TByte::Create(4));
    EXPECT_EQ(f->getSize(), 2);
    f->fromArrayList(list);
    EXPECT_EQ(Values(*f), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(f->GetByte(0), b1);

    // setSize discards the current entries and leaves that many empty ones; a negative size gives
    // an empty image.
    f->setSize(2);
    EXPECT_EQ(Values(*f), (std::vector<int>{-1, -1}));
    f->setSize(-4);
    EXPECT_EQ(f->getSize(), 0);
    f->setByteArray({b3, b1});
    EXPECT_EQ(Values(*f), (std::vector<int>{3, 1}));
    f->Clear();
    EXPECT_EQ(f->getSize(), 0);
    EXPECT_EQ(f->setFilename("other"), 0);
    EXPECT_EQ(f->GetFilename(), "other");
}

TEST(TFile, IndexesOutsideTheImageAreIgnored)
{
    auto f = TFile::Create("unused");
    f->addByteAtLast(TByte::Create(5));
    f->addByteAtLast(TByte::Create(6));
    // The cases include both ends of the int range.
    for (int i : {-2147483647 - 1, -1, 2, 3, 2147483647}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->GetByte(i), nullptr);
        EXPECT_EQ(f->SetByte(TByte::Create(7), i), 0);
        EXPECT_EQ(Values(*f), (std::vector<int>{5, 6}));
    }
}

TEST(TFile, ReadInAndSaveRoundTripEveryByteValue)
{
    TempDir dir;
    // Two copies of every byte value 0..255 must load as those values and save back unchanged.
    std::string bytes = AllByteValues() + AllByteValues();
    WriteRaw(dir / "in.bin", bytes);
    auto f = TFile::Load(dir / "in.bin");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->getSize(), 512);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(f->GetByte(i)->GetValue(), i % 256);
    f->setFilename(dir / "out.bin");
    EXPECT_EQ(f->Save(), 1);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "out.bin"), bytes);

    // Empty entries are written as 0.
    f->setSize(3);
    f->SetByte(TByte::Create(0x41), 1);
    EXPECT_EQ(f->Save(), 1);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "out.bin"), std::string("\0A\0", 3));

    // An empty file loads as an empty image, and saving that image still creates a regular, empty
    // file.
    WriteRaw(dir / "empty.bin", "");
    auto e = TFile::Load(dir / "empty.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getSize(), 0);
    e->setFilename(dir / "empty-out.bin");
    EXPECT_EQ(e->Save(), 1);
    EXPECT_EQ(platform::FileType(dir / "empty-out.bin"), platform::FILETYPE_FILE);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "empty-out.bin"), "");
}

// Load returns nullptr both for a missing path and for a folder; ReadIn on such a path returns 0
// and leaves the image in memory as it was.
TEST(TFile, ReadInOfAnUnreadablePathKeepsTheImage)
{
    TempDir dir;
    EXPECT_EQ(TFile::Load(dir / "missing.bin"), nullptr);
    EXPECT_EQ(TFile::Load(dir.path()), nullptr);
    auto f = TFile::Create(dir / "missing.bin");
    f->addByteAtLast(TByte::Create(42));
    EXPECT_EQ(f->ReadIn(), 0);
    EXPECT_EQ(Values(*f), (std::vector<int>{42}));
}

TEST(TFile, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    const std::string old = "old contents";
    auto f = TFile::Create(dir / "target.bin");
    // Create keeps the low 8 bits of i, and the image holds 4096 entries.
    for (int i = 0; i < 4096; ++i) f->addByteAtLast(TByte::Create(i));

    // A write that fails part-way: the file size limit stops it after 16 bytes.
    WriteRaw(dir / "target.bin", old);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; ignoring it makes the
    // write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = f->Save();
    // The limit and the signal handler are restored right after the one Save, before any check
    // could stop the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "target.bin"), old);
    EXPECT_EQ(platform::ReadDir(dir.path())->size(), 1u);  // no temporary file left

    // A folder that does not exist.
    f->setFilename(dir / "missing/target.bin");
    EXPECT_EQ(f->Save(), 0);

    // A target that cannot be replaced (a non-empty folder).
    std::system(("mkdir -p '" + (dir / "sub") + "' && touch '" + (dir / "sub/keep") + "'").c_str());
    f->setFilename(dir / "sub");
    // Replacing a non-empty folder fails, and the folder's content is kept.
    EXPECT_EQ(f->Save(), 0);
    EXPECT_EQ(platform::FileType(dir / "sub/keep"), platform::FILETYPE_FILE);

    // And the same image saves fine where it can.
    f->setFilename(dir / "target.bin");
    EXPECT_EQ(f->Save(), 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "target.bin")->size(), 4096u);
}
