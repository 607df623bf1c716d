#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Pixmap.h"
#include "tests/city/TempDir.h"

using platform::DrawCall;
using platform::DrawRecord;

namespace {

// A strip of `frames` 32 x 32 cells, cell k filled with the grey k.
void WriteStrip(const std::string& path, int frames)
{
    auto pm = platform::Pixmap::Create(32 * frames, 32);
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pm->WritePixel(32 * k + x, y, platform::MakeARGB(255, k, k, k));
    ASSERT_TRUE(pm->SavePNG(path));
}

struct TSmokeTest : ::testing::Test {
    platform::ManualClock clock{10000};
    TempDir dir;
    TFastRandom random;

    void SetUp() override
    {
        ResetCityState();
        WriteStrip(dir / "smoke_00.png", 8);
        WriteStrip(dir / "smoke_07.png", 8);
        WriteStrip(dir / "smoke_42.png", 3);  // too few frames: does not load
        TSmoke::Init(dir / "smoke_");
    }
    void TearDown() override
    {
        if (platform::Recording()) platform::StopRecording();
        platform::SetAlpha(1);
        ResetCityState();
    }

    // Keeps puffs where they are: no jitter, no rise, no frame steps.
    static void Freeze()
    {
        ConfigValues& c = Config();
        c.smokeVariationXMin = c.smokeVariationXMax = 0;
        c.smokeSpeedYMin = c.smokeSpeedYMax = 0;
        c.smokeChangeFrameSpeedMin = c.smokeChangeFrameSpeedMax = 0;
    }

    static std::vector<DrawRecord> Images(const std::vector<DrawRecord>& records)
    {
        std::vector<DrawRecord> images;
        for (const DrawRecord& r : records)
            if (r.call == DrawCall::Image) images.push_back(r);
        return images;
    }
};

}  // namespace

TEST_F(TSmokeTest, InitLoadsTheStripsThatExist)
{
    ASSERT_EQ(TSmoke::State().smokeImages.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const platform::ImagePtr& image = TSmoke::State().smokeImages[static_cast<size_t>(i)];
        if (i == 0 || i == 7) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Frames(), 8);
            EXPECT_EQ(image->Width(), 32);
            EXPECT_EQ(image->HandleX(), 16.0f);
            EXPECT_EQ(image->HandleY(), 16.0f);
        } else {
            EXPECT_EQ(image, nullptr);
        }
    }
}

TEST_F(TSmokeTest, ASmokeABuildingAsksForWithoutItsImageIsNamedOnceWithThePlugins)
{
    // Emitters of the numbers 7 (there), 5 (missing, asked for twice, and by
    // a second plugin), 42 (too few frames) and -1 (no smoke); the other
    // missing numbers are not asked for and stay unnamed.
    auto works = std::make_shared<TPicturePlugin>();
    works->id = "works";
    works->file = "data/plugins/a/works.ini";
    works->smokehandlerid = {7, 5, 42, 5, -1};
    TPlugin::_add(works);
    auto mill = std::make_shared<TPicturePlugin>();
    mill->id = "mill";
    mill->smokehandlerid = {5};
    TPlugin::_add(mill);
    testing::internal::CaptureStderr();
    TSmoke::Init(dir / "smoke_");
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string five = "Image " + dir / "smoke_05.png" +
                             " is missing; the smoke 5 of \"works\" in data/plugins/a/works.ini, "
                             "\"mill\" is not shown\n";
    const size_t at = log.find(five);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("smoke_05", at + five.size()), std::string::npos) << log;
    EXPECT_NE(log.find("Image " + dir / "smoke_42.png" +
                       " holds fewer than 8 frames of 32 x 32 pixels; the smoke 42 of \"works\" in "
                       "data/plugins/a/works.ini is not shown\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("smoke_07"), std::string::npos) << log;
    EXPECT_EQ(log.find("smoke_01"), std::string::npos) << log;
    EXPECT_EQ(TSmoke::State().smokeImages[5], nullptr);
}

TEST_F(TSmokeTest, TheShippedSmokeImagesLoad)
{
    TSmoke::Init(std::string(QV_BIN_DIR) + "/data/gfx/felder/smoke_");
    ASSERT_NE(TSmoke::State().smokeImages[0], nullptr);
    EXPECT_EQ(TSmoke::State().smokeImages[0]->Frames(), Config().smokeMaxFrames);
}

TEST_F(TSmokeTest, EmittersNeedAnImageAndAGenerator)
{
    auto smoke = TSmoke::Create(3, 40, 7, 900, &random);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->X, 3.0f);
    EXPECT_EQ(smoke->Y, 40.0f);
    EXPECT_EQ(smoke->id, 7);
    EXPECT_EQ(smoke->speed, 900.0f);
    EXPECT_EQ(smoke->random, &random);
    EXPECT_EQ(smoke->ticker->FPS, 60.0f);
    EXPECT_EQ(smoke->eticker->FPS, 2.0f);
    EXPECT_TRUE(smoke->sm.empty());

    for (int id : {-1, 100, 1, 42}) EXPECT_EQ(TSmoke::Create(0, 0, id, 1, &random), nullptr) << id;
    EXPECT_EQ(TSmoke::Create(0, 0, 0, 1, nullptr), nullptr);
}

TEST_F(TSmokeTest, PuffsFadeOverTheirFramesAndArePlacedFromTheEmitter)
{
    Freeze();
    auto smoke = TSmoke::Create(5, 30, 0, 1000, &random);
    for (int frame = 0; frame < 8; ++frame) {
        auto cloud = TSmokeCloud::Create(static_cast<float>(frame), -2.0f * frame, frame);
        smoke->sm.push_back(cloud);
    }
    platform::StartRecording(800, 600);
    platform::SetScale(2, 2);
    smoke->Draw(100, 200, 2, 0.5f, 0.8f, 0.5f);
    std::vector<DrawRecord> images = Images(platform::StopRecording());
    platform::SetScale(1, 1);

    // Puff k lies k / 7 of the way through the fade: alpha 0.8 x 0.75 x (1 -
    // k^2 / 49), from 0.6 down to nothing in the last frame. The emitter's
    // (5, 30) and the puff's (k, -2k), scaled by (2, 0.5), place it from
    // (100, 200) at (110 + 2k, 185 - k).
    struct Expected {
        float x, y, alpha;
    };
    const Expected expected[8] = {{110, 185, 0.6f},       {112, 184, 0.5877551f},
                                  {114, 183, 0.5510204f}, {116, 182, 0.4897959f},
                                  {118, 181, 0.4040816f}, {120, 180, 0.2938776f},
                                  {122, 179, 0.1591837f}, {124, 178, 0.0f}};
    ASSERT_EQ(images.size(), 8u);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        const DrawRecord& r = images[static_cast<size_t>(frame)];
        const Expected& e = expected[frame];
        EXPECT_NEAR(r.alpha, e.alpha, 1e-6);
        EXPECT_EQ(r.image, TSmoke::State().smokeImages[0].get());
        EXPECT_EQ(r.frame, frame);
        EXPECT_FLOAT_EQ(r.x, e.x);
        EXPECT_FLOAT_EQ(r.y, e.y);
    }
    EXPECT_EQ(smoke->sm.size(), 8u);  // no time passed: nothing moved or went
}

TEST_F(TSmokeTest, APuffIsRemovedOnceItsFrameReachesTheFrameCount)
{
    Freeze();
    ConfigValues& c = Config();
    c.smokeChangeFrameSpeedMin = c.smokeChangeFrameSpeedMax = 0.5f;
    auto smoke = TSmoke::Create(0, 0, 0, 1000, &random);
    auto older = TSmokeCloud::Create(0, 0, 7);
    auto middle = TSmokeCloud::Create(0, 0, 6);
    auto younger = TSmokeCloud::Create(0, 0, 2);
    smoke->sm = {older, middle, younger};

    // 25 ms at 60 ticks a second: t = 1.5, progress 0.75, no step yet.
    clock.Advance(25);
    platform::StartRecording(800, 600);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    EXPECT_EQ(Images(platform::TakeRecords()).size(), 3u);
    EXPECT_EQ(smoke->sm.size(), 3u);
    EXPECT_FLOAT_EQ(older->nf, 0.75f);
    EXPECT_EQ(older->Frame, 7);

    // Another 1.5 ticks: progress 1.5 -> one whole frame, the rest dropped.
    clock.Advance(25);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    platform::StopRecording();
    EXPECT_EQ(smoke->sm, (std::vector<TSmokeCloudPtr>{middle, younger}));
    EXPECT_EQ(older->Frame, 8);
    EXPECT_EQ(middle->Frame, 7);
    EXPECT_EQ(middle->nf, 0.0f);
    EXPECT_EQ(younger->Frame, 3);
}

TEST_F(TSmokeTest, AFrameStepOfOnePointThreeAdvancesByOne)
{
    Freeze();
    // 50 ms are three ticks: a progress of 1.3 in one step.
    ConfigValues& c = Config();
    c.smokeChangeFrameSpeedMin = c.smokeChangeFrameSpeedMax = 1.3f / 3.0f;
    auto smoke = TSmoke::Create(0, 0, 0, 1000, &random);
    auto cloud = TSmokeCloud::Create(0, 0, 2);
    smoke->sm = {cloud};
    clock.Advance(50);
    platform::StartRecording(800, 600);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    platform::StopRecording();
    EXPECT_EQ(cloud->Frame, 3);
    EXPECT_EQ(cloud->nf, 0.0f);
}

TEST_F(TSmokeTest, EachStepDrawsItsRandomNumbersInOrder)
{
    auto smoke = TSmoke::Create(0, 0, 0, 800, &random);
    auto cloud = TSmokeCloud::Create(1.5f, -4.0f, 3);
    cloud->nf = 0.2f;
    smoke->sm = {cloud};
    random.setSeed(1234);
    TFastRandom expected;
    expected.setSeed(1234);

    clock.Advance(50);  // t = 3 ticks; the emission ticker is not due yet
    platform::StartRecording(800, 600);
    smoke->Draw(0, 0, 1, 1, 1, 0.5f);
    platform::StopRecording();

    // The draws in order: jitter, its side, rise, frame step. Over the 3
    // ticks the puff (frame 3 of 8) drifts 3 x jitter plus 0.5 x 3/7 x 3 =
    // 0.6428571 with the wind, rises 3 x 800 / 1000 = 2.4 per unit of rise
    // and steps 3 per unit of frame step.
    const ConfigValues& c = Config();
    float v = expected.GetFloatIn(c.smokeVariationXMin, c.smokeVariationXMax);
    float s = static_cast<float>(2 * expected.GetIntIn(0, 1) - 1);
    float rise = expected.GetFloatIn(c.smokeSpeedYMin, c.smokeSpeedYMax);
    float step = expected.GetFloatIn(c.smokeChangeFrameSpeedMin, c.smokeChangeFrameSpeedMax);
    EXPECT_NEAR(cloud->X, 1.5f + 3 * s * v + 0.6428571f, 1e-5);
    EXPECT_NEAR(cloud->Y, -4.0f - 2.4f * rise, 1e-5);
    EXPECT_NEAR(cloud->nf, 0.2f + 3 * step, 1e-5);
    EXPECT_EQ(cloud->Frame, 3);
    // Nothing else was drawn from the generator.
    EXPECT_EQ(random.GetInt(), expected.GetInt());
}

TEST_F(TSmokeTest, APuffDriftsRisesAndStepsByHandWorkedAmounts)
{
    // Fixed ranges: a jitter of 0.7 to a drawn side, a rise of 2 and a frame
    // step of 0.1 a tick. 50 ms are 3 ticks at speed 800: every puff rises
    // 2 x 3 x 0.8 = 4.8 and steps 0.3; its drift is 3 x (+-0.7 + wind x f)
    // with f = frame / 7.
    ConfigValues& c = Config();
    c.smokeVariationXMin = c.smokeVariationXMax = 0.7f;
    c.smokeSpeedYMin = c.smokeSpeedYMax = 2.0f;
    c.smokeChangeFrameSpeedMin = c.smokeChangeFrameSpeedMax = 0.1f;
    struct Case {
        float wind;
        int frame;
        float rightX, leftX;  // the puff's x after the step, jitter to either side
    };
    const Case cases[] = {
        {0.5f, 3, 4.2428571f, 0.0428571f},  // 1.5 + 3 x (+-0.7 + 0.2142857)
        {0.0f, 0, 3.6f, -0.6f},             // 1.5 +- 2.1
        {-1.0f, 7, 0.6f, -3.6f},            // 1.5 + 3 x (+-0.7 - 1)
    };
    std::set<bool> sides;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "wind " << k.wind << " frame " << k.frame);
        // Two puffs alike, each drawing its own side.
        auto smoke = TSmoke::Create(0, 0, 0, 800, &random);
        smoke->sm = {TSmokeCloud::Create(1.5f, -4.0f, k.frame),
                     TSmokeCloud::Create(1.5f, -4.0f, k.frame)};
        for (const TSmokeCloudPtr& cloud : smoke->sm) cloud->nf = 0.2f;
        const std::vector<TSmokeCloudPtr> clouds = smoke->sm;
        random.setSeed(77);
        TFastRandom expected;
        expected.setSeed(77);

        clock.Advance(50);
        platform::StartRecording(800, 600);
        smoke->Draw(0, 0, 1, 1, 1, k.wind);
        platform::StopRecording();

        for (const TSmokeCloudPtr& cloud : clouds) {
            // Only the side is drawn when a range is a single value.
            const bool right = expected.GetIntIn(0, 1) == 1;
            sides.insert(right);
            EXPECT_NEAR(cloud->X, right ? k.rightX : k.leftX, 1e-5);
            EXPECT_NEAR(cloud->Y, -8.8f, 1e-5);
            EXPECT_NEAR(cloud->nf, 0.5f, 1e-6);
            EXPECT_EQ(cloud->Frame, k.frame);
        }
    }
    EXPECT_EQ(sides.size(), 2u);  // the jitter went either way
}

TEST_F(TSmokeTest, APuffIsEmittedTwiceASecondBesideTheEmitter)
{
    Freeze();
    auto smoke = TSmoke::Create(0, 0, 0, 1000, &random);
    random.setSeed(99);
    TFastRandom expected;
    expected.setSeed(99);
    platform::StartRecording(800, 600);
    clock.Advance(499);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    EXPECT_TRUE(smoke->sm.empty());
    clock.Advance(1);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    ASSERT_EQ(smoke->sm.size(), 1u);
    const ConfigValues& c = Config();
    float v = expected.GetFloatIn(c.smokeStartVariationXMin, c.smokeStartVariationXMax);
    float s = static_cast<float>(2 * expected.GetIntIn(0, 1) - 1);
    EXPECT_FLOAT_EQ(smoke->sm[0]->X, s * v);
    EXPECT_GE(std::fabs(smoke->sm[0]->X), 2.0f);
    EXPECT_LE(std::fabs(smoke->sm[0]->X), 4.0001f);
    EXPECT_EQ(smoke->sm[0]->Y, 0.0f);
    EXPECT_EQ(smoke->sm[0]->Frame, 0);
    // The new puff is drawn from the next frame on.
    EXPECT_TRUE(Images(platform::TakeRecords()).empty());
    clock.Advance(1000);
    smoke->Draw(0, 0, 1, 1, 1, 0);
    platform::StopRecording();
    EXPECT_EQ(smoke->sm.size(), 2u);  // a long gap still gives one puff
}

TEST_F(TSmokeTest, PuffsRiseThroughTheirFramesAndGoAtSixtyFramesASecond)
{
    auto smoke = TSmoke::Create(0, 0, 0, 1000, &random);
    platform::StartRecording(800, 600);
    size_t most = 0;
    int removed = 0;
    const int64_t start = clock.Now();
    for (int frame = 1; frame <= 60 * 10; ++frame) {
        clock.Set(start + frame * 1000 / 60);
        const std::vector<TSmokeCloudPtr> before = smoke->sm;
        smoke->Draw(0, 0, 1, 1, 1, 0.5f);
        std::vector<DrawRecord> images = Images(platform::TakeRecords());
        // Every puff there at the start is drawn once, in list order.
        ASSERT_EQ(images.size(), before.size());
        for (const DrawRecord& r : images) {
            EXPECT_GE(r.frame, 0);
            EXPECT_LT(r.frame, 8);
            EXPECT_GE(r.alpha, 0.0f);
            EXPECT_LE(r.alpha, 0.75f);
        }
        for (const TSmokeCloudPtr& c : before) {
            bool kept = std::find(smoke->sm.begin(), smoke->sm.end(), c) != smoke->sm.end();
            EXPECT_EQ(kept, c->Frame < 8);
            removed += kept ? 0 : 1;
        }
        for (const TSmokeCloudPtr& c : smoke->sm) EXPECT_LE(c->Y, 0.0f);
        most = std::max(most, smoke->sm.size());
    }
    platform::StopRecording();
    // About 2.7 s of life at two puffs a second.
    EXPECT_GE(most, 4u);
    EXPECT_LE(most, 12u);
    EXPECT_GE(removed, 10);
}

TEST_F(TSmokeTest, TwoEmittersOnOneGeneratorMoveDifferently)
{
    auto a = TSmoke::Create(0, 0, 0, 1000, &random);
    auto b = TSmoke::Create(0, 0, 0, 1000, &random);
    a->sm = {TSmokeCloud::Create(0, 0, 0)};
    b->sm = {TSmokeCloud::Create(0, 0, 0)};
    platform::StartRecording(800, 600);
    clock.Advance(50);
    a->Draw(0, 0, 1, 1, 1, 0);
    b->Draw(0, 0, 1, 1, 1, 0);
    platform::StopRecording();
    EXPECT_NE(a->sm[0]->X, b->sm[0]->X);
}

TEST_F(TSmokeTest, AFrameCountBelowTwoNeitherDividesByZeroNorDrawsNothing)
{
    for (int frames : {1, 0, -3}) {
        SCOPED_TRACE(frames);
        Config().smokeMaxFrames = frames;
        TSmoke::Init(dir / "smoke_");
        ASSERT_NE(TSmoke::State().smokeImages[0], nullptr);
        EXPECT_EQ(TSmoke::State().smokeImages[0]->Frames(), 1);

        ConfigValues& c = Config();
        c.smokeChangeFrameSpeedMin = c.smokeChangeFrameSpeedMax = 0.6f;
        auto smoke = TSmoke::Create(0, 0, 0, 1000, &random);
        auto cloud = TSmokeCloud::Create(0, 0, 0);
        smoke->sm = {cloud};
        platform::StartRecording(800, 600);
        clock.Advance(1000 / 60 + 1);
        smoke->Draw(0, 0, 1, 1, 0.8f, 0.5f);
        std::vector<DrawRecord> images = Images(platform::TakeRecords());
        ASSERT_EQ(images.size(), 1u);
        EXPECT_FLOAT_EQ(images[0].alpha, 0.6f);  // no fade with a single frame
        EXPECT_TRUE(std::isfinite(cloud->X));
        EXPECT_EQ(smoke->sm.size(), 1u);
        clock.Advance(1000 / 60 + 1);
        smoke->Draw(0, 0, 1, 1, 0.8f, 0.5f);
        platform::StopRecording();
        EXPECT_EQ(cloud->Frame, 1);
        EXPECT_TRUE(smoke->sm.empty());  // past its one frame
    }
}
