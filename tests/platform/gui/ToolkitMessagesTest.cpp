#include <unistd.h>

#include <QLoggingCategory>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/ChildProcess.h"
#include "tests/platform/FullStreams.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace {

Q_LOGGING_CATEGORY(testCategory, "qv.test")

struct MessageCase {
    const char* name;
    bool full;  // standard error a full pipe nobody reads
    std::function<void()> say;
    std::string expected;  // what the pipe gains
};

}  // namespace

// The toolkit's own warnings keep the toolkit's form, a line of the terminal
// for each of their lines, and go through the writer that waits only a
// moment: a full standard error does not hold the editor in them.
TEST(ToolkitMessages, KeepTheirFormAndNeverWaitLongOnStandardError)
{
    const MessageCase cases[] = {
        {"a warning", false, [] { qWarning("the toolkit warns of %s", "this"); },
         "the toolkit warns of this\n"},
        {"a category's", false, [] { qCWarning(testCategory) << "in a category"; },
         "qv.test: in a category\n"},
        {"full", true, [] { qWarning("dropped"); }, ""},
        {"quoting control bytes", false, [] { qWarning("a name \x1b]0;PWNED\x07 in it"); },
         "a name \\x1b]0;PWNED\\x07 in it\n"},
        {"of several lines", false, [] { qWarning("first\n\nthird\r\nfourth\x1b[2J\n"); },
         "first\n\nthird\nfourth\\x1b[2J\n"},
    };
    for (const MessageCase& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            const int reading = PipeAs(STDERR_FILENO);
            if (reading < 0) return 2;
            if (c.full) FillStream(STDERR_FILENO);
            const auto start = std::chrono::steady_clock::now();
            c.say();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return 3;
            report = DrainStream(reading);
            if (c.full) report.erase(0, report.find_first_not_of('x'));
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << c.name << ": ended by a signal (it waited)";
        EXPECT_EQ(outcome.code, 0) << c.name << (outcome.code == 3 ? ": it waited" : "");
        EXPECT_EQ(outcome.report, c.expected) << c.name;
    }
}
