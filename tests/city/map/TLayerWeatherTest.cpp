/*
 * Checks how a map made by TLayer::Create ties in its weather layer and minimap: what a new map
 * holds and what Destroy removes, a ground tile's colour reaching the minimap, the first Update's
 * weather schedule, the storm tint drawn after the map, and the weather and smoke images that
 * Prepare loads. Each test gets a fresh 9 x 6 map, and TearDown drops it and calls ResetCityState
 * so that no city state carries into the next test.
 */
#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/buildings/TSmoke.h"
#include "city/map/TMiniMap.h"
#include "city/terrain/TWeatherLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

using namespace citymap_test;
using platform::DrawCall;
using platform::DrawRecord;

// The map's side of the weather, the minimap and the smoke images.
namespace {

// Holds one CityState, a manual clock starting at 1000, and the random source whose address the
// map is created with.
struct MapWeather : ::testing::Test {
    CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        TLayer::Init(320, 240);
        AddPlainPlugins(0xFF50A030u, 0xFF2050C0u);
        map = TLayer::Create(9, 6, &random);
        UseMoneyRule(*map);
    }
    void TearDown() override
    {
        // The map is released before ResetCityState, so it is gone before the city state is reset.
        map = nullptr;
        ResetCityState();
    }
};

}  // namespace

TEST_F(MapWeather, ANewMapHasAWeatherLayerAndATwoLayerMinimap)
{
    ASSERT_NE(map->WeatherLayer, nullptr);
    EXPECT_EQ(map->WeatherLayer->layer, map.get());
    EXPECT_EQ(map->WeatherLayer->currentMode, 3);
    ASSERT_NE(map->mm, nullptr);
    EXPECT_EQ(map->mm->image.size(), 2u);
    EXPECT_EQ(map->mm->Width, 9);
    EXPECT_EQ(map->mm->Height, 6);
    // The minimap is w + h pixels wide, so 9 + 6 = 15, and (15 + 1) / 2 = 8 rows high.
    EXPECT_EQ(map->mm->getWidth(), 15.0f);

    map->Destroy();
    EXPECT_EQ(map->mm, nullptr);
    EXPECT_NE(map->WeatherLayer, nullptr);  // the weather layer is left alone
}

TEST_F(MapWeather, ATileRedrawnOnTheMapShowsOnTheMinimap)
{
    map->_SetGround(2, 1, 0, nullptr);  // ground tiles redraw their minimap pixel
    // _RedrawMM returns the colour it writes, which the pixel checks compare against. EndWrite
    // then ends the write on the map layer before its frame is read back.
    const int colour = map->_RedrawMM(2, 1);
    map->mm->EndWrite(TMiniMap::Layer_Map);
    auto pixels = map->mm->image[0]->FramePixmap(0);
    // Tile (2, 1): pixels (3, 3) and (4, 3) of the 15 x 8 picture.
    EXPECT_EQ(pixels->ReadPixel(3, 3), static_cast<uint32_t>(colour));
    EXPECT_EQ(pixels->ReadPixel(4, 3), static_cast<uint32_t>(colour));
    // The row above the tile stays clear, and so does the influence layer.
    EXPECT_EQ(pixels->ReadPixel(3, 2), 0x00FFFFFFu);
    EXPECT_EQ(map->mm->image[1]->FramePixmap(0)->ReadPixel(3, 3), 0x00FFFFFFu);
}

TEST_F(MapWeather, TheFirstDayStartsAChangeAndTheWeatherIsDrawnLast)
{
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 6; ++y) map->_SetGround(x, y, 0, nullptr);
    map->midPosition(0);
    platform::StartRecording(320, 240);
    map->Update(0, 0, 0, 0);  // the first frame is a new day
    platform::TakeRecords();
    EXPECT_EQ(map->WeatherLayer->lastMode, 3);
    EXPECT_EQ(map->WeatherLayer->lastDay, 0);
    EXPECT_GE(map->WeatherLayer->untilChangeDay, 1);
    EXPECT_GT(map->WeatherLayer->nextUpdateDay, map->WeatherLayer->untilChangeDay);

    // A full storm: the frame ends with its tint over the whole view.
    map->WeatherLayer->currentMode = 6;
    map->WeatherLayer->untilChangeDay = map->WeatherLayer->lastDay;
    clock.Advance(20);
    map->Update(0, 0, 0, 0);
    std::vector<DrawRecord> records = platform::StopRecording();
    // shade starts at records.size() to mean "not found" and ends at the index of the last rect
    // drawn with the Shade blend.
    size_t shade = records.size();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].call == DrawCall::Rect && records[i].blend == platform::BlendMode::Shade)
            shade = i;
    ASSERT_LT(shade, records.size());
    EXPECT_GT(shade, 0u);  // the map came first
    // Every record from the tint onward is a rect, so the weather is drawn after the map.
    for (size_t i = shade; i < records.size(); ++i) EXPECT_EQ(records[i].call, DrawCall::Rect);
    // Puts the global blend back to alpha blending so that later tests do not start in another
    // mode.
    platform::SetBlend(platform::BlendMode::Alpha);
}

TEST_F(MapWeather, PrepareLoadsTheWeatherAndSmokeImagesOfTheContentPack)
{
    InProgramFolder folder;
    TLayer::Prepare(TLayer::ProgressFunc());
    ASSERT_NE(TWeatherLayer::State().rainImage, nullptr);
    EXPECT_EQ(TWeatherLayer::State().rainImage->Flags() & platform::MASKEDIMAGE, 0);
    // The clouds, never drawn, are decoded only when asked for.
    EXPECT_EQ(TWeatherLayer::State().cloudsImage, nullptr);
    ASSERT_NE(TWeatherLayer::clouds(), nullptr);
    EXPECT_EQ(TWeatherLayer::clouds()->Frames(), 8);
    EXPECT_EQ(TWeatherLayer::clouds()->Width(), 512);
    EXPECT_EQ(TWeatherLayer::clouds(), TWeatherLayer::State().cloudsImage) << "decoded once";
    ASSERT_NE(TSmoke::State().smokeImages[0], nullptr);
    EXPECT_EQ(TSmoke::State().smokeImages[0]->Frames(), 8);
    // Loaded while the map's images are masked and unfiltered.
    EXPECT_EQ(TSmoke::State().smokeImages[0]->Flags(), platform::MASKEDIMAGE);
    // An index past the loaded smoke images reads as null.
    EXPECT_EQ(TSmoke::State().smokeImages[99], nullptr);
}
