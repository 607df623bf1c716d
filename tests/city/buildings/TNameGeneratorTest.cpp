#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "city/buildings/TNameGenerator.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/city/TempDir.h"

namespace {

std::vector<std::pair<std::string, int>> Entries(const TNameGenerator& generator)
{
    std::vector<std::pair<std::string, int>> out;
    for (const auto& entry : generator.source) out.emplace_back(entry->Name, entry->weight);
    return out;
}

std::vector<std::string> Expanded(const TNameGenerator& generator)
{
    std::vector<std::string> out;
    for (const auto& entry : generator.names) out.push_back(entry->Name);
    return out;
}

}  // namespace

TEST(TNameGeneratorTest, ReadsNamesAndWeightsByTheFileRules)
{
    using E = std::vector<std::pair<std::string, int>>;
    const struct {
        std::string text;
        E entries;
    } cases[] = {
        // Every line ends in the default weight, so a trailing empty name is always there.
        {"Anna\nBert(3)\n", E{{"Anna", 1}, {"Bert", 3}, {"", 1}}},
        {"Carla, Dora(2)\r\n", E{{"Carla", 1}, {"Dora", 2}, {"", 1}}},
        // A name without "(" that starts with a digit weighs that digit.
        {"7Zwerge, Emil\n", E{{"7Zwerge", 7}, {"Emil", 1}, {"", 1}}},
        // Hexadecimal and binary weights, as the game's text-to-integer reads them.
        {"Fritz($A)\nGerd(%101)\n", E{{"Fritz", 10}, {"Gerd", 5}, {"", 1}}},
        // Weights of 0 or below count as 1.
        {"Hans(0)\nIda(-4)\n", E{{"Hans", 1}, {"Ida", 1}, {"", 1}}},
        // White space around a name goes; an empty line is an empty name.
        {"  Jan \t(2)\n\nKai", E{{"Jan", 2}, {"", 1}, {"Kai", 1}, {"", 1}}},
        // A zero byte ends a line like a line feed.
        {std::string("Lea\0Max(2)", 10), E{{"Lea", 1}, {"Max", 2}, {"", 1}}},
        // A leading UTF-8 byte order mark is skipped; CR line ends end lines.
        {"\xEF\xBB\xBFNora\r\nOtto(2)\r\n", E{{"Nora", 1}, {"Otto", 2}, {"", 1}}},
        {"Paul\rQuirin(3)\r", E{{"Paul", 1}, {"Quirin", 3}, {"", 1}}},
        // ISO 8859-1 on disk becomes UTF-8.
        {"M\xFCller(2)\n", E{{"M\xC3\xBCller", 2}, {"", 1}}},
    };
    for (const auto& c : cases) {
        const auto generator = TNameGenerator::CreateFromText(c.text);
        ASSERT_TRUE(generator) << c.text;
        EXPECT_EQ(Entries(*generator), c.entries) << c.text;
    }
}

TEST(TNameGeneratorTest, ExpandsByWeightAndPicksByIndex)
{
    const auto generator = TNameGenerator::CreateFromText("Anna\nBert(3)\n");
    ASSERT_TRUE(generator);
    EXPECT_EQ(Expanded(*generator), (std::vector<std::string>{"Anna", "Bert", "Bert", "Bert", ""}));
    EXPECT_EQ(generator->pickName(0.0f), "Anna");
    EXPECT_EQ(generator->pickName(0.99f), "Bert");
    EXPECT_EQ(generator->pickName(1.0f), "");
    // The random draw can land marginally above 1 (and a bad value below 0):
    // the index stays inside the table.
    EXPECT_EQ(generator->pickName(1.0001f), "");
    EXPECT_EQ(generator->pickName(1.5f), "");
    EXPECT_EQ(generator->pickName(-0.5f), "Anna");
    EXPECT_EQ(TNameGenerator::Create({})->pickName(0.5f), "");
}

TEST(TNameGeneratorTest, WeightsFillTheTableInFileOrderUpToItsBound)
{
    // Large weights count as read while they fit.
    const auto big = TNameGenerator::CreateFromText("Anna(5000)\nBert\n");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->names.size(), 5002u);
    EXPECT_EQ(big->pickName(0.9995f), "Anna");
    EXPECT_EQ(big->pickName(0.9999f), "Bert");

    // Weights past the bound count as the bound: the table fills in file
    // order and stops there.
    const auto huge = TNameGenerator::CreateFromText("Meier(2000000000)\nBig($7FFFFFFF)\n");
    ASSERT_TRUE(huge);
    EXPECT_EQ(Entries(*huge), (std::vector<std::pair<std::string, int>>{
                                  {"Meier", 1000000}, {"Big", 1000000}, {"", 1}}));
    EXPECT_EQ(static_cast<int>(huge->names.size()), TNameGenerator::maxNames);
    EXPECT_EQ(huge->pickName(1.0f), "Meier");

    std::string many;
    for (int i = 0; i < 500; ++i) {
        many += 'N';
        many += std::to_string(i);
        many += "(3000)\n";
    }
    const auto capped = TNameGenerator::CreateFromText(many);
    ASSERT_TRUE(capped);
    ASSERT_EQ(capped->names.size(), 1000000u);
    EXPECT_EQ(capped->pickName(0.0f), "N0");
    // 333 names of 3000 leave room for 1000 of the next.
    EXPECT_EQ(capped->pickName(1.0f), "N333");
    EXPECT_EQ(capped->names[999000 - 1]->Name, "N332");
}

TEST(TNameGeneratorTest, OversizedFilesAreReadUpToTheBoundWithAWarning)
{
    TempDir dir;
    const std::string path = dir / "name.dat";
    const std::string longName(3u << 20, 'x');
    ASSERT_TRUE(platform::WriteFileAtomic(path, "Anna\r\n" + longName + "\r\nZora\r\n"));
    testing::internal::CaptureStderr();
    const auto generator = TNameGenerator::CreateFromFile(path);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(generator);
    // The first MiB: the first line and the part of the second that fits.
    EXPECT_EQ(Entries(*generator),
              (std::vector<std::pair<std::string, int>>{
                  {"Anna", 1}, {std::string(TNameGenerator::maxFileBytes - 6, 'x'), 1}, {"", 1}}));
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find("only its first 1048576 bytes are read"), std::string::npos) << log;

    // Weights past the table's bound: the file and the last name that fits.
    ASSERT_TRUE(platform::WriteFileAtomic(path, "Meier(2000000000)\r\nAnna\r\n"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(TNameGenerator::CreateFromFile(path));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(path + ": the weights add up to 2000000002"), std::string::npos) << log;
    EXPECT_NE(log.find("up to \"Meier\""), std::string::npos) << log;

    // A file like the shipped one reads without a word.
    ASSERT_TRUE(platform::WriteFileAtomic(path, "M\xFCller(8)\r\nSchmidt(7)\r\nBauer\r\n"));
    testing::internal::CaptureStderr();
    const auto real = TNameGenerator::CreateFromFile(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->names.size(), 17u);
}

// A weight is read whole, not wrapped to 32 bits: one past the table's bound
// counts as the bound, and the warnings give the figures as written, or say
// that they do not fit 64 bits, instead of wrapped ones.
TEST(TNameGeneratorTest, WeightsBeyondTheBoundCountAsTheBoundAndAreTold)
{
    using E = std::vector<std::pair<std::string, int>>;
    const std::string table = "more than the name table holds (1000000)";
    const struct {
        std::string text;
        E entries;
        std::vector<std::string> warnings;  // in this order, one line each
    } cases[] = {
        // Wrapped to 32 bits this was 1661992959.
        {"Meier(99999999999999999999)\nAnna\n",
         E{{"Meier", 1000000}, {"Anna", 1}, {"", 1}},
         {": the weight of \"Meier\" (a number too large for 64 bits) is " + table +
              "; it counts as 1000000",
          ": the weights add up to a number too large for 64 bits, " + table +
              "; it is filled in file order up to \"Meier\""}},
        // Wrapped to 32 bits this was 705032704.
        {"Meier(5000000000)\n",
         E{{"Meier", 1000000}, {"", 1}},
         {": the weight of \"Meier\" (5000000000) is " + table + "; it counts as 1000000",
          ": the weights add up to 5000000001, " + table}},
        // 2^64, which wraps to 0 in 64 bits.
        {"Meier(18446744073709551616)\n",
         E{{"Meier", 1000000}, {"", 1}},
         {": the weight of \"Meier\" (a number too large for 64 bits) is " + table,
          ": the weights add up to a number too large for 64 bits"}},
        // Each weight fits 64 bits, their sum does not.
        {"Max($7FFFFFFFFFFFFFFF)\nMoritz(2)\n",
         E{{"Max", 1000000}, {"Moritz", 2}, {"", 1}},
         {": the weight of \"Max\" (9223372036854775807) is " + table,
          ": the weights add up to a number too large for 64 bits"}},
        // Read whole, 32 set bits are a large weight, not -1.
        {"Ulf($FFFFFFFF)\n",
         E{{"Ulf", 1000000}, {"", 1}},
         {": the weight of \"Ulf\" (4294967295) is " + table,
          ": the weights add up to 4294967296, " + table}},
        {"A(2000000),B(3000000),C\n",
         E{{"A", 1000000}, {"B", 1000000}, {"C", 1}, {"", 1}},
         {": 2 weights are " + table + " and count as 1000000, the first that of \"A\" (2000000)",
          ": the weights add up to 5000002, " + table +
              "; it is filled in file order up to \"A\""}},
        // The bound itself is no weight beyond it; the sum still is.
        {"Anna(1000000)\n",
         E{{"Anna", 1000000}, {"", 1}},
         {": the weights add up to 1000001, " + table}},
        // Below 1 is 1, however far below; told like the weights beyond the bound.
        {"Ida(-99999999999999999999)\nJo(-9223372036854775808)\n",
         E{{"Ida", 1}, {"Jo", 1}, {"", 1}},
         {": 2 weights are below 1 and count as 1, the first that of \"Ida\" (a negative number "
          "too large for 64 bits)"}},
        {"Hans(0)\nAnna\n",
         E{{"Hans", 1}, {"Anna", 1}, {"", 1}},
         {": the weight of \"Hans\" (0) is below 1; it counts as 1"}},
        {"Kai(-9223372036854775808)\n",
         E{{"Kai", 1}, {"", 1}},
         {": the weight of \"Kai\" (-9223372036854775808) is below 1; it counts as 1"}},
        // An entry without "(" but with ")" reads its own start as its weight.
        {"Ulf(-$10), 0) Udo, Bert\n",
         E{{"Ulf", 1}, {"0) Udo", 1}, {"Bert", 1}, {"", 1}},
         {": 2 weights are below 1 and count as 1, the first that of \"Ulf\" (-16)"}},
        // Both kinds in one file, each in its own warning; below 1 counts as 1 in the sum.
        {"Max(2000000)\nMia(-3)\n",
         E{{"Max", 1000000}, {"Mia", 1}, {"", 1}},
         {": the weight of \"Max\" (2000000) is " + table,
          ": the weight of \"Mia\" (-3) is below 1; it counts as 1",
          ": the weights add up to 2000002, " + table}},
        // No weight written is no slip: a name that starts with "0" or "-", a
        // weight without digits.
        {"0815, -Anna\nBert()\n", E{{"0815", 1}, {"-Anna", 1}, {"Bert", 1}, {"", 1}}, {}},
    };
    TempDir dir;
    const std::string path = dir / "name.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(platform::WriteFileAtomic(path, c.text));
        testing::internal::CaptureStderr();
        const auto generator = TNameGenerator::CreateFromFile(path);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(generator);
        EXPECT_EQ(Entries(*generator), c.entries);
        const std::vector<std::string> lines = platform::Split(log, "\n");
        ASSERT_EQ(lines.size(), c.warnings.size() + 1) << log;
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_NE(lines[i].find("warning: " + path + c.warnings[i]), std::string::npos)
                << lines[i];
        int64_t counted = 0;
        for (const auto& entry : c.entries) counted += entry.second;
        EXPECT_EQ(static_cast<int64_t>(generator->names.size()),
                  std::min<int64_t>(counted, TNameGenerator::maxNames));
    }
}

TEST(TNameGeneratorTest, MissingOrEmptyFileGivesNoGenerator)
{
    TempDir dir;
    EXPECT_FALSE(TNameGenerator::CreateFromFile(dir / "missing.dat"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "empty.dat", ""));
    EXPECT_FALSE(TNameGenerator::CreateFromFile(dir / "empty.dat"));
    // Why, for the message: what stands there is named for what it is.
    ASSERT_EQ(mkdir((dir / "folder.dat").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "pipe.dat").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", (dir / "device.dat").c_str()), 0);
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"missing.dat", "it does not exist"},
        {"empty.dat", "it is empty"},
        {"folder.dat", "it is a folder, not a regular file"},
        {"pipe.dat", "it is a named pipe, not a regular file"},
        {"device.dat", "it is a device, not a regular file"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(TNameGenerator::CreateFromFile(dir / c.name, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "names.dat", "Anna\r\nBert(3)\r\n"));
    const auto generator = TNameGenerator::CreateFromFile(dir / "names.dat");
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->names.size(), 5u);
}
