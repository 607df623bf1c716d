#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "city/plugins/reader/TPluginReader.h"
#include "city/plugins/reader/TPluginReadingCost.h"

using namespace std::string_literals;

namespace {

// The cost of the bytes, looked at in pieces of the given size.
TPluginReadingCost CostOf(const std::string& bytes, size_t piece = 1 << 20, size_t values = 4)
{
    TPluginReadingCost cost(bytes, values);
    for (size_t at = 0; at < bytes.size(); at += piece) cost.CountUpTo(at + piece);
    return cost;
}

// The scopes of the reader with a type key that finds a value.
int64_t ScopesWithAType(const TPluginReader& reader)
{
    int64_t typed = 0;
    for (int k = 1; k <= reader.CountScopes(); ++k)
        typed += reader.line.FindKeyLine("plugintyp", k) >= 0 ? 1 : 0;
    return typed;
}

}  // namespace

// The cost counted the lines that line feeds or carriage returns end, but
// a zero byte ends one too: a file of lines ended by zero bytes was taken
// for one line, and opening it ran out of memory. Every way the reader ends
// a line counts, and so does every marker however its line ends.
TEST(TPluginReadingCost, SplitsLinesAndScopesAsTheReaderDoes)
{
    struct Case {
        const char* name;
        std::string bytes;
        int64_t lines;
        int64_t scopes;
        int64_t typed;
    };
    const Case cases[] = {
        {"empty", "", 0, 0, 0},
        {"LF", "a\nb\n\n", 3, 0, 0},
        {"CR", "a\rb\r\r", 3, 0, 0},
        {"CR LF", "a\r\nb\r\n\r\n", 3, 0, 0},
        {"zero bytes", "a\0b\0\0"s, 3, 0, 0},
        {"LF and zero bytes", "a\0b\n\0\n"s, 4, 0, 0},
        {"CR and zero bytes", "a\0b\r\0\r"s, 4, 0, 0},
        {"CR LF and zero bytes", "a\r\0b\r\n\0"s, 3, 0, 0},
        {"CR inside a line of a file with LF", "a\rb\nc", 2, 0, 0},
        {"no end at the end", "a\nb", 2, 0, 0},
        {"byte order mark", "\xEF\xBB\xBF>\n-plugintyp\nx\n<\n", 4, 1, 1},
        {"markers LF", ">\n<\n>\n<\n", 4, 2, 0},
        {"markers CR", ">\r<\r>\r<\r", 4, 2, 0},
        {"markers CR LF", ">\r\n<\r\n", 2, 1, 0},
        {"markers zero bytes", ">\0<\0>\0<\0"s, 4, 2, 0},
        {"marker with carriage returns around", "\r>\r\n<\n", 2, 1, 0},
        {"typed scopes", ">\0-plugintyp\0car\0<\0>\n-x\n<\n"s, 7, 2, 2},
        {"a key line as the last line types nothing", ">\n-plugintyp", 2, 1, 0},
        {"broken markers: no scope has a type", ">\n-plugintyp\nx\n>\n", 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = TPluginReader::FromBytes(c.bytes, "file.ini");
        ASSERT_TRUE(reader);
        ASSERT_EQ(static_cast<int64_t>(reader->line.size()), c.lines) << "the table is wrong";
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
            const TPluginReadingCost cost = CostOf(c.bytes, piece);
            EXPECT_EQ(cost.Lines(), c.lines) << piece;
            EXPECT_EQ(cost.Scopes(), c.scopes) << piece;
            EXPECT_EQ(cost.TypedScopes(), c.typed) << piece;
            // Each line has its place in the reader's list.
            EXPECT_GE(cost.ListBytes(), c.lines * static_cast<int64_t>(sizeof(std::string)));
        }
    }
}

// Random files of line ends, markers, key lines and text: the cost finds
// the reader's lines and those it keeps as the file holds them as well, at
// least the scopes the reader gives a type, and as many scopes as it has
// when the markers are not broken.
TEST(TPluginReadingCost, AgreesWithTheReaderOnRandomFiles)
{
    const std::vector<std::string> pieces = {
        "\n", "\r", "\r\n", std::string(1, '\0'), ">", "<", "-", "- plugintyp", "car",
        " ",  "a",  "\xE4", "\xEF\xBB\xBF"};
    std::mt19937 random(7);
    for (int file = 0; file < 2000; ++file) {
        std::string bytes;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i)
            bytes += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        SCOPED_TRACE(testing::PrintToString(bytes));
        const auto reader = TPluginReader::FromBytes(bytes, "file.ini");
        ASSERT_TRUE(reader);
        const TPluginReadingCost cost = CostOf(bytes, 1 + file % 5);
        EXPECT_EQ(cost.Lines(), static_cast<int64_t>(reader->line.size()));
        int64_t withCarriageReturns = 0;
        for (size_t i = 0; i < reader->line.size(); ++i)
            withCarriageReturns += reader->line.HoldsCarriageReturn(i) ? 1 : 0;
        EXPECT_EQ(cost.LinesWithCarriageReturns(), withCarriageReturns);
        if (reader->CountScopes() >= 0) {
            EXPECT_EQ(cost.Scopes(), reader->CountScopes());
        }
        EXPECT_GE(cost.TypedScopes(), ScopesWithAType(*reader));
    }
}

// A carriage return inside a line is dropped from it, and the reader keeps
// the line as the file holds it as well; one before the line feed ends the
// line.
TEST(TPluginReadingCost, CountsTheLinesKeptAsTheFileHoldsThem)
{
    std::string plain, lone;
    for (int i = 0; i < 1000; ++i) {
        plain += "abcdefghijklmnopqrst\r\n";
        lone += "abcdefghij\rklmnopqrst\r\n";
    }
    const TPluginReadingCost once = CostOf(plain), twice = CostOf(lone);
    EXPECT_EQ(once.LinesWithCarriageReturns(), 0);
    EXPECT_EQ(twice.LinesWithCarriageReturns(), 1000);
    EXPECT_GE(twice.ListBytes() + twice.TextAndIndexBytes() -
                  (once.ListBytes() + once.TextAndIndexBytes()),
              1000 * static_cast<int64_t>(sizeof(std::pair<size_t, std::string>) +
                                          TPluginReadingCost::Block(20)));
}

// Carriage returns right before a line's end are part of it: a file of
// CR CR LF ends has no line kept as the file holds it, as the reader has
// none; one inside a line has, whatever ends it.
TEST(TPluginReadingCost, CountsOnlyCarriageReturnsInsideALine)
{
    const struct {
        std::string bytes;
        int64_t marked;
    } cases[] = {
        {"a\r\r\n", 0},
        {"- price\r\r\n12\r\r\n", 0},
        {"k\na\r\r", 0},
        {"k\na\r\0"s, 0},
        {"a\r\r\0b\n"s, 0},
        {"1\r2\r\n", 1},
        {"1\r\r2\r\r\n", 1},
        {"k\n1\r2\0"s, 1},
        {"\r1\n2\r\r\n\r3\r\r\r", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const auto reader = TPluginReader::FromBytes(c.bytes, "file.ini");
        ASSERT_TRUE(reader);
        int64_t marked = 0;
        for (size_t i = 0; i < reader->line.size(); ++i)
            marked += reader->line.HoldsCarriageReturn(i) ? 1 : 0;
        ASSERT_EQ(marked, c.marked) << "the table is wrong";
        for (size_t piece : {size_t{1}, size_t{2}, size_t{1} << 20})
            EXPECT_EQ(CostOf(c.bytes, piece).LinesWithCarriageReturns(), c.marked) << piece;
    }
}

// The widgets of a page show values: the longest of them are added up, as
// many as asked, and only lines that follow a key line are values.
TEST(TPluginReadingCost, AddsUpTheLongestValues)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t values;
        int64_t longest;
    };
    const Case cases[] = {
        {"no key line", "aaaa\nbbbbbbbb\n", 4, 0},
        {"the key line itself is no value", "-keykeykey\nab\n", 4, 2},
        {"the two longest", "-a\nabc\n-b\nabcdef\n-c\nab\n", 2, 9},
        {"all of them when fewer", "-a\nabc\n-b\nab\n", 4, 5},
        {"a key line after a key line is its value", "-a\n-bcd\nxy\n", 4, 6},
        {"a character of ISO 8859-1 is a byte", "-a\n\xE4\xE4\n", 4, 2},
        {"carriage returns are no part of a line", "-a\r\nabc\r\r\n", 4, 3},
        {"none asked", "-a\nabc\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CostOf(c.bytes, 1 << 20, c.values).LongestValues(), c.longest);
    }
}

// The index of a file whose key lines all start alike holds a few words;
// one whose key lines all differ holds three new words for each. A file of
// many different keys took over 500 bytes a key line, well past what a
// figure per line foresaw.
TEST(TPluginReadingCost, CountsTheIndexByTheWordsKeyLinesBring)
{
    std::string same, different;
    for (int i = 0; i < 10000; ++i) {
        same += "- name\nWeg " + std::to_string(i) + "\n";
        different += "-k" + std::to_string(1000000 + i) + "\n\n";
    }
    const TPluginReadingCost alike = CostOf(same), unlike = CostOf(different);
    ASSERT_EQ(alike.Lines(), unlike.Lines());
    const int64_t perKeyLine = (unlike.TextAndIndexBytes() - alike.TextAndIndexBytes()) / 10000;
    // Three words, each with its entry, its list and its own block.
    EXPECT_GE(perKeyLine, 3 * (3 * 32));
    // Seen once, a start brings nothing more.
    EXPECT_EQ(
        CostOf(same + same).TextAndIndexBytes() - alike.TextAndIndexBytes(),
        CostOf(same + same + same).TextAndIndexBytes() - CostOf(same + same).TextAndIndexBytes());
}
