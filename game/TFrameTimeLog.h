#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Frame times of the running game, for measuring it where players play: with
// the environment variable QUARVALE_FRAME_TIMES set (to anything but "0"),
// the work of each frame (from the end of one frame's wait for the timer to
// the end of the next frame's flip) is logged every two seconds and whenever
// the zoom changes, as median, 90th percentile and worst. Real time, not the
// game clock: it measures, it drives nothing.
class TFrameTimeLog {
public:
    // A log when the variable asks for one, else none.
    static std::unique_ptr<TFrameTimeLog> FromEnvironment();

    // The frame's work begins (the wait is over).
    void FrameStarts();
    // The frame has been flipped at this zoom.
    void FrameFlipped(float zoom);
    // Logs, the first time only, how long after the program's start the
    // first frame of the map was flipped, and the processor time used until then.
    void MapFrameShown();

private:
    void Report();

    int64_t start_ = -1;
    int64_t windowStart_ = -1;
    float zoom_ = 0;  // of the frames gathered; -1 while the zoom glides
    float lastZoom_ = 0;
    std::vector<double> millis_;
    bool mapShown_ = false;
};
