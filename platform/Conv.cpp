/*
 * Converts numbers to text and back independently of the process locale. Formatting switches the
 * thread to a cached "C" locale around vsnprintf. The integer readers share ReadLeadingNumber,
 * whose sign, 64-bit value and overflow flag TextToInt, TextToIntSaturated and IntTextFits each
 * cut to 32 bits in their own way.
 */
#include "platform/Conv.h"

#include <locale.h>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

locale_t CLocale()
{
    // Made once and kept for the process; every call shares it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Runs printf-family formatting with the "C" locale for this thread only.
class CLocaleScope {
public:
    CLocaleScope() : old_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(old_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t old_;
};

std::string VFormat(const char* format, va_list args)
{
    CLocaleScope scope;
    va_list copy;
    // The first pass consumes a copy, so args is still unused for the second pass when the text
    // outgrows the buffer.
    va_copy(copy, args);
    char buf[128];
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
    // n excludes the terminator, so one more byte is allocated and then trimmed: 200 characters
    // gives a 201-byte buffer resized to 200.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = VFormat(format, args);
    va_end(args);
    return out;
}

std::string IntToText(int64_t value)
{
    return std::to_string(value);
}

std::string FloatToText(float value)
{
    return FormatC("%#.9g", static_cast<double>(value));
}

std::string DoubleToText(double value)
{
    return FormatC("%#.17g", value);
}

LeadingNumber ReadLeadingNumber(std::string_view text)
{
    LeadingNumber n;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    int& base = n.base;
    // '$' and '%' come after the sign, so "-$10" reads as -16.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // A hex letter in a decimal number, or a 2 in a binary one, ends the number there: "12a"
        // reads as 12.
        if (digit >= base) break;
        const uint64_t next = n.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // After an overflow the value keeps wrapping; only the flag records it.
        if (n.value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            n.overflow = true;
        n.value = next;
        n.end = i + 1;
    }
    return n;
}

bool IntTextFits(std::string_view text)
{
    const LeadingNumber n = ReadLeadingNumber(text);
    if (n.overflow) return false;
    constexpr uint64_t most = static_cast<uint64_t>(INT32_MAX);
    // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
    if (n.negative) return n.value <= most + 1;
    return n.value <= (n.base == 10 ? most : uint64_t{UINT32_MAX});
}

int64_t TextToLong(std::string_view text)
{
    LeadingNumber n = ReadLeadingNumber(text);
    // Two's complement negation in unsigned arithmetic, which avoids signed overflow and wraps for
    // magnitudes beyond 2^63.
    if (n.negative) n.value = ~n.value + 1;
    return static_cast<int64_t>(n.value);
}

int TextToInt(std::string_view text)
{
    // Only the low 32 bits are kept: "4294967297" gives 1.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(TextToLong(text))));
}

int TextToIntSaturated(std::string_view text)
{
    const LeadingNumber n = ReadLeadingNumber(text);
    constexpr uint64_t most = static_cast<uint64_t>(INT32_MAX);
    if (n.negative)
        return n.overflow || n.value > most + 1 ? INT32_MIN
                                                : static_cast<int>(-static_cast<int64_t>(n.value));
    return n.overflow || n.value > most ? INT32_MAX : static_cast<int>(n.value);
}

double TextToDouble(std::string_view text)
{
    // Copied because strtod_l needs a terminated string and a string_view need not be one.
    std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

size_t DecimalTextLength(std::string_view text)
{
    std::string copy(text);
    char* end = nullptr;
    strtod_l(copy.c_str(), &end, CLocale());
    return static_cast<size_t>(end - copy.c_str());
}

}  // namespace platform
