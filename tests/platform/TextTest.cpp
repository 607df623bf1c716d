#include <gtest/gtest.h>

#include <optional>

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

// One character read where it starts, as the whole text is read: a byte
// that starts no well-formed character is one character of its own code.
TEST(Text, OneCharacterIsReadAsInTheWholeText)
{
    const struct {
        std::string text;
        size_t at;
        char32_t code;
        size_t length;
    } cases[] = {
        {"a", 0, U'a', 1},
        {"\x01", 0, 0x01, 1},
        {"xä", 1, 0xE4, 2},
        {"€", 0, 0x20AC, 3},
        {"😀", 0, 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
        // A continuation byte on its own, and one inside a character.
        {"\x80", 0, 0x80, 1},
        {"ä", 1, 0xA4, 1},
        // Cut short at the end or by a byte that continues nothing.
        {"\xC3", 0, 0xC3, 1},
        {"\xE2\x82", 0, 0xE2, 1},
        {"\xE2\x82x", 0, 0xE2, 1},
        // Overlong, a surrogate, past U+10FFFF, never a first byte.
        {"\xC0\x80", 0, 0xC0, 1},
        {"\xE0\x80\x80", 0, 0xE0, 1},
        {"\xED\xA0\x80", 0, 0xED, 1},
        {"\xF4\x90\x80\x80", 0, 0xF4, 1},
        {"\xFF", 0, 0xFF, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.at));
        char32_t code = 0;
        EXPECT_EQ(DecodeUtf8At(c.text, c.at, &code), c.length);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(DecodeUtf8(std::string_view(c.text).substr(c.at)).front(), c.code);
    }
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

// A name cut to a limit in bytes ends with a whole character: one cut in
// two would leave a name that is no UTF-8.
TEST(Text, CutToBytesKeepsWholeCharacters)
{
    const struct {
        std::string text;
        size_t maxBytes;
        std::string cut;
    } cases[] = {
        {"Straße", 10, "Straße"}, {"Straße", 7, "Straße"}, {"Straße", 6, "Straß"},
        {"Straße", 5, "Stra"},    {"Straße", 4, "Stra"},   {"äöü", 5, "äö"},
        {"a☃b", 3, "a"},          {"a☃b", 4, "a☃"},        {"𝄞x", 3, ""},
        {"𝄞x", 4, "𝄞"},           {"abc", 0, ""},          {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8CutToBytes(c.text, c.maxBytes), c.cut) << c.text << " " << c.maxBytes;
        EXPECT_TRUE(IsUtf8(Utf8CutToBytes(c.text, c.maxBytes))) << c.text << " " << c.maxBytes;
    }
}

TEST(Text, CompareByCodeUnitThenLength)
{
    EXPECT_LT(CompareText("B", "a"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_EQ(CompareText("ä", "ä"), 0);
    EXPECT_GT(CompareText("ä", "z"), 0);
}

// Files are ISO 8859-1, but one that starts with a UTF-8 byte order mark was
// saved as UTF-8 by another editor: reading its bytes one by one garbled
// every character outside ASCII ("Straße" became "StraÃ\u009Fe").
TEST(Text, FileLinesAreLatin1OrUtf8AfterAByteOrderMark)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        bool utf8;
        size_t firstMalformedLine;
    };
    const Case cases[] = {
        {"- name\r\nStra\xDF"
         "e\r\n",
         {"- name", "Straße"},
         false,
         0},
        {"\xEF\xBB\xBF- name\r\nStra\xC3\x9F"
         "e\r\n",
         {"- name", "Straße"},
         true,
         0},
        // Characters ISO 8859-1 lacks are read; saving decides on them.
        {"\xEF\xBB\xBF\xE2\x82\xAC 5\n\xF0\x9F\x8F\xA0\n", {"€ 5", "\U0001F3E0"}, true, 0},
        {"\xEF\xBB\xBF", {}, true, 0},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", {"\uFEFFx"}, true, 0},
        // A byte that is no UTF-8 after the mark is its ISO 8859-1 character,
        // the UTF-8 around it is kept, and the first such line is told.
        {"\xEF\xBB\xBF"
         "a\r\nStra\xDF"
         "e \xC3\xA4\r\n\xE4\xC3\r\n",
         {"a", "Straße ä", "äÃ"},
         true,
         2},
        {"\xEF\xBB\xBFx\n\xC0\xAF\n", {"x", "\u00C0\u00AF"}, true, 2},
        {"\xEF\xBB\xBF\xED\xA0\x80", {"\u00ED\u00A0\u0080"}, true, 1},
    };
    for (const Case& c : cases) {
        const FileText text = DecodeFileLines(c.bytes);
        EXPECT_EQ(text.lines, c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text.utf8, c.utf8) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text.byteOrderMark, c.utf8) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text.firstMalformedLine, c.firstMalformedLine) << testing::PrintToString(c.bytes);
        for (const std::string& line : text.lines) EXPECT_TRUE(IsUtf8(line)) << line;
    }
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("Straße €"));
    EXPECT_FALSE(
        IsUtf8("Stra\xDF"
               "e"));
    EXPECT_FALSE(IsUtf8("\xC3"));
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));
}

// Most editors save UTF-8 without a mark. A file that is UTF-8 throughout and
// holds a character of more than one byte is read as UTF-8 ("für", not
// "fÃ¼r"); any other file is ISO 8859-1 as always, a file with one byte
// that breaks UTF-8 (an ISO 8859-1 umlaut) whole.
TEST(Text, FileLinesThatAreUtf8ThroughoutAreReadAsUtf8)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        bool utf8;
    };
    const Case cases[] = {
        {"- name\r\nHaus 5\r\n", {"- name", "Haus 5"}, false},
        {"- name\r\nHaus f\xFCr 5 Leute\r\n", {"- name", "Haus für 5 Leute"}, false},
        {"- name\r\nHaus f\xC3\xBCr 5 Leute\r\n", {"- name", "Haus für 5 Leute"}, true},
        {"Stra\xC3\x9F"
         "e\n",
         {"Straße"},
         true},
        // Characters ISO 8859-1 lacks are read; saving decides on them.
        {"\xE2\x82\xAC 5\n\xF0\x9F\x8F\xA0", {"€ 5", "\U0001F3E0"}, true},
        // A mark that does not start the file is a character like any other.
        {"a\n\xEF\xBB\xBF", {"a", "\uFEFF"}, true},
        // One character of two bytes as the file's last bytes.
        {"- name\nx\xC3\xA4", {"- name", "xä"}, true},
        // UTF-8 in one line, ISO 8859-1 in another: not UTF-8 throughout.
        {"f\xC3\xBCr\nf\xFCr\n", {"f\u00C3\u00BCr", "für"}, false},
        // A character cut at the end of the file.
        {"x\xC3\xA4\xC3", {"x\u00C3\u00A4\u00C3"}, false},
        // Byte sequences of UTF-8's shape that are no UTF-8: overlong, a
        // surrogate, beyond U+10FFFF, a stray continuation byte.
        {"\xC0\xAF", {"\u00C0\u00AF"}, false},
        {"\xE0\x80\xAF", {"\u00E0\u0080\u00AF"}, false},
        {"\xED\xA0\x80", {"\u00ED\u00A0\u0080"}, false},
        {"\xF4\x90\x80\x80", {"\u00F4\u0090\u0080\u0080"}, false},
        {"\xA9 2024", {"© 2024"}, false},
        // ISO 8859-1 text in which a letter stands before a byte from 0x80
        // to 0xBF: UTF-8 in form, and read so.
        {"\xC3\xA4", {"ä"}, true},
        // A zero byte ends a line in either reading.
        {std::string("\xC3\xA4\0\xC3\xB6", 5), {"ä", "ö"}, true},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        const FileText text = DecodeFileLines(c.bytes);
        EXPECT_EQ(text.lines, c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text.utf8, c.utf8) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(text.byteOrderMark) << testing::PrintToString(c.bytes);
        EXPECT_EQ(text.firstMalformedLine, 0u) << testing::PrintToString(c.bytes);
    }
}

// A long file is read in pieces between which the caller may let other work
// run, or stop: a line, a character of UTF-8, and the reading of the file as
// UTF-8 or not, do not depend on where the pieces end.
TEST(Text, FileLinesReadInPiecesAreTheLinesOfTheWhole)
{
    const size_t kLong = 1u << 20;
    auto repeated = [&](const std::string& head, const std::string& unit, const std::string& tail) {
        std::string bytes = head;
        while (bytes.size() < kLong) bytes += unit;
        return bytes + tail;
    };
    const std::string umlauts(300000, '\xE4');
    std::string utf8Umlauts;
    for (int i = 0; i < 300000; ++i) utf8Umlauts += "\xC3\xA4";
    struct Case {
        std::string name;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"iso-8859-1",
         repeated("",
                  "- name\r\nStra\xDF"
                  "e\r\n" +
                      umlauts + "\r\n",
                  ""),
         false},
        {"utf-8",
         repeated("",
                  "- name\nStra\xC3\x9F"
                  "e\n" +
                      utf8Umlauts + "\n",
                  "x"),
         true},
        {"utf-8 but the last line", repeated("", "f\xC3\xBCr\n", "f\xFCr\n"), false},
        {"cr line ends", repeated("", "a\r\xE4\r\r", ""), false},
        {"zero bytes", repeated("", std::string("a\0b\n", 4), ""), false},
        {"mark and a malformed line", repeated("\xEF\xBB\xBF", "\xC3\xA4\r\n", "x\xE4\r\n\xC3\xA4"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> whole = SplitFileLines(c.bytes);
        size_t malformed = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (!c.utf8) {
                whole[i] = Latin1ToUtf8(whole[i]);
            } else if (!IsUtf8(whole[i])) {
                whole[i] = EncodeUtf8(DecodeUtf8(whole[i]));
                if (malformed == 0) malformed = i + 1;
            }
        }
        std::vector<std::pair<size_t, size_t>> steps;
        const std::optional<FileText> text =
            DecodeFileLinesStepwise(c.bytes, [&](size_t done, size_t total) {
                steps.emplace_back(done, total);
                return true;
            });
        ASSERT_TRUE(text);
        EXPECT_EQ(text->utf8, c.utf8);
        EXPECT_EQ(text->firstMalformedLine, malformed);
        EXPECT_TRUE(text->lines == whole) << text->lines.size() << " lines, not " << whole.size();
        // Many pieces, each a part of the whole work, in order.
        ASSERT_GE(steps.size(), 4u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_LE(steps[i].first, steps[i].second);
            if (i > 0) {
                EXPECT_GE(steps[i].first, steps[i - 1].first);
            }
        }
        int calls = 0;
        EXPECT_FALSE(DecodeFileLinesStepwise(c.bytes, [&](size_t, size_t) { return ++calls < 3; }));
        EXPECT_EQ(calls, 3);
    }
}

// Text of two or four bytes a character, by its mark or its zero bytes. A
// UTF-32 file was called UTF-16: its little-endian mark starts with UTF-16's.
TEST(Text, WideTextIsToldByItsMarkOrItsZeroBytes)
{
    const std::string text =
        "- title\r\nStra\xDF"
        "en\r\n";
    std::string little16, big16, little32, big32;
    for (char c : text) {
        little16 += {c, '\0'};
        big16 += {'\0', c};
        little32 += {c, '\0', '\0', '\0'};
        big32 += {'\0', '\0', '\0', c};
    }
    const std::string mark16 = "\xFF\xFE", mark32 = std::string("\xFF\xFE\0\0", 4);
    const std::string bigMark32 = std::string("\0\0\xFE\xFF", 4);
    struct Case {
        const char* name;
        std::string bytes;
        WideText wide;
    };
    const Case cases[] = {
        {"plain", text, WideText::None},
        {"empty", "", WideText::None},
        {"a zero byte in a plugin", std::string("- title\r\nT\0x\r\n", 14), WideText::None},
        {"UTF-16 LE with its mark", mark16 + little16, WideText::Utf16},
        {"UTF-16 LE", little16, WideText::Utf16},
        {"UTF-16 BE with its mark", "\xFE\xFF" + big16, WideText::Utf16},
        {"UTF-16 BE", big16, WideText::Utf16},
        {"UTF-32 LE with its mark", mark32 + little32, WideText::Utf32},
        {"UTF-32 LE", little32, WideText::Utf32},
        {"UTF-32 BE with its mark", bigMark32 + big32, WideText::Utf32},
        {"UTF-32 BE", big32, WideText::Utf32},
        {"a UTF-32 mark alone", mark32, WideText::Utf32},
        {"one UTF-32 character", std::string("a\0\0\0", 4), WideText::None},
    };
    for (const Case& c : cases) EXPECT_EQ(WideTextOf(c.bytes), c.wide) << c.name;
}

// Control characters and bytes that are no UTF-8 are shown by their code and
// a backslash as two, so that no text looks like an escape; everything else
// as it stands.
TEST(Text, EscapeControlsShowsEachControlByItsCode)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "plain text, 100%", "plain text, 100%"},
        {"German and more", "Größe: 5 €, 😀", "Größe: 5 €, 😀"},
        {"a title and a cleared screen", "\x1b]0;PWNED\x07\x1b[2J.png",
         "\\x1b]0;PWNED\\x07\\x1b[2J.png"},
        {"colour", "\x1b[31mred", "\\x1b[31mred"},
        {"tab and line ends", "a\tb\r\nc", "a\\x09b\\x0d\\x0ac"},
        {"zero byte", "a\0b"s, "a\\x00b"},
        {"DEL", "\x7f", "\\x7f"},
        {"C1 in UTF-8, first, CSI and last", "\xc2\x80 \xc2\x9b \xc2\x9f", "\\x80 \\x9b \\x9f"},
        {"the character after C1", "\xc2\xa0", "\xc2\xa0"},
        {"a Latin-1 byte: CSI on an 8-bit terminal",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"a Latin-1 letter",
         "gr\xfc"
         "n",
         "gr\\xfcn"},
        {"ESC written overlong", "\xc0\x9b", "\\xc0\\x9b"},
        {"three bytes overlong", "\xe0\x80\x9b", "\\xe0\\x80\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a character cut at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"backslashes", "C:\\x1b\\n", "C:\\\\x1b\\\\n"},
        {"ESC and the four characters that name it", "\x1b \\x1b", "\\x1b \\\\x1b"},
        {"a long plain run, then an escape", std::string(40, 'a') + "\t",
         std::string(40, 'a') + "\\x09"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.shown) << c.what;
        // In buffers of any size: each step takes whole characters and
        // gives whole escapes, and the steps add up to the whole.
        for (size_t room = 4; room <= 12; ++room) {
            std::string_view rest = c.text;
            std::string joined;
            char buffer[12];
            while (!rest.empty()) {
                const EscapeStep step = EscapeControlsInto(rest, buffer, room);
                ASSERT_GT(step.read, 0u) << c.what << ", room " << room;
                ASSERT_LE(step.written, room) << c.what;
                const std::string part(buffer, step.written);
                EXPECT_EQ(part, EscapeControls(rest.substr(0, step.read)))
                    << c.what << ", room " << room;
                joined += part;
                rest.remove_prefix(step.read);
            }
            EXPECT_EQ(joined, c.shown) << c.what << ", room " << room;
        }
    }
}

// Plain text is looked at eight bytes at a time: each byte is shown the same
// wherever it stands in a run of plain letters as it is alone.
TEST(Text, EscapeControlsShowsEachByteAloneAsInARunOfPlainText)
{
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        for (size_t at = 0; at < 17; ++at) {
            const std::string before(at, 'a'), after(16 - at, 'z');
            EXPECT_EQ(EscapeControls(before + byte + after), before + EscapeControls(byte) + after)
                << "byte " << code << " at " << at;
        }
    }
}

// Carriage returns right before a line's end (a line feed, a zero byte or
// the end) are part of it, however many: a file converted to CR LF twice
// ends its lines in CR CR LF, and every line of it was marked. Any other is
// dropped from the line as ever, and the line is marked with what the file
// holds, decoded as the line is.
TEST(Text, LinesWithACarriageReturnInsideThemKeepItInWhatTheFileHolds)
{
    using namespace std::string_literals;
    using Marked = std::vector<std::pair<size_t, std::string>>;
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
        Marked marked;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, {}},
        {"a\r", {"a"}, {}},
        {"1\r2\r\nx\n", {"12", "x"}, {{0, "1\r2"}}},
        {"1\r2\r\n", {"12"}, {{0, "1\r2"}}},
        {"a\r\r\n", {"a"}, {}},
        {"k\nv\r\r\n", {"k", "v"}, {}},
        {"k\r\r\nv\r\r\r\n\r\r\n", {"k", "v", ""}, {}},
        {"k\na\r\r", {"k", "a"}, {}},
        {"k\na\r\0"s, {"k", "a"}, {}},
        {"a\r\r\0b\n"s, {"a", "b"}, {}},
        {"1\r\r2\r\r\n", {"12"}, {{0, "1\r\r2"}}},
        {"\r\nab\rc\rd\n\re\n", {"", "abcd", "e"}, {{1, "ab\rc\rd"}, {2, "\re"}}},
        {"Stra\xDF\re\n", {"Straße"}, {{0, "Straß\re"}}},
        {"\xEF\xBB\xBF\xC3\xA4\r\xC3\xB6\n", {"äö"}, {{0, "ä\rö"}}},
        // Without any line feed each carriage return ends a line.
        {"a\rb\r", {"a", "b"}, {}},
    };
    for (const auto& c : cases) {
        const FileText text = DecodeFileLines(c.bytes);
        EXPECT_EQ(text.lines, c.lines) << EscapeControls(c.bytes);
        EXPECT_EQ(text.withCarriageReturns, c.marked) << EscapeControls(c.bytes);
    }
}

// A zero byte ends a line as a line feed does; these are the lines it ends.
TEST(Text, LinesEndedByZeroAreThoseTheReadingEndsThere)
{
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        std::vector<size_t> ended;
    } cases[] = {
        {"a\nb\n", {}},
        {"a\0b\nc\0"s, {0, 2}},
        {"\0\0x"s, {0, 1}},
        {"\xEF\xBB\xBF"
         "k\0v\r\n"s,
         {0}},
        {"cr\rends\0lines\r"s, {1}},
    };
    for (const auto& c : cases) {
        const FileText text = DecodeFileLines(c.bytes);
        EXPECT_EQ(text.endedByZero, c.ended) << EscapeControls(c.bytes);
        EXPECT_EQ(text.lines, SplitFileLines(c.bytes)) << EscapeControls(c.bytes);
        for (size_t line : c.ended) EXPECT_LT(line, text.lines.size());
    }
}
