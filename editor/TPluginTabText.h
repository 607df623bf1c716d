#pragma once

// What reading a file into a page and writing a page's lines both ask of a
// text: how a scope is named and what a line of a plugin file cannot hold.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/Conv.h"
#include "platform/Text.h"

namespace orvendel::detail {

inline std::string ScopeText(int number, const std::string& name)
{
    return "Bereich " + platform::IntToText(number) + " (" + name + ")";
}

// Whether the text holds a line break or a zero, which a line of a file
// cannot.
inline bool HoldsBreak(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Whether the UTF-8 text may hold a character ISO 8859-1 lacks: it holds a
// byte that starts one (0xC4 or more).
inline bool HoldsWideBytes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xC4; });
}

// Whether the UTF-8 text holds a character ISO 8859-1 lacks.
inline bool HoldsWide(std::string_view text)
{
    if (!HoldsWideBytes(text)) return false;
    const std::u32string codes = platform::DecodeUtf8(text);
    return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return c > 0xFF; });
}

// Whether a value read may be one a save refuses (see
// TTextField::Unstorable): a scope marker, or a character ISO 8859-1 lacks,
// which only a file read as UTF-8 holds (its first byte is 0xC4 or more).
// A line of a file holds no line break and no zero.
inline bool MayBeUnstorable(std::string_view value)
{
    return value == ">" || value == "<" || HoldsWideBytes(value);
}

}  // namespace orvendel::detail
