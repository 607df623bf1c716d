/*
 * Checks TGame's German-notation text helpers and its static callbacks. Money gets a dot between
 * thousands and a comma before the decimals, which are cut rather than rounded: 0.125 gives 0,12
 * and 999.999 gives 999,99. Dates take their weekday abbreviation from a seven-entry table indexed
 * by the weekday wrapped into range. The callbacks answer with neutral values when handed an
 * object that is not a TGame.
 */
#include <gtest/gtest.h>

#include "game/TGame.h"

TEST(TGame, MoneyTextInGermanNotation)
{
    struct Case {
        float amount;
        const char* text;
    } cases[] = {
        {100000.0f, "100.000,00"},
        {1000.0f, "1.000,00"},
        {123.0f, "123,00"},
        {-123.0f, "-123,00"},
        {-100000.0f, "-100.000,00"},
        {0.125f, "0,12"},
        {0.0f, "0,00"},
        {-0.5f, "-0,50"},
        {999.999f, "999,99"},
        {12345678.0f, "12.345.678,0"},
        {100000000.0f, "100.000.000,"},
        // Nine significant digits would turn these into exponent form.
        {1e9f, "1.000.000.000,00"},
        {-2.5e9f, "-2.500.000.000,00"},
        {123456789012.0f, "123.456.790.528,00"},
    };
    // The cases have no names, so streaming the amount identifies which one failed.
    for (const Case& c : cases) EXPECT_EQ(TGame::GetRealMoney(c.amount), c.text) << c.amount;
}

TEST(TGame, DateTextWrapsTheWeekday)
{
    EXPECT_EQ(TGame::GetRealDate(0, 1, 1, 1), "Mo. 1.1. Jahr 1");
    EXPECT_EQ(TGame::GetRealDate(6, 31, 12, 2010), "So. 31.12. Jahr 2010");
    // Weekday 7 wraps to the same entry as 0.
    EXPECT_EQ(TGame::GetRealDate(7, 2, 3, 4), "Mo. 2.3. Jahr 4");
    EXPECT_EQ(TGame::GetRealDate(3, 15, 6, 2010), "Do. 15.6. Jahr 2010");
    // A negative weekday stays inside the table.
    EXPECT_EQ(TGame::GetRealDate(-1, 1, 1, 1), "So. 1.1. Jahr 1");
    // Both -1 and -7 are brought into 0..6: -1 lands on the last entry and -7 on the first.
    EXPECT_EQ(TGame::GetRealDate(-7, 1, 1, 1), "Mo. 1.1. Jahr 1");
}

TEST(TGame, CallbacksIgnoreObjectsThatAreNotGames)
{
    platform::Object other;
    EXPECT_EQ(TGame::_enoughMoneyToBuy(&other, 1), 0);
    EXPECT_EQ(TGame::_expendMoney(&other, 1), 0);
    EXPECT_EQ(TGame::_getRealMoney(&other, 1), "");
    EXPECT_EQ(TGame::_getRealDate(&other, 1, 1, 1, 1), "");
    // The cheat callback answers 1 for a foreign object, where the other callbacks answer 0 or an
    // empty string.
    EXPECT_EQ(TGame::_cheatCallback(&other, "zapwel"), 1);
    // This callback takes the object as its third argument and accepts a null first argument.
    EXPECT_EQ(TGame::_showMoneyInfo(nullptr, 5, &other), 0);
}
