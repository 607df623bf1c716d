#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "city/CityState.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "city/time/TTimeSystem.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Pixmap.h"
#include "platform/Timer.h"
#include "tests/city/MoneyRule.h"

// Shared helpers of the city map tests: class-level state put back, small
// hand-made tile plugins, map images written on the fly.
namespace citymap_test {

// Resets on entry and on exit, so no test sees another's state.
struct CityState {
    CityState() { ResetCityState(); }
    ~CityState() { ResetCityState(); }
    CityState(const CityState&) = delete;
    CityState& operator=(const CityState&) = delete;
};

// Runs in the program folder (the content pack lies there) and goes back. A
// program folder without the content pack fails the test: the test programs
// depend on the program_folder target, which assembles it.
class InProgramFolder {
public:
    InProgramFolder() : previous_(platform::CurrentDir())
    {
        if (!platform::ChangeDir(QV_BIN_DIR) ||
            platform::FileType("data/plugins") != platform::FILETYPE_DIR)
            ADD_FAILURE() << "no content pack in the program folder " << QV_BIN_DIR;
    }
    ~InProgramFolder() { platform::ChangeDir(previous_); }
    InProgramFolder(const InProgramFolder&) = delete;
    InProgramFolder& operator=(const InProgramFolder&) = delete;

private:
    std::string previous_;
};

// Inside the tile diamond of a 32 x 16 tile image.
inline bool InDiamond(int x, int y, int w = 32, int h = 16)
{
    const float cx = (x + 0.5f - 0.5f * w) / (0.5f * w);
    const float cy = (y + 0.5f - 0.5f * h) / (0.5f * h);
    // Strictly inside, so neighbouring tiles share no pixel.
    return (cx < 0 ? -cx : cx) + (cy < 0 ? -cy : cy) < 1.0f;
}

// A tile image: an opaque diamond in one colour, transparent around it,
// with the tile handle (0, 8). Hard-edged, so pasting and blending agree.
inline platform::ImagePtr DiamondImage(uint32_t argb, int w = 32, int h = 16)
{
    auto pm = platform::Pixmap::Create(w, h);
    pm->Fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (InDiamond(x, y, w, h)) pm->WritePixel(x, y, argb);
    platform::ImagePtr image = platform::Image::FromPixmap(pm, 0);
    image->SetHandle(0, 0.5f * h);
    return image;
}

// A hard-edged rim picture for a front edge: a band below the tile.
inline platform::ImagePtr EdgeImage(uint32_t argb, bool left)
{
    auto pm = platform::Pixmap::Create(32, 24);
    pm->Fill(0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const int edge = left ? 8 + x / 2 : 24 - x / 2;  // the lower rim of the diamond
            if (y >= edge && y < edge + 4 && (left ? x < 16 : x >= 16)) pm->WritePixel(x, y, argb);
        }
    platform::ImagePtr image = platform::Image::FromPixmap(pm, 0);
    image->SetHandle(0, 8);
    return image;
}

// A "ground" or "water" picture plugin with a diamond in the colour; with
// edges also the left and right rim pictures.
inline std::shared_ptr<TPicturePlugin> TilePlugin(const std::string& kind, uint32_t argb,
                                                  bool edges = false)
{
    auto p = std::make_shared<TPicturePlugin>();
    p->setStructureTyp(kind);
    p->id = kind + std::to_string(argb);
    p->picture[0] = DiamondImage(argb);
    if (edges) {
        p->picture[1] = EdgeImage(0xFF402010u, true);
        p->picture[2] = EdgeImage(0xFF201008u, false);
    }
    p->SizeX = {1, 1, 1, 1};
    p->SizeY = {1, 1, 1, 1};
    return p;
}

// One ground and one water plugin in the layer's lists.
inline void AddPlainPlugins(uint32_t ground = 0xFF50A030u, uint32_t water = 0xFF2050C0u)
{
    TGroundLayer::_AddGround(TilePlugin("ground", ground));
    TGroundLayer::_AddWater(TilePlugin("water", water));
}

// Writes a map image of w x h pixels; pixel(x, y) gives its colour (image
// rows, y downwards).
inline void WriteMapImage(const std::string& path, int w, int h,
                          const std::function<uint32_t(int, int)>& pixel)
{
    platform::Pixmap pm(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pm.WritePixel(x, y, pixel(x, y));
    pm.SavePNG(path);
}

// The screen the headless city runs (the golden run, the soak) record on.
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 480;

// One frame of a headless run at the highest speed: the view centred on the
// tile (tx, ty), one tick of the game clock, the map updated and its drawing
// records taken. Runs move the view around, since a building starts working
// once it has been drawn.
inline void RunFrame(TLayer& map, platform::ManualClock& clock, float tx, float ty)
{
    float sx = 0, sy = 0;
    map.iso->ToIso(tx, ty, sx, sy);
    map.iso->moveX += kRunWidth / 2 - sx;
    map.iso->moveY += kRunHeight / 2 - sy;
    clock.Advance(125);
    map.timeSystem->timer->FireTick();
    platform::PollSystem();
    map.Update(0, 0, 0, 0);
    platform::TakeRecords();
}

}  // namespace citymap_test
