#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "city/buildings/TNameGenerator.h"
#include "platform/Files.h"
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

TEST(TNameGeneratorTest, CapsWeightsSoTheTableStaysSmall)
{
    const auto generator = TNameGenerator::CreateFromText("Huge(2000000000)\nBig($7FFFFFFF)\n");
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->source[0]->weight, TNameGenerator::maxWeight);
    EXPECT_EQ(generator->source[1]->weight, TNameGenerator::maxWeight);
    EXPECT_EQ(generator->names.size(), 2u * TNameGenerator::maxWeight + 1);

    std::string many;
    for (int i = 0; i < 500; ++i) {
        many += "N";
        many += std::to_string(i);
        many += "(999)\n";
    }
    const auto capped = TNameGenerator::CreateFromText(many);
    ASSERT_TRUE(capped);
    EXPECT_EQ(static_cast<int>(capped->names.size()), TNameGenerator::maxNames);
    EXPECT_EQ(capped->pickName(0.0f), "N0");
}

TEST(TNameGeneratorTest, MissingOrEmptyFileGivesNoGenerator)
{
    TempDir dir;
    EXPECT_FALSE(TNameGenerator::CreateFromFile(dir / "missing.dat"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "empty.dat", ""));
    EXPECT_FALSE(TNameGenerator::CreateFromFile(dir / "empty.dat"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "names.dat", "Anna\r\nBert(3)\r\n"));
    const auto generator = TNameGenerator::CreateFromFile(dir / "names.dat");
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->names.size(), 5u);
}
