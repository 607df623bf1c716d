/*
 * Measures each frame's work in real microseconds, from FrameStarts to the following FrameFlipped,
 * and gathers the times into groups that share one zoom. A group is summarised in the log when the
 * zoom changes or when it has run for two seconds. FrameFlipped does nothing until FrameStarts has
 * run once. MapFrameShown is separate and writes a single line.
 */
#include "game/TFrameTimeLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

int64_t NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t kWindowMicros = 2'000'000;

}  // namespace

std::unique_ptr<TFrameTimeLog> TFrameTimeLog::FromEnvironment()
{
    const char* value = std::getenv("QUARVALE_FRAME_TIMES");
    if (!value || !*value || std::strcmp(value, "0") == 0) return nullptr;
    return std::make_unique<TFrameTimeLog>();
}

void TFrameTimeLog::FrameStarts()
{
    start_ = NowMicros();
}

void TFrameTimeLog::FrameFlipped(float zoom)
{
    if (start_ < 0) return;  // the first frame has no start
    const int64_t now = NowMicros();
    // Frames of a zoom glide are one group of their own.
    const bool gliding = zoom != lastZoom_;
    lastZoom_ = zoom;
    // A group of -1 marks a gliding zoom; because zoom_ is then negative, Report names it "while
    // zooming".
    const float group = gliding ? -1.0f : zoom;
    // A change of group writes out the frames already gathered first, so each report covers one
    // group only.
    if (group != zoom_ && !millis_.empty()) Report();
    // The two-second window opens with the first frame of each batch.
    if (millis_.empty()) windowStart_ = now;
    zoom_ = group;
    millis_.push_back(static_cast<double>(now - start_) / 1000.0);
    if (now - windowStart_ >= kWindowMicros) Report();
}

void TFrameTimeLog::MapFrameShown()
{
    if (mapShown_) return;
    mapShown_ = true;
    platform::Log(platform::LogLevel::Info,
                  "first map frame " + std::to_string(platform::MillisecsLong()) +
                      " ms after the start (processor " +
                      std::to_string(platform::ProcessorMillis()) + " ms)");
}

void TFrameTimeLog::Report()
{
    std::vector<double> sorted = millis_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double share) {
        // Nearest rank, clamped to the last index: with 10 sorted times, share 0.9 picks index 9
        // and share 0.5 picks index 5.
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()))];
    };
    char where[32] = "while zooming";
    if (zoom_ >= 0) std::snprintf(where, sizeof where, "at zoom %g", static_cast<double>(zoom_));
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame times %s (%zu frames): median %.2f ms, 90%% within %.2f ms, worst %.2f ms",
                  where, sorted.size(), at(0.5), at(0.9), sorted.back());
    platform::Log(platform::LogLevel::Info, line);
    millis_.clear();
}
