#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "city/map/TISO.h"
#include "city/map/TOPPanel.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Random.h"
#include "tests/city/CityMapSupport.h"

using namespace citymap_test;
using platform::DrawCall;
using platform::DrawRecord;
using platform::ImagePtr;

namespace {

constexpr int kViewW = 320;
constexpr int kViewH = 240;

// A strip of frames, each with a small hard-edged mark of its own colour.
ImagePtr MarkStrip(int w, int h, int frames, int x0, int y0, int mw, int mh)
{
    ImagePtr strip = platform::Image::Create(w, h, frames, 0);
    for (int f = 0; f < frames; ++f) {
        platform::PixmapPtr pm = strip->Lock(f);
        for (int y = y0; y < y0 + mh; ++y)
            for (int x = x0; x < x0 + mw; ++x)
                pm->WritePixel(x, y, platform::MakeARGB(255, 200, 8 * f, 255 - 4 * f));
        strip->Unlock(f);
    }
    return strip;
}

// Hand-made images for every class-level picture the ground layer draws,
// all hard-edged so pasting and blending give the same pixels.
void HandMadeGroundImages()
{
    TGroundLayer::State().blackTileImage = DiamondImage(0xFF000000u);
    TGroundLayer::State().riverBankImage = MarkStrip(32, 16, 30, 12, 6, 8, 4);
    TGroundLayer::State().riverBankImage->SetHandle(0, 8);
    TGroundLayer::State().riverBankEarthImage = MarkStrip(16, 48, 60, 2, 14, 12, 3);
    TGroundLayer::State().riverBankEarthImage->SetHandle(0, 8);
    TGroundLayer::State().deleteMarkImage = DiamondImage(0xFFFF0000u, 16, 8);
    TGroundLayer::State().deleteMarkImage->SetHandle(0, 4);
    TGroundLayer::_AddGround(TilePlugin("ground", 0xFF50A030u, true));
    TGroundLayer::_AddGround(TilePlugin("ground", 0xFF60B040u, true));
    TGroundLayer::_AddWater(TilePlugin("water", 0xFF2050C0u, true));
}

// A small map: a lake in the middle, a river along one side.
std::shared_ptr<TLayer> SmallMap(TFastRandom& random, int w = 9, int h = 7)
{
    platform::SeedRnd(77);
    auto map = TLayer::Create(w, h, &random);
    UseMoneyRule(*map);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool lake = x >= 3 && x <= 5 && y >= 2 && y <= 4 && !(x == 5 && y == 4);
            map->_SetGround(x, y, lake || x == w - 1 ? 1 : 0, nullptr);
        }
    map->midPosition(0);
    return map;
}

bool SamePixels(const platform::Pixmap& a, const platform::Pixmap& b, std::string& where)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    int wrong = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ReadPixel(x, y) != b.ReadPixel(x, y) && wrong++ < 5)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    if (wrong) where += " " + std::to_string(wrong) + " pixels differ";
    return wrong == 0;
}

platform::PixmapPtr Grab()
{
    return platform::GrabPixmap(0, 0, kViewW, kViewH);
}

// Every tile drawn singly: the fill, the black surround where visible, then
// the map's tiles with their edges and banks, nothing queued.
platform::PixmapPtr DrawSingly(TLayer& map)
{
    platform::SetClsColor(0x40, 0x57, 0x79);
    platform::Cls();
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    platform::SetScale(map.iso->ScaleX, map.iso->ScaleY);
    // Far enough for the view at the smallest zoom, wherever the map is.
    const int reach = 4 * (map.Width + map.Height) + 120;
    for (int x = -reach; x < reach; ++x)
        for (int y = -reach; y < reach; ++y) {
            if (map._InField(x, y)) continue;
            float sx = 0, sy = 0;
            map.iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy);
            if (map._InView(sx, sy, 0))
                platform::DrawImage(*TGroundLayer::State().blackTileImage, sx, sy);
        }
    for (int x = 0; x < map.Width; ++x)
        for (int y = 0; y < map.Height; ++y) {
            float sx = 0, sy = 0;
            map.iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy);
            map.GroundLayer->_GetTile(x, y)->Draw(sx, sy, y == 0, x == map.Width - 1, 1, 0, 0);
        }
    return Grab();
}

struct DisplayFixture : ::testing::Test {
    CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;

    void SetUp() override
    {
        ASSERT_TRUE(platform::OpenGraphics(kViewW, kViewH)) << platform::GraphicsError();
        TLayer::Init(kViewW, kViewH);
        Config().showWaterAnimation = 0;
        HandMadeGroundImages();
    }
    void TearDown() override { platform::CloseGraphics(); }
};

struct RecordFixture : ::testing::Test {
    CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;

    void SetUp() override
    {
        platform::StartRecording(kViewW, kViewH);
        TLayer::Init(kViewW, kViewH);
        HandMadeGroundImages();
    }
    void TearDown() override { platform::StopRecording(); }

    static int countImage(const std::vector<DrawRecord>& records, const platform::Image* image)
    {
        int n = 0;
        for (const DrawRecord& r : records)
            n += r.call == DrawCall::Image && r.image == image ? 1 : 0;
        return n;
    }
    static int countGround(const std::vector<DrawRecord>& records)
    {
        int n = 0;
        for (const auto& p : TGroundLayer::State().groundPlugins)
            n += countImage(records, p->picture[0].get());
        return n;
    }
};

}  // namespace

TEST_F(DisplayFixture, PreRenderedDrawingEqualsDrawingEveryTileSingly)
{
    for (float scale : {1.0f, 2.0f}) {
        auto map = SmallMap(random);
        map->SetMapScale(scale, scale, 0);
        map->midPosition(0);
        const platform::PixmapPtr single = DrawSingly(*map);

        platform::SetClsColor(255, 0, 255);  // stale pixels would show magenta
        platform::Cls();
        map->Update(0, 0, 0, 0);
        const platform::PixmapPtr first = Grab();
        map->Update(0, 0, 0, 0);
        const platform::PixmapPtr second = Grab();
        std::string where;
        EXPECT_TRUE(SamePixels(*first, *single, where)) << "first frame x" << scale << where;
        where.clear();
        EXPECT_TRUE(SamePixels(*second, *single, where)) << "second frame x" << scale << where;
        map->Destroy();
    }
}

// The black surround has no panel cells of its own: the cells the map
// reaches into hold it around the map, and the rest of the grid shows one
// shared cell of it. Odd and even map sizes, at the smallest and the largest
// zoom, look as when every tile is drawn singly, and the only cells made are
// those around the map.
TEST_F(DisplayFixture, TheSurroundNeedsNoCellsOfItsOwn)
{
    const int sizes[][2] = {{1, 1}, {7, 1}, {1, 7}, {3, 5}, {4, 4}, {6, 2}, {2, 9}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        for (float scale : {0.5f, 4.0f}) {
            auto map = SmallMap(random, w, h);
            map->SetMapScale(scale, scale, 0);
            map->midPosition(0);
            // Off centre, so that the view reaches well into the surround.
            map->iso->moveX += 37 * scale;
            map->iso->moveY -= 21 * scale;
            const platform::PixmapPtr single = DrawSingly(*map);
            platform::SetClsColor(255, 0, 255);
            platform::Cls();
            map->Update(0, 0, 0, 0);
            std::string where;
            EXPECT_TRUE(SamePixels(*Grab(), *single, where))
                << w << "x" << h << " at zoom " << scale << where;

            // Cells only where the map's tiles reach, in the ground layer.
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    float mx = 0, my = 0;
                    map->GroundLayer->_PanelPos(x, y, mx, my);
                    left = std::min(left, mx);
                    right = std::max(right, mx + 32);
                    top = std::min(top, my - 8);
                    bottom = std::max(bottom, my + 24);
                }
            for (int c = 0; c < TOPPanel::panelGridSize; ++c)
                for (int r = 0; r < TOPPanel::panelGridSize; ++r) {
                    EXPECT_FALSE(TOPPanel::cellImage(0, c, r)) << "no surround layer";
                    if (!TOPPanel::cellImage(1, c, r)) continue;
                    const float cl = TOPPanel::cellLeft(c), ct = TOPPanel::cellTop(r);
                    const float cellSize = TOPPanel::panelPixmapSize;
                    EXPECT_TRUE(cl < right && cl + cellSize > left && ct < bottom &&
                                ct + cellSize > top)
                        << w << "x" << h << " cell " << c << "," << r << " away from the map";
                }
            map->Destroy();
        }
    }
}

TEST_F(DisplayFixture, TilesQueuedWhileZoomedLandWhereTheyBelong)
{
    auto reference = SmallMap(random);
    const platform::PixmapPtr single = DrawSingly(*reference);
    reference->Destroy();

    TFastRandom again;
    auto map = SmallMap(again);
    map->SetMapScale(2, 2, 0);
    map->midPosition(0);
    map->Update(0, 0, 0, 0);  // everything is queued at zoom 2
    map->SetMapScale(1, 1, 0);
    map->midPosition(0);
    map->Update(0, 0, 0, 0);
    std::string where;
    EXPECT_TRUE(SamePixels(*Grab(), *single, where)) << where;
}

TEST_F(DisplayFixture, WithoutWaterAnimationTheViewIsFilledFirst)
{
    // Transparent water over a never-cleared screen must not show old pixels:
    // only the see-through water, with no ground image (caustics, black
    // surround) that would cover the screen.
    TGroundLayer::State().waterPlugins.clear();
    TGroundLayer::State().groundPlugins.clear();
    TGroundLayer::State().causticsImage1 = TGroundLayer::State().causticsImage2 = nullptr;
    TGroundLayer::State().blackTileImage = nullptr;
    auto see = std::make_shared<TPicturePlugin>();
    see->setStructureTyp("water");
    see->picture[0] = DiamondImage(0x40FFFFFFu);  // mostly see-through
    TGroundLayer::_AddWater(see);
    auto map = TLayer::Create(4, 4, &random);
    UseMoneyRule(*map);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) map->_SetGround(x, y, 1, nullptr);
    map->midPosition(0);
    platform::SetClsColor(255, 0, 255);
    platform::Cls();
    map->Update(0, 0, 0, 0);
    const platform::PixmapPtr shot = Grab();
    float sx = 0, sy = 0;
    map->iso->ToIso(2, 2, sx, sy);
    const uint32_t p = shot->ReadPixel(static_cast<int>(sx) + 16, static_cast<int>(sy));
    EXPECT_NE(platform::RedOf(p), 255) << std::hex << p;
    EXPECT_NE(platform::BlueOf(p), 255) << std::hex << p;
    // Away from the map the fill shows as it is.
    EXPECT_EQ(shot->ReadPixel(2, 2) & 0xFFFFFFu, 0x405779u);
}

TEST_F(RecordFixture, AfterTheFirstFrameStaticGroundComesFromThePanel)
{
    auto map = SmallMap(random);
    int animated = 0;
    for (int x = 0; x < map->Width; ++x)
        for (int y = 0; y < map->Height; ++y)
            animated += map->GroundLayer->_GetTile(x, y)->wateranim;
    map->Update(0, 0, 0, 0);
    const auto first = platform::TakeRecords();
    map->Update(0, 0, 0, 0);
    const auto second = platform::TakeRecords();
    // Ground tiles: all drawn (and queued) in the first frame, none after.
    int groundTiles = 0;
    for (int x = 0; x < map->Width; ++x)
        for (int y = 0; y < map->Height; ++y)
            groundTiles += map->GroundLayer->_GetTile(x, y)->water ? 0 : 1;
    EXPECT_EQ(countGround(first), groundTiles);
    EXPECT_EQ(countGround(second), 0);
    // Only animated water is drawn singly every frame.
    const platform::Image* water = TGroundLayer::State().waterPlugins[0]->picture[0].get();
    EXPECT_EQ(countImage(second, water), animated);
    for (int x = 0; x < map->Width; ++x)
        for (int y = 0; y < map->Height; ++y)
            EXPECT_EQ(map->GroundLayer->arrRendered[x][y],
                      map->GroundLayer->_GetTile(x, y)->wateranim ? 0 : 1);
    // The panel cells were drawn instead.
    int cells = 0;
    for (const DrawRecord& r : second)
        cells += r.call == DrawCall::Image && r.image && r.image->Width() == 512;
    EXPECT_GT(cells, 0);

    // A changed tile is drawn (and queued) once more.
    map->_SetGround(0, 0, 0, TGroundLayer::State().groundPlugins[1]);
    map->Update(0, 0, 0, 0);
    EXPECT_GE(countImage(platform::TakeRecords(),
                         TGroundLayer::State().groundPlugins[1]->picture[0].get()),
              1);
}

TEST_F(RecordFixture, DeleteMarksShowOnGroundAlreadyInThePanel)
{
    auto map = SmallMap(random);
    map->Update(0, 0, 0, 0);
    map->Update(0, 0, 0, 0);
    platform::TakeRecords();
    map->GroundLayer->markTileForDelete(1, 1);
    map->GroundLayer->markTileForDelete(2, 1);
    map->Update(0, 0, 0, 0);
    auto records = platform::TakeRecords();
    EXPECT_EQ(countImage(records, TGroundLayer::State().deleteMarkImage.get()), 2);
    float sx = 0, sy = 0;
    map->iso->ToIso(1, 1, sx, sy);
    bool found = false;
    for (const DrawRecord& r : records)
        if (r.image == TGroundLayer::State().deleteMarkImage.get() && r.x == sx && r.y == sy)
            found = r.alpha == 1.0f;
    EXPECT_TRUE(found);
    // Over the interface the marks are faint; after the frame they are gone.
    map->GroundLayer->markTileForDelete(1, 1);
    map->Update(0, 0, 0, 1);
    records = platform::TakeRecords();
    for (const DrawRecord& r : records)
        if (r.image == TGroundLayer::State().deleteMarkImage.get()) {
            EXPECT_FLOAT_EQ(r.alpha, 0.2f);
        }
    map->Update(0, 0, 0, 0);
    EXPECT_EQ(countImage(platform::TakeRecords(), TGroundLayer::State().deleteMarkImage.get()), 0);
}

TEST_F(RecordFixture, CausticsScrollBehindTheMapOrTheViewIsFilled)
{
    TGroundLayer::State().causticsImage1 = platform::Image::Create(64, 64, 1, 0);
    TGroundLayer::State().causticsImage2 = platform::Image::Create(64, 64, 1, 0);
    auto map = SmallMap(random);
    clock.Advance(1000 / 60);
    map->Update(0, 0, 0, 0);
    auto records = platform::TakeRecords();
    // At scale 1 the textures are drawn at twice the size, 128 x 128 each,
    // covering the 320 x 240 view: 3 or 4 columns of 2 or 3 rows each.
    const int second = countImage(records, TGroundLayer::State().causticsImage2.get());
    const int first = countImage(records, TGroundLayer::State().causticsImage1.get());
    EXPECT_GE(second, 6);
    EXPECT_GE(first, 6);
    for (const DrawRecord& r : records)
        if (r.image == TGroundLayer::State().causticsImage1.get()) {
            EXPECT_FLOAT_EQ(r.scaleX, 2);
        }
    EXPECT_NEAR(TGroundLayer::State().causticsOffset1, 0.4f * map->pr, 1e-4);
    EXPECT_NEAR(TGroundLayer::State().causticsOffset2, -0.26f * map->pr, 1e-4);

    // Off: no caustics, a fill in the water colour first, the offsets still move.
    Config().showWaterAnimation = 0;
    const float before = TGroundLayer::State().causticsOffset1;
    clock.Advance(1000 / 60);
    map->Update(0, 0, 0, 0);
    records = platform::TakeRecords();
    EXPECT_EQ(countImage(records, TGroundLayer::State().causticsImage1.get()), 0);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].call, DrawCall::Rect);
    EXPECT_EQ(records[0].r, 0x40);
    EXPECT_EQ(records[0].g, 0x57);
    EXPECT_EQ(records[0].b, 0x79);
    EXPECT_FLOAT_EQ(records[0].width, kViewW);
    EXPECT_FLOAT_EQ(records[0].height, kViewH);
    EXPECT_GT(TGroundLayer::State().causticsOffset1, before);
}

TEST_F(RecordFixture, WithoutTheCausticsTexturesTheViewIsFilledFirst)
{
    // The textures failed to load: what is left of them is drawn over a fill,
    // so nothing of an earlier frame shows behind the water.
    TGroundLayer::State().causticsImage1 = platform::Image::Create(64, 64, 1, 0);
    auto map = SmallMap(random);
    Config().showWaterAnimation = 1;
    map->Update(0, 0, 0, 0);  // the first frame pastes the map into the panel first
    platform::TakeRecords();
    map->Update(0, 0, 0, 0);
    auto records = platform::TakeRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].call, DrawCall::Rect);
    EXPECT_FLOAT_EQ(records[0].width, kViewW);
    EXPECT_FLOAT_EQ(records[0].height, kViewH);
    EXPECT_GE(countImage(records, TGroundLayer::State().causticsImage1.get()), 6);

    // With both textures the view is theirs alone.
    TGroundLayer::State().causticsImage2 = platform::Image::Create(64, 64, 1, 0);
    map->Update(0, 0, 0, 0);
    records = platform::TakeRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].call, DrawCall::Image);
    EXPECT_EQ(records[0].image, TGroundLayer::State().causticsImage2.get());
}

TEST_F(RecordFixture, TreesAndPreviewsAreDrawnOnTheirTilesForOnePass)
{
    TBuildingLayer::State().treeImage = platform::Image::Create(32, 32, 16, 0);
    const platform::Image* trees = TBuildingLayer::State().treeImage.get();
    auto map = SmallMap(random);
    TBuildingLayer& layer = *map->BuildingLayer;
    map->_PlantTree(1, 1, 3);
    map->_PlantTree(2, 5, 12);
    auto house = TilePlugin("residentalbuilding", 0xFFFFFFFFu);
    map->Update(0, 0, 0, 0);
    platform::TakeRecords();
    const auto at = [&](int x, int y, float& sx, float& sy) {
        map->iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy, 0);
    };
    const auto drawnAt = [&](const std::vector<DrawRecord>& records, const platform::Image* image,
                             int frame, int x, int y) {
        float sx = 0, sy = 0;
        at(x, y, sx, sy);
        std::vector<DrawRecord> found;
        for (const DrawRecord& r : records)
            if (r.call == DrawCall::Image && r.image == image && r.frame == frame && r.x == sx &&
                r.y == sy)
                found.push_back(r);
        return found;
    };

    // A building preview in red, queued twice, and a tree preview.
    EXPECT_EQ(layer._addbmthing(3, 3, house, 1, 0, 0, 0), 1);
    EXPECT_EQ(layer._addbmthing(3, 3, house, 0, 0, 0, 0), 0);
    EXPECT_EQ(layer._addbmthing(4, 1, nullptr, 7, 1, 0, 0), 1);
    map->Update(0, 0, 0, 0);
    auto records = platform::TakeRecords();
    EXPECT_EQ(drawnAt(records, trees, 3, 1, 1).size(), 1u);
    EXPECT_EQ(drawnAt(records, trees, 12, 2, 5).size(), 1u);
    EXPECT_EQ(drawnAt(records, trees, 7, 4, 1).size(), 1u);
    // Plain, tinted at half strength, then added on.
    const auto preview = drawnAt(records, house->picture[0].get(), 0, 3, 3);
    ASSERT_EQ(preview.size(), 3u);
    EXPECT_EQ(preview[0].r + preview[0].g + preview[0].b, 3 * 255);
    EXPECT_FLOAT_EQ(preview[0].alpha, 1);
    EXPECT_EQ(preview[1].r, 255);
    EXPECT_EQ(preview[1].g + preview[1].b, 0);
    EXPECT_FLOAT_EQ(preview[1].alpha, 0.5f);
    EXPECT_EQ(preview[2].blend, platform::BlendMode::Light);
    EXPECT_EQ(platform::GetBlend(), platform::BlendMode::Alpha);

    // Over the interface a preview is faint unless it keeps its strength.
    layer._addbmthing(3, 3, house, 2, 0, 0, 0);
    layer._addbmthing(5, 1, house, 2, 0, 1, 0);
    map->Update(0, 0, 0, 1);
    records = platform::TakeRecords();
    EXPECT_FLOAT_EQ(drawnAt(records, house->picture[0].get(), 0, 3, 3).at(0).alpha, 0.2f);
    EXPECT_FLOAT_EQ(drawnAt(records, house->picture[0].get(), 0, 5, 1).at(0).alpha, 1);

    // Hidden trees and the previews are gone in the next pass; trees come back after.
    map->hideBuildings(0, 0, 0, 0, 0, 0, 1);
    map->Update(0, 0, 0, 0);
    records = platform::TakeRecords();
    EXPECT_EQ(countImage(records, trees), 0);
    EXPECT_EQ(countImage(records, house->picture[0].get()), 0);
    map->Update(0, 0, 0, 0);
    EXPECT_EQ(countImage(platform::TakeRecords(), trees), 2);
}

TEST_F(RecordFixture, MapsOfOddSizesAreDrawnWholeWithTheirSurround)
{
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 5}, {2, 9}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        auto map = SmallMap(random, w, h);
        for (float scale : {0.5f, 4.0f}) {
            map->SetMapScale(scale, scale, 0);
            map->midPosition(0);
            map->Update(0, 0, 0, 0);
            map->Update(0, 0, 0, 0);
        }
        platform::TakeRecords();
        const TGroundLayer& ground = *map->GroundLayer;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(ground.arrRendered[x][y], ground._GetTile(x, y)->wateranim ? 0 : 1)
                    << w << "x" << h << " tile " << x << "," << y;
        // Every cell of the surround outside the map went into the panel once.
        for (int a = 0; a < 2 * w; ++a)
            for (int b = 0; b < 2 * h; ++b) {
                const int x = a - w / 2, y = b - h / 2;
                EXPECT_EQ(ground.arrBlackTileRendered[a][b], map->_InField(x, y) ? 0 : 1)
                    << w << "x" << h << " surround " << x << "," << y;
            }
        map->Destroy();
    }
}

TEST_F(RecordFixture, TileImageDoesNothingWithoutAnImageOrAtScaleZero)
{
    ImagePtr image = platform::Image::Create(16, 16, 1, 0);
    platform::SetScale(0, 0);
    TGroundLayer::TileImage(image, 5, 5, 0);
    TGroundLayer::TileImage(nullptr, 5, 5, 0);
    EXPECT_TRUE(platform::TakeRecords().empty());
    platform::SetScale(1, 1);
    TGroundLayer::TileImage(image, 5, 5, 0);
    // 320 x 240 from x = -11, y = -11: 21 columns of 16 rows.
    auto records = platform::TakeRecords();
    EXPECT_EQ(static_cast<int>(records.size()), 21 * 16);
    EXPECT_FLOAT_EQ(records[0].x, -11);
    EXPECT_FLOAT_EQ(records[0].y, -11);
}

TEST_F(RecordFixture, TilesBeyondThePanelGridAreDrawnSinglyEveryFrame)
{
    // 1600 tiles along x reach 12808 pixels either side of the map's centre,
    // past the grid's 12288.
    auto map = TLayer::Create(1600, 1, &random);
    UseMoneyRule(*map);
    for (int x = 0; x < 1600; ++x) map->_SetGround(x, 0, 0, nullptr);
    map->Update(0, 0, 0, 0);
    EXPECT_EQ(map->GroundLayer->arrRendered[0][0], 0);
    EXPECT_EQ(map->GroundLayer->arrRendered[1599][0], 0);
    EXPECT_EQ(map->GroundLayer->arrRendered[800][0], 1);
    EXPECT_GT(TOPPanel::State().panelRefused, 0);
    // Look at the left corner: tile (0, 0) is drawn again in every frame.
    map->iso->moveX = 100;
    map->iso->moveY = 120;
    platform::TakeRecords();
    for (int frame = 0; frame < 2; ++frame) {
        map->Update(0, 0, 0, 0);
        const auto records = platform::TakeRecords();
        float sx = 0, sy = 0;
        map->iso->ToIso(0, 0, sx, sy);
        bool drawn = false;
        for (const DrawRecord& r : records)
            drawn = drawn || (r.call == DrawCall::Image && r.x == sx && r.y == sy &&
                              r.image == map->GroundLayer->_GetTile(0, 0)->p->picture[0].get());
        EXPECT_TRUE(drawn) << frame;
    }
}
