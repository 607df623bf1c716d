/*
 * Tests the platform text conversions. Floats and doubles are written with enough significant
 * digits to read back exactly. Integers are read in decimal, "$" hex or "%" binary, either
 * wrapping or saturating. The tests also check where a leading number ends and whether the integer
 * rule would wrap it. Number text is checked under a decimal-comma locale to show the conversions
 * ignore it.
 */
#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/Conv.h"

using namespace platform;

TEST(Conv, FloatTextKeepsNineSignificantDigits)
{
    // Nine significant digits show the float nearest 0.15 as it is stored, not as it was written.
    EXPECT_EQ(FloatToText(0.15f), "0.150000006");
    EXPECT_EQ(FloatToText(0.5f), "0.500000000");
    EXPECT_EQ(FloatToText(1.0f), "1.00000000");
    EXPECT_EQ(FloatToText(0.0f), "0.00000000");
    EXPECT_EQ(FloatToText(-2.25f), "-2.25000000");
    EXPECT_EQ(FloatToText(1e10f), "1.00000000e+10");
    EXPECT_EQ(IntToText(-42), "-42");
    // A double gets seventeen significant digits, so 0.1 shows its stored error.
    EXPECT_EQ(DoubleToText(0.1), "0.10000000000000001");
}

TEST(Conv, TextToIntReadsDecimalHexAndBinary)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},    {"  -5", -5},  {"+7", 7},         {"$1F", 31},
        {"$ff", 255},  {"%101", 5},   {"-$10", -16},     {"12abc", 12},
        {"abc", 0},    {"", 0},       {"$", 0},          {"%102", 2},
        {"59.94", 59}, {"\t\n 8", 8}, {"4294967297", 1}, {"-2147483648", -2147483647 - 1},
    };
    // A reading stops at the first character its base cannot take, so "%102" reads "10" as 2 and
    // "59.94" stops at the point. Decimals wrap modulo 2^32: 4294967297 is 2^32 + 1 and reads as
    // 1.
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

TEST(Conv, TextToIntSaturatedStopsAtTheEndsOfTheRangeInsteadOfWrapping)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"150abc", 150},
        {"$A", 10},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"4294967297", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"$FFFFFFFFFFFFFFFFF", 2147483647},
        {"abc", 0},
    };
    // Digits past either end of the int range hold the value at INT_MAX or INT_MIN, and hex
    // follows the same rule as decimal.
    for (const Case& c : cases) EXPECT_EQ(TextToIntSaturated(c.text), c.value) << c.text;
    // The wrapping reading stays as it was.
    EXPECT_EQ(TextToInt("2147483648"), -2147483647 - 1);
}

// Where the number a rule reads ends, for telling what a text holds after
// it; and the integer's whole value where it passes the integers.
TEST(Conv, NumbersAtTheStartOfATextAndWhereTheyEnd)
{
    struct Case {
        const char* text;
        size_t integerEnd, decimalEnd;
    } cases[] = {
        {"128O", 3, 3}, {"  42  ", 4, 4}, {"-5", 2, 2},   {"$3Cx", 3, 0},
        {"%102", 3, 0}, {"59.94", 2, 5},  {"1e3", 1, 3},  {"0,35", 1, 1},
        {"abc", 0, 0},  {"", 0, 0},       {"-", 0, 0},    {"$", 0, 0},
        {" .5", 0, 3},  {"nan", 0, 3},    {"0x10", 1, 4}, {"+7 ", 2, 2},
    };
    // The integer and decimal readings end in different places. "59.94" ends at 2 as an integer
    // but at 5 as a decimal. "$3Cx" and "%102" give no decimal at all, while "1e3", "nan" and
    // "0x10" are read further by the decimal rule.
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLeadingNumber(c.text).end, c.integerEnd) << c.text;
        EXPECT_EQ(DecimalTextLength(c.text), c.decimalEnd) << c.text;
    }
    const LeadingNumber big = ReadLeadingNumber("99999999999999999999)");
    EXPECT_TRUE(big.overflow);
    // An overflowing number still reports the end of all 20 of its digits.
    EXPECT_EQ(big.end, 20u);
    const LeadingNumber most = ReadLeadingNumber("-18446744073709551615");
    EXPECT_FALSE(most.overflow);
    // The sign is kept apart from the magnitude, so a negative 64-bit maximum is read without
    // overflow. One more than that maximum overflows.
    EXPECT_TRUE(most.negative);
    EXPECT_EQ(most.value, UINT64_MAX);
    EXPECT_TRUE(ReadLeadingNumber("18446744073709551616").overflow);
}

// Whether the integer rule reads a number as written or wraps it: decimals
// by their value, "$" and "%" numbers by their bits, which stand for the
// bit pattern up to 32 of them.
TEST(Conv, IntTextFitsTellsANumberTheIntegerRuleWouldWrap)
{
    struct Case {
        const char* text;
        bool fits;
    } cases[] = {
        {"2147483647", true},
        {"2147483648", false},
        {"-2147483648", true},
        {"-2147483649", false},
        {"99999999999999999999", false},
        {"4294967297", false},
        {"  640x", true},
        {"$FFFFFFFF", true},
        {"$100000000", false},
        {"-$80000000", true},
        {"-$80000001", false},
        {"%11111111111111111111111111111111", true},
        {"%111111111111111111111111111111111", false},
        {"$FFFFFFFFFFFFFFFFF", false},
        {"abc", true},
        {"", true},
    };
    // Hex and binary fit by their bit count, up to 32, so "$FFFFFFFF" fits although its value
    // passes INT_MAX, while 33 bits do not.
    for (const Case& c : cases) EXPECT_EQ(IntTextFits(c.text), c.fits) << c.text;
    // A decimal that fits reads as its own value.
    for (const Case& c : cases) {
        // Only base 10 is compared, because a hex or binary number that fits by its bits, such as
        // "$FFFFFFFF", reads as a different int than its long value.
        if (c.fits && ReadLeadingNumber(c.text).base == 10) {
            EXPECT_EQ(TextToInt(c.text), TextToLong(c.text)) << c.text;
        }
    }
}

TEST(Conv, TextToDoubleFollowsAtofWhateverTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The current locale is saved so that the restore afterwards leaves later tests in it.
    std::string saved = old ? old : "C";
    // A German locale writes decimal commas; the conversions must not notice.
    bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_DOUBLE_EQ(TextToDouble("0.5"), 0.5);
    EXPECT_DOUBLE_EQ(TextToDouble("  -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(TextToDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble(""), 0.0);
    EXPECT_EQ(FloatToText(0.5f), "0.500000000");
    EXPECT_EQ(FormatC("%.2f", 1.25), "1.25");
    std::setlocale(LC_ALL, saved.c_str());
    // Where the German locale is missing, the checks above still ran, but only in the C locale.
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the C locale only";
}
