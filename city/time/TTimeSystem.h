#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/Timer.h"

// The game clock: a count of game hours, and the class functions that turn a
// number of game hours into a calendar date. Hour 0 starts day 0, 1 January
// of year 0; callers add 1 to the year, month, day and weekday they show. A
// year counts 8766 hours (365.25 days) for its number, while the months have
// calendar lengths with a 29-day February in every year divisible by 4.
//
// The clock's timer emits a tick event at updateAPS steps per second; its
// hook (priority 0 on the platform's event hook chain) adds hoursPerAdd to
// the hour for each. Ticks arrive on the main thread while it pumps events,
// so the hour changes only between the program's own statements.
class TTimeSystem : public platform::Object {
public:
    platform::TimerPtr timer;  // drives the clock
    int updateAPS = 0;         // steps per second
    float hoursPerAdd = 0;     // game hours added per step
    float hour = 0;            // game hours since the start of the calendar

    // A clock of steps per second, at hour 0 with rate 0; none when generate fails.
    static std::shared_ptr<TTimeSystem> Create(int steps);
    TTimeSystem() = default;
    // Stops the timer and leaves the hook chain, so no tick reaches a clock
    // that is gone.
    ~TTimeSystem() override;
    TTimeSystem(const TTimeSystem&) = delete;
    TTimeSystem& operator=(const TTimeSystem&) = delete;

    // Sets the rate, creates the timer, resets hour and speed and adds the
    // hook. 1.
    int generate(int steps);

    // Year number: hours / 8766, truncated.
    static int GetDayYear(float hours);
    // names[GetDayMonth(hours)]; with fewer than 12 names the initials
    // "J", "F", "M", ... "D".
    static std::string GetDayMonthName(const std::vector<std::string>& names, float hours);
    // Month of the year, 0 to 11.
    static int GetDayMonth(float hours);
    // Weekday, 0 to 6.
    static int GetDayWeek(float hours);
    // names[GetDayWeek(hours)]; with fewer than 7 names "0" to "6".
    static std::string GetDayWeekName(const std::vector<std::string>& names, float hours);
    // Day of the month, from 0.
    static int GetDayOfMonth(float hours);
    // Whole months since the start of the calendar.
    static int GetMonth(float hours);
    static int yearIsLeapYear(int year);
    // Days of month (month mod 12) in the year; 0 for a negative month.
    static int GetDaysOfMonthYear(int month, int year);
    // Hour of the day.
    static float GetDayHour(float hours);
    // Days, with the fraction of the current day.
    static float getDay(float hours);
    static float GetHourFromDay(float day);

    // Game hours per real second; each step adds value / updateAPS hours. 0.
    int setSpeedPerSecond(float value);
    float getSpeedPerSecond() const;
    int SetDay(float day);
    int SetHour(float hours);
    float GetHour() const { return hour; }

    // Adds one step when the event is a tick of this clock's timer. 0.
    int OnEvent(const platform::Event& event);
    // The hook function: hands the event to the clock given as context.
    static void _Hook(const platform::Event& event, platform::Object* context);
};

using TTimeSystemPtr = std::shared_ptr<TTimeSystem>;
