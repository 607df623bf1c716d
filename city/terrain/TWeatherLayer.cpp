#include "city/terrain/TWeatherLayer.h"

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"

int TWeatherLayer::Prepare()
{
    // Tiled over the whole view: a tiny texture is repeated so it takes few draws.
    State().rainImage = platform::Image::RepeatedToAtLeast(
        platform::Image::LoadOwn("data/gfx/wetter/rain.png", platform::FILTEREDIMAGE),
        platform::kTiledTextureMinSize);
    State().cloudsImage =
        platform::Image::LoadOwnAnim("data/gfx/wetter/clouds.png", 512, 512, 0, 8, 0);
    return 0;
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
