#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/gui/DisplayProbe.h"
#include "tests/platform/XServer.h"

using platform::gui::DisplayProbe;

namespace {

DisplayProbe::Answer Ask(const std::string& display, int64_t millis = 2000)
{
    DisplayProbe probe(display);
    return probe.Answered(platform::MonotonicMillis() + millis);
}

}  // namespace

// The editor asks its display, on a connection of its own, whether it
// answers, to tell a display that holds it from a program that is busy. A
// server that runs answers by whatever name it is given; one that is
// stopped, held by another client's grab, or not there does not; a host
// known only by a name is not asked, since looking it up may wait on the
// network.
TEST(DisplayProbe, TellsADisplayThatAnswersFromOneThatDoesNot)
{
    XServer server(60, true);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string number = server.display().substr(1);
    for (const std::string& name :
         {":" + number, ":" + number + ".0", "unix:" + number, "127.0.0.1:" + number,
          "localhost:" + number + ".0", "[::1]:" + number}) {
        SCOPED_TRACE(name);
        // A server may listen on IPv4 only.
        if (name[0] == '[' && Ask(name) == DisplayProbe::Answer::No) continue;
        EXPECT_EQ(Ask(name), DisplayProbe::Answer::Yes);
    }
    {
        ServerGrab grab(server.display());
        ASSERT_TRUE(grab.held()) << "the server took no grab";
        EXPECT_EQ(Ask(server.display(), 300), DisplayProbe::Answer::No);
    }
    EXPECT_EQ(Ask(server.display()), DisplayProbe::Answer::Yes);
    ASSERT_TRUE(server.Stop()) << "Xvfb did not stop";
    // Asked before the wait, as the editor asks: the answer may come late.
    DisplayProbe stopped(server.display());
    EXPECT_EQ(stopped.Answered(platform::MonotonicMillis() + 300), DisplayProbe::Answer::No);
    server.Resume();
    EXPECT_EQ(stopped.Answered(platform::MonotonicMillis() + 2000), DisplayProbe::Answer::Yes);
    server.End();
    EXPECT_EQ(Ask(server.display(), 300), DisplayProbe::Answer::No);
    for (const std::string& name : {std::string(""), std::string("somewhere.example:0"),
                                    std::string(":x"), std::string("nocolon")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Ask(name, 0), DisplayProbe::Answer::Unknown);
    }
}
