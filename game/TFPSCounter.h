#pragma once

#include <memory>

#include "platform/Object.h"

// Frame-rate counter: the rate of the last frame, smoothed, with the highest
// and lowest rate seen.
class TFPSCounter : public platform::Object {
public:
    int _lastUpdate = 0;
    float _maxFPS = 0;
    float _minFPS = 0;
    float _curFPS = 0;  // -1: no frame measured yet
    float _smooth = 0.95f;

    // Always returns the counter, whatever generate says.
    static std::shared_ptr<TFPSCounter> Create();
    int generate();
    int Update();
    float getFPS() const { return _curFPS; }
    float getMinFPS() const { return _minFPS; }
    float getMaxFPS() const { return _maxFPS; }
};

using TFPSCounterPtr = std::shared_ptr<TFPSCounter>;
