#include <gtest/gtest.h>

#include <cstdint>

#include "platform/EndDeadline.h"

using platform::detail::EndRequestDeadline;

// When the program ends for an end signal the main thread does not carry
// out. A request not taken up ends the program 3 s after it came, wherever
// the main thread is; once taken up, the main thread may take as long as the
// end takes, unless the window system holds it: then it ends 3 s after the
// request, or half a second into the hold should that be later.
TEST(EndRequestDeadline, EndsOnlyARequestNotTakenUpOrAMainThreadHeldByTheDisplay)
{
    struct Case {
        const char* name;
        int64_t asked, takenUp, held;
        int64_t deadline;  // -1: the main thread is left to end the program
    };
    const Case cases[] = {
        {"not taken up", 1000, -1, -1, 4000},
        {"not taken up, held since before", 1000, -1, 500, 4000},
        {"not taken up, held since after", 1000, -1, 3900, 4000},
        {"taken up, busy outside the window system", 1000, 1200, -1, -1},
        {"taken up at once, then held", 1000, 1000, 1100, 4000},
        {"taken up early, held after work within the answer time", 1000, 1100, 3400, 4000},
        {"taken up early, held after work late in the answer time", 1000, 1100, 3900, 4400},
        {"taken up early, held as the answer time ends", 1000, 1100, 4000, 4500},
        {"taken up late, then held", 1000, 3500, 3600, 4100},
        {"held when taken up", 1000, 3500, 3400, 4000},
        {"taken up and held at the last moment", 1000, 3999, 3999, 4499},
        {"taken up at the last moment, held as the answer time ends", 1000, 3999, 4000, 4500},
        {"held after a long end elsewhere", 1000, 1100, 9000, 9500},
        {"taken up late, held after a long end elsewhere", 1000, 3900, 9000, 9500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndRequestDeadline(c.asked, c.takenUp, c.held), c.deadline) << c.name;
}

// However late within its 3 s the main thread takes the request up, and
// whatever it does before the window system holds it (it closes a display
// that no longer answers), a hold that begins within those 3 s ends the
// program 3.5 s after the request at the latest: the rest of the 4 s it is
// promised is left for a machine under load to get there.
TEST(EndRequestDeadline, AHoldThatBeginsWithinTheAnswerTimeEndsWithinThreeAndAHalfSeconds)
{
    const int64_t asked = 50000;
    int64_t latest = -1, latestTakenUp = -1, latestHeld = -1;
    for (int64_t takenUp = asked; takenUp < asked + 3000; takenUp += 7)
        for (int64_t held = asked - 1000; held <= asked + 3000; ++held) {
            const int64_t deadline = EndRequestDeadline(asked, takenUp, held);
            if (deadline > latest) {
                latest = deadline;
                latestTakenUp = takenUp;
                latestHeld = held;
            }
        }
    EXPECT_LE(latest - asked, 3500) << "taken up " << latestTakenUp - asked
                                    << " ms after the request, held from " << latestHeld - asked;
}

// A main thread that took the request up and is then held, however long
// after the request, gets half a second in the window system before the
// program ends without it: a display that answers is never cut off at once.
TEST(EndRequestDeadline, EveryHoldOfAMainThreadThatTookTheRequestUpGetsHalfASecond)
{
    const int64_t asked = 50000;
    int64_t shortest = INT64_MAX, shortestTakenUp = -1, shortestHeld = -1;
    for (int64_t takenUp = asked; takenUp < asked + 3000; takenUp += 7)
        for (int64_t held = takenUp; held <= asked + 10000; held += 3) {
            const int64_t grace = EndRequestDeadline(asked, takenUp, held) - held;
            if (grace < shortest) {
                shortest = grace;
                shortestTakenUp = takenUp;
                shortestHeld = held;
            }
        }
    EXPECT_GE(shortest, 500) << "taken up " << shortestTakenUp - asked
                             << " ms after the request, held from " << shortestHeld - asked;
}
