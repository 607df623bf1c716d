/*
 * Tests TDataFile, which keeps named sections that each hold named text values. WriteOut turns
 * them into a byte image, Save and Load move that image to and from disk, and ReadIn parses it
 * back into sections. Helpers write raw bytes into a temporary folder and read an image through
 * the data file's own byte cursor. Much of the API works on a selection: addHeader selects the new
 * section, and findHeader and findFlag with a true second argument select what they find. addFlag
 * adds to the selected section, and the getFlagValue reads use the selected value. Later groups
 * cover the four-byte big-endian fields, refusal of oversized counts, the bit-permuting scrambler
 * and a fuzz loop over damaged images.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datautil/TDataFile.h"
#include "datautil/TFastRandom.h"
#include "platform/Files.h"
#include "tests/TempPattern.h"

namespace {

// Owns a fresh folder made from a mkdtemp template and removes it, with everything inside, when
// the test ends; operator/ builds a path inside it.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = TempPattern("qvdata");
        // mkdtemp fills in the template's trailing characters in place; if it fails, the path
        // stays empty.
        char* d = mkdtemp(tmpl.data());
        path_ = d ? d : "";
    }
    // The command goes through the shell, so the path is wrapped in single quotes.
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Each int is narrowed to char, so 0x80 to 0xFF come out as the bytes with those bit patterns.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The 31 bytes of a file with section "main" holding "width" = "64".
const std::string kMainWidth = Bytes(
    {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x6d, 0x61, 0x69, 0x6e, 0x00, 0x00, 0x00, 0x01,
     0x00, 0x00, 0x00, 0x05, 0x77, 0x69, 0x64, 0x74, 0x68, 0x00, 0x00, 0x00, 0x02, 0x36, 0x34});

// The image's bytes, read through the data file's own reader.
std::string Image(TDataFile& d)
{
    // Rewinds first because the cursor may sit anywhere, for example at the end after WriteOut;
    // _ReadByte returns a negative value past the image's end, which ends the loop.
    d._seekFile(0);
    std::string s;
    for (int b = d._ReadByte(); b >= 0; b = d._ReadByte()) s += static_cast<char>(b);
    // Leaves the cursor at byte 0 again, so whatever reads or writes next starts from the
    // beginning.
    d._seekFile(0);
    return s;
}

// Writes the bytes to a file in the folder, replacing any earlier content under that name, and
// loads it; the result holds the bytes but has not parsed them until ReadIn.
std::shared_ptr<TDataFile> LoadBytes(const TempDir& dir, const std::string& bytes,
                                     const std::string& name = "in.dat")
{
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    return TDataFile::Load(dir / name);
}

// addHeader selects the new section, so the following addFlag lands in it; nothing is written to
// the path unless a caller saves.
std::shared_ptr<TDataFile> MainWidth(const std::string& path = "unused.dat")
{
    auto d = TDataFile::Create(path);
    d->addHeader("main");
    d->addFlag("width", "64");
    return d;
}

// The permutation built the slow, obvious way: each number goes to the
// (d + 1)-th position still free.
std::vector<int> NaiveKeyAllocation(int key, int bytes)
{
    // One position per bit of an image with the given byte count, so 31 bytes give 248 positions.
    int m = bytes * 8;
    auto gen = TFastRandom::Create(key);
    std::vector<int> r(m, -1);
    for (int j = 0; j < m; ++j) {
        // The j-th draw picks among the m - j positions still free; generateKeyAllocation must
        // consume the generator in this same order for the two results to agree.
        int d = gen->GetIntIn(0, m - 1 - j);
        for (int p = 0; p < m; ++p) {
            if (r[p] != -1) continue;
            // Counts down through the free positions only, so d = 0 takes the first free one.
            // Example with m = 4: j = 0 and d = 2 give r[2] = 0; then j = 1 and d = 2 pass
            // positions 0 and 1, skip the taken 2 and give r[3] = 1.
            if (d-- == 0) {
                r[p] = j;
                break;
            }
        }
    }
    return r;
}

// Takes the vector by value so that sorting leaves the caller's copy alone; after sorting, a
// permutation of 0..n-1 has each value equal to its index, and an empty vector passes.
bool IsPermutation(std::vector<int> a)
{
    std::sort(a.begin(), a.end());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != static_cast<int>(i)) return false;
    return true;
}

}  // namespace

// With no sections the image is only the four-byte section count; ReadIn parses that in-memory
// image even though nothing was saved.
TEST(TDataFile, EmptyFileIsFourZeroBytes)
{
    auto d = TDataFile::Create("unused.dat");
    EXPECT_EQ(d->_getbytesize(), 4);
    EXPECT_EQ(d->WriteOut(), 1);
    EXPECT_EQ(Image(*d), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(d->ReadIn(), 1);
    EXPECT_EQ(d->countHeaders(), 0);
}

// Save writes the image that WriteOut built, so WriteOut has to come first; Load only reads the
// bytes, and ReadIn is what turns them into sections.
TEST(TDataFile, WritesTheDocumentedBytesAndReadsThemBack)
{
    TempDir dir;
    auto d = MainWidth(dir / "out.dat");
    EXPECT_EQ(d->_getbytesize(), 31);
    EXPECT_EQ(d->WriteOut(), 1);
    EXPECT_EQ(d->getSize(), 31);
    EXPECT_EQ(Image(*d), kMainWidth);
    EXPECT_EQ(d->Save(), 1);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "out.dat"), kMainWidth);

    auto back = TDataFile::Load(dir / "out.dat");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFilename(), dir / "out.dat");
    EXPECT_EQ(back->countHeaders(), 0);  // not parsed until ReadIn
    EXPECT_EQ(back->ReadIn(), 1);
    // The second argument 1 makes each look-up select what it finds, and findFlag then searches
    // only the selected section.
    ASSERT_NE(back->findHeader("main", 1), nullptr);
    ASSERT_NE(back->findFlag("width", 1), nullptr);
    // The defaults passed to these reads are unused because a value is selected.
    EXPECT_EQ(back->getFlagValueInt(0), 64);
    EXPECT_EQ(back->getFlagValue(""), "64");
    EXPECT_EQ(back->getCurrentHeader()->GetName(), "main");
    EXPECT_EQ(back->getCurrentFlag()->getName(), "width");
}

// Every prefix from 0 to 30 bytes ends inside the only section, so ReadIn reports failure and
// keeps no section at all.
TEST(TDataFile, EveryProperPrefixFailsToRead)
{
    TempDir dir;
    for (size_t n = 0; n < kMainWidth.size(); ++n) {
        SCOPED_TRACE(n);
        auto d = LoadBytes(dir, kMainWidth.substr(0, n));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ReadIn(), 0);
        EXPECT_EQ(d->countHeaders(), 0);
    }
}

TEST(TDataFile, TrailingBytesAreIgnored)
{
    TempDir dir;
    // The count says one section, so the bytes after it are never read and their content does not
    // matter.
    auto d = LoadBytes(dir, kMainWidth + "trailing\xff\xff\xff\xff");
    ASSERT_EQ(d->ReadIn(), 1);
    ASSERT_EQ(d->countHeaders(), 1);
    d->findHeader("main", 1);
    d->findFlag("width", 1);
    EXPECT_EQ(d->getFlagValue(""), "64");
}

// Two sections are named "s", and the first holds two values named "v"; a look-up by name returns
// the last match, and the order survives writing and reading back.
TEST(TDataFile, DuplicateNamesAreAllWrittenAndTheLastIsFound)
{
    TempDir dir;
    auto d = TDataFile::Create(dir / "dup.dat");
    auto first = d->addHeader("s");
    d->addFlag("v", "one");
    auto v2 = d->addFlag("v", "two");
    auto second = d->addHeader("s");
    d->addFlag("v", "three");
    EXPECT_EQ(d->findHeader("s", 0), second);
    d->selectHeader(first);
    // selectHeader points findFlag at the first section, where the last "v" is the one holding
    // "two".
    EXPECT_EQ(d->findFlag("v", 0), v2);
    ASSERT_EQ(d->WriteOut(), 1);
    ASSERT_EQ(d->Save(), 1);

    auto back = TDataFile::Load(dir / "dup.dat");
    ASSERT_EQ(back->ReadIn(), 1);
    ASSERT_EQ(back->countHeaders(), 2);
    EXPECT_EQ(back->getHeader(0)->countFlags(), 2);
    EXPECT_EQ(back->getHeader(1)->countFlags(), 1);
    EXPECT_EQ(back->findHeader("s", 1), back->getHeader(1));
    back->findFlag("v", 1);
    EXPECT_EQ(back->getFlagValue(""), "three");
    back->selectHeader(back->getHeader(0));
    back->findFlag("v", 1);
    EXPECT_EQ(back->getFlagValue(""), "two");

    // Removing the last of a name uncovers the one before it.
    auto h0 = back->getHeader(0);
    // remFlag returns 1 when the value was in the section; afterwards the same look-up falls back
    // to the earlier value of that name.
    EXPECT_EQ(h0->remFlag(h0->getFlag(1)), 1);
    EXPECT_EQ(back->findFlag("v", 1)->getValue(), "one");
    EXPECT_EQ(h0->remFlag(h0->getFlag(0)), 1);
    EXPECT_EQ(back->findFlag("v", 1), nullptr);
    // v2 belongs to the first file, not to this re-read one, so removing it finds nothing and
    // returns 0.
    EXPECT_EQ(h0->remFlag(v2), 0);
    EXPECT_EQ(back->remHeader(back->getHeader(1)), 1);
    EXPECT_EQ(back->findHeader("s", 0), h0);
    EXPECT_EQ(back->remHeader(h0), 1);
    EXPECT_EQ(back->findHeader("s", 0), nullptr);
    // Removing a section that is already gone returns 0.
    EXPECT_EQ(back->remHeader(h0), 0);
}

// Names changed through the section or value object itself are seen by the next look-up, and the
// old name stops matching.
TEST(TDataFile, RenamingUpdatesTheLookUps)
{
    auto d = TDataFile::Create("unused.dat");
    auto h = d->addHeader("old");
    auto f = d->addFlag("a", "1");
    EXPECT_EQ(d->findHeader("old", 0), h);
    EXPECT_EQ(d->findFlag("a", 0), f);
    h->setName("new");
    f->setName("b");
    EXPECT_EQ(d->findHeader("old", 0), nullptr);
    EXPECT_EQ(d->findHeader("new", 0), h);
    EXPECT_EQ(d->findFlag("a", 0), nullptr);
    EXPECT_EQ(d->findFlag("b", 0), f);
    f->setValue("2");
    EXPECT_EQ(f->getValue(), "2");
    // A name compares exactly.
    EXPECT_EQ(d->findHeader("New", 0), nullptr);
}

// Each text goes into a fresh file's only section and is read back through every typed getter; the
// defaults 7, 9, 1.5f and 1.5 never appear, because a selected value is parsed even when it holds
// no number.
TEST(TDataFile, TypedReadsOfTheSelectedValue)
{
    struct Case {
        const char* text;
        int asInt;
        int asByte;
        float asFloat;
        double asDouble;
    };
    // Traced from the table: "$1F" reads as hex 31 and "%101" as binary 5, but neither as a float.
    // Leading spaces are skipped. As a byte, -5 becomes 251 (256 - 5) and 300 becomes 44 (300 -
    // 256). Integer reads stop at the point in "2.5" and "0.1". Text with no number, including the
    // empty text, gives 0.
    const Case cases[] = {
        {"$1F", 31, 31, 0.0f, 0.0}, {"%101", 5, 5, 0.0f, 0.0},       {"  -5", -5, 251, -5.0f, -5.0},
        {"abc", 0, 0, 0.0f, 0.0},   {"300", 300, 44, 300.0f, 300.0}, {"", 0, 0, 0.0f, 0.0},
        {"2.5", 2, 2, 2.5f, 2.5},   {"0.1", 0, 0, 0.1f, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = TDataFile::Create("unused.dat");
        d->addHeader("s");
        d->addFlag("k", c.text);
        ASSERT_NE(d->findFlag("k", 1), nullptr);
        EXPECT_EQ(d->getFlagValue("dflt"), c.text);
        EXPECT_EQ(d->getFlagValueInt(7), c.asInt);
        EXPECT_EQ(d->getFlagValueByte(9), c.asByte);
        EXPECT_EQ(d->getFlagValueFloat(1.5f), c.asFloat);
        EXPECT_EQ(d->getFlagValueDouble(1.5), c.asDouble);
    }
}

// Once no value is selected, each typed read hands back its default exactly as given, including
// INT_MIN, 200 as a byte and doubles with no short decimal form.
TEST(TDataFile, ReadsWithoutSelectedValueGiveTheDefaultUnchanged)
{
    auto d = MainWidth();
    d->findHeader("main", 1);
    d->findFlag("width", 1);
    EXPECT_EQ(d->getFlagValueInt(7), 64);
    // A look-up that finds nothing clears the selected value.
    EXPECT_EQ(d->findFlag("height", 1), nullptr);
    EXPECT_EQ(d->getCurrentFlag(), nullptr);
    EXPECT_EQ(d->getFlagValue("dflt"), "dflt");
    EXPECT_EQ(d->getFlagValueInt(7), 7);
    EXPECT_EQ(d->getFlagValueInt(INT_MIN), INT_MIN);
    EXPECT_EQ(d->getFlagValueByte(200), 200);
    EXPECT_EQ(d->getFlagValueFloat(0.15f), 0.15f);
    for (double v : {0.1, 1.0 / 3.0, 123456789.123456789, -2.5e-300}) {
        EXPECT_EQ(d->getFlagValueDouble(v), v);
    }
}

// The selection decides where addFlag puts a value; with no section selected it returns nullptr
// and adds nothing.
TEST(TDataFile, SelectionDecidesWhereValuesGo)
{
    auto d = TDataFile::Create("unused.dat");
    EXPECT_EQ(d->addFlag("orphan", "x"), nullptr);
    EXPECT_EQ(d->findFlag("orphan", 1), nullptr);
    auto a = d->addHeader("a");
    EXPECT_EQ(d->getCurrentHeader(), a);
    d->addFlag("in-a", "1");
    auto b = d->addHeader("b");
    auto fb = d->addFlag("in-b", "2");
    EXPECT_EQ(d->getCurrentFlag(), nullptr);  // adding does not select
    EXPECT_EQ(a->countFlags(), 1);
    EXPECT_EQ(b->countFlags(), 1);
    // findFlag looks only in the selected section.
    EXPECT_EQ(d->findFlag("in-a", 0), nullptr);
    EXPECT_EQ(d->findFlag("in-b", 0), fb);
    // Selecting a name that is not there selects none.
    EXPECT_EQ(d->findHeader("zzz", 1), nullptr);
    // A selecting look-up that fails clears the selection, so the next addFlag is refused.
    EXPECT_EQ(d->getCurrentHeader(), nullptr);
    EXPECT_EQ(d->addFlag("lost", "x"), nullptr);
    EXPECT_EQ(d->findHeader("zzz", 0), nullptr);

    EXPECT_EQ(d->countHeaders(), 2);
    EXPECT_EQ(d->getHeader(0), a);
    // Index look-ups outside 0..count-1 return nullptr.
    EXPECT_EQ(d->getHeader(-1), nullptr);
    EXPECT_EQ(d->getHeader(2), nullptr);
    EXPECT_EQ(b->getFlag(0), fb);
    EXPECT_EQ(b->getFlag(1), nullptr);
    EXPECT_EQ(b->getFlag(-1), nullptr);
    // Registering a null section or value is refused with 0.
    EXPECT_EQ(d->regHeader(nullptr, 1), 0);
    EXPECT_EQ(b->regFlag(nullptr), 0);

    // A section made without registering joins only when registered.
    auto loose = TFileHeader::Create("loose", d, 0);
    EXPECT_EQ(d->countHeaders(), 2);
    // regHeader with 0 adds the section to the list without selecting it, so the current section
    // stays empty.
    EXPECT_EQ(d->regHeader(loose, 0), 1);
    EXPECT_EQ(d->getCurrentHeader(), nullptr);
    EXPECT_EQ(d->findHeader("loose", 0), loose);
    // As with sections, a value created with 0 as its last argument does not join its section
    // until regFlag.
    auto looseFlag = TFileFlag::Create("k", "v", loose, 0);
    EXPECT_EQ(loose->countFlags(), 0);
    loose->regFlag(looseFlag);
    EXPECT_EQ(loose->findFlag("k"), looseFlag);
}

// The selection holds its own reference: the selected section and value stay readable after
// removal from the file, after Clear, and after ReadIn rebuilds the sections as new objects.
TEST(TDataFile, SelectionStaysUsableAfterRemoveClearAndReRead)
{
    TempDir dir;
    std::ofstream(dir / "in.dat", std::ios::binary) << kMainWidth;
    auto d = TDataFile::Load(dir / "in.dat");
    ASSERT_EQ(d->ReadIn(), 1);
    auto h = d->findHeader("main", 1);
    auto f = d->findFlag("width", 1);
    ASSERT_NE(f, nullptr);
    // Dropping the test's own handles shows that the selection alone keeps the removed section
    // usable.
    h.reset();
    f.reset();

    EXPECT_EQ(d->remHeader(d->getCurrentHeader()), 1);
    EXPECT_EQ(d->countHeaders(), 0);
    EXPECT_EQ(d->getCurrentHeader()->GetName(), "main");
    EXPECT_EQ(d->getFlagValue(""), "64");

    // ReadIn parses the image again even though the section list was emptied, because the image
    // bytes are kept apart from the parsed sections.
    EXPECT_EQ(d->ReadIn(), 1);
    d->Clear();
    EXPECT_EQ(d->getCurrentHeader()->GetName(), "main");
    EXPECT_EQ(d->getCurrentHeader()->countFlags(), 1);
    EXPECT_EQ(d->getFlagValueInt(0), 64);

    EXPECT_EQ(d->ReadIn(), 1);
    // The re-read section is a new object, so the selection still points at the detached old one.
    EXPECT_NE(d->findHeader("main", 0), d->getCurrentHeader());
    EXPECT_EQ(d->getCurrentFlag()->getValue(), "64");
    // The detached section still takes values without touching the file.
    EXPECT_NE(d->addFlag("extra", "1"), nullptr);
    EXPECT_EQ(d->findHeader("main", 0)->countFlags(), 1);
}

// A failed ReadIn keeps every section it finished before the damage, and name look-ups find only
// those sections.
TEST(TDataFile, PartialReadKeepsTheSectionsReadAndFindsThem)
{
    TempDir dir;
    auto d = TDataFile::Create(dir / "three.dat");
    d->addHeader("a");
    d->addFlag("x", "1");
    d->addHeader("b");
    d->addHeader("c");
    d->addFlag("y", "22");
    ASSERT_EQ(d->WriteOut(), 1);
    std::string full = Image(*d);

    // Cut inside the last section: "a" and "b" stay and can be looked up.
    auto cut = LoadBytes(dir, full.substr(0, full.size() - 1));
    // The cut removes the last byte of the last value, so section "c" is incomplete and dropped,
    // while "a" and "b" remain.
    EXPECT_EQ(cut->ReadIn(), 0);
    ASSERT_EQ(cut->countHeaders(), 2);
    EXPECT_EQ(cut->findHeader("a", 0), cut->getHeader(0));
    EXPECT_EQ(cut->findHeader("b", 0), cut->getHeader(1));
    EXPECT_EQ(cut->findHeader("c", 0), nullptr);
    EXPECT_EQ(cut->getHeader(0)->findFlag("x")->getValue(), "1");

    // The same after a look-up had already built the index.
    auto whole = LoadBytes(dir, full, "whole.dat");
    ASSERT_EQ(whole->ReadIn(), 1);
    ASSERT_NE(whole->findHeader("c", 0), nullptr);
    // _WriteByte overwrites the image in place at the cursor; these writes damage the tail so that
    // the last section no longer parses.
    whole->_seekFile(static_cast<int>(full.size()) - 1);
    whole->_WriteByte(0x80);  // last section's text length -> too long
    whole->_seekFile(static_cast<int>(full.size()) - 8);
    for (int i = 0; i < 4; ++i) whole->_WriteByte(0x7F);
    // The index that the earlier findHeader built must not leave "c" findable once the re-read
    // drops it.
    EXPECT_EQ(whole->ReadIn(), 0);
    ASSERT_EQ(whole->countHeaders(), 2);
    EXPECT_EQ(whole->findHeader("a", 0), whole->getHeader(0));
    EXPECT_EQ(whole->findHeader("c", 0), nullptr);
}

// _readBigShort reads four bytes with the first as the most significant, so {1, 2, 3, 4} gives
// 0x01020304; a set top bit or too few bytes gives a negative result.
TEST(TDataFile, BigEndianNumbers)
{
    TempDir dir;
    struct Case {
        std::string bytes;
        int64_t value;  // negative: any negative result
    };
    const Case cases[] = {
        {Bytes({0, 0, 0, 5}), 5},
        {Bytes({1, 2, 3, 4}), 0x01020304},
        {Bytes({0x7F, 0xFF, 0xFF, 0xFF}), INT_MAX},
        {Bytes({0x80, 0, 0, 0}), -1},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {Bytes({}), -1},
        {Bytes({0}), -1},
        // A missing last byte counts as -1 with weight 1.
        {Bytes({0, 0, 1}), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        auto d = LoadBytes(dir, c.bytes);
        int v = d->_readBigShort();
        if (c.value < 0) {
            EXPECT_LT(v, 0);
        } else {
            EXPECT_EQ(v, c.value);
        }
    }

    auto d = TDataFile::Create("unused.dat");
    // A 300-character name writes its length right after the four-byte section count as 0, 0, 1,
    // 0x2C, since 300 = 1 * 256 + 44.
    d->addHeader(std::string(300, 'x'));
    ASSERT_EQ(d->WriteOut(), 1);
    std::string img = Image(*d);
    EXPECT_EQ(img.substr(4, 4), Bytes({0, 0, 1, 0x2C}));
    // Each _writeBigShort call stores four bytes at the cursor, so these two calls overwrite the
    // first eight bytes of the image.
    d->_seekFile(0);
    for (int v : {0x7FFFFFFF, 0x00ABCDEF}) d->_writeBigShort(v);
    EXPECT_EQ(Image(*d).substr(0, 8), Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0xAB, 0xCD, 0xEF}));
}

// ReadIn returns 0 for any count or length that cannot fit in the bytes left, or that reaches
// 2^31.
TEST(TDataFile, OversizedCountsAndLengthsFailWithoutBuilding)
{
    TempDir dir;
    const std::string cases[] = {
        Bytes({0x80, 0, 0, 0}),                          // section count >= 2^31
        Bytes({0x7F, 0xFF, 0xFF, 0xFF}),                 // count larger than the file
        Bytes({0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xF0}),     // name length larger than the file
        Bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}),     // name length >= 2^31
        Bytes({0, 0, 0, 1, 0, 0, 0, 0, 0x7F, 0, 0, 0}),  // value count larger than the file
        Bytes({0, 0, 0, 1, 0, 0, 0, 0, 0x80, 0, 0, 0}),  // value count >= 2^31
        Bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x10, 0, 0, 0}),  // text length
        Bytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}),  // second section missing
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        auto d = LoadBytes(dir, bytes);
        EXPECT_EQ(d->ReadIn(), 0);
    }

    // A length of 9 is followed by only three bytes, so _readString sets error to 1 and returns
    // empty text.
    auto d = LoadBytes(dir, Bytes({0, 0, 0, 9, 'a', 'b', 'c'}));
    int error = 0;
    EXPECT_EQ(d->_readString(error), "");
    EXPECT_EQ(error, 1);
    // Seeking to byte 4 skips the length field. _readOnlyString reads a given count with no length
    // prefix; reading exactly to the end is allowed, but one byte more fails.
    d->_seekFile(4);
    error = 0;
    EXPECT_EQ(d->_readOnlyString(3, error), "abc");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(d->_endOfFile(), 1);
    d->_seekFile(4);
    EXPECT_EQ(d->_readOnlyString(4, error), "");
    EXPECT_EQ(error, 1);
}

// Each character is stored as one byte. The expected size is 4 for the section count, plus 4 + 4
// for the empty section's name length and value count, plus 4 + 4 for the empty value's two
// lengths. "Größe" adds 8 + 5, with ö and ß taking one byte each. The last value, with a
// one-character name and text, adds 8 + 1 + 1.
TEST(TDataFile, CharactersAreStoredAsSingleBytes)
{
    TempDir dir;
    auto d = TDataFile::Create(dir / "chars.dat");
    d->addHeader("");
    d->addFlag("", "");
    d->addHeader("Größe");
    d->addFlag("€", "Ā");  // codes above 255 keep their low 8 bits
    EXPECT_EQ(d->_getbytesize(), 4 + 8 + 8 + 8 + 5 + 8 + 1 + 1);
    ASSERT_EQ(d->WriteOut(), 1);
    std::string img = Image(*d);
    EXPECT_EQ(img.substr(0, 24),
              Bytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(img.substr(24, 5),
              "Gr\xF6\xDF"
              "e");
    ASSERT_EQ(d->Save(), 1);

    auto back = TDataFile::Load(dir / "chars.dat");
    ASSERT_EQ(back->ReadIn(), 1);
    EXPECT_EQ(back->getHeader(0)->GetName(), "");
    EXPECT_EQ(back->getHeader(0)->getFlag(0)->getValue(), "");
    EXPECT_EQ(back->getHeader(1)->GetName(), "Größe");
    // Read back, each stored byte becomes the character with that code: the euro sign kept 0xAC
    // and Ā kept 0x00, so the value is a single NUL.
    EXPECT_EQ(back->getHeader(1)->getFlag(0)->getName(), "¬");
    EXPECT_EQ(back->getHeader(1)->getFlag(0)->getValue(), std::string(1, '\0'));
}

// The cursor works only inside the image. At the end or before the start, reads return -1 and
// writes return 0, and no write grows the image.
TEST(TDataFile, ByteAccessStaysInsideTheImage)
{
    auto d = MainWidth();
    ASSERT_EQ(d->WriteOut(), 1);
    EXPECT_EQ(d->_endOfFile(), 1);  // writing stops at the end of the image
    d->_seekFile(0);
    EXPECT_EQ(d->_endOfFile(), 0);
    d->_seekFile(31);
    EXPECT_EQ(d->_endOfFile(), 1);
    EXPECT_EQ(d->_ReadByte(), -1);
    EXPECT_EQ(d->_WriteByte(1), 0);
    d->_seekFile(-3);
    EXPECT_EQ(d->_ReadByte(), -1);
    EXPECT_EQ(d->_WriteByte(1), 0);
    d->_seekFile(30);
    // Only the low 8 bits are stored, so 0x41 + 256 reads back as 0x41; the write also moves the
    // cursor to the end.
    EXPECT_EQ(d->_WriteByte(0x41 + 256), 1);
    EXPECT_EQ(d->_endOfFile(), 1);
    d->_seekFile(30);
    EXPECT_EQ(d->_ReadByte(), 0x41);
    EXPECT_EQ(Image(*d).size(), 31u);
    // setFilename returns empty text here and changes the name that Save will use.
    EXPECT_EQ(d->setFilename("elsewhere.dat"), "");
    EXPECT_EQ(d->GetFilename(), "elsewhere.dat");
}

// Load of a missing file gives nullptr. A Save into a folder that does not exist returns 0, and a
// later Save to a good path still works from the same image.
TEST(TDataFile, MissingFilesAndFailedSaves)
{
    TempDir dir;
    EXPECT_EQ(TDataFile::Load(dir / "missing.dat"), nullptr);
    auto d = MainWidth(dir / "no-such-folder/out.dat");
    ASSERT_EQ(d->WriteOut(), 1);
    EXPECT_EQ(d->Save(), 0);
    d->setFilename(dir / "out.dat");
    EXPECT_EQ(d->Save(), 1);
}

// generateKeyAllocation draws one position for every bit of the current image, so it is empty
// until WriteOut has built an image; equal keys give equal results on different objects.
TEST(TDataFileScrambler, KeyAllocationIsAFixedPermutation)
{
    for (int key : {0, 1, 12345, -7}) {
        SCOPED_TRACE(key);
        auto d = MainWidth();
        ASSERT_EQ(d->WriteOut(), 1);
        auto a = d->generateKeyAllocation(key);
        ASSERT_EQ(a.size(), 31u * 8);
        EXPECT_TRUE(IsPermutation(a));
        EXPECT_EQ(a, NaiveKeyAllocation(key, 31));
        EXPECT_TRUE(MainWidth()->generateKeyAllocation(key).empty());  // no image written yet
        auto other = MainWidth();
        other->WriteOut();
        EXPECT_EQ(other->generateKeyAllocation(key), a);
    }
    auto d = MainWidth();
    d->WriteOut();
    EXPECT_NE(d->generateKeyAllocation(1), d->generateKeyAllocation(2));
    // Key 0 yields the same permutation as the generator's default seed, matching how TFastRandom
    // replaces seed 0.
    EXPECT_EQ(d->generateKeyAllocation(0), NaiveKeyAllocation(TFastRandom::def_a_seed, 31));
}

// Bits are numbered from the least significant bit of byte 0 upward, and crypt moves bit i to
// position a[i]. With offset 1, bit 0 (0x01 in byte 0) goes to bit 1, and bit 15 (0x80 in byte 1)
// wraps to bit 0, turning {0x01, 0x80} into {0x03, 0x00}.
TEST(TDataFileScrambler, MovementShiftsBitsUpwards)
{
    TempDir dir;
    auto d = LoadBytes(dir, Bytes({0x01, 0x80}));
    auto a = d->generateMovementAllocation(1);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[15], 0);
    ASSERT_EQ(d->crypt(a), 1);
    EXPECT_EQ(Image(*d), Bytes({0x03, 0x00}));
    ASSERT_EQ(d->decrypt(a), 1);
    EXPECT_EQ(Image(*d), Bytes({0x01, 0x80}));

    // A pattern rearranges each block: bits 0..3 go to 1, 0, 3, 2.
    auto k = d->generateMovementKeyAllocation({1, 0, 3, 2});
    // Applied to {0x01, 0x80} after the decrypt: bit 0 goes to bit 1, giving 0x02, and bit 15, at
    // offset 3 in its block, goes to bit 14, giving 0x40.
    ASSERT_EQ(d->crypt(k), 1);
    EXPECT_EQ(Image(*d), Bytes({0x02, 0x40}));
}

// Every allocation must change the image, and its decrypt must restore it byte for byte; offsets
// of m + 3 and INT_MAX wrap around the bit count.
TEST(TDataFileScrambler, CryptThenDecryptRestoresEveryByte)
{
    TempDir dir;
    auto d = TDataFile::Create(dir / "secret.dat");
    d->addHeader("map");
    d->addFlag("width", "128");
    d->addFlag("name", "Neustadt");
    ASSERT_EQ(d->WriteOut(), 1);
    const std::string plain = Image(*d);
    // m is the number of bit positions in the image.
    const int m = d->getSize() * 8;

    std::vector<int> pattern = {3, 1, 0, 2, 7, 5, 4, 6};
    const std::vector<std::vector<int>> allocations = {
        d->generateKeyAllocation(99),
        d->generateKeyAllocation(0),
        d->generateMovementAllocation(5),
        d->generateMovementAllocation(m + 3),
        d->generateMovementAllocation(INT_MAX),
        d->generateMovementKeyAllocation(pattern),
        // Large entries wrap without overflowing.
        d->generateMovementKeyAllocation({INT_MAX, INT_MAX - 1}),
    };
    for (size_t i = 0; i < allocations.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->_checkAlloc(allocations[i]), 1);
        ASSERT_EQ(d->crypt(allocations[i]), 1);
        EXPECT_NE(Image(*d), plain);
        ASSERT_EQ(d->decrypt(allocations[i]), 1);
        EXPECT_EQ(Image(*d), plain);
    }

    // Writing scrambled and reading back with the same key.
    ASSERT_EQ(d->crypt(d->generateKeyAllocation(4711)), 1);
    // The scrambled image is what gets saved, so the loaded copy must be decrypted with the same
    // key before ReadIn can parse it.
    ASSERT_EQ(d->Save(), 1);
    auto back = TDataFile::Load(dir / "secret.dat");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->decrypt(back->generateKeyAllocation(4711)), 1);
    ASSERT_EQ(back->ReadIn(), 1);
    back->findHeader("map", 1);
    back->findFlag("name", 1);
    EXPECT_EQ(back->getFlagValue(""), "Neustadt");
}

// _checkAlloc checks only the length and range of the entries, while crypt and decrypt also refuse
// entries that send two bits to one place; every refused call returns 0 and leaves the image as it
// was.
TEST(TDataFileScrambler, AllocationsThatAreNotPermutationsAreRefused)
{
    auto d = MainWidth();
    ASSERT_EQ(d->WriteOut(), 1);
    const std::string plain = Image(*d);
    const int m = d->getSize() * 8;
    std::vector<int> good(m);
    std::iota(good.begin(), good.end(), 0);
    std::reverse(good.begin(), good.end());

    struct Case {
        const char* what;
        std::vector<int> allocation;
        int passesCheck;
    };
    std::vector<Case> cases;
    cases.push_back({"one entry too short", std::vector<int>(good.begin(), good.end() - 1), 0});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one entry too long", longer, 0});
    auto tooBig = good;
    tooBig[3] = m;
    cases.push_back({"entry past the end", tooBig, 0});
    auto negative = good;
    negative[0] = -1;
    cases.push_back({"negative entry", negative, 0});
    auto twice = good;
    twice[1] = twice[0];
    // Entries 0 and 1 both hold m - 1 here: each is in range, but together they are not a
    // permutation.
    cases.push_back({"two bits to one place", twice, 1});
    cases.push_back({"negative offset", d->generateMovementAllocation(-1), 0});
    cases.push_back({"empty pattern", d->generateMovementKeyAllocation({}), 0});
    cases.push_back({"pattern with a repeat", d->generateMovementKeyAllocation({0, 0}), 1});
    // 248 positions are not a multiple of 3: the last block wraps onto position 0.
    cases.push_back({"pattern not dividing", d->generateMovementKeyAllocation({2, 0, 1}), 1});
    cases.push_back({"nothing", {}, 0});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(d->_checkAlloc(c.allocation), c.passesCheck);
        EXPECT_EQ(d->crypt(c.allocation), 0);
        EXPECT_EQ(d->decrypt(c.allocation), 0);
        EXPECT_EQ(Image(*d), plain);
    }
    EXPECT_TRUE(d->generateMovementKeyAllocation({}).empty());
    // The reversed identity is a valid permutation and is accepted.
    EXPECT_EQ(d->crypt(good), 1);
}

// Thousands of random, cut and damaged images: reading never crashes, and
// whatever reads successfully writes back to exactly the bytes it was read from.
TEST(TDataFileFuzz, RandomAndDamagedImagesReadSafely)
{
    // Rounds cycle through four kinds: random bytes, an intact image of random sections, that
    // image cut at a random length, and that image with one to three bytes overwritten by edge
    // values.
    TempDir dir;
    auto rng = TFastRandom::Create(20240611);
    auto randomText = [&](int maxLen) {
        std::string s;
        int n = rng->GetIntIn(0, maxLen);
        // Characters stay below 128, so each one is a single byte in the image.
        for (int i = 0; i < n; ++i) s += static_cast<char>(rng->GetIntIn(0, 127));
        return s;
    };
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        int kind = round % 4;
        if (kind == 0) {
            int n = rng->GetIntIn(0, 40);
            for (int i = 0; i < n; ++i) bytes += static_cast<char>(rng->GetIntIn(0, 255));
        } else {
            auto src = TDataFile::Create("unused.dat");
            int sections = rng->GetIntIn(0, 3);
            for (int s = 0; s < sections; ++s) {
                src->addHeader(randomText(6));
                int values = rng->GetIntIn(0, 3);
                for (int v = 0; v < values; ++v) src->addFlag(randomText(5), randomText(8));
            }
            src->WriteOut();
            bytes = Image(*src);
            if (kind == 2) {
                bytes.resize(static_cast<size_t>(rng->GetIntIn(0, static_cast<int>(bytes.size()))));
            } else if (kind == 3) {
                int hits = rng->GetIntIn(1, 3);
                for (int h = 0; h < hits; ++h) {
                    int at = rng->GetIntIn(0, static_cast<int>(bytes.size()) - 1);
                    const int values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, rng->GetIntIn(0, 255)};
                    bytes[at] = static_cast<char>(values[rng->GetIntIn(0, 5)]);
                }
            }
        }
        SCOPED_TRACE(round);
        auto d = LoadBytes(dir, bytes);
        ASSERT_NE(d, nullptr);
        int ok = d->ReadIn();
        // Every section kept, even after a failed read, must be found again by its name; with
        // duplicate names the match may be a later section, so only the name is compared.
        for (int i = 0; i < d->countHeaders(); ++i) {
            auto h = d->findHeader(d->getHeader(i)->GetName(), 0);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->GetName(), d->getHeader(i)->GetName());
        }
        if (kind == 1) {
            EXPECT_EQ(ok, 1);
        }
        // A successful read consumed _getbytesize() bytes, which cannot exceed the input, and
        // writing the parsed sections must reproduce exactly that prefix without any trailing
        // bytes.
        if (ok) {
            ++parsed;
            int size = d->_getbytesize();
            ASSERT_LE(size, static_cast<int>(bytes.size()));
            ASSERT_EQ(d->WriteOut(), 1);
            EXPECT_EQ(Image(*d), bytes.substr(0, static_cast<size_t>(size)));
        }
    }
    // Kind 1 alone supplies 750 successful rounds, so passing this also needs some cut, damaged or
    // random input to parse.
    EXPECT_GT(parsed, 750);
}
