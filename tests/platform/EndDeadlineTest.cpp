#include <gtest/gtest.h>

#include "platform/EndDeadline.h"

using platform::detail::EndRequestDeadline;
using platform::detail::kEndAnswerMillis;
using platform::detail::kEndHeldMillis;

// When the display watch ends the program for an end signal the main thread
// does not carry out. A request not taken up ends the program after the
// answer time, wherever the main thread is; once taken up, the main thread
// may take as long as the end takes, unless the window system holds it.
TEST(EndRequestDeadline, EndsOnlyARequestNotTakenUpOrAMainThreadHeldByTheDisplay)
{
    struct Case {
        const char* name;
        int64_t asked, takenUp, held;
        int64_t deadline;  // -1: the main thread is left to end the program
    };
    const Case cases[] = {
        {"not taken up", 1000, -1, -1, 1000 + kEndAnswerMillis},
        {"not taken up, held since before", 1000, -1, 500, 1000 + kEndAnswerMillis},
        {"not taken up, held since after", 1000, -1, 3900, 1000 + kEndAnswerMillis},
        {"taken up, busy outside the window system", 1000, 1200, -1, -1},
        {"taken up at once, then held", 1000, 1000, 1100, 1100 + kEndHeldMillis},
        {"taken up late, then held", 1000, 3500, 3600, 3600 + kEndHeldMillis},
        {"held when taken up", 1000, 1500, 1400, 1500 + kEndHeldMillis},
        {"taken up and held at once", 1000, 1000, 1000,
         1000 + std::max(kEndAnswerMillis, kEndHeldMillis)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndRequestDeadline(c.asked, c.takenUp, c.held), c.deadline) << c.name;
}
