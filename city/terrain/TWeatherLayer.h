#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;

// The weather over the city. Every few game days it draws a new weather mode
// from 0 (sunny) to 6 (thunderstorm) and eases towards it over the days of
// the change; each frame it draws the eased mode over the finished picture: a
// warm tint, nothing, a dark bluish tint, scrolling rain and lightning.
class TWeatherLayer : public platform::Object {
public:
    int currentMode = 0;      // mode being reached or held, 0 to 6
    int lastMode = 0;         // mode at the start of the current change
    int lastDay = 0;          // game day the current change began
    int untilChangeDay = 0;   // game day the change is complete
    int nextUpdateDay = 0;    // game day the next change is drawn
    TLayer* layer = nullptr;  // the map (not owned)

    // The rain is loaded by Prepare; the clouds, never drawn, when first
    // asked for (clouds()).
    struct ClassState {
        platform::ImagePtr rainImage;
        platform::ImagePtr cloudsImage;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Loads the rain image and checks the clouds' file (one that is missing
    // or too small is named now). 0.
    static int Prepare();
    // The clouds (8 frames of 512 x 512), decoded on the first call; none
    // when the file cannot be used.
    static const platform::ImagePtr& clouds();
    // A weather layer of the map, starting at mode 3 (untinted).
    static std::shared_ptr<TWeatherLayer> _create(TLayer* map);

    // Called on every new game day: starts the next change when it is due,
    // drawing its length, the hold after it and the new mode from the map's
    // generator in that order. 0.
    int nextDay();
    // Draws the weather over the view; the last step of the map's drawing. 0.
    int Draw();

private:
    // The mode drawn now: eased from lastMode to currentMode while a change
    // runs, else currentMode.
    float drawnMode() const;
};

inline TWeatherLayer::ClassState& TWeatherLayer::State()
{
    static ClassState state;
    return state;
}

using TWeatherLayerPtr = std::shared_ptr<TWeatherLayer>;
