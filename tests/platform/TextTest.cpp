#include <gtest/gtest.h>

#include "platform/Text.h"

using namespace platform;

TEST(Text, Latin1RoundTripKeepsEveryByte)
{
    std::string all;
    for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string utf8 = Latin1ToUtf8(all);
    EXPECT_EQ(Utf8Length(utf8), 255u);
    EXPECT_EQ(Utf8ToLatin1(utf8), all);
    EXPECT_EQ(Latin1ToUtf8("\xe4\xdf"),
              "ä"
              "ß");
}

TEST(Text, MalformedUtf8IsReadAsLatin1)
{
    std::u32string codes = DecodeUtf8("a\xe4z");
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[1], 0xE4u);
    EXPECT_EQ(DecodeUtf8("\xc3").size(), 1u);
}

TEST(Text, CaseAndTrimAndSplit)
{
    EXPECT_EQ(ToLowerLatin1("- TITLE ÄÖÜ ×"), "- title äöü ×");
    EXPECT_EQ(ToUpperLatin1("straße ä"), "STRAßE Ä");
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(Split("a;;b;", ";"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(Split("", ";"), (std::vector<std::string>{""}));
    EXPECT_EQ(Utf8Mid("Grüße", 2, 2), "üß");
    EXPECT_EQ(Utf8Mid("abc", 5), "");
}

TEST(Text, CompareByCodeUnitThenLength)
{
    EXPECT_LT(CompareText("B", "a"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_EQ(CompareText("ä", "ä"), 0);
    EXPECT_GT(CompareText("ä", "z"), 0);
}
