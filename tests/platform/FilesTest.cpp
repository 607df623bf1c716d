#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"

using namespace platform;

namespace {
std::string MakeTempDir()
{
    char tmpl[] = "/tmp/qvtestXXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? d : "";
}
void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}
}  // namespace

TEST(Files, DirectoryListingIsSortedCaseInsensitiveThenBytewise)
{
    std::string dir = MakeTempDir();
    for (const char* n : {"b.ini", "A.ini", "a.ini", "_x", "C"}) Touch(dir + "/" + n);
    auto list = ReadDir(dir);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"_x", "A.ini", "a.ini", "b.ini", "C"}));
    EXPECT_EQ(FileType(dir), FILETYPE_DIR);
    EXPECT_EQ(FileType(dir + "/C"), FILETYPE_FILE);
    EXPECT_EQ(FileType(dir + "/none"), FILETYPE_NONE);
    EXPECT_FALSE(ReadDir(dir + "/none"));
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, AtomicWriteLeavesOldFileWhenFolderIsMissing)
{
    std::string dir = MakeTempDir();
    std::string path = dir + "/f.bin";
    ASSERT_TRUE(WriteFileAtomic(path, std::string("\0\1\2", 3)));
    EXPECT_EQ(*ReadWholeFile(path), std::string("\0\1\2", 3));
    EXPECT_FALSE(WriteFileAtomic(dir + "/missing/f.bin", "x"));
    EXPECT_EQ(FileType(dir + "/missing"), FILETYPE_NONE);
    auto list = ReadDir(dir);
    EXPECT_EQ(list->size(), 1u);  // no temporary file left behind
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, StreamsReportSizeAndBytes)
{
    std::string dir = MakeTempDir();
    auto out = OutStream::Open(dir + "/s");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->WriteByte(0x41));
    EXPECT_TRUE(out->Write("BC"));
    EXPECT_TRUE(out->Close());
    auto in = InStream::Open(dir + "/s");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Size(), 3);
    EXPECT_EQ(in->ReadByte(), 'A');
    EXPECT_EQ(in->ReadByte(), 'B');
    EXPECT_EQ(in->ReadByte(), 'C');
    EXPECT_EQ(in->ReadByte(), -1);
    EXPECT_FALSE(InStream::Open(dir));
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, DateTextUsesEnglishMonths)
{
    std::string d = CurrentDate();
    ASSERT_EQ(d.size(), 11u);
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_NE(months.find(d.substr(3, 3)), std::string::npos) << d;
}

TEST(Clock, ManualClockIsInjected)
{
    ManualClock clock(5000);
    EXPECT_EQ(Millisecs(), 5000);
    clock.Advance(125);
    EXPECT_EQ(Millisecs(), 5125);
    EXPECT_EQ(MillisecsDiff(static_cast<int>(0x80000010u), 0x7ffffff0), 0x20);
}

TEST(Random, SeedReadBackContinuesTheSequence)
{
    SeedRnd(1234);
    Rand(1, 6);
    int seed = RndSeed();
    int a = Rand(0, 1000000), b = Rand(0, 1000000);
    SeedRnd(seed);
    EXPECT_EQ(Rand(0, 1000000), a);
    EXPECT_EQ(Rand(0, 1000000), b);
    for (int i = 0; i < 1000; ++i) {
        int v = Rand(3, -2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
    }
    EXPECT_EQ(Rand(7, 7), 7);
    int lo = Rand(INT32_MIN, INT32_MAX);
    (void)lo;
}
