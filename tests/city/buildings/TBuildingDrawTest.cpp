/*
 * Tests how a building draws itself by recording the platform's draw calls instead of painting
 * them. The fixture fills the building layer's shared image tables with small images, each a
 * separate object. Of filters the recorded image calls by image pointer, so each test can count or
 * inspect one kind of sprite: the picture, scaffold stages, the crane, construction ground, zone
 * tiles or a status symbol. The position, frame and alpha of those records show placement and
 * fading, and the global alpha is checked again after drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Graphics.h"
#include "tests/city/BuildingFixture.h"

using building_test::CityFixture;
using building_test::Home;
using building_test::Shop;

namespace {

struct DrawFixture : CityFixture {
    // Records are told apart only by pointer, so ground and zone can share a size and still be
    // counted apart.
    platform::ImagePtr stage = platform::Image::Create(32, 24, 6);
    platform::ImagePtr crane = platform::Image::Create(64, 80, 4);
    platform::ImagePtr ground = platform::Image::Create(32, 16, 1);
    platform::ImagePtr zone = platform::Image::Create(32, 16, 1);
    platform::ImagePtr unhappy = platform::Image::Create(8, 8, 1);
    platform::ImagePtr noRoad = platform::Image::Create(8, 8, 1);
    platform::ImagePtr noJob = platform::Image::Create(8, 8, 1);

    void SetUp() override
    {
        CityFixture::SetUp();
        // The tables are shared state, so every test starts from these values; one test clears the
        // scaffold and crane tables to see what drawing does without them.
        TBuildingLayer::State().progressImageExtraHeight = 8;
        TBuildingLayer::State().progressImageFrames = 6;
        TBuildingLayer::State().progressImages = {stage};
        TBuildingLayer::State().craneImages = {crane};
        TBuildingLayer::State().buildStageImages = {ground, ground, ground, ground};
        TBuildingLayer::State().zoneImages = {zone, zone, zone, zone};
        TBuildingLayer::State().unhappyImage = unhappy;
        TBuildingLayer::State().noRoadImage = noRoad;
        TBuildingLayer::State().noJobImage = noJob;
        // Alpha starts at 1 so that a test can set its own value and check that drawing left it
        // unchanged.
        platform::StartRecording(640, 480);
        platform::SetAlpha(1);
    }
    void TearDown() override
    {
        // Recording is stopped before the base teardown resets the city.
        if (platform::Recording()) platform::StopRecording();
        CityFixture::TearDown();
    }

    // Keeps only the image draws of the given image, matched by raw pointer, in recorded order.
    static std::vector<platform::DrawRecord> Of(const std::vector<platform::DrawRecord>& records,
                                                const platform::ImagePtr& image)
    {
        std::vector<platform::DrawRecord> out;
        for (const auto& r : records)
            if (r.call == platform::DrawCall::Image && r.image == image.get()) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST_F(DrawFixture, FinishedBuildingShowsItsPictureAndTheRightSymbol)
{
    auto p = Home(8, 1, 2, 2);
    const auto b = Finished(p, 4, 4);
    b->satisfactionAverage = 0.5f;
    platform::SetAlpha(0.6f);
    // The third argument is 0 here; it is 1 in the next draw, where the zone tiles appear.
    b->Draw(100, 200, 0, 1, 1, 1, 0.5f);
    auto records = platform::TakeRecords();
    const auto picture = Of(records, p->picture[0]);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_FLOAT_EQ(picture[0].alpha, 0.6f);
    const auto sad = Of(records, unhappy);
    ASSERT_EQ(sad.size(), 1u);
    // The symbol sits half the picture's width right of x and 16 pixels per footprint step up: y =
    // 200 - 32 for this 2 x 2 home.
    EXPECT_FLOAT_EQ(sad[0].x, 100 + 0.5f * static_cast<float>(p->picture[0]->Width()));
    EXPECT_FLOAT_EQ(sad[0].y, 200 - 16.0f * 2);
    EXPECT_TRUE(Of(records, noRoad).empty());
    EXPECT_TRUE(Of(records, zone).empty());
    // The building drew at the alpha set beforehand and left it in place.
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.6f);

    // A missing road outranks unhappiness; a zone view lays the zone tiles at full alpha.
    b->noneededroad = 1;
    b->Draw(100, 200, 1, 1, 1, 1, 0.5f);
    records = platform::TakeRecords();
    EXPECT_EQ(Of(records, noRoad).size(), 1u);
    EXPECT_TRUE(Of(records, unhappy).empty());
    const auto zones = Of(records, zone);
    ASSERT_EQ(zones.size(), 4u);
    for (const auto& z : zones) EXPECT_FLOAT_EQ(z.alpha, 1.0f);
    EXPECT_EQ(b->work, 0);
}

TEST_F(DrawFixture, NoJobSymbolFadesWithTheShareOfEmployed)
{
    const auto home = Finished(Home(), 4, 4);
    const auto employed = MoveIn(home);
    MoveIn(home);
    MoveIn(home);
    MoveIn(home);
    // One of four residents has a job, so the symbol's alpha is 1 - 1/4 = 0.75.
    employed->job = std::make_shared<TJob>();
    home->Draw(0, 0, 0, 1, 1, 1, 0.5f);
    const auto records = platform::TakeRecords();
    const auto symbol = Of(records, noJob);
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_FLOAT_EQ(symbol[0].alpha, 0.75f);
}

TEST_F(DrawFixture, ScaffoldingRisesToHalfTheHeightAndComesDownAgain)
{
    auto p = Home(8, 1, 2, 2);
    const auto b = Place(p, 4, 4);
    // Draws at the given progress and counts the scaffold segments drawn.
    const auto segments = [&](float progress) {
        b->buildingProgress = progress;
        b->Draw(300, 300, 0, 1, 1, 1, 0.5f);
        return Of(platform::TakeRecords(), stage).size();
    };
    const size_t low = segments(0.1f);
    const size_t top = segments(0.5f);
    EXPECT_GT(top, low);
    // The scaffold is tallest at half progress and shrinks the same way after it, so 0.25 and 0.75
    // match and 0.9 falls back to the height at 0.1.
    EXPECT_EQ(segments(0.25f), segments(0.75f));
    EXPECT_EQ(segments(0.9f), low);

    b->buildingProgress = 0.4f;
    platform::SetAlpha(0.5f);
    b->Draw(300, 300, 0, 1, 1, 1, 0.5f);
    const auto records = platform::TakeRecords();
    const auto picture = Of(records, p->picture[0]);
    ASSERT_EQ(picture.size(), 1u);
    // The picture fades in with progress times the alpha already set: 0.4 x 0.5 = 0.2.
    EXPECT_FLOAT_EQ(picture[0].alpha, 0.2f);
    // The construction ground covers the footprint at full alpha.
    const auto grounds = Of(records, ground);
    ASSERT_EQ(grounds.size(), 4u);
    for (const auto& g : grounds) EXPECT_FLOAT_EQ(g.alpha, 1.0f);
    // A 2 x 2 footprint carries a crane: mast segments and the top (frames 2 or 3).
    const auto cranes = Of(records, crane);
    ASSERT_GE(cranes.size(), 2u);
    // The crane's last record is its top, drawn with frame 2 or 3.
    EXPECT_GE(cranes.back().frame, 2);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.5f);
}

TEST_F(DrawFixture, HugeHeightDrawsABoundedScaffold)
{
    auto p = Home(8, 1, 2, 2);
    // A height this large would give a huge number of segments if nothing bounded the columns.
    p->Height = 1000000000;
    const auto b = Place(p, 4, 4);
    b->buildingProgress = 0.5f;
    b->Draw(300, 300, 0, 1, 1, 1, 0.5f);
    const auto records = platform::TakeRecords();
    // Four columns of at most 64 steps plus the crane.
    EXPECT_GT(Of(records, stage).size(), 100u);
    EXPECT_LE(Of(records, stage).size(), 4u * 66u);
    EXPECT_LE(Of(records, crane).size(), 71u);
}

TEST_F(DrawFixture, WithoutScaffoldOrCraneImagesOnlyTheBuildingShows)
{
    TBuildingLayer::State().progressImages.clear();
    TBuildingLayer::State().craneImages.clear();
    auto p = Home(8, 1, 3, 3);
    const auto b = Place(p, 4, 4);
    // With empty tables, the scaffold and crane kinds chosen at placement are both 0.
    EXPECT_EQ(b->buildingKind, 0);
    EXPECT_EQ(b->buildingCraneKind, 0);
    b->buildingProgress = 0.5f;
    b->Draw(300, 300, 0, 1, 1, 1, 0.5f);
    const auto records = platform::TakeRecords();
    EXPECT_EQ(Of(records, p->picture[0]).size(), 1u);
    // The 3 x 3 footprint gives nine ground tiles, and every record is either the picture or
    // ground.
    EXPECT_EQ(Of(records, ground).size(), 9u);
    for (const auto& r : records)
        EXPECT_TRUE(r.image == p->picture[0].get() || r.image == ground.get());
}

TEST_F(DrawFixture, ScaffoldColumnsStandOnTheFootprintEdges)
{
    // A 3 x 1 footprint: the columns stand on its own tiles, not beside them.
    auto p = Home(8, 1, 3, 1);
    const auto b = Place(p, 4, 4);
    b->buildingProgress = 0.5f;
    b->Draw(0, 0, 0, 1, 1, 1, 0.5f);
    const auto records = platform::TakeRecords();
    std::vector<std::pair<float, float>> feet;
    for (const auto& g : Of(records, ground)) feet.emplace_back(g.x, g.y);
    ASSERT_EQ(feet.size(), 3u);
    for (const auto& s : Of(records, stage)) {
        // Segments stack up from a ground tile's position in steps of 8 pixels.
        const bool onFootprint = std::any_of(feet.begin(), feet.end(), [&](const auto& f) {
            const float up = f.second - s.y;
            return f.first == s.x && up >= 0 && static_cast<int>(up) % 8 == 0;
        });
        EXPECT_TRUE(onFootprint) << s.x << "," << s.y;
    }
}

TEST_F(DrawFixture, TheMapPassDrawsBuildingsSeeThroughOrFadedForOneFrame)
{
    auto p = Home();
    const auto b = Finished(p, 10, 10);
    b->satisfactionAverage = 1;
    map->midPosition(0);
    const auto alphaOfBuilding = [&]() {
        // Each Update runs one frame of the map pass and draws the building once.
        map->Update(0, 0, 0, 0);
        const auto drawn = Of(platform::TakeRecords(), p->picture[0]);
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? -1.0f : drawn[0].alpha;
    };
    EXPECT_FLOAT_EQ(alphaOfBuilding(), 1.0f);
    // See-through around a focus: 0.25 at the building's middle, 0.75 seven tiles away.
    layer->transparency = 1;
    layer->tx = b->mx;
    layer->ty = b->my;
    // Alpha grows with the distance from the focus: 0.25 at the building's middle, 0.75 seven
    // tiles away.
    EXPECT_FLOAT_EQ(alphaOfBuilding(), 0.25f);
    // Set again because the see-through switch lasts only one frame, as the next check shows.
    layer->transparency = 1;
    layer->tx = b->mx + 7;
    EXPECT_FLOAT_EQ(alphaOfBuilding(), 0.75f);
    EXPECT_FLOAT_EQ(alphaOfBuilding(), 1.0f);  // the switch lasts one frame
    // A hidden kind is drawn faint with its zone under it.
    layer->hideStructureTyp = {StructureKind::Residential};
    map->Update(0, 0, 0, 0);
    const auto records = platform::TakeRecords();
    const auto drawn = Of(records, p->picture[0]);
    ASSERT_EQ(drawn.size(), 1u);
    // A hidden kind draws its picture at 0.1 and lays one zone record under it.
    EXPECT_FLOAT_EQ(drawn[0].alpha, 0.1f);
    EXPECT_EQ(Of(records, zone).size(), 1u);
}
