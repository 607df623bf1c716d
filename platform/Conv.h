#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Numbers as text and text as numbers, the same on every machine whatever the
// process locale is (Qt, for one, switches LC_NUMERIC to the user's locale).
namespace platform {

// Plain decimal: "-42".
std::string IntToText(int64_t value);
// Single precision as C's "%#.9g" prints it: 0.15f -> "0.150000006", 1.0f -> "1.00000000".
std::string FloatToText(float value);
// Double precision as C's "%#.17g" prints it.
std::string DoubleToText(double value);
// printf-style formatting in the "C" locale (for formats the game itself fixes).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text to integer: leading white space skipped, optional sign, then decimal
// digits, "$" and hexadecimal digits, or "%" and binary digits; stops at the
// first character that does not belong; 0 when no number starts the text.
// The value wraps to 32 bits as the game's integers do.
int TextToInt(std::string_view text);
// The same number, but a value beyond the int range gives the nearest end of
// it (INT32_MIN or INT32_MAX) instead of wrapping: for a number a person
// typed, where a wrapped value would change its sign.
int TextToIntSaturated(std::string_view text);
int64_t TextToLong(std::string_view text);

// The number at the start of a text as TextToInt reads it, before it is cut
// to any size: its sign, its digits' value (wrapped to 64 bits) and whether
// that value overflowed 64 bits, and where the number ends: the index after
// its last digit, 0 when no digit starts the text.
struct LeadingNumber {
    bool negative = false;
    uint64_t value = 0;
    bool overflow = false;
    size_t end = 0;
    int base = 10;  // 16 after "$", 2 after "%"
};
LeadingNumber ReadLeadingNumber(std::string_view text);
// Whether TextToInt gives the number at the start of the text as it is
// written, without wrapping it: a decimal number from INT32_MIN to INT32_MAX,
// or a "$" or "%" number of at most 32 bits, which stands for the bit pattern
// ("$FFFFFFFF" is -1) when positive. True when no number starts the text.
bool IntTextFits(std::string_view text);

// Text to double as C's atof reads it in the "C" locale.
double TextToDouble(std::string_view text);
inline float TextToFloat(std::string_view text)
{
    return static_cast<float>(TextToDouble(text));
}
// How many characters of the text TextToDouble reads (leading white space
// included); 0 when no number starts the text.
size_t DecimalTextLength(std::string_view text);

}  // namespace platform
