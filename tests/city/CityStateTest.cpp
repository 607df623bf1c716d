#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "city/CityState.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

namespace {

bool AnyWayPathFrame()
{
    for (const auto& a : TRoadLayer::State().wayPathFrames)
        for (const auto& b : a)
            for (const auto& c : b)
                for (int frame : c)
                    if (frame != 0) return true;
    return false;
}

bool AnyPanelCell()
{
    for (const auto& grid : TOPPanel::State().panelPixmaps)
        for (const auto& column : grid)
            for (const auto& cell : column)
                if (cell) return true;
    return false;
}

bool AnySmokeImage()
{
    for (const auto& image : TSmoke::State().smokeImages)
        if (image) return true;
    return false;
}

}  // namespace

// A whole city is loaded from the content pack and drawn once: every piece of
// class-level state that holds something afterwards is empty again after the
// one reset, as in a program that has just started.
TEST(CityState, TheResetLeavesNothingOfALoadedAndDrawnCity)
{
    citymap_test::InProgramFolder folder;
    citymap_test::CityState state;
    platform::ManualClock clock{1000};
    ASSERT_TRUE(platform::OpenGraphics(320, 240)) << platform::GraphicsError();
    TLayer::LoadSettings();
    TLayer::Init(320, 240);
    TLayer::Prepare({});
    Config().hideAllCars = 1;
    TFastRandom random;
    random.setSeed(3);
    auto map = TLayer::LoadFromImage("data/maps/128/001r.png", &random);
    ASSERT_TRUE(map);
    citymap_test::UseMoneyRule(*map);
    map->midPosition(0);
    map->Update(0, 0, 0, 0);

    const std::vector<std::pair<std::string, std::function<bool()>>> held = {
        {"configuration", [] { return Config().hideAllCars != 0; }},
        {"plugins", [] { return !TPlugin::Registry().plugins.empty(); }},
        {"plugin ids", [] { return !TPlugin::Registry().pluginMap.empty(); }},
        {"streets", [] { return !TStreet::State().streets.empty(); }},
        {"street mask", [] { return TStreet::State().streetMaskImage != nullptr; }},
        {"vehicles", [] { return !TVehicle::Registry().vehicles.empty(); }},
        {"cars by level", [] { return !TVehicle::Registry().carsByLevel[0].empty(); }},
        {"view size",
         [] { return TLayer::State().viewWidth != 0 || TLayer::State().viewHeight != 0; }},
        {"panel cells", [] { return AnyPanelCell(); }},
        {"ground plugins", [] { return !TGroundLayer::State().groundPlugins.empty(); }},
        {"water plugins", [] { return !TGroundLayer::State().waterPlugins.empty(); }},
        {"ground images", [] { return TGroundLayer::State().blackTileImage != nullptr; }},
        {"caustics", [] { return TGroundLayer::State().causticsImage1 != nullptr; }},
        {"weather images", [] { return TWeatherLayer::State().rainImage != nullptr; }},
        {"home plugins", [] { return !TBuildingLayer::State().residentialPlugins.empty(); }},
        {"tree image", [] { return TBuildingLayer::State().treeImage != nullptr; }},
        {"zone images", [] { return !TBuildingLayer::State().zoneImages.empty(); }},
        {"crane images", [] { return !TBuildingLayer::State().craneImages.empty(); }},
        {"smoke images", [] { return AnySmokeImage(); }},
        {"way path image", [] { return TRoadLayer::State().wayPathImage != nullptr; }},
        {"way path frames", [] { return AnyWayPathFrame(); }},
    };
    for (const auto& [what, holds] : held) ASSERT_TRUE(holds()) << what << " was never set";
    ASSERT_EQ(TGroundLayer::State().groundDrawMap, map.get());

    ResetCityState();
    for (const auto& [what, holds] : held) EXPECT_FALSE(holds()) << what << " survived the reset";
    EXPECT_EQ(TGroundLayer::State().groundDrawMap, nullptr);
    map->Destroy();
    platform::CloseGraphics();
}
