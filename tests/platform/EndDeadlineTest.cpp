#include <gtest/gtest.h>

#include "platform/EndDeadline.h"

using platform::detail::EndRequestDeadline;

// When the program ends for an end signal the main thread does not carry
// out. A request not taken up ends the program 3 s after it came, wherever
// the main thread is; once taken up, the main thread may take as long as the
// end takes, unless the window system holds it for more than a second.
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
        {"taken up late, then held", 1000, 3500, 3600, 4600},
        {"held when taken up", 1000, 3500, 3400, 4500},
        {"taken up and held at the last moment", 1000, 3999, 3999, 4999},
        {"held after a long end elsewhere", 1000, 1100, 9000, 10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndRequestDeadline(c.asked, c.takenUp, c.held), c.deadline) << c.name;
}

// However late within its 3 s the main thread takes the request up, should
// the window system hold it right then (it closes a display that no longer
// answers), the program ends within 4 s of the request.
TEST(EndRequestDeadline, ARequestTakenUpInTimeEndsWithinFourSecondsWhenTheDisplayHolds)
{
    const int64_t asked = 50000;
    int64_t latest = -1, latestTakenUp = -1, latestHeld = -1;
    for (int64_t takenUp = asked; takenUp < asked + 3000; ++takenUp)
        for (int64_t held : {asked, takenUp - 1, takenUp, takenUp + 1}) {
            const int64_t deadline = EndRequestDeadline(asked, takenUp, held);
            if (deadline > latest) {
                latest = deadline;
                latestTakenUp = takenUp;
                latestHeld = held;
            }
        }
    EXPECT_LE(latest - asked, 4000) << "taken up " << latestTakenUp - asked
                                    << " ms after the request, held from " << latestHeld - asked;
}
