#pragma once

#include <cstdint>
#include <string>

// Whether an X display answers, asked on a connection of its own: the
// editor's own connection may be the one held. The question goes out as the
// probe is made and its answer is looked for later, so that the display has
// all the time between (an end's last words) to give it.
namespace platform::gui {

class DisplayProbe {
public:
    enum class Answer {
        Yes,      // the server answered the connection's setup (any answer)
        No,       // it took no connection, or gave no answer in time
        Unknown,  // the display is not one this can ask (a host by name)
    };

    // Connects to the display (":0", ":0.0", "unix:0", "localhost:10.0",
    // "127.0.0.1:1") and sends the setup of a connection without a word of
    // authorization: a server that runs answers it, if only to refuse it.
    // Never waits: a connection that is not made at once is waited for in
    // Answered. Nothing here allocates once made.
    explicit DisplayProbe(const std::string& display);
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // The answer by the time until (a time of MonotonicMillis), looked for
    // until then at most.
    Answer Answered(int64_t until);

private:
    int fd_ = -1;
    bool known_ = true;
    bool sent_ = false;
};

}  // namespace platform::gui
