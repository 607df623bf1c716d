#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace platform {

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::u32string codes = DecodeUtf8(utf8);
    std::string out;
    out.reserve(codes.size());
    for (char32_t c : codes) out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

namespace {

// The length of the UTF-8 character at i, its code in *code; 0 when the byte
// at i starts no well-formed character (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a code above U+10FFFF).
size_t DecodeAt(std::string_view s, size_t i, char32_t* code)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) {
        *code = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        *code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        *code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        *code = c & 0x07;
    } else {
        return 0;
    }
    if (i + extra >= s.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (cc & 0x3F);
    }
    static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (*code < minimum[extra] || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return 0;
    return extra + 1;
}

}  // namespace

size_t DecodeUtf8At(std::string_view s, size_t at, char32_t* code)
{
    const size_t length = DecodeAt(s, at, code);
    if (length > 0) return length;
    *code = static_cast<unsigned char>(s[at]);
    return 1;
}

std::u32string DecodeUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t code = 0;
        i += DecodeUtf8At(s, i, &code);
        out.push_back(code);
    }
    return out;
}

bool IsUtf8(std::string_view text)
{
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeAt(text, i, &code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string CodePointToUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view codes)
{
    std::string out;
    out.reserve(codes.size());
    for (char32_t c : codes) out += CodePointToUtf8(c);
    return out;
}

size_t Utf8Length(std::string_view utf8)
{
    return DecodeUtf8(utf8).size();
}

std::string Utf8Mid(std::string_view utf8, size_t start, size_t count)
{
    std::u32string codes = DecodeUtf8(utf8);
    if (start >= codes.size()) return {};
    return EncodeUtf8(std::u32string_view(codes).substr(start, count));
}

std::string Utf8CutToBytes(std::string_view utf8, size_t maxBytes)
{
    if (utf8.size() <= maxBytes) return std::string(utf8);
    // Back from the first byte past the limit to the start of its character.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return std::string(utf8.substr(0, cut));
}

char32_t Latin1Lower(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

char32_t Latin1Upper(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

std::string ToLowerLatin1(std::string_view utf8)
{
    std::u32string codes = DecodeUtf8(utf8);
    for (char32_t& c : codes) c = Latin1Lower(c);
    return EncodeUtf8(codes);
}

std::string ToUpperLatin1(std::string_view utf8)
{
    std::u32string codes = DecodeUtf8(utf8);
    for (char32_t& c : codes) c = Latin1Upper(c);
    return EncodeUtf8(codes);
}

std::string Trim(std::string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= 32) --b;
    return std::string(text.substr(a, b - a));
}

namespace {

// Calls each(line, endedByZero, written) for the lines of bytes without a
// byte order mark, in order (see SplitFileLines); crEndsLines for a file
// without any line feed. written is empty unless the line holds a carriage
// return inside it (see FileText::withCarriageReturns): then it is the line
// as the bytes hold it, with those carriage returns.
template <class Each>
void EachLine(std::string_view bytes, bool crEndsLines, Each&& each)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string line;
        std::string written;
        bool zero = false;
        bool withCarriageReturn = false;
        while (pos < bytes.size()) {
            const char c = bytes[pos++];
            zero = c == '\0';
            if (c == '\n' || zero || (c == '\r' && crEndsLines)) break;
            if (c == '\r') {
                // Carriage returns right before the line's end (a line feed,
                // a zero byte or the very end) belong to it: a file whose CR
                // LF ends were made CR LF again ends its lines in CR CR LF.
                // Any other is dropped as well, but the line as the file
                // holds it is kept, so that it can be named. The run is
                // taken at once: a file of carriage returns is looked at
                // once, not once for each.
                const size_t run = std::min(bytes.find_first_not_of('\r', pos), bytes.size());
                const size_t count = run - pos + 1;
                pos = run;
                // Asked at the run's last: no byte of it is looked at again.
                if (!CarriageReturnInsideLine(bytes, run - 1)) continue;
                if (!withCarriageReturn) written = line;
                withCarriageReturn = true;
                written.append(count, '\r');
                continue;
            }
            line += c;
            if (withCarriageReturn) written += c;
        }
        each(std::move(line), zero, std::move(written));
    }
}

// Calls each(line, endedByZero, written) for the lines of a text file's
// bytes, in order (see SplitFileLines and EachLine).
template <class Each>
void EachFileLine(std::string_view bytes, Each&& each)
{
    // Editors on other systems save with a byte order mark or with CR line
    // ends; read as the bytes stand, such a file lost its first key or
    // became one long line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    EachLine(bytes, bytes.find('\n') == std::string_view::npos, each);
}

}  // namespace

bool CarriageReturnInsideLine(std::string_view bytes, size_t at)
{
    const size_t run = bytes.find_first_not_of('\r', at);
    return run != std::string_view::npos && bytes[run] != '\n' && bytes[run] != '\0';
}

std::vector<std::string> SplitFileLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    EachFileLine(
        bytes, [&](std::string&& line, bool, std::string&&) { lines.push_back(std::move(line)); });
    return lines;
}

FileText DecodeFileLines(std::string_view bytes)
{
    return *DecodeFileLinesStepwise(bytes, {});
}

std::optional<FileText> DecodeFileLinesStepwise(
    std::string_view bytes, const std::function<bool(size_t done, size_t total)>& keepGoing)
{
    FileText text;
    text.byteOrderMark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    std::string_view body = bytes.substr(text.byteOrderMark ? 3 : 0);
    const bool crEndsLines = body.find('\n') == std::string_view::npos;
    // The work goes in pieces that end at a line's end: no line and no
    // character is split between two (a line end is one byte below 0x80),
    // so each piece is read as it is in the whole.
    constexpr size_t kPiece = 1 << 18;
    const char lineEnd = crEndsLines ? '\r' : '\n';
    const size_t total = (text.byteOrderMark ? 1 : 2) * body.size();
    size_t done = 0;
    auto eachPiece = [&](auto&& each) {
        for (size_t pos = 0; pos < body.size();) {
            if (keepGoing && !keepGoing(done, total)) return false;
            size_t end = body.find(lineEnd, std::min(body.size(), pos + kPiece) - 1);
            end = end == std::string_view::npos ? body.size() : end + 1;
            each(body.substr(pos, end - pos));
            done += end - pos;
            pos = end;
        }
        return true;
    };
    // Most editors save UTF-8 without a mark; read byte by byte, "für" came
    // in as "fÃ¼r", and the plugin editor saved that back for good.
    if (!text.byteOrderMark) {
        bool multiByte = false, wellFormed = true;
        const bool whole = eachPiece([&](std::string_view piece) {
            if (!wellFormed || std::none_of(piece.begin(), piece.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                }))
                return;
            multiByte = true;
            wellFormed = IsUtf8(piece);
        });
        if (!whole) return std::nullopt;
        text.utf8 = multiByte && wellFormed;
    } else {
        text.utf8 = true;
    }
    // A zero byte ends a line too. Grown a line at a time, the lists took
    // half as much again while they moved to a larger place.
    const auto zeros = static_cast<size_t>(std::count(body.begin(), body.end(), '\0'));
    text.lines.reserve(static_cast<size_t>(std::count(body.begin(), body.end(), lineEnd)) + zeros +
                       1);
    text.endedByZero.reserve(zeros);
    const bool whole = eachPiece([&](std::string_view piece) {
        EachLine(piece, crEndsLines, [&](std::string&& line, bool zero, std::string&& written) {
            if (zero) text.endedByZero.push_back(text.lines.size());
            // Bytes that are no UTF-8 (text pasted in from a Latin-1 file)
            // keep the characters they stand for there, and the line stays
            // well-formed UTF-8 inside the program; false for such bytes.
            const auto decode = [&](std::string& held) {
                if (!text.utf8) {
                    held = Latin1ToUtf8(held);
                    return true;
                }
                if (IsUtf8(held)) return true;
                held = EncodeUtf8(DecodeUtf8(held));
                return false;
            };
            if (!decode(line) && text.firstMalformedLine == 0)
                text.firstMalformedLine = text.lines.size() + 1;
            if (!written.empty()) {
                decode(written);
                text.withCarriageReturns.emplace_back(text.lines.size(), std::move(written));
            }
            text.lines.push_back(std::move(line));
        });
    });
    if (!whole) return std::nullopt;
    return text;
}

WideText WideTextOf(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return WideText::Utf32;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return WideText::Utf16;
    // Without a mark the first characters tell; a few are not enough.
    constexpr size_t kLooked = 256;
    auto zero = [&](size_t i) { return bytes[i] == '\0'; };
    const size_t quads = std::min(bytes.size(), kLooked) / 4;
    for (const size_t high : {size_t{2}, size_t{0}}) {
        bool utf32 = quads >= 2;
        for (size_t k = 0; k < quads && utf32; ++k) {
            const size_t at = 4 * k;
            // The two high bytes zero (a character of the first plane), the
            // two low ones not both: no zero character stands in text.
            utf32 = zero(at + high) && zero(at + high + 1) &&
                    !(zero(at + 2 - high) && zero(at + 3 - high));
        }
        if (utf32) return WideText::Utf32;
    }
    const size_t start = std::min(bytes.size(), kLooked) & ~size_t{1};
    if (start < 4) return WideText::None;
    for (const size_t high : {size_t{0}, size_t{1}}) {
        bool alternating = true;
        for (size_t i = 0; i < start && alternating; ++i) alternating = zero(i) == (i % 2 == high);
        if (alternating) return WideText::Utf16;
    }
    return WideText::None;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> out;
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    size_t pos = 0;
    while (true) {
        size_t next = text.find(separator, pos);
        if (next == std::string_view::npos) {
            out.emplace_back(text.substr(pos));
            break;
        }
        out.emplace_back(text.substr(pos, next - pos));
        pos = next + separator.size();
    }
    return out;
}

namespace {
std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string out;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool IsPlainAscii(char c)
{
    return c >= 0x20 && c < 0x7F && c != '\\';
}

// Whether each of the eight bytes is plain ASCII, looked at all at once:
// none below 0x20, none above 0x7E, none a backslash.
bool AllPlainAscii(uint64_t bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    const uint64_t below = (bytes - kOnes * 0x20) & ~bytes & kHighs;
    const uint64_t above = ((bytes + kOnes * (0x7F - 0x7E)) | bytes) & kHighs;
    const uint64_t other = bytes ^ (kOnes * '\\');
    const uint64_t backslash = (other - kOnes) & ~other & kHighs;
    return (below | above | backslash) == 0;
}

}  // namespace

EscapeStep EscapeControlsInto(std::string_view text, char* out, size_t room)
{
    static const char kHex[] = "0123456789abcdef";
    EscapeStep step;
    while (step.read < text.size() && step.written < room) {
        // Printable ASCII, nearly every byte of a line, goes as it stands:
        // a run of it is found eight bytes at a time and copied at once, not
        // decoded a character at a time.
        const size_t most = step.read + std::min(text.size() - step.read, room - step.written);
        size_t plain = step.read;
        for (uint64_t eight = 0; plain + 8 <= most; plain += 8) {
            std::memcpy(&eight, text.data() + plain, 8);
            if (!AllPlainAscii(eight)) break;
        }
        while (plain < most && IsPlainAscii(text[plain])) ++plain;
        if (plain > step.read) {
            std::memcpy(out + step.written, text.data() + step.read, plain - step.read);
            step.written += plain - step.read;
            step.read = plain;
            continue;
        }
        char32_t code = 0;
        size_t length = DecodeAt(text, step.read, &code);
        // A byte that starts no character is shown by its own code.
        if (length == 0) {
            length = 1;
            code = static_cast<unsigned char>(text[step.read]);
        } else if (code == '\\') {
            if (room - step.written < 2) break;
            out[step.written++] = '\\';
            out[step.written++] = '\\';
            ++step.read;
            continue;
        } else if (!(code < 0x20 || (code >= 0x7F && code <= 0x9F))) {
            if (room - step.written < length) break;
            for (size_t k = 0; k < length; ++k) out[step.written++] = text[step.read++];
            continue;
        }
        if (room - step.written < 4) break;
        out[step.written++] = '\\';
        out[step.written++] = 'x';
        out[step.written++] = kHex[code >> 4];
        out[step.written++] = kHex[code & 0xF];
        step.read += length;
    }
    return step;
}

std::string EscapeControls(std::string_view text)
{
    std::string shown;
    char buffer[256];
    while (!text.empty()) {
        const EscapeStep step = EscapeControlsInto(text, buffer, sizeof buffer);
        shown.append(buffer, step.written);
        text.remove_prefix(step.read);
    }
    return shown;
}

int CompareText(std::string_view a, std::string_view b)
{
    std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
    size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
    for (size_t i = 0; i < n; ++i)
        if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
    if (ua.size() == ub.size()) return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

}  // namespace platform
