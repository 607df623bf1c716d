#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/city/TempDir.h"

using Lines = std::vector<std::string>;

namespace {

std::shared_ptr<TPluginReader> ReaderOf(const Lines& lines)
{
    auto reader = TPluginReader::Create();
    reader->line = lines;
    return reader;
}

std::string Bytes(const char* data, size_t size)
{
    return std::string(data, size);
}

std::shared_ptr<TPluginReader> ReadBytes(const TempDir& dir, const std::string& bytes)
{
    std::string path = dir / "file.ini";
    EXPECT_TRUE(platform::WriteFileAtomic(path, bytes));
    return TPluginReader::read(path);
}

}  // namespace

TEST(TPluginReader, KeyLineMatchWindow)
{
    struct Case {
        std::string key;
        std::string keyLine;
        bool matches;
    };
    const Case cases[] = {
        {"title", "-title", true},
        {"title", "- title", true},
        {"title", "--title", true},
        {"title", "- TITLE", true},
        {"title", "-xtitle", true},
        {"title", "- title of it", true},
        {"title", "-  title", false},
        {"title", "- titles", false},
        {"title", "- my title", false},
        {"title", "title", false},
        {"title", " - title", false},
        {"title", "", false},
        {"anim speed", "- Anim Speed", true},
        {"anim speed", "- anim speedy", false},
        {"Size-x1", "- size-X1", true},
        // A one-letter key matches the marker, any letter and the key.
        {"a", "-xa", true},
        {"a", "-xya", false},
        // Latin-1 letters lower as well: À to Þ (not ×) become à to þ.
        {"größe", "- GRÖßE", true},
        {"ÀÉÞ", "- àéþ", true},
        {"×", "- ÷", false},
    };
    for (const Case& c : cases) {
        auto reader = ReaderOf({c.keyLine, "value"});
        EXPECT_EQ(reader->GetField(c.key, 0, "default"), c.matches ? "value" : "default")
            << "key \"" << c.key << "\", line \"" << c.keyLine << "\"";
    }
}

TEST(TPluginReader, LookupFollowsScopes)
{
    // clang-format off
    auto reader = ReaderOf({
        "- title", "Head title",
        ">",
        "- plugintyp", "picture",
        "- id1", "first",
        "- price", "250",
        "<",
        "- late", "after close",  // after the "<" but still in the range of scope 1
        ">",
        "- id1", "second",
        "- title", "not the head",
        "<",
    });
    // clang-format on
    EXPECT_EQ(reader->CountScopes(), 2);
    EXPECT_EQ(reader->GetTitle(), "Head title");
    EXPECT_EQ(reader->GetPluginTyp(1), "picture");
    EXPECT_EQ(reader->getID(1, 0), "first");
    EXPECT_EQ(reader->getID(2, 0), "second");
    EXPECT_EQ(reader->GetPrice(1), "250");
    EXPECT_EQ(reader->GetField("late", 1, "d"), "after close");
    EXPECT_EQ(reader->GetField("late", 2, "d"), "d");
    // The head key is not found in scope 1, a scope key not in the head.
    EXPECT_EQ(reader->GetField("title", 1, "d"), "d");
    EXPECT_EQ(reader->GetField("plugintyp", 0, "d"), "d");
    EXPECT_EQ(reader->GetField("price", 3, "0"), "0");
    EXPECT_EQ(reader->GetField("title", -1, "d"), "d");
}

TEST(TPluginReader, LookupEdgeCases)
{
    // A "<" before any ">" ends the head.
    EXPECT_EQ(ReaderOf({"<", "- title", "t"})->GetField("title", 0, "d"), "d");
    // A value that looks like a marker is returned as it stands.
    EXPECT_EQ(ReaderOf({">", "- price", ">", "<"})->GetPrice(1), ">");
    EXPECT_EQ(ReaderOf({"- title", "<"})->GetTitle(), "<");
    // A key line without a following line is skipped.
    EXPECT_EQ(ReaderOf({"- title"})->GetField("title", 0, "d"), "d");
    EXPECT_EQ(ReaderOf({})->GetField("title", 0, "d"), "d");
    // The first match wins.
    EXPECT_EQ(ReaderOf({"- k", "1", "- k", "2"})->GetField("k", 0, "d"), "1");
    // Keys found before a broken marker are returned, later ones are not.
    auto broken = ReaderOf({">", "- a", "1", ">", "- b", "2", "<", "<"});
    EXPECT_EQ(broken->GetField("a", 1, "d"), "1");
    EXPECT_EQ(broken->GetField("b", 1, "d"), "d");
    EXPECT_EQ(broken->GetField("b", 2, "d"), "d");
    // Markers compare as whole lines.
    auto padded = ReaderOf({" >", "- k", "v"});
    EXPECT_EQ(padded->CountScopes(), 0);
    EXPECT_EQ(padded->GetField("k", 0, "d"), "v");
}

// The index holds the start of a word, and a lookup looks at the start of
// a line: the whole of a key line of megabytes took sixteen times its size.
// Keys whose first words start alike are still told apart, and a key line
// of megabytes is found by its key as before.
TEST(TPluginReader, LongWordsAndLongKeyLinesAreFoundAsBefore)
{
    const std::string word = "abcdefghijklmnopqrstuvwxyz";
    const std::string huge(1 << 20, 'x');
    auto reader = ReaderOf({"- " + word + "1", "one", "- " + word + "2", "two", "-" + word + huge,
                            "three", "- title " + huge, "four", "- TITLE", "five"});
    struct Case {
        std::string key;
        const char* value;
    };
    const Case cases[] = {
        {word + "1", "one"}, {word + "2", "two"},       {word, "d"},
        {word + "3", "d"},   {word + huge, "three"},    {word + huge + "x", "d"},
        {"title", "four"},   {"title " + huge, "four"}, {"title " + huge + "x", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.substr(0, 40));
        EXPECT_EQ(reader->GetField(c.key, 0, "d"), c.value);
        // The check of single lines against keys, as configuration files
        // are read, finds what the lookups find.
        EXPECT_EQ(TPluginLines::MatchesAnyKey("- title " + huge, {TPluginLines::LowerKey(c.key)}),
                  c.key == "title" || c.key == "title " + huge);
    }
}

namespace {

// The start of a line as a lookup compares it, by the plain rule: the text
// up to the first byte past `most` that starts a character (a continuation
// byte starts none), decoded as a whole, lowered, and a blank after it.
std::u32string LowerStartAsAWhole(std::string_view text, size_t most)
{
    size_t end = 0;
    for (size_t count = 0; end < text.size(); ++end)
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == most) break;
    std::u32string codes = platform::DecodeUtf8(text.substr(0, end));
    for (char32_t& c : codes) c = platform::Latin1Lower(c);
    return codes + U' ';
}

// Random bytes with what UTF-8 text and its faults are made of: ASCII
// letters, blanks and control bytes, whole characters of two to four
// bytes, characters cut short, stray and any bytes.
std::string RandomBytes(std::mt19937& random, size_t pieces)
{
    auto below = [&random](uint32_t n) {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(random);
    };
    std::string text;
    for (size_t i = 0; i < pieces; ++i) {
        switch (below(7)) {
            case 0:
                text += static_cast<char>(below(256));
                break;
            case 1:
                text += "aZ -\t\x01\x7F"[below(7)];
                break;
            case 2:
                text += static_cast<char>(0x80 + below(64));
                break;
            case 3:
                text += platform::CodePointToUtf8(0x80 + below(0x780));
                break;
            case 4: {
                const char32_t code = 0x800 + below(0xF800);
                text += platform::CodePointToUtf8(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
                break;
            }
            case 5:
                text += platform::CodePointToUtf8(0x10000 + below(0x100000));
                break;
            default: {
                const std::string whole = platform::CodePointToUtf8(0x800 + below(0x10F800));
                text += whole.substr(0, 1 + below(static_cast<uint32_t>(whole.size() - 1)));
                break;
            }
        }
    }
    return text;
}

}  // namespace

// A lookup lowers no more of a line than a match can take, in one pass:
// for any bytes and any bound the same characters as the text cut where
// the bound falls, then decoded and lowered as a whole.
TEST(TPluginReader, LineStartsAreLoweredAsTheirWholeText)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        const size_t pieces = round % 100 == 0 ? 1000 : round % 25;
        const std::string text = RandomBytes(random, pieces);
        const size_t starts = static_cast<size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        std::vector<size_t> bounds = {std::u32string::npos, starts + 1, starts + 2};
        for (size_t most = 0; most <= std::min<size_t>(starts, 40); ++most) bounds.push_back(most);
        for (size_t most : bounds)
            ASSERT_EQ(TPluginLines::LowerStart(text, most), LowerStartAsAWhole(text, most))
                << "bound " << most << " in " << testing::PrintToString(text);
    }
}

TEST(TPluginReader, LookupRulesTable)
{
    // Each case: the lines, the key, the scope and what GetField gives with
    // the default "d". The rules a lookup follows, one or two cases each.
    struct Case {
        Lines lines;
        std::string key;
        int scope;
        std::string found;
    };
    // clang-format off
    const Case cases[] = {
        // A key that is the first word of a longer key finds the longer key's
        // line; the longer key does not find the shorter one.
        {{"- smoke handler id", "7"}, "smoke handler", 0, "7"},
        {{"- smoke handler id", "7"}, "smoke", 0, "7"},
        {{"- smoke handler", "7"}, "smoke handler id", 0, "d"},
        {{"- anim frames", "4"}, "frames", 0, "d"},
        {{"- deco anim frames", "4"}, "anim frames", 0, "d"},
        // A key that is a prefix of a longer word does not find it.
        {{"- id10", "x"}, "id1", 0, "d"},
        {{"- id1", "x"}, "id10", 0, "d"},
        {{"- picture10", "x", "- picture1", "y"}, "picture1", 0, "y"},
        // The first matching line wins, also when it is a longer key's.
        {{"- anim speed", "s", "- anim", "a"}, "anim", 0, "s"},
        {{"- anim", "a", "- anim speed", "s"}, "anim speed", 0, "s"},
        {{"- k", "1", "-k", "2", "--k", "3"}, "k", 0, "1"},
        {{"- kk", "1", "-k", "2"}, "k", 0, "2"},
        // Only the first occurrence of key and blank counts.
        {{"- yx x", "v"}, "x", 0, "d"},
        {{"-ab ab", "v"}, "ab", 0, "v"},
        {{"-abab", "v"}, "ab", 0, "d"},
        {{"-ab", "v"}, "b", 0, "v"},
        {{"-abb", "v"}, "b", 0, "d"},
        // Keys with marks and blanks of their own.
        {{"-title", "v"}, "-title", 0, "v"},
        {{"--title", "v"}, "-title", 0, "v"},
        {{"- title", "v"}, "-title", 0, "d"},
        {{"- title", "v"}, " title", 0, "v"},
        {{"- title  x", "v"}, "title ", 0, "v"},
        {{"- title x", "v"}, "title ", 0, "d"},
        {{"- max. cars", "3"}, "MAX. CARS", 0, "3"},
        {{"- max.  cars", "3"}, "max. cars", 0, "d"},
        // The empty key matches a line with a blank at character 2 or 3.
        {{"- x", "v"}, "", 0, "v"},
        {{"-", "v"}, "", 0, "v"},
        {{"-x y", "v"}, "", 0, "v"},
        {{"-xy z", "v"}, "", 0, "d"},
        {{"-xyz", "v"}, "", 0, "d"},
        {{"-", "v"}, "-", 0, "v"},
        // Lowering: Latin-1 letters, nothing above; a stray byte is read as
        // the Latin-1 letter of its code.
        {{"- ÄRGER", "v"}, "ärger", 0, "v"},
        {{"- Ω", "v"}, "ω", 0, "d"},
        {{"- Ω", "v"}, "Ω", 0, "v"},
        {{"- \xC4", "v"}, "ä", 0, "v"},
        // The value is the next line whatever it holds; a key line without a
        // next line is skipped, a later matching line is not.
        {{"- a", "- a", "v"}, "a", 0, "- a"},
        {{"- a", ""}, "a", 0, ""},
        {{"- b", "1", "- a"}, "a", 0, "d"},
        {{"-a", "-a"}, "a", 0, "-a"},
        {{">", "- a"}, "a", 1, "d"},
        {{">", "- a", ">", "<"}, "a", 1, ">"},
        // Scopes: lines after a "<" still belong to its scope, up to the next ">".
        {{">", "<", "- a", "1", ">", "- a", "2", "<"}, "a", 1, "1"},
        {{">", "<", "- a", "1", ">", "- a", "2", "<"}, "a", 2, "2"},
        {{">", "<", "- a", "1", ">", "<"}, "a", 2, "d"},
        {{"- a", "0", ">", "- a", "1", "<"}, "a", 0, "0"},
        {{">", "- a", "1", "<"}, "a", 0, "d"},
        {{">", "- a", "1"}, "a", 1, "1"},
        {{">", "- a", "1", "<"}, "a", 2, "d"},
        {{">", "- a", "1", "<"}, "a", -1, "d"},
        {{"- a", "1"}, "a", -1, "d"},
        // A broken marker ends every search that reaches it.
        {{"<", "- a", "1"}, "a", 0, "d"},
        {{"- a", "1", "<", "- a", "2"}, "a", 0, "1"},
        {{"- b", "1", "<", "- a", "2"}, "a", 0, "d"},
        {{">", "- a", "1", ">", "- b", "2"}, "b", 1, "d"},
        {{">", "- a", "1", "<", "<", "- b", "2"}, "b", 1, "d"},
        {{">", "- a", "1", "<", "<", ">", "- a", "2", "<"}, "a", 2, "d"},
        {{">", "<", ">", "- a", "1", "<", ">", ">"}, "a", 2, "1"},
        {{">", "<", ">", "- a", "1", "<", ">", ">"}, "a", 4, "d"},
        // Markers are whole lines.
        {{" >", "- a", "1"}, "a", 0, "1"},
        {{">", "- a", "1", "< ", ">>", "- b", "2"}, "b", 1, "2"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ReaderOf(c.lines)->GetField(c.key, c.scope, "d"), c.found)
            << "key \"" << c.key << "\" scope " << c.scope << " in "
            << testing::PrintToString(c.lines);
}

namespace {

// The lookup as a plain walk over the lines, the rule the reader's answers
// are held to: the first matching key line of the scope's range with a line
// after it, none past a broken marker.
std::string WalkLookup(const Lines& lines, const std::string& key, int scope,
                       const std::string& def)
{
    auto lower = [](const std::string& text) {
        std::u32string codes = platform::DecodeUtf8(text);
        for (char32_t& c : codes) c = platform::Latin1Lower(c);
        return codes;
    };
    const std::u32string wanted = lower(key) + U' ';
    int opened = 0;
    bool open = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (opened > scope) return def;
        if (opened == scope && i + 1 < lines.size() && !text.empty() && text[0] == '-') {
            const size_t at = (lower(text) + U' ').find(wanted);
            if (at != std::u32string::npos && at <= 2) return lines[i + 1];
        }
        if (text == ">") {
            if (open) return def;
            open = true;
            ++opened;
        } else if (text == "<") {
            if (!open) return def;
            open = false;
        }
    }
    return def;
}

}  // namespace

TEST(TPluginReader, LookupAgreesWithTheWalkAfterEveryEdit)
{
    // Random files of lines that the rules tell apart, edited line by line
    // and field by field; every lookup after every edit must give what the
    // walk over the lines gives.
    const std::vector<std::string> pieces = {
        ">",       "<",     "- a",   "-a",    "--a",  "- A", "-xa",   "- a b", "- a  b",
        "- ab",    "-ab a", "- b",   "- b a", "-",    "- ",  "x",     "",      " >",
        "- a b c", "- ä",   "- Ä b", "-ba",   "- aa", "v",   "- b b", "-- a",  "<<"};
    const std::vector<std::string> keys = {"a",  "A",  "b", "a b", "ab",    "",  " a",
                                           "a ", "-a", "ä", "b a", "a b c", "x", "aa"};
    std::mt19937 random(2024);
    auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    for (int file = 0; file < 200; ++file) {
        auto reader = TPluginReader::Create();
        Lines lines;
        const int length = std::uniform_int_distribution<int>(0, 24)(random);
        for (int i = 0; i < length; ++i) lines.push_back(pick(pieces));
        reader->line = lines;
        for (int edit = 0; edit < 6; ++edit) {
            for (const std::string& key : keys)
                for (int scope = -1; scope <= 5; ++scope)
                    ASSERT_EQ(reader->GetField(key, scope, "d"), WalkLookup(lines, key, scope, "d"))
                        << "key \"" << key << "\" scope " << scope << " in "
                        << testing::PrintToString(lines);
            switch (edit % 3) {
                case 0:
                    reader->line.push_back(pick(pieces));
                    break;
                case 1:
                    reader->WriteField(pick(keys), edit % 4, pick(pieces));
                    break;
                default:
                    reader->AddScope(1);
                    break;
            }
            lines = Lines(reader->line.begin(), reader->line.end());
        }
    }
}

// Lookups whose key lines hold several-byte characters, malformed bytes
// and control bytes where the part of the line a lookup compares ends.
TEST(TPluginReader, KeyLinesEndingInOddBytesAreMatchedByTheWholeLine)
{
    const std::string a16(16, 'a');
    std::string u16, U16;
    for (int i = 0; i < 16; ++i) u16 += "ä", U16 += "Ä";
    struct Case {
        std::string key;
        std::string keyLine;
        bool matches;
    };
    const Case cases[] = {
        {"ab", "- ab", true},
        {"ab", "- AB\t", false},
        {"ab", "- ab\x01", false},
        {"ab", "- abä", false},
        {"ab", "- abÄ", false},
        {"ab", "- ab\xC3", false},
        {"ab", "- ab\x80", false},
        {"ab", "- ab\xE2\x82", false},
        {"ab", "- ab \xFF", true},
        {"ab", "-\x80 ab", false},
        {"ab", std::string("-\x80") + "ab", true},
        {"ab", "-\xC3\xA4 ab", false},
        {"äb", "- ÄB", true},
        {"äb", std::string("- \xC4") + "B", true},
        {"äb", std::string("- \xC4") + "B\xA4", false},
        {"äb", "- ÄBÄ", false},
        {"€", "- €", true},
        {"€", "- \xE2\x82", false},
        {"😀", "-😀 x", true},
        {"a", "- a " + std::string(1 << 20, '\x80'), true},
        {"a", "- a" + std::string(1 << 20, '\x80'), false},
        // Words past what the index holds of them, told apart after it.
        {a16 + "ä", "- " + a16 + "Ä", true},
        {a16 + "ä", "- " + a16 + "\xC3", false},
        {a16 + "ä", "- " + a16 + "ö", false},
        {u16 + "b", "- " + U16 + "B", true},
        {u16 + "b", "- " + U16 + "C", false},
        {u16, "- " + U16 + "\xA4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + testing::PrintToString(c.key.substr(0, 40)) + ", line " +
                     testing::PrintToString(c.keyLine.substr(0, 40)));
        const Lines lines = {c.keyLine, "value"};
        const std::string found = c.matches ? "value" : "d";
        EXPECT_EQ(ReaderOf(lines)->GetField(c.key, 0, "d"), found);
        EXPECT_EQ(WalkLookup(lines, c.key, 0, "d"), found);
        EXPECT_EQ(TPluginLines::MatchesAnyKey(c.keyLine, {TPluginLines::LowerKey(c.key)}),
                  c.matches);
    }
}

TEST(TPluginReader, LookupsCostNoMoreThanTheirScope)
{
    // A plugin of many scopes read as the game reads it: every key of every
    // scope, and a few keys no scope has. Each lookup compares the key with
    // the lines of its own scope that start with the key's first word, never
    // with the lines of the scopes before it.
    const char* const keys[] = {"plugintyp", "id1",    "picture1",    "Size-x1",    "name",
                                "price",     "height", "anim frames", "population", "max. cars"};
    const int scopes = 2000;
    auto reader = TPluginReader::Create();
    reader->WriteField("title", 0, "Many");
    for (int k = 1; k <= scopes; ++k) {
        reader->line.push_back(">");
        for (const char* key : keys) {
            reader->line.push_back(std::string("- ") + key);
            reader->line.push_back(std::string(key) + " of " + std::to_string(k));
        }
        reader->line.push_back("<");
    }
    size_t lookups = 0;
    for (int k = 1; k <= scopes; ++k) {
        for (const char* key : keys) {
            ASSERT_EQ(reader->GetField(key, k, "d"), std::string(key) + " of " + std::to_string(k));
            ++lookups;
        }
        EXPECT_EQ(reader->GetField("anim speed", k, "d"), "d");
        EXPECT_EQ(reader->GetField("techlevel", k, "d"), "d");
        lookups += 2;
    }
    EXPECT_EQ(reader->GetTitle(), "Many");
    EXPECT_LE(reader->line.ComparedKeyLines(), lookups + 1);
}

TEST(TPluginReader, CountScopes)
{
    struct Case {
        Lines lines;
        int count;
    };
    const Case cases[] = {
        {{}, 0},
        {{"- a", "1"}, 0},
        {{">", "<"}, 1},
        {{">"}, 1},
        {{">", "<", ">", "<"}, 2},
        {{">", "<", ">"}, 2},
        {{">", ">", "<", "<"}, -1},
        {{"<"}, -1},
        {{">", "<", "<"}, -1},
        {{">", "<", ">", ">"}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ReaderOf(c.lines)->CountScopes(), c.count);
}

TEST(TPluginReader, WriteFieldPlacesLinesInTheirScope)
{
    struct Case {
        Lines before;
        std::string key;
        int scope;
        Lines after;
        std::string readBack = "1";
    };
    const Case cases[] = {
        {{}, "a", 0, {"- a", "1"}},
        {{}, "k", 2, {">", "<", ">", "<", "- k", "1"}},
        {{">", "- a", "1", "<"}, "b", 1, {">", "- a", "1", "- b", "1", "<"}},
        {{">", "- a", "1", "<"}, "h", 0, {"- h", "1", ">", "- a", "1", "<"}},
        {{">", "<", ">", "<"}, "b", 1, {">", "- b", "1", "<", ">", "<"}},
        {{">", "<"}, "c", 3, {">", "<", ">", "<", ">", "- c", "1", "<"}},
        // An unclosed last scope takes the lines at its end.
        {{">", "- a", "1"}, "b", 1, {">", "- a", "1", "- b", "1"}},
        // A key written twice is stored twice.
        {{"- a", "0"}, "a", 0, {"- a", "0", "- a", "1"}, "0"},
        // Broken markers: the lines go at the end, after one more scope, and
        // the lookup still stops at the broken marker.
        {{">", ">"}, "a", 0, {">", ">", ">", "<", "- a", "1"}, "d"},
    };
    for (const Case& c : cases) {
        auto reader = ReaderOf(c.before);
        EXPECT_EQ(reader->WriteField(c.key, c.scope, "1"), 1);
        EXPECT_EQ(reader->line, c.after) << "key " << c.key << " scope " << c.scope;
        EXPECT_EQ(reader->GetField(c.key, c.scope, "d"), c.readBack);
    }
}

TEST(TPluginReader, WrittenFileReadsBackWithCrLf)
{
    TempDir dir;
    auto reader = TPluginReader::Create();
    EXPECT_TRUE(reader->line.empty());
    reader->WriteField("k", 2, "v");
    EXPECT_EQ(reader->line, (Lines{">", "<", ">", "<", "- k", "v"}));
    ASSERT_EQ(reader->Write(dir / "out.ini"), 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "out.ini"),
              std::string(">\r\n<\r\n>\r\n<\r\n- k\r\nv\r\n"));
    auto back = TPluginReader::read(dir / "out.ini");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->line, reader->line);
    EXPECT_EQ(back->GetField("k", 2, "d"), "v");

    // An empty reader writes an empty file.
    ASSERT_EQ(TPluginReader::Create()->Write(dir / "empty.ini"), 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "empty.ini"), std::string());
}

// The lines the game reads, and those it names for a carriage return
// inside them (marked, by index).
TEST(TPluginReader, ReadSplitsLines)
{
    TempDir dir;
    struct Case {
        std::string bytes;
        Lines lines;
        std::vector<size_t> marked = {};
    };
    const Case cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        // A carriage return inside a line of a line-feed file is dropped ...
        {"x\ry\n", {"xy"}, {0}},
        {"a\r\nx\ry\r\n", {"a", "xy"}, {1}},
        {"1\r2\r\n", {"12"}, {0}},
        // ... and those right before a line's end end it: CR CR LF is what
        // a CR LF file converted once more ends its lines in.
        {"- price\r\r\n12\r\r\n", {"- price", "12"}},
        {"a\r\r\n", {"a"}},
        {"k\na\r\r", {"k", "a"}},
        {Bytes("k\na\r\0", 5), {"k", "a"}},
        {Bytes("a\r\r\0b\r\n", 7), {"a", "b"}},
        {"1\r\r2\r\r\n", {"12"}, {0}},
        // ... and ends the line in a file without line feeds (CR line ends).
        {"x\ry\r", {"x", "y"}},
        {"- k\rv", {"- k", "v"}},
        {"a\r\rb\r", {"a", "", "b"}},
        {"\r", {""}},
        // A leading UTF-8 byte order mark is no part of the first line; one
        // further on is text.
        {"\xEF\xBB\xBF- k\r\nv\r\n", {"- k", "v"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF- k\rv\r", {"- k", "v"}},
        {"a\n\xEF\xBB\xBF\xE4", {"a", "\xEF\xBB\xBF\xE4"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\n\r", {"a", ""}},
        // A zero byte ends a line like a line feed.
        {Bytes("- k\0v\0", 6), {"- k", "v"}},
        {Bytes("a\0\0b", 4), {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        auto reader = ReadBytes(dir, c.bytes);
        ASSERT_TRUE(reader);
        std::vector<std::string> latin1;
        for (const std::string& text : reader->line) latin1.push_back(platform::Utf8ToLatin1(text));
        EXPECT_EQ(latin1, c.lines) << testing::PrintToString(c.bytes);
        for (size_t i = 0; i < reader->line.size(); ++i)
            EXPECT_EQ(reader->line.HoldsCarriageReturn(i),
                      std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end())
                << testing::PrintToString(c.bytes) << " line " << i;
    }
    EXPECT_EQ(ReadBytes(dir, Bytes("- k\0v", 5))->GetField("k", 0, "d"), "v");
}

// A line a zero byte ends is shown as the file holds it, with what follows
// the zero byte; the marks keep to their lines as fields are written, and a
// line with new lines after it no longer goes on in them.
TEST(TPluginReader, LinesEndedByZeroAreShownAsWrittenAfterEdits)
{
    using namespace std::string_literals;
    auto reader = TPluginReader::FromBytes("a\0b\n>\n- k\nv\0w\n- m\nn\0<\n"s, "f.ini");
    ASSERT_TRUE(reader);
    const TPluginLines& lines = reader->line;
    EXPECT_EQ(lines.Written(0), "a\0b"s);
    EXPECT_EQ(lines.Written(4), "v\0w"s);
    EXPECT_EQ(lines.Written(7), "n\0<"s);
    EXPECT_EQ(lines.FileLine(8), 6u);
    // Into the head, before the ">": the lines after it move down.
    reader->WriteField("h", 0, "1");
    EXPECT_EQ(lines.Written(0), "a\0b"s);
    EXPECT_EQ(lines.Written(6), "v\0w"s);
    EXPECT_FALSE(lines.EndedByZero(4));
    // Into scope 1, before its "<": the value before it ends there now.
    reader->WriteField("s", 1, "2");
    EXPECT_EQ(lines.Written(9), "n");
    EXPECT_EQ(lines[10], "- s");
    // A file that ends in a zero byte, its last scope open: the new lines
    // go at the end.
    auto open = TPluginReader::FromBytes(">\n- k\nv\0"s, "g.ini");
    EXPECT_EQ(open->line.Written(2), "v\0"s);
    open->WriteField("s", 1, "2");
    EXPECT_EQ(open->line.Written(2), "v");
}

// A carriage return inside a line is dropped from the value, which is
// shown as the file holds it (those that end a line are no part of it);
// the marks keep to their lines as fields are written before them.
TEST(TPluginReader, LinesWithACarriageReturnAreShownAsWrittenAfterEdits)
{
    using namespace std::string_literals;
    auto reader = TPluginReader::FromBytes(
        "- t\r\nT\r\n>\r\n- k\r\n1\r2\r\n- m\r\nn\ro\r\0x\r\r\n<\r\n"s, "f.ini");
    ASSERT_TRUE(reader);
    const TPluginLines& lines = reader->line;
    EXPECT_EQ(reader->GetField("k", 1, ""), "12");
    EXPECT_TRUE(lines.HoldsCarriageReturn(4));
    EXPECT_FALSE(lines.HoldsCarriageReturn(1));
    EXPECT_FALSE(lines.HoldsCarriageReturn(7));
    EXPECT_EQ(lines.Written(4), "1\r2");
    EXPECT_EQ(lines.Written(6), "n\ro\0x"s);
    reader->WriteField("h", 0, "1");
    EXPECT_FALSE(lines.HoldsCarriageReturn(4));
    EXPECT_TRUE(lines.HoldsCarriageReturn(6));
    EXPECT_EQ(lines.Written(6), "1\r2");
    EXPECT_EQ(lines.Written(8), "n\ro\0x"s);
}

TEST(TPluginReader, Latin1BytesRoundTrip)
{
    TempDir dir;
    std::string bytes =
        "- name\r\nStra\xDF"
        "e \xC4\xD6\xDC \xE4\xF6\xFC \xA9\xFF\r\n";
    auto reader = ReadBytes(dir, bytes);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetName(0), "Straße ÄÖÜ äöü ©ÿ");
    ASSERT_EQ(reader->Write(dir / "copy.ini"), 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "copy.ini"), bytes);
}

// A file another editor saved as UTF-8 with a byte order mark read as
// ISO 8859-1: "Straße" became "StraÃ\u009Fe". It is read as UTF-8 now and
// written back as ISO 8859-1 like every file.
TEST(TPluginReader, Utf8AfterAByteOrderMarkIsReadAsUtf8)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    auto reader = ReadBytes(dir,
                            "\xEF\xBB\xBF- title\r\nStra\xC3\x9F"
                            "e\r\n>\r\n- name\r\n\xC3\x84rger \xC2\xA9\r\n<\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetTitle(), "Straße");
    EXPECT_EQ(reader->GetName(1), "Ärger ©");
    ASSERT_EQ(reader->Write(dir / "copy.ini"), 1);
    EXPECT_EQ(platform::ReadWholeFile(dir / "copy.ini"),
              "- title\r\nStra\xDF"
              "e\r\n>\r\n- name\r\n\xC4rger \xA9\r\n<\r\n");

    // Bytes that are no UTF-8 after the mark are read as ISO 8859-1, with a
    // warning naming the file and the line; the UTF-8 around them stays.
    testing::internal::CaptureStderr();
    reader = ReadBytes(dir,
                       "\xEF\xBB\xBF- title\r\nStra\xC3\x9F"
                       "e\r\n- author\r\nM\xFCller \xC3\xBC\r\n");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetTitle(), "Straße");
    EXPECT_EQ(reader->GetField("author", 0, ""), "Müller ü");
    EXPECT_NE(log.find(dir / "file.ini"), std::string::npos) << log;
    EXPECT_NE(log.find("line 4"), std::string::npos) << log;
    EXPECT_NE(log.find("not UTF-8"), std::string::npos) << log;
}

// Most editors save UTF-8 without a mark: "Haus für 5 Leute" came in as
// "Haus fÃ¼r 5 Leute" without a word. A file that is UTF-8 throughout with a
// character beyond ASCII is read as UTF-8 and told in one line naming it;
// every other file is ISO 8859-1, silently, and a file with a mark as before.
TEST(TPluginReader, Utf8WithoutAMarkIsReadAsUtf8AndTold)
{
    TempDir dir;
    const struct {
        std::string name;  // bytes of the name's value line
        std::string read;
        bool told;
    } cases[] = {
        {"Haus 5", "Haus 5", false},
        {"Haus f\xFCr 5 Leute", "Haus für 5 Leute", false},
        {"Haus f\xC3\xBCr 5 Leute", "Haus für 5 Leute", true},
        {"\xC3\x84rger \xE2\x82\xAC", "Ärger €", true},
        // Not UTF-8 throughout: an overlong form, a surrogate, a cut character.
        {"f\xC3\xBCr \xC0\xAF", "fÃ¼r À¯", false},
        {"f\xC3\xBCr \xED\xA0\x80", "fÃ¼r í\u00A0\u0080", false},
        {"f\xC3\xBCr \xC3", "fÃ¼r Ã", false},
    };
    const std::string path = dir / "file.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
            if (!mark.empty() && !platform::IsUtf8(c.name)) continue;
            testing::internal::CaptureStderr();
            auto reader =
                ReadBytes(dir, mark + "- title\r\nT\r\n>\r\n- name\r\n" + c.name + "\r\n<\r\n");
            const std::string log = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->GetName(1), c.read);
            if (c.told && mark.empty())
                EXPECT_EQ(log, "warning: " + path +
                                   ": read as UTF-8, not as ISO 8859-1: it has no byte order "
                                   "mark, but its bytes are UTF-8 throughout\n");
            else
                EXPECT_EQ(log, "") << mark.size();
        }
    }
}

// The plugins, the configuration and the editor's definition that come with
// the game are ISO 8859-1 (or ASCII): read without a word about UTF-8.
TEST(TPluginReader, ShippedFilesAreReadAsIso8859Silently)
{
    const std::filesystem::path source = QV_SOURCE_DIR;
    std::vector<std::filesystem::path> files = {source / "editor/files/plugin_parameter.def"};
    for (const char* folder : {"data/plugins", "cfg"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".ini" || entry.path().extension() == ".cfg"))
                files.push_back(entry.path());
    ASSERT_GT(files.size(), 4u);
    for (const auto& file : files) {
        testing::internal::CaptureStderr();
        auto reader = TPluginReader::read(file.string());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
        EXPECT_TRUE(reader) << file;
    }
}

TEST(TPluginReader, UnreadableAndUnwritablePaths)
{
    TempDir dir;
    EXPECT_EQ(TPluginReader::read(dir / "missing.ini"), nullptr);
    EXPECT_EQ(TPluginReader::read(dir.path()), nullptr);

    auto reader = ReaderOf({"- a", "1"});
    EXPECT_EQ(reader->Write(dir / "no/such/folder/out.ini"), 0);
    EXPECT_EQ(platform::FileType(dir / "no"), platform::FILETYPE_NONE);
    // A failed write leaves the reader as it was.
    EXPECT_EQ(reader->line, (Lines{"- a", "1"}));
}

// A file larger than any plugin is refused by its size, unread, and the
// reader says why, as it does for what is no regular file.
TEST(TPluginReader, ReadSaysWhyAFileIsRefused)
{
    TempDir dir;
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "big.ini", "- title\nGross\n"));
    // A hole in the file: read, it would be zero bytes, each ending a line.
    ASSERT_EQ(truncate((dir / "big.ini").c_str(), TPluginReader::maxFileBytes + 1), 0);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {dir / "big.ini", "it holds 67108865 bytes, more than the 67108864 that are read at most"},
        {dir.path(), "it is a folder, not a regular file"},
        {dir / "missing.ini", "it does not exist"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(TPluginReader::read(c.path, false, &why), nullptr) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
}

TEST(TPluginReader, TypedGettersUseTheirKeys)
{
    using Get = std::function<std::string(const TPluginReader&)>;
    struct Case {
        std::string key;
        Get get;
    };
    const std::vector<Case> cases = {
        {"plugintyp", [](auto& r) { return r.GetPluginTyp(1); }},
        {"structuretyp", [](auto& r) { return r.GetStructureTyp(1); }},
        {"id1", [](auto& r) { return r.getID(1, 0); }},
        {"id4", [](auto& r) { return r.getID(1, 3); }},
        {"picture2", [](auto& r) { return r.getPicture(1, 1); }},
        {"Size-x3", [](auto& r) { return r.getSizeX(1, 2); }},
        {"Size-y4", [](auto& r) { return r.getSizeY(1, 3); }},
        {"name", [](auto& r) { return r.GetName(1); }},
        {"techlevel", [](auto& r) { return r.GetTechLevel(1); }},
        {"price", [](auto& r) { return r.GetPrice(1); }},
        {"height", [](auto& r) { return r.getHeight(1); }},
        {"population", [](auto& r) { return r.GetPopulation(1); }},
        {"max. cars", [](auto& r) { return r.GetMaxCars(1); }},
        {"yes/no", [](auto& r) { return r.GetYesNo(1); }},
        {"anim frames", [](auto& r) { return r.GetAnimFrames(1); }},
        {"anim speed", [](auto& r) { return r.GetAnimSpeed(1); }},
        {"deco anim frames", [](auto& r) { return r.GetDecoAnimFrames(1); }},
        {"deco anim speed", [](auto& r) { return r.GetDecoAnimSpeed(1); }},
        {"airpollution", [](auto& r) { return r.GetAirPollution(1); }},
        {"waterpollution", [](auto& r) { return r.GetWaterPollution(1); }},
        {"radius pollution", [](auto& r) { return r.GetRadiusPollution(1); }},
        {"smoke handler id", [](auto& r) { return r.GetSmokeHandlerId(1); }},
        {"smoke handler x", [](auto& r) { return r.GetSmokeHandlerX(1); }},
        {"smoke handler y", [](auto& r) { return r.GetSmokeHandlerY(1); }},
        {"smoke handler geschw", [](auto& r) { return r.GetSmokeHandlerGesch(1); }},
        {"no road needed", [](auto& r) { return r.GetNoRoadNeeded(1); }},
        {"deco frames", [](auto& r) { return r.GetDecoFrames(1); }},
    };
    auto empty = ReaderOf({">", "<"});
    for (const Case& c : cases) {
        auto reader = ReaderOf({">", "- " + c.key, "value of " + c.key, "<"});
        EXPECT_EQ(c.get(*reader), "value of " + c.key);
        EXPECT_EQ(c.get(*empty), c.key == "smoke handler id" ? "-1" : "") << c.key;
    }

    auto head = ReaderOf({"- Title", "T", "- author", "A", "- homepage", "H", ">", "<"});
    EXPECT_EQ(head->GetTitle(), "T");
    EXPECT_EQ(head->GetAuthor(), "A");
    EXPECT_EQ(head->GetHomepage(), "H");

    // Rotations outside 0 to 3 have no key.
    auto rotations = ReaderOf({">", "- id1", "x", "- id0", "y", "- id5", "z", "<"});
    EXPECT_EQ(rotations->getID(1, -1), "");
    EXPECT_EQ(rotations->getID(1, 4), "");
    EXPECT_EQ(rotations->getPicture(1, 4), "");
}
