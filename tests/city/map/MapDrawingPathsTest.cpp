// The content pack's map drawn headless: the software back end's direct
// drawing (SSE2 loops and the widest ones) gives the very pixels SDL's
// software renderer gives, at every zoom the benchmark uses and one between.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/GraphicsBackend.h"
#include "platform/Random.h"
#include "tests/city/CityMapSupport.h"

namespace {

constexpr int kViewW = 480;
constexpr int kViewH = 320;

class MapDrawingPaths : public ::testing::Test {
protected:
    citymap_test::InProgramFolder folder;
    citymap_test::CityState state;
    // The clock stands still, so frames in a row draw the same picture
    // (the caustics do not scroll, water tiles do not change).
    platform::ManualClock clock{1000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        ASSERT_TRUE(platform::OpenGraphics(kViewW, kViewH)) << platform::GraphicsError();
        ASSERT_EQ(platform::RendererName(), "software");
        TLayer::Init(kViewW, kViewH);
        TLayer::Prepare({});
        random.setSeed(8);
        map = TLayer::LoadFromImage("data/maps/128/001r.png", &random);
        ASSERT_TRUE(map);
        citymap_test::UseMoneyRule(*map);
        map->midPosition(0);
        map->Update(0, 0, 0, 0);  // pastes the whole map into the panel
    }

    void TearDown() override
    {
        platform::detail::SetSoftwarePath(platform::detail::SoftwarePath::Widest);
        if (map) map->Destroy();
        map = nullptr;
        platform::CloseGraphics();
    }

    platform::PixmapPtr Frame(platform::detail::SoftwarePath path)
    {
        platform::detail::SetSoftwarePath(path);
        platform::SeedRnd(5);
        map->Update(0, 0, 0, 0);
        platform::detail::SetSoftwarePath(platform::detail::SoftwarePath::Widest);
        return platform::GrabPixmap(0, 0, kViewW, kViewH);
    }
};

int Differences(const platform::Pixmap& a, const platform::Pixmap& b, std::string& first)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ReadPixel(x, y) != b.ReadPixel(x, y) && n++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    return n;
}

// How many different colours a picture has (a map frame has many).
size_t Colours(const platform::Pixmap& p)
{
    std::set<uint32_t> seen;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) seen.insert(p.ReadPixel(x, y));
    return seen.size();
}

}  // namespace

TEST_F(MapDrawingPaths, DirectDrawingGivesSdlsPixelsAtEveryZoom)
{
    using platform::detail::SoftwarePath;
    for (float zoom : {0.5f, 1.0f, 1.37f, 2.0f, 4.0f}) {
        map->SetMapScale(zoom, zoom, 0);
        map->midPosition(0);
        map->Update(0, 0, 0, 0);
        const platform::PixmapPtr sdl = Frame(SoftwarePath::Sdl);
        EXPECT_GT(Colours(*sdl), 100u) << "zoom " << zoom;
        std::string where;
        EXPECT_EQ(Differences(*sdl, *Frame(SoftwarePath::Sdl), where), 0)
            << "two frames in a row differ at zoom " << zoom << " first at " << where;
        for (SoftwarePath path : {SoftwarePath::Sse2, SoftwarePath::Widest}) {
            const int wrong = Differences(*sdl, *Frame(path), where);
            EXPECT_EQ(wrong, 0) << (path == SoftwarePath::Sse2 ? "SSE2" : "widest") << " at zoom "
                                << zoom << ", first at " << where;
        }
    }
}
