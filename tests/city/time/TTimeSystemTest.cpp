/*
 * Tests TTimeSystem's calendar, which maps a float count of hours to a month, day of month, year
 * and weekday, with leap years and month or weekday names that fall back when too few are given.
 * It also tests the game clock. With the platform timer in manual mode, ticks are fired by hand
 * and PollSystem delivers them. Each delivered tick adds hoursPerAdd, the hours per second divided
 * by the steps per second. Further checks cover speed changes, SetDay, SetHour, events from
 * foreign sources and ticks that arrive after the clock is destroyed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/time/TTimeSystem.h"
#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/Timer.h"

using Names = std::vector<std::string>;

TEST(GameCalendar, MonthsAndDaysAroundFebruary)
{
    struct Case {
        int day;           // days since the start of the calendar
        int month;         // GetMonth
        int dayOfMonth;    // GetDayOfMonth
        const char* date;  // for the failure message
    };
    // Year 0 is a leap year (29 Feb on day 59, 366 days). Month numbers keep counting across
    // years, so day 397, 1 Feb of year 1, is month 13.
    const Case cases[] = {
        {0, 0, 0, "1 Jan 0"},       {30, 0, 30, "31 Jan 0"},    {31, 1, 0, "1 Feb 0"},
        {58, 1, 27, "28 Feb 0"},    {59, 1, 28, "29 Feb 0"},    {60, 2, 0, "1 Mar 0"},
        {365, 11, 30, "31 Dec 0"},  {366, 12, 0, "1 Jan 1"},    {397, 13, 0, "1 Feb 1"},
        {424, 13, 27, "28 Feb 1"},  {425, 14, 0, "1 Mar 1"},    {1460, 47, 30, "31 Dec 3"},
        {1461, 48, 0, "1 Jan 4"},   {1520, 49, 28, "29 Feb 4"}, {1521, 50, 0, "1 Mar 4"},
        {1826, 59, 30, "31 Dec 4"}, {1827, 60, 0, "1 Jan 5"},   {1885, 61, 27, "28 Feb 5"},
        {1886, 62, 0, "1 Mar 5"},
    };
    for (const Case& c : cases) {
        // The first and the last moment of the day give the same date.
        for (float hours : {c.day * 24.0f, c.day * 24.0f + 23.5f}) {
            EXPECT_EQ(TTimeSystem::GetMonth(hours), c.month) << c.date << " at " << hours;
            EXPECT_EQ(TTimeSystem::GetDayMonth(hours), c.month % 12) << c.date;
            EXPECT_EQ(TTimeSystem::GetDayOfMonth(hours), c.dayOfMonth) << c.date << " at " << hours;
        }
    }
}

TEST(GameCalendar, YearNumberAgreesWithTheMonthsAtEveryDayStart)
{
    EXPECT_EQ(TTimeSystem::GetDayYear(0), 0);
    // A year is 8766 hours (365.25 days): hour 8765 is still year 0 and 8766 begins year 1.
    EXPECT_EQ(TTimeSystem::GetDayYear(8765), 0);
    EXPECT_EQ(TTimeSystem::GetDayYear(8766), 1);
    EXPECT_EQ(TTimeSystem::GetDayYear(366 * 24), 1);
    EXPECT_EQ(TTimeSystem::GetDayYear(8766 * 10 - 1), 9);
    // Checked for twelve years of day starts, leap years included.
    for (int day = 0; day < 12 * 366; ++day) {
        float hours = day * 24.0f;
        ASSERT_EQ(TTimeSystem::GetDayYear(hours), TTimeSystem::GetMonth(hours) / 12)
            << "day " << day;
    }
}

TEST(GameCalendar, WeekdaysAndHours)
{
    struct Case {
        float hours;
        int weekday;
    };
    // The weekday is the whole days elapsed modulo 7, with day 0 as weekday 0 (168 hours gives 0
    // again).
    const Case cases[] = {
        {0, 0}, {23.9f, 0}, {24, 1}, {47.99f, 1}, {144, 6}, {167.9f, 6}, {168, 0}, {192, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TTimeSystem::GetDayWeek(c.hours), c.weekday) << c.hours;

    // Hour 50.5 is 2.5 hours into day 2.
    EXPECT_EQ(TTimeSystem::GetDayHour(50.5f), 2.5f);
    EXPECT_EQ(TTimeSystem::getDay(36), 1.5f);
    EXPECT_EQ(TTimeSystem::GetHourFromDay(2.5f), 60.0f);
}

TEST(GameCalendar, MonthLengthsAndLeapYears)
{
    const int normal[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(TTimeSystem::GetDaysOfMonthYear(m, 1), normal[m]) << m;
        // The month index is taken modulo 12, so 13 is February again.
        EXPECT_EQ(TTimeSystem::GetDaysOfMonthYear(m + 12, 1), normal[m]) << m;  // month mod 12
        EXPECT_EQ(TTimeSystem::GetDaysOfMonthYear(m, 4), m == 1 ? 29 : normal[m]) << m;
    }
    // A negative month gives 0 days.
    EXPECT_EQ(TTimeSystem::GetDaysOfMonthYear(-1, 0), 0);
    // Every year divisible by 4 counts as a leap year, 100, 400 and -4 included.
    for (int year : {0, 4, 100, 400, 2024, -4}) EXPECT_EQ(TTimeSystem::yearIsLeapYear(year), 1);
    for (int year : {1, 2, 3, 1999, -1}) EXPECT_EQ(TTimeSystem::yearIsLeapYear(year), 0);
}

TEST(GameCalendar, NamesFallBackWhenTooFewAreGiven)
{
    const float january = 0, february = 40 * 24, december = 340 * 24;
    // With fewer than twelve names, a letter stands for the month.
    EXPECT_EQ(TTimeSystem::GetDayMonthName({}, january), "J");
    EXPECT_EQ(TTimeSystem::GetDayMonthName({}, february), "F");
    EXPECT_EQ(TTimeSystem::GetDayMonthName({}, december), "D");
    const Names eleven = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    EXPECT_EQ(TTimeSystem::GetDayMonthName(eleven, december), "D");
    const Names months = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                          "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    EXPECT_EQ(TTimeSystem::GetDayMonthName(months, february), "Februar");
    EXPECT_EQ(TTimeSystem::GetDayMonthName(months, december), "Dezember");

    // With fewer than seven names, the weekday number is given as text.
    EXPECT_EQ(TTimeSystem::GetDayWeekName({}, 0), "0");
    EXPECT_EQ(TTimeSystem::GetDayWeekName({}, 6 * 24), "6");
    EXPECT_EQ(TTimeSystem::GetDayWeekName({"x", "y"}, 24), "1");
    const Names days = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    EXPECT_EQ(TTimeSystem::GetDayWeekName(days, 24), "Di");
    EXPECT_EQ(TTimeSystem::GetDayWeekName(days, 7 * 24), "Mo");

    // Hours before the calendar's start name nothing rather than reading
    // outside the array.
    EXPECT_EQ(TTimeSystem::GetDayMonthName(months, -48), "");
    // Negative hours give an empty name.
    EXPECT_EQ(TTimeSystem::GetDayWeekName(days, -48), "");
}

namespace {

// Timers of these tests tick only when the test fires them.
class GameClock : public testing::Test {
protected:
    // Timers tick only on FireTick while manual mode is on; TearDown turns it off for later tests.
    void SetUp() override { platform::Timer::SetManualMode(true); }
    void TearDown() override { platform::Timer::SetManualMode(false); }

    // Queues count ticks, then one PollSystem delivers them to the clock.
    static void Steps(TTimeSystem& clock, int count)
    {
        for (int i = 0; i < count; ++i) clock.timer->FireTick();
        platform::PollSystem();
    }
};

}  // namespace

TEST_F(GameClock, FortyStepsAtFourPointEightHoursPerSecondMakeOneDay)
{
    // Steps per second become the timer's Hz and updateAPS.
    auto clock = TTimeSystem::Create(8);
    ASSERT_TRUE(clock);
    ASSERT_TRUE(clock->timer);
    EXPECT_EQ(clock->timer->Hz(), 8.0);
    EXPECT_EQ(clock->updateAPS, 8);
    EXPECT_EQ(clock->GetHour(), 0.0f);

    Steps(*clock, 3);  // rate 0 until a speed is set
    EXPECT_EQ(clock->GetHour(), 0.0f);

    // hoursPerAdd = 4.8 / 8 = 0.6 hours a tick, so 40 ticks make 24 hours and 39 make 23.4.
    EXPECT_EQ(clock->setSpeedPerSecond(4.8f), 0);
    EXPECT_FLOAT_EQ(clock->hoursPerAdd, 0.6f);
    EXPECT_FLOAT_EQ(clock->getSpeedPerSecond(), 4.8f);
    Steps(*clock, 39);
    EXPECT_LT(clock->GetHour(), 24.0f - 0.5f);
    Steps(*clock, 1);
    EXPECT_NEAR(clock->GetHour(), 24.0f, 1e-3f);
    // Six more days at the same pace make a week.
    Steps(*clock, 6 * 40);
    EXPECT_NEAR(clock->GetHour(), 168.0f, 1e-2f);

    // A speed of 0 makes each tick add nothing.
    clock->setSpeedPerSecond(0);
    EXPECT_EQ(clock->getSpeedPerSecond(), 0.0f);
    float stopped = clock->GetHour();
    Steps(*clock, 10);
    EXPECT_EQ(clock->GetHour(), stopped);

    clock->SetDay(2.5f);
    EXPECT_EQ(clock->GetHour(), 60.0f);
    clock->SetHour(7);
    EXPECT_EQ(clock->GetHour(), 7.0f);
}

TEST_F(GameClock, CountsOnlyItsOwnTicks)
{
    auto clock = TTimeSystem::Create(8);
    auto other = TTimeSystem::Create(8);
    ASSERT_TRUE(clock && other);
    clock->setSpeedPerSecond(8.0f);
    other->setSpeedPerSecond(80.0f);

    // 8 / 8 gives one hour a tick; the other clock runs at 80 / 8, ten hours a tick.
    Steps(*clock, 2);
    EXPECT_EQ(clock->GetHour(), 2.0f);
    EXPECT_EQ(other->GetHour(), 0.0f);

    platform::Event key;
    key.id = platform::EVENT_KEYDOWN;
    key.source = clock->timer.get();
    // A key event from the clock's timer is ignored, and a tick from the other timer reaches only
    // the other clock, at once and without polling.
    platform::EmitEvent(key);
    platform::Event foreign;
    foreign.id = platform::EVENT_TIMERTICK;
    foreign.source = other->timer.get();
    platform::EmitEvent(foreign);
    EXPECT_EQ(clock->GetHour(), 2.0f);
    EXPECT_EQ(other->GetHour(), 10.0f);
}

TEST_F(GameClock, NoTickReachesADestroyedClock)
{
    auto clock = TTimeSystem::Create(8);
    ASSERT_TRUE(clock && clock->timer);
    clock->setSpeedPerSecond(4.8f);
    // A copy of the timer pointer keeps the timer alive after the clock goes, and one tick stays
    // queued.
    platform::TimerPtr timer = clock->timer;  // outlives the clock here
    timer->FireTick();                        // pending when the clock goes
    clock.reset();

    // Without the clean-up these would run the hook on freed memory.
    platform::PollSystem();
    timer->FireTick();
    platform::PollSystem();
    platform::Event tick;
    tick.id = platform::EVENT_TIMERTICK;
    tick.source = timer.get();
    platform::EmitEvent(tick);

    // A clock made afterwards starts from zero and counts its own ticks only.
    auto fresh = TTimeSystem::Create(8);
    fresh->setSpeedPerSecond(8.0f);
    // The old timer's tick does not reach the new clock.
    platform::EmitEvent(tick);
    EXPECT_EQ(fresh->GetHour(), 0.0f);
    Steps(*fresh, 1);
    EXPECT_EQ(fresh->GetHour(), 1.0f);
}

TEST_F(GameClock, ZeroStepsGiveAClockThatNeverTicks)
{
    // Zero steps per second create no timer, so the hour stays 0.
    auto clock = TTimeSystem::Create(0);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->timer, nullptr);
    EXPECT_EQ(clock->GetHour(), 0.0f);
}
