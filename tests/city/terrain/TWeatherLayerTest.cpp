#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Random.h"
#include "tests/city/TempDir.h"

namespace {

// A bare map carrying only what the weather reads: the day and the generator.
struct WeatherDays : ::testing::Test {
    TFastRandom random;
    TFastRandom expected;
    std::shared_ptr<TLayer> map = std::make_shared<TLayer>();
    std::shared_ptr<TWeatherLayer> weather;

    void SetUp() override
    {
        random.setSeed(4711);
        expected.setSeed(4711);
        map->random = &random;
        weather = TWeatherLayer::_create(map.get());
    }
};

}  // namespace

TEST_F(WeatherDays, ANewLayerHoldsModeThree)
{
    EXPECT_EQ(weather->currentMode, 3);
    EXPECT_EQ(weather->lastMode, 0);
    EXPECT_EQ(weather->lastDay, 0);
    EXPECT_EQ(weather->untilChangeDay, 0);
    EXPECT_EQ(weather->nextUpdateDay, 0);
    EXPECT_EQ(weather->layer, map.get());
}

TEST_F(WeatherDays, TheFirstDayStartsAChangeAndLaterDaysWaitForTheNext)
{
    map->currentDay = 0;
    weather->nextDay();
    int length = expected.GetIntIn(1, 3);
    int hold = expected.GetIntIn(1, 4);
    int mode = expected.GetIntIn(0, 6);
    EXPECT_EQ(weather->lastMode, 3);
    EXPECT_EQ(weather->lastDay, 0);
    EXPECT_EQ(weather->untilChangeDay, length);
    EXPECT_EQ(weather->nextUpdateDay, length + hold);
    EXPECT_EQ(weather->currentMode, mode);

    // The days before the next change draw nothing.
    for (int day = 1; day < length + hold; ++day) {
        map->currentDay = day;
        weather->nextDay();
        EXPECT_EQ(weather->lastDay, 0);
        EXPECT_EQ(weather->currentMode, mode);
    }
    TFastRandom probe = random;
    EXPECT_EQ(probe.GetInt(), TFastRandom(expected).GetInt());

    // Days may be skipped: the change comes on the first new day at or after.
    int day = length + hold + 3;
    map->currentDay = day;
    weather->nextDay();
    int length2 = expected.GetIntIn(1, 3);
    int hold2 = expected.GetIntIn(1, 4);
    int mode2 = expected.GetIntIn(0, 6);
    EXPECT_EQ(weather->lastMode, mode);
    EXPECT_EQ(weather->lastDay, day);
    EXPECT_EQ(weather->untilChangeDay, day + length2);
    EXPECT_EQ(weather->nextUpdateDay, day + length2 + hold2);
    EXPECT_EQ(weather->currentMode, mode2);
}

TEST_F(WeatherDays, ChangesLastOneToThreeDaysAndHoldOneToFour)
{
    std::set<int> lengths;
    std::set<int> holds;
    std::set<int> modes;
    for (int day = 0; day < 2000; ++day) {
        map->currentDay = day;
        int before = weather->nextUpdateDay;
        weather->nextDay();
        if (day < before) continue;
        EXPECT_EQ(weather->lastDay, day);
        lengths.insert(weather->untilChangeDay - weather->lastDay);
        holds.insert(weather->nextUpdateDay - weather->untilChangeDay);
        modes.insert(weather->currentMode);
    }
    EXPECT_EQ(lengths, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(holds, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(WeatherDays, WithoutAGeneratorTheWeatherStays)
{
    map->random = nullptr;
    weather->nextDay();
    EXPECT_EQ(weather->currentMode, 3);
    EXPECT_EQ(weather->nextUpdateDay, 0);
}

namespace {

using platform::BlendMode;
using platform::DrawCall;
using platform::DrawRecord;

constexpr int kViewW = 800;
constexpr int kViewH = 600;

// A bare map whose camera puts GetX() at 10 and GetY() at 20, a 256 x 256
// rain image, the clock at 10 s, and the drawing layer recording.
struct WeatherDrawing : ::testing::Test {
    platform::ManualClock clock{10000};
    std::shared_ptr<TLayer> map = std::make_shared<TLayer>();
    std::shared_ptr<TWeatherLayer> weather;

    void SetUp() override
    {
        ResetCityState();
        TLayer::Init(kViewW, kViewH);
        map->iso = TISO::Create(32, 16);
        map->iso->ScaleX = map->iso->ScaleY = 2;  // the weather draws unscaled
        map->iso->moveX = 0.5f * kViewW + 10;
        map->iso->moveY = 0.5f * kViewH + 20;
        TWeatherLayer::State().rainImage = platform::Image::Create(256, 256);
        weather = TWeatherLayer::_create(map.get());
        platform::StartRecording(kViewW, kViewH);
    }
    void TearDown() override
    {
        platform::StopRecording();
        platform::SetBlend(BlendMode::Alpha);
        platform::SetAlpha(1);
        platform::SetScale(1, 1);
        platform::SetColor(255, 255, 255);
        ResetCityState();
    }

    // A mode held since long before today.
    void hold(int mode)
    {
        weather->currentMode = mode;
        weather->lastDay = weather->untilChangeDay = 3;
        map->currentDay = 5;
    }
    // A change from `from` to `to` over days 10 to 12, at the given point.
    void changing(int from, int to, int day, float part)
    {
        weather->lastMode = from;
        weather->currentMode = to;
        weather->lastDay = 10;
        weather->untilChangeDay = 12;
        map->currentDay = day;
        map->currentDayPart = part;
    }
    // A seed of the global random source whose next draw from 0 to 40 is 0
    // (flash) or not.
    static int seedFor(bool flash)
    {
        for (int seed = 1;; ++seed) {
            platform::SeedRnd(seed);
            if ((platform::Rand(0, 40) == 0) == flash) return seed;
        }
    }
    struct Rect {
        BlendMode blend;
        int r, g, b;
    };
    static std::vector<Rect> rects(const std::vector<DrawRecord>& records)
    {
        std::vector<Rect> out;
        for (const DrawRecord& rec : records) {
            if (rec.call != DrawCall::Rect) continue;
            EXPECT_EQ(rec.x, 0.0f);
            EXPECT_EQ(rec.y, 0.0f);
            EXPECT_EQ(rec.width, static_cast<float>(kViewW));
            EXPECT_EQ(rec.height, static_cast<float>(kViewH));
            EXPECT_EQ(rec.scaleX, 1.0f);
            EXPECT_EQ(rec.scaleY, 1.0f);
            out.push_back({rec.blend, rec.r, rec.g, rec.b});
        }
        return out;
    }
    static std::vector<DrawRecord> rain(const std::vector<DrawRecord>& records)
    {
        std::vector<DrawRecord> out;
        for (const DrawRecord& rec : records)
            if (rec.call == DrawCall::Image) out.push_back(rec);
        return out;
    }
};

bool operator==(const WeatherDrawing::Rect& a, const WeatherDrawing::Rect& b)
{
    return a.blend == b.blend && a.r == b.r && a.g == b.g && a.b == b.b;
}

void PrintTo(const WeatherDrawing::Rect& r, std::ostream* os)
{
    *os << "blend " << static_cast<int>(r.blend) << " (" << r.r << ", " << r.g << ", " << r.b
        << ")";
}

}  // namespace

TEST_F(WeatherDrawing, EachHeldModeDrawsItsTintRainAndFlashes)
{
    using R = Rect;
    const BlendMode light = BlendMode::Light;
    const BlendMode shade = BlendMode::Shade;
    struct Case {
        int mode;
        std::vector<Rect> tint;  // without a flash
        bool rains;
    };
    const std::vector<Case> cases = {
        {0, {R{light, 60, 40, 20}}, false},
        {1, {R{light, 30, 20, 10}}, false},
        {2, {}, false},
        {3, {}, false},
        {4, {R{shade, 227, 227, 227}, R{light, 27, 27, 32}}, false},
        {5, {R{shade, 200, 200, 200}, R{light, 55, 55, 65}}, true},
        {6, {R{shade, 172, 172, 172}, R{light, 82, 82, 97}}, true},
    };
    for (const Case& c : cases) {
        for (bool flash : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " flash seed " << flash);
            hold(c.mode);
            const int seed = seedFor(flash);
            platform::SeedRnd(seed);
            platform::SetScale(2, 2);
            weather->Draw();
            std::vector<DrawRecord> records = platform::TakeRecords();

            std::vector<Rect> expected = c.tint;
            if (c.mode == 6 && flash) expected.push_back(R{light, 100, 100, 100});
            EXPECT_EQ(rects(records), expected);
            EXPECT_EQ(rain(records).size(), c.rains ? 28u : 0u);
            for (const DrawRecord& rec : rain(records)) {
                EXPECT_EQ(rec.image, TWeatherLayer::State().rainImage.get());
                EXPECT_EQ(rec.alpha, 1.0f);
                EXPECT_EQ(rec.blend, BlendMode::Alpha);
                EXPECT_EQ((std::vector<int>{rec.r, rec.g, rec.b}),
                          (std::vector<int>{255, 255, 255}));
            }
            // Only the storm draws from the global random source, once a frame.
            platform::SeedRnd(seed);
            if (c.mode == 6) platform::Rand(0, 40);
            const int after = platform::RndSeed();
            platform::SeedRnd(seed);
            weather->Draw();
            platform::TakeRecords();
            EXPECT_EQ(platform::RndSeed(), after);

            EXPECT_EQ(platform::GetBlend(), BlendMode::Alpha);
            EXPECT_EQ(platform::GetAlpha(), 1.0f);
            float sx = 0, sy = 0;
            platform::GetScale(sx, sy);
            EXPECT_EQ(sx, records.empty() ? 2.0f : 1.0f);
        }
    }
}

TEST_F(WeatherDrawing, RainIsTiledOverTheViewInTwoSheetsMovingWithTheMapAndTime)
{
    hold(5);
    weather->Draw();
    std::vector<DrawRecord> tiles = rain(platform::TakeRecords());
    // At 10 s: sheet one is offset by (10 + 50, 20 + 500), sheet two by
    // (10 + 100, 20 + 1000); modulo 256 the grids start at (-196, -248) and
    // (-146, -4).
    std::vector<std::pair<float, float>> expected;
    for (float y : {-248.0f, 8.0f, 264.0f, 520.0f})
        for (float x : {-196.0f, 60.0f, 316.0f, 572.0f}) expected.emplace_back(x, y);
    for (float y : {-4.0f, 252.0f, 508.0f})
        for (float x : {-146.0f, 110.0f, 366.0f, 622.0f}) expected.emplace_back(x, y);
    std::vector<std::pair<float, float>> got;
    for (const DrawRecord& rec : tiles) got.emplace_back(rec.x, rec.y);
    EXPECT_EQ(got, expected);

    // One second later both sheets have fallen (50 and 100 pixels) and
    // drifted right (5 and 10); moving the camera moves them along.
    clock.Advance(1000);
    map->iso->moveX -= 3;
    weather->Draw();
    tiles = rain(platform::TakeRecords());
    ASSERT_FALSE(tiles.empty());
    EXPECT_FLOAT_EQ(tiles.front().x, -196.0f + 5 - 3);
    EXPECT_FLOAT_EQ(tiles.front().y, -248.0f + 50);
    const DrawRecord& second = tiles[16];
    EXPECT_FLOAT_EQ(second.x, -146.0f + 10 - 3);
    EXPECT_FLOAT_EQ(second.y, -4.0f + 100 - 256);
}

TEST_F(WeatherDrawing, AChangeEasesFromTheOldModeToTheNew)
{
    // Not yet changing: the held mode 3 of a new layer draws nothing.
    weather->Draw();
    EXPECT_TRUE(platform::TakeRecords().empty());

    // 0 to 6 over two days: m = 6 x smooth(progress).
    changing(0, 6, 10, 0);
    weather->Draw();
    EXPECT_EQ(rects(platform::TakeRecords()), (std::vector<Rect>{{BlendMode::Light, 60, 40, 20}}));

    changing(0, 6, 11, 0);  // half way: m = 3, untinted
    weather->Draw();
    EXPECT_TRUE(platform::TakeRecords().empty());

    // Two thirds: smooth = (1 - cos 120 degrees) / 2 = 0.75, m = 4.5, t =
    // 1.5 - 2.25 = -0.75: shaded to 255 - 41.25 and lifted by 41.25, 41.25
    // and 48.75 (truncated), rain at alpha 0.5, no flashes yet.
    changing(0, 6, 11, 1.0f / 3.0f);
    const int seed = platform::RndSeed();
    weather->Draw();
    std::vector<DrawRecord> records = platform::TakeRecords();
    EXPECT_EQ(platform::RndSeed(), seed);
    EXPECT_EQ(rects(records), (std::vector<Rect>{{BlendMode::Shade, 213, 213, 213},
                                                 {BlendMode::Light, 41, 41, 48}}));
    ASSERT_FALSE(rain(records).empty());
    EXPECT_NEAR(rain(records).front().alpha, 0.5f, 1e-4);

    // The last day of the change: the new mode is held.
    changing(0, 6, 12, 0.5f);
    weather->Draw();
    EXPECT_EQ(rects(platform::TakeRecords()).at(0).r, 172);

    // Down again, 6 to 0: at one quarter of the first day, one eighth of the
    // change, smooth = (1 - cos 22.5 degrees) / 2 = 0.0380602 and m = 6 -
    // 0.2283614 = 5.7716386, still a storm: a flash is 77 grey.
    changing(6, 0, 10, 0.25f);
    platform::SeedRnd(seedFor(true));
    weather->Draw();
    std::vector<Rect> storm = rects(platform::TakeRecords());
    ASSERT_EQ(storm.size(), 3u);
    EXPECT_EQ(storm[2], (Rect{BlendMode::Light, 77, 77, 77}));
}

TEST_F(WeatherDrawing, FlashesComeAboutOnceIn41FramesOfAFullStorm)
{
    hold(6);
    platform::SeedRnd(12345);
    int flashes = 0;
    for (int frame = 0; frame < 4100; ++frame) {
        weather->Draw();
        flashes += rects(platform::TakeRecords()).size() == 3 ? 1 : 0;
    }
    EXPECT_GT(flashes, 60);
    EXPECT_LT(flashes, 140);
}

TEST_F(WeatherDrawing, WithoutARainImageOnlyTheTintIsDrawn)
{
    TWeatherLayer::State().rainImage = nullptr;
    hold(5);
    weather->Draw();
    std::vector<DrawRecord> records = platform::TakeRecords();
    EXPECT_TRUE(rain(records).empty());
    EXPECT_EQ(rects(records).size(), 2u);
    EXPECT_EQ(platform::GetAlpha(), 1.0f);
}

TEST_F(WeatherDrawing, ATinyRainImageCoversTheViewInFewDraws)
{
    // A one-pixel rain file would otherwise be drawn once per pixel of the
    // view and sheet, which brings a running game to a crawl.
    TempDir folder;
    std::filesystem::create_directories(folder / "data/gfx/wetter");
    auto pixel = std::make_shared<platform::Pixmap>(1, 1);
    pixel->WritePixel(0, 0, 0x80C0D0FFu);
    ASSERT_TRUE(pixel->SavePNG(folder / "data/gfx/wetter/rain.png"));
    const std::string previous = platform::CurrentDir();
    ASSERT_TRUE(platform::ChangeDir(folder.path()));
    TWeatherLayer::Prepare();
    platform::ChangeDir(previous);
    ASSERT_TRUE(TWeatherLayer::State().rainImage);
    EXPECT_EQ(TWeatherLayer::State().rainImage->FramePixmap(0)->ReadPixel(17, 33), 0x80C0D0FFu);

    hold(5);
    weather->Draw();
    const std::vector<DrawRecord> tiles = rain(platform::TakeRecords());
    constexpr int side = platform::kTiledTextureMinSize;
    constexpr size_t perSheet = (kViewW / side + 2) * (kViewH / side + 2);
    EXPECT_FALSE(tiles.empty());
    EXPECT_LE(tiles.size(), 2 * perSheet);
}
