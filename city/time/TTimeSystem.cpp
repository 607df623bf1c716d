/*
 * Advances the game hour from timer ticks and turns hours into calendar fields. generate creates
 * the timer and puts _Hook on the event chain; each tick reaches OnEvent, which adds hoursPerAdd.
 * setSpeedPerSecond divides by updateAPS, so it belongs after generate. The calendar functions
 * keep no state. The year comes from a fixed year of 8766 hours, while the month and the day of
 * the month come from WalkMonths, which subtracts calendar month lengths one at a time starting
 * from day 0.
 */
#include "city/time/TTimeSystem.h"

#include <cmath>

#include "platform/Truncate.h"

namespace {

constexpr float kHoursPerDay = 24.0f;
constexpr float kHoursPerYear = 8766.0f;

// names[index] when the index is inside the array. Negative hours give a
// negative index, which names nothing.
std::string NameAt(const std::vector<std::string>& names, int index)
{
    if (index < 0 || index >= static_cast<int>(names.size())) return std::string();
    return names[static_cast<size_t>(index)];
}

// Walks the calendar months from the start: on return month is the month
// that holds the day and day is the day's position counted from that
// month's end (negative or -1 on its last day).
void WalkMonths(float hours, int& month, int& day)
{
    // Example: 960 hours is day 40. January takes 31 days, leaving 9, so month becomes 1. February
    // of year 0 takes 29, leaving -20, so month becomes 2 and the loop ends. The decrement then
    // gives month 1, and GetDayOfMonth returns -20 + 29 = 9.
    day = TruncateToInt(TTimeSystem::getDay(hours));
    month = 0;
    while (day >= 0) {
        day -= TTimeSystem::GetDaysOfMonthYear(month, month / 12);
        ++month;
    }
    --month;
}

}  // namespace

std::shared_ptr<TTimeSystem> TTimeSystem::Create(int steps)
{
    auto clock = std::make_shared<TTimeSystem>();
    if (!clock->generate(steps)) return nullptr;
    return clock;
}

TTimeSystem::~TTimeSystem()
{
    platform::RemoveHook(_Hook, this);
    if (timer) timer->Stop();
}

int TTimeSystem::generate(int steps)
{
    updateAPS = steps;
    // The old timer is stopped before it is replaced. OnEvent matches the event source against
    // timer.get(), so ticks from a replaced timer add nothing.
    if (timer) timer->Stop();
    timer = platform::Timer::Create(updateAPS, true);
    hour = 0;
    hoursPerAdd = 0;
    // One registration only, so a second generate does not count ticks twice.
    platform::RemoveHook(_Hook, this);
    platform::AddHook(_Hook, this, 0);
    return 1;
}

int TTimeSystem::OnEvent(const platform::Event& event)
{
    if (timer && event.id == platform::EVENT_TIMERTICK && event.source == timer.get())
        hour += hoursPerAdd;
    return 0;
}

void TTimeSystem::_Hook(const platform::Event& event, platform::Object* context)
{
    // A context of any other type casts to null, and the event is ignored.
    if (auto* clock = dynamic_cast<TTimeSystem*>(context)) clock->OnEvent(event);
}

int TTimeSystem::GetDayYear(float hours)
{
    return TruncateToInt(hours / kHoursPerYear);
}

std::string TTimeSystem::GetDayMonthName(const std::vector<std::string>& names, float hours)
{
    static const std::vector<std::string> initials = {"J", "F", "M", "A", "M", "J",
                                                      "J", "A", "S", "O", "N", "D"};
    return NameAt(names.size() < 12 ? initials : names, GetDayMonth(hours));
}

int TTimeSystem::GetDayMonth(float hours)
{
    return GetMonth(hours) % 12;
}

int TTimeSystem::GetDayWeek(float hours)
{
    // Days are counted from day 0, which is weekday 0. For example, 216 hours is day 9, which
    // gives weekday 2. Negative hours give a negative weekday, for which the name functions return
    // an empty string.
    return TruncateToInt(std::fmod(hours / kHoursPerDay, 7.0f));
}

std::string TTimeSystem::GetDayWeekName(const std::vector<std::string>& names, float hours)
{
    static const std::vector<std::string> numbers = {"0", "1", "2", "3", "4", "5", "6"};
    return NameAt(names.size() < 7 ? numbers : names, GetDayWeek(hours));
}

int TTimeSystem::GetDayOfMonth(float hours)
{
    int month = 0, day = 0;
    WalkMonths(hours, month, day);
    return day + GetDaysOfMonthYear(month, month / 12);
}

int TTimeSystem::GetMonth(float hours)
{
    int month = 0, day = 0;
    WalkMonths(hours, month, day);
    return month;
}

int TTimeSystem::yearIsLeapYear(int year)
{
    // Every year divisible by 4 is a leap year, centuries included.
    return year % 4 == 0 ? 1 : 0;
}

int TTimeSystem::GetDaysOfMonthYear(int month, int year)
{
    // A negative month keeps its sign under %, so it reaches the default and gets 0 days.
    switch (month % 12) {
        case 0:
        case 2:
        case 4:
        case 6:
        case 7:
        case 9:
        case 11:
            return 31;
        case 3:
        case 5:
        case 8:
        case 10:
            return 30;
        case 1:
            return yearIsLeapYear(year) ? 29 : 28;
        default:
            return 0;
    }
}

float TTimeSystem::GetDayHour(float hours)
{
    return std::fmod(hours, kHoursPerDay);
}

float TTimeSystem::getDay(float hours)
{
    return hours / kHoursPerDay;
}

float TTimeSystem::GetHourFromDay(float day)
{
    return day * kHoursPerDay;
}

int TTimeSystem::setSpeedPerSecond(float value)
{
    // For example, 2 game hours per second at 50 steps gives 0.04 hours per step.
    hoursPerAdd = value / static_cast<float>(updateAPS);
    return 0;
}

float TTimeSystem::getSpeedPerSecond() const
{
    return hoursPerAdd * static_cast<float>(updateAPS);
}

int TTimeSystem::SetDay(float day)
{
    // Days become hours, so day 1.5 sets hour 36.
    SetHour(day * kHoursPerDay);
    return 0;
}

int TTimeSystem::SetHour(float hours)
{
    hour = hours;
    return 0;
}
