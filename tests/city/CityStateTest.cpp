#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/config/TConfig.h"
#include "city/map/TJump.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

namespace {

template <class State>
bool IsFresh(const State& state)
{
    return state == State();
}

}  // namespace

// A whole city is loaded from the content pack and drawn once, which leaves
// something in every class-level state; after the one reset each equals a
// freshly made one, as in a program that has just started.
TEST(CityState, TheResetLeavesNothingOfALoadedAndDrawnCity)
{
    citymap_test::InProgramFolder folder;
    citymap_test::CityState state;
    for (const auto& piece : CityStates())
        ASSERT_TRUE(piece.fresh()) << piece.name << " at the start";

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
    // A car setting off leaves its route search behind.
    TJump::Init(8, 8);
    TJump::defineStart(1, 1);
    for (const auto& piece : CityStates())
        ASSERT_FALSE(piece.fresh()) << piece.name << " was never set";

    ResetCityState();
    for (const auto& piece : CityStates())
        EXPECT_TRUE(piece.fresh()) << piece.name << " survived the reset";
    map->Destroy();
    platform::CloseGraphics();
}

// The comparison the test above relies on sees a single field: a reset that
// missed one would fail it.
TEST(CityState, OneChangedFieldMakesAStateDiffer)
{
    citymap_test::CityState state;
    TLayer::State().viewHeight = 1;
    EXPECT_FALSE(IsFresh(TLayer::State()));
    TOPPanel::State().covers[1][47][47].blocks[15] = 1;
    EXPECT_FALSE(IsFresh(TOPPanel::State()));
    TRoadLayer::State().wayPathFrames[2][2][2][2] = 1;
    EXPECT_FALSE(IsFresh(TRoadLayer::State()));
    TStreet::State().sharedStreetAlign->tree[39][3].push_back(1);
    EXPECT_FALSE(IsFresh(TStreet::State()));
    Config().buildingToolConfig->_vis = 0;
    EXPECT_FALSE(IsFresh(Config()));
    ResetCityState();
    for (const auto& piece : CityStates()) EXPECT_TRUE(piece.fresh()) << piece.name;
}
