#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "game/TRenderFilter.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Input.h"

// Plays input into the running game: a fade that never ends, drawn once per
// frame at the end of the frame, runs the next step (posting system events,
// looking at the game) and moves the clock on by one frame.
class InputPlayer : public TRenderFilter {
public:
    using Step = std::function<void()>;

    explicit InputPlayer(platform::ManualClock& clock) : clock_(clock) {}
    // Steps run one per frame; after the last one a close request ends the game.
    void Add(Step step) { steps_.push_back(std::move(step)); }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i) Add([] {});
    }
    int Draw() override
    {
        clock_.Advance(16);
        if (steps_.empty()) {
            platform::PostSystemEvent(platform::Event{platform::EVENT_APPTERMINATE});
            return 0;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return 0;
    }
    int IsValid() override { return 1; }
    // Steps not run yet.
    size_t Left() const { return steps_.size(); }

    // The steps of a left or right click at (x, y): press, then release in the next frame.
    void Click(int x, int y, int button = 1)
    {
        Add([x, y, button] {
            platform::PostSystemEvent({platform::EVENT_MOUSEMOVE, 0, 0, x, y});
            platform::PostSystemEvent({platform::EVENT_MOUSEDOWN, button, 0, x, y});
        });
        Add([x, y, button] {
            platform::PostSystemEvent({platform::EVENT_MOUSEUP, button, 0, x, y});
        });
    }
    void Key(int code)
    {
        Add([code] {
            platform::PostSystemEvent({platform::EVENT_KEYDOWN, code});
            platform::PostSystemEvent({platform::EVENT_KEYUP, code});
        });
    }
    // One character per frame.
    void Type(const std::string& text)
    {
        for (char c : text) {
            const int code = static_cast<unsigned char>(c);
            Add([code] { platform::PostSystemEvent({platform::EVENT_KEYCHAR, code}); });
        }
    }

private:
    platform::ManualClock& clock_;
    std::deque<Step> steps_;
};
