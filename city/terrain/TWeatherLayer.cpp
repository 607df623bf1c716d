#include "city/terrain/TWeatherLayer.h"

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Pixmap.h"

namespace {

constexpr const char* kCloudsPath = "data/gfx/wetter/clouds.png";
constexpr int kCloudSide = 512;
constexpr int kCloudFrames = 8;

}  // namespace

int TWeatherLayer::Prepare()
{
    // Tiled over the whole view: a tiny texture is repeated so it takes few draws.
    State().rainImage = platform::Image::RepeatedToAtLeast(
        platform::Image::LoadOwn("data/gfx/wetter/rain.png", platform::FILTEREDIMAGE),
        platform::kTiledTextureMinSize);
    // Nothing draws the clouds, and decoding their eight large frames took a
    // seventh of the start: the file is checked now, so one that is missing
    // or too small is named as a load would name it, and decoded when asked for.
    State().cloudsImage = nullptr;
    int width = 0, height = 0;
    const bool fits = platform::Pixmap::ReadSize(kCloudsPath, width, height) &&
                      (width / kCloudSide) * (height / kCloudSide) >= kCloudFrames;
    if (!fits) clouds();
    return 0;
}

const platform::ImagePtr& TWeatherLayer::clouds()
{
    if (!State().cloudsImage)
        State().cloudsImage =
            platform::Image::LoadOwnAnim(kCloudsPath, kCloudSide, kCloudSide, 0, kCloudFrames, 0);
    return State().cloudsImage;
}

std::shared_ptr<TWeatherLayer> TWeatherLayer::_create(TLayer* map)
{
    auto weather = std::make_shared<TWeatherLayer>();
    weather->currentMode = 3;
    weather->layer = map;
    return weather;
}

int TWeatherLayer::nextDay()
{
    if (!layer || !layer->random) return 0;
    int day = layer->currentDay;
    if (day < nextUpdateDay) return 0;
    TFastRandom& random = *layer->random;
    lastMode = currentMode;
    lastDay = day;
    untilChangeDay = day + random.GetIntIn(1, 3);
    nextUpdateDay = untilChangeDay + random.GetIntIn(1, 4);
    currentMode = random.GetIntIn(0, 6);
    return 0;
}
