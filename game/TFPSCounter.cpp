/*
 * Turns the time between successive Update calls into a frame rate, keeping the highest and lowest
 * rate seen and a smoothed current rate.
 */
#include "game/TFPSCounter.h"

#include <algorithm>

#include "platform/Clock.h"

std::shared_ptr<TFPSCounter> TFPSCounter::Create()
{
    auto counter = std::make_shared<TFPSCounter>();
    counter->generate();
    return counter;
}

int TFPSCounter::generate()
{
    _lastUpdate = platform::Millisecs();
    _maxFPS = 0;
    _minFPS = 1000;
    _curFPS = -1;
    return 1;
}

int TFPSCounter::Update()
{
    int now = platform::Millisecs();
    // Two updates within one millisecond count as 1 ms apart.
    int dt = std::max(platform::MillisecsDiff(now, _lastUpdate), 1);
    // The added 0.5 rounds the rate when it is later cut to an integer for display; a 16 ms gap
    // gives 62.5 + 0.5 = 63.
    float fps = 1000.0f / static_cast<float>(dt) + 0.5f;
    _maxFPS = std::max(_maxFPS, fps);
    _minFPS = std::min(_minFPS, fps);
    // The first measured rate replaces the -1 marker unsmoothed; after that each new rate weighs
    // 5% against 95% of the old.
    if (_curFPS > -1)
        _curFPS = _smooth * _curFPS + (1 - _smooth) * fps;
    else
        _curFPS = fps;
    _lastUpdate = now;
    return 0;
}
