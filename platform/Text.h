#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text inside the programs is UTF-8. Plugin files, the names file and the
// editor's definition file are ISO 8859-1 on disk (a plugin or definition
// file another editor saved as UTF-8 is read so, see DecodeFileLines); these
// convert at that boundary. Code that indexes characters works on code points.
namespace platform {

// Each byte becomes the character of the same code.
std::string Latin1ToUtf8(std::string_view latin1);
// Each character becomes one byte holding the low 8 bits of its code
// (characters above 255 cannot be stored in Latin-1 and lose their high bits).
std::string Utf8ToLatin1(std::string_view utf8);

// Code points of UTF-8 text; a malformed byte is taken as the Latin-1
// character of the same code, so no input is rejected.
std::u32string DecodeUtf8(std::string_view utf8);
// The character that starts at byte `at` (before the end) as DecodeUtf8
// reads it, in *code; its length in bytes, at least 1. For reading no more
// of a text than a caller needs.
size_t DecodeUtf8At(std::string_view utf8, size_t at, char32_t* code);
// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codes);
std::string CodePointToUtf8(char32_t code);

// Length in code points, and a sub-range by code points (clamped to the text).
size_t Utf8Length(std::string_view utf8);
std::string Utf8Mid(std::string_view utf8, size_t start, size_t count = std::string::npos);
// The text cut to at most maxBytes bytes, at the end of a whole character:
// a character that does not fit goes whole, none is cut in two (a name that
// must fit a limit in bytes, such as a file name, stays UTF-8).
std::string Utf8CutToBytes(std::string_view utf8, size_t maxBytes);

// Lower and upper case of the Latin-1 range (A-Z, À-Þ except ×), other
// characters unchanged; independent of the process locale.
char32_t Latin1Lower(char32_t c);
char32_t Latin1Upper(char32_t c);
std::string ToLowerLatin1(std::string_view utf8);
std::string ToUpperLatin1(std::string_view utf8);

// Trims characters with codes up to 32 from both ends.
std::string Trim(std::string_view text);

// Splits on a separator, keeping empty items; an empty text gives one empty item.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// The texts one after another. (A text literal + a temporary string makes
// GCC 12 warn, wrongly, of overlapping copies inside the standard library in
// Release builds; appending to one string does not.)
std::string Join(std::initializer_list<std::string_view> parts);

// The lines of a text file's bytes, each byte kept as it is. A leading UTF-8
// byte order mark is skipped. A line ends at a line feed, a zero byte or the
// end of the bytes; the ending byte belongs to no line, so no empty line
// follows a final line feed. Carriage returns are dropped, except in a file
// without any line feed, where each one ends a line (CR line ends).
std::vector<std::string> SplitFileLines(std::string_view bytes);
// In a file with line feeds, whether the run of carriage returns that the
// one at `at` belongs to stands inside its line. A run right before a line
// feed, a zero byte or the end of the bytes is part of the line's end (CR
// LF, and CR CR LF from a file made CR LF twice); any other is dropped from
// the line, but the line as the file holds it is told apart.
bool CarriageReturnInsideLine(std::string_view bytes, size_t at);

// A text file's lines as UTF-8 text. The file is ISO 8859-1, unless another
// editor saved it as UTF-8: it starts with a UTF-8 byte order mark, or it is
// UTF-8 throughout and holds at least one character of more than one byte
// (ISO 8859-1 text practically never does: it would need a letter such as
// "ß" or "ä" followed by a byte from 0x80 to 0xBF, which German text never
// has). After a mark, a byte that is no part of a UTF-8 character is read as
// the ISO 8859-1 character of its code (as DecodeUtf8 does), and the first
// line holding one is told.
struct FileText {
    std::vector<std::string> lines;
    // The file is read as UTF-8.
    bool utf8 = false;
    // It starts with a UTF-8 byte order mark.
    bool byteOrderMark = false;
    // In a file with the mark, the first line (counted from 1) with a byte
    // that is not UTF-8; 0 when every line is UTF-8.
    size_t firstMalformedLine = 0;
    // The lines that a zero byte ends (their indexes, in order): the file
    // holds more of that line after the zero byte, which is read as a line
    // of its own.
    std::vector<size_t> endedByZero;
    // The lines that hold a carriage return inside them, which is dropped
    // from the line: their indexes, in order, each with the line as the
    // file holds it, those carriage returns kept (decoded as the line is).
    // Carriage returns right before the line feed, a zero byte or the end
    // of the file (a CR CR LF too) are part of the line's end, not inside.
    std::vector<std::pair<size_t, std::string>> withCarriageReturns;
};
FileText DecodeFileLines(std::string_view bytes);
// The same, in pieces, asking keepGoing between them (with the work done so
// far and the work in all): none once it says no.
std::optional<FileText> DecodeFileLinesStepwise(
    std::string_view bytes, const std::function<bool(size_t done, size_t total)>& keepGoing);

// Text of two or four bytes a character, which read byte by byte gives
// zero bytes between the letters.
enum class WideText { None, Utf16, Utf32 };
// What the bytes are, told by a byte order mark or, without one, by the
// zero bytes of their start: in UTF-32 the two high bytes of each
// character of the first plane, in UTF-16 the high byte of each Latin
// letter. UTF-32 is asked first: its little-endian mark starts with that
// of UTF-16.
WideText WideTextOf(std::string_view bytes);

// Text from outside the program (a file, the user, a library) may hold
// control characters, which act on the terminal a message is shown on: an
// escape sequence sets the window's title or clears the screen. In a message
// each becomes "\x" and its code in two lower-case hex digits: C0 (below
// 0x20), DEL (0x7F) and C1 (U+0080 to U+009F, in UTF-8 two bytes), and so
// does each byte that is no part of a well-formed UTF-8 character (a
// terminal of 8-bit characters takes 0x9B for a control, and so may one that
// decodes leniently). A backslash becomes two, so that the four characters
// "\x1b" in a name never look like an escaped ESC. Everything else stays as
// it is, so text without such bytes is shown unchanged.
std::string EscapeControls(std::string_view text);
// The same into a buffer, without allocating (any thread or a signal's
// handler may call it): as much of text as fits whole into room bytes, a
// character or an escape never cut; how many bytes were read and written.
struct EscapeStep {
    size_t read = 0;
    size_t written = 0;
};
EscapeStep EscapeControlsInto(std::string_view text, char* out, size_t room);

// Compares by UTF-16 code unit, then by length (the game's string order).
int CompareText(std::string_view a, std::string_view b);

}  // namespace platform
