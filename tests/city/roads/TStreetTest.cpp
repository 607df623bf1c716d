#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/CityState.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "tests/city/PluginFixture.h"

namespace {

TEST(TStreetTables, FrameOfEveryNeighbourShape)
{
    ResetCityState();
    const TStreetFrame& sf = *TStreet::State().sharedStreetFrames;
    struct Case {
        int n0, n1, n2, n3, frame;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 20}, {1, 0, 0, 0, 4},  {0, 1, 0, 0, 6},  {0, 0, 1, 0, 5},
        {0, 0, 0, 1, 7},  {1, 1, 0, 0, 9},  {0, 1, 1, 0, 10}, {0, 0, 1, 1, 11},
        {1, 0, 0, 1, 8},  {1, 1, 1, 0, 19}, {0, 1, 1, 1, 18}, {1, 0, 1, 1, 16},
        {1, 1, 0, 1, 17}, {1, 0, 1, 0, 0},  {0, 1, 0, 1, 1},  {1, 1, 1, 1, 12},
    };
    std::vector<int> listed;
    for (const Case& c : cases) {
        for (int variant = 0; variant < 10; ++variant)
            EXPECT_EQ(sf.Get(c.n0, c.n1, c.n2, c.n3, variant), c.frame)
                << c.n0 << c.n1 << c.n2 << c.n3 << " variant " << variant;
        // Any non-zero value counts as a road.
        EXPECT_EQ(sf.Get(c.n0 * 7, c.n1 * -1, c.n2 * 2, c.n3 * 255, 0), c.frame);
        listed.push_back(c.frame);
    }
    for (int frame = 0; frame < 64; ++frame) {
        const bool isListed = std::find(listed.begin(), listed.end(), frame) != listed.end();
        EXPECT_EQ(sf.GetAligns(frame), isListed ? 1 : 0) << frame;
    }
    EXPECT_EQ(sf.GetAligns(-1), 0);
    EXPECT_EQ(sf.GetAligns(64), 0);
    EXPECT_EQ(sf.Get(1, 1, 1, 1, 10), 0);
    EXPECT_EQ(sf.Get(1, 1, 1, 1, -1), 0);
}

TEST(TStreetTables, FrameFromADirection)
{
    ResetCityState();
    const TStreetFrame& sf = *TStreet::State().sharedStreetFrames;
    struct Case {
        int direction, straight, across, frame;
    };
    const Case cases[] = {
        // Straight along the direction.
        {0, 1, 0, 0},
        {1, 1, 0, 1},
        {2, 1, 0, 0},
        {3, 1, 0, 1},
        // Straight across it.
        {0, 1, 1, 1},
        {1, 1, 1, 0},
        {2, 1, 1, 1},
        {3, 1, 1, 0},
        // Dead end open toward it.
        {0, 0, 0, 4},
        {1, 0, 0, 6},
        {2, 0, 0, 5},
        {3, 0, 0, 7},
        // T-junction closed toward it.
        {0, 0, 1, 18},
        {1, 0, 1, 16},
        {2, 0, 1, 17},
        {3, 0, 1, 19},
    };
    for (const Case& c : cases) {
        for (int variant : {0, 5, 9})
            EXPECT_EQ(sf.GetFromAlign(c.direction, variant, c.straight, c.across), c.frame)
                << c.direction << " " << c.straight << " " << c.across;
    }
}

TEST(TStreetTables, LaneDirectionsByFrame)
{
    ResetCityState();
    const TStreetAlign& sa = *TStreet::State().sharedStreetAlign;
    using L = std::vector<int>;
    struct Case {
        int frame;
        L lanes[4];
    };
    const Case cases[] = {
        {0, {{2}, {2}, {0}, {0}}},
        {1, {{1}, {3}, {3}, {1}}},
        {4, {{2}, {3}, {0}, {0}}},
        {5, {{2}, {2}, {0}, {1}}},
        {6, {{1}, {3}, {0}, {1}}},
        {7, {{2}, {3}, {3}, {1}}},
        {8, {{2}, {3}, {3}, {0}}},
        {9, {{1}, {3}, {0}, {0}}},
        {10, {{1}, {2}, {0}, {1}}},
        {11, {{2}, {2}, {3}, {1}}},
        {12, {{2, 1}, {3, 2}, {3, 0}, {0, 1}}},
        {16, {{2}, {3, 2}, {3, 0}, {1, 0}}},
        {17, {{1, 2}, {3}, {3, 0}, {0, 1}}},
        {18, {{1}, {2, 3}, {3, 0}, {1}}},
        {19, {{1, 2}, {2, 3}, {0}, {0}}},
        {20, {{2}, {3}, {0}, {1}}},
        {23, {{1}, {2}, {3}, {0}}},
    };
    std::vector<bool> seen(40, false);
    for (const Case& c : cases) {
        seen[c.frame] = true;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(sa.GetAlign(c.frame, lane), c.lanes[lane]) << c.frame << " lane " << lane;
    }
    for (int frame = 0; frame < 40; ++frame) {
        if (seen[frame]) continue;
        for (int lane = 0; lane < 4; ++lane) EXPECT_TRUE(sa.GetAlign(frame, lane).empty()) << frame;
    }
    EXPECT_TRUE(sa.GetAlign(40, 0).empty());
    EXPECT_TRUE(sa.GetAlign(0, 4).empty());
    EXPECT_TRUE(sa.GetAlign(-1, 0).empty());
}

TEST(TStreetTables, MaskFramesBridgePiecesAndDirections)
{
    ResetCityState();
    const TStreetState& s = TStreet::State();
    std::array<int, 40> mask{};
    const int pairs[][2] = {{0, 5},   {1, 0},  {4, 3},  {5, 4},   {6, 2},
                            {7, 1},   {8, 10}, {9, 13}, {10, 12}, {11, 11},
                            {12, 14}, {16, 7}, {17, 6}, {18, 8},  {19, 9}};
    for (const auto& p : pairs) mask[p[0]] = p[1];
    EXPECT_EQ(s.streetMaskFrames, mask);

    const int bridge[4][4][2] = {
        {{1, -1}, {6, 10}, {5, 9}, {4, 8}},
        {{3, -1}, {14, 18}, {13, 17}, {12, 16}},
        {{0, -1}, {6, 10}, {5, 9}, {4, 8}},
        {{2, -1}, {14, 18}, {13, 17}, {12, 16}},
    };
    for (int d = 0; d < 4; ++d)
        for (int piece = 0; piece < 4; ++piece)
            EXPECT_EQ(s.sharedBridgeAlign->getFrame(d, piece),
                      (std::vector<int>{bridge[d][piece][0], bridge[d][piece][1]}))
                << d << " " << piece;
    EXPECT_EQ(s.sharedBridgeAlign->getFrame(4, 0), (std::vector<int>{-1, -1}));
    EXPECT_EQ(TBridgeAlign().getFrame(0, 0), (std::vector<int>{-1, -1}));

    struct Step {
        int dx, dy, direction;
    };
    const Step steps[] = {{0, -1, 0}, {1, 0, 1}, {0, 1, 2},   {-1, 0, 3},
                          {0, 0, 0},  {1, 1, 0}, {-1, -1, 0}, {0, 2, 0}};
    for (const Step& st : steps) EXPECT_EQ(TAlign::GetAlign(st.dx, st.dy), st.direction);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(TAlign::Rotate(d, 2), (d + 2) % 4);
}

IniKeys Street(const std::string& id, const IniKeys& extra = {})
{
    IniKeys keys = extra;
    keys.insert(keys.end(), {{"plugintyp", "street"}, {"id", id}, {"image", "road.png"}});
    return keys;
}

const IniKeys kHead = {{"title", "Strassen"}};

class TStreetLoad : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        WritePng(dir / "s/road.png", 32 * 40, 16);
        WritePng(dir / "s/lights.png", 128, 30);
        WritePng(dir / "s/bridge1.png", 32 * 19, 40);
        WritePng(dir / "s/bridge2.png", 32 * 19, 24);
    }
    std::shared_ptr<TStreetPlugin> LoadOne(const IniKeys& extra, std::string* printed = nullptr)
    {
        ResetAll();
        LoadFile("s/one.ini", kHead, {Street("x", extra)}, printed);
        return Registered<TStreetPlugin>("x");
    }
};

TEST_F(TStreetLoad, FieldsAndTheStreetType)
{
    auto p = LoadOne({{"name", "Allee"},
                      {"level", "2"},
                      {"price", "12.5"},
                      {"trafficlights", "lights.png"},
                      {"max bridge length", "6"},
                      {"bridge price", "40"},
                      {"car speed", "0.75"},
                      {"air pollution value", "3"},
                      {"air pollution radius", "4"},
                      {"noise value", "5"},
                      {"noise radius", "6"}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, "Allee");
    EXPECT_EQ(p->title, "");
    EXPECT_EQ(p->plugintyp, "");
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(p->price, 12.5f);
    ASSERT_NE(p->image, nullptr);
    EXPECT_EQ(p->image->Frames(), 40);
    EXPECT_EQ(p->image->Width(), 32);
    EXPECT_EQ(p->image->HandleX(), 0.0f);
    EXPECT_EQ(p->image->HandleY(), 8.0f);
    ASSERT_NE(p->trafficLightsImg, nullptr);
    EXPECT_EQ(p->trafficLightsImg->Frames(), 4);
    EXPECT_EQ(p->trafficLightsImg->Height(), 30);
    EXPECT_EQ(p->trafficLightsImg->HandleY(), 22.0f);
    EXPECT_TRUE(p->bridgeImages.empty());
    EXPECT_EQ(p->nearWater, 0);

    const TStreet& s = *p->street;
    EXPECT_EQ(s.plugin.lock(), p);
    EXPECT_EQ(s.Name, "Allee");
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.image, p->image);
    EXPECT_EQ(s.trafficlights, p->trafficLightsImg);
    EXPECT_EQ(s.price, 12.5f);
    EXPECT_EQ(s.bridgePrice, 40.0f);
    EXPECT_EQ(s.bridgeMaxLength, 6);
    EXPECT_EQ(s.bridgeAble, 0);
    EXPECT_EQ(s.speed, 0.75f);
    EXPECT_EQ(s.SizeX, 1);
    EXPECT_EQ(s.SizeY, 1);
    EXPECT_EQ(s.typ, 0);
    EXPECT_EQ(s.airPollutionValue, 3);
    EXPECT_EQ(s.airPollutionRadius, 4);
    EXPECT_EQ(s.noiseValue, 5);
    EXPECT_EQ(s.noiseRadius, 6);
    const TStreetState& state = TStreet::State();
    EXPECT_EQ(s.sf, state.sharedStreetFrames);
    EXPECT_EQ(s.sa, state.sharedStreetAlign);
    EXPECT_EQ(s.bridgealign, state.sharedBridgeAlign);
    EXPECT_EQ(s.maskframe, state.streetMaskFrames);
    EXPECT_EQ(state.streets, std::vector<TStreetPtr>{p->street});
    EXPECT_EQ(state.streetsByLevel[2], std::vector<TStreetPtr>{p->street});
}

TEST_F(TStreetLoad, DefaultsAndBytesByTable)
{
    struct Case {
        IniKeys keys;
        int level;
        uint8_t air, noise, noiseRadius;
        float speed;
        const char* name;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0.0f, "unnamed street"},
        {{{"noise value", "250"}, {"noise radius", "300"}}, 0, 0, 100, 44, 0.0f, "unnamed street"},
        {{{"noise value", "300"}, {"air pollution value", "-1"}, {"car speed", ""}},
         0,
         100,
         44,
         0,
         0.0f,
         "unnamed street"},
        {{{"level", "99"}, {"name", ""}, {"car speed", "2"}}, 99, 0, 0, 0, 2.0f, ""},
        {{{"level", "356"}, {"noise value", "100"}}, -1, 0, 100, 0, 0.0f, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        if (c.level < 0) {
            EXPECT_EQ(p, nullptr) << i;
            continue;
        }
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->level, c.level) << i;
        EXPECT_EQ(p->airPollutionValue, c.air) << i;
        EXPECT_EQ(p->noiseValue, c.noise) << i;
        EXPECT_EQ(p->noiseRadius, c.noiseRadius) << i;
        EXPECT_EQ(p->carSpeed, c.speed) << i;
        EXPECT_EQ(p->Name, c.name) << i;
        EXPECT_EQ(TStreet::State().streetsByLevel[c.level].size(), 1u) << i;
    }
}

TEST_F(TStreetLoad, BridgesAndNearWater)
{
    struct Case {
        IniKeys keys;
        std::vector<std::string> names;
        std::vector<uint8_t> heights;
        uint8_t nearWater;
    };
    const Case cases[] = {
        {{{"bridge images", "bridge1.png;bridge2.png"}, {"bridge names", "Holzbrücke"}},
         {"Holzbrücke", "unnamed bridge"},
         {0, 0},
         1},
        {{{"bridge images", ";missing.png;bridge2.png;;bridge1.png"},
          {"bridge names", "Zweite;;Dritte"},
          {"bridge heights", "12;300;9"},
          {"near water", "0"}},
         {"Zweite", "unnamed bridge"},
         {12, 44},
         1},
        {{{"bridge images", "bridge1.png"}, {"near water", "3"}, {"bridge heights", ""}},
         {"unnamed bridge"},
         {0},
         3},
        {{{"bridge images", "missing.png"}, {"near water", "0"}}, {}, {}, 0},
        {{{"near water", "256"}}, {}, {}, 0},
        {{{"near water", "2"}}, {}, {}, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->bridgeImages.size(), c.names.size()) << i;
        EXPECT_EQ(p->bridgeNames, c.names) << i;
        EXPECT_EQ(p->bridgeHeights, c.heights) << i;
        EXPECT_EQ(p->nearWater, c.nearWater) << i;
        EXPECT_EQ(p->street->bridgeAble, c.names.empty() ? 0 : 1) << i;
        EXPECT_EQ(p->street->bridgeNames, c.names) << i;
        EXPECT_EQ(p->street->nearwater, c.nearWater) << i;
        for (const auto& image : p->bridgeImages) {
            EXPECT_EQ(image->Frames(), 19) << i;
            EXPECT_EQ(image->Width(), 32) << i;
            EXPECT_EQ(image->HandleY(), image->Height() - 8.0f) << i;
        }
    }
    // The order of the images is the order of the list.
    auto p = LoadOne({{"bridge images", "bridge2.png;bridge1.png"}});
    EXPECT_EQ(p->bridgeImages[0]->Height(), 24);
    EXPECT_EQ(p->bridgeImages[1]->Height(), 40);
}

TEST_F(TStreetLoad, FailuresGiveTheirOwnReasons)
{
    WritePng(dir / "s/short.png", 32 * 39, 16);
    struct Case {
        IniKeys keys;
        std::string reason;
    };
    const Case cases[] = {
        {{{"image", "missing.png"}},
         "Straßen-Bilddatei konnte nicht geladen werden! (missing.png)"},
        {{{"image", "short.png"}}, "Straßen-Bilddatei konnte nicht geladen werden! (short.png)"},
        {{{"image", ""}}, "Straßen-Bilddatei konnte nicht geladen werden! ()"},
        {{{"level", "100"}}, "Straßen-Level muss kleiner als 100 sein! (100)"},
        {{{"level", "-1"}}, "Straßen-Level muss kleiner als 100 sein! (-1)"},
    };
    for (const Case& c : cases) {
        std::string printed;
        // A failure before leaves a reason that must not show up here.
        TPlugin::Registry().pluginLastError = "stale";
        EXPECT_EQ(LoadOne(c.keys, &printed), nullptr) << c.reason;
        EXPECT_EQ(printed, FailureText(dir / "s/one.ini", c.reason));
        EXPECT_TRUE(TPlugin::Registry().plugins.empty());
        EXPECT_TRUE(TStreet::State().streets.empty());
    }

    // A used id is checked first; the other streets of the file still load.
    ResetAll();
    std::string printed;
    LoadFile("s/two.ini", kHead, {Street("a"), Street("a", {{"level", "300"}}), Street("b")},
             &printed);
    EXPECT_EQ(printed, FailureText(dir / "s/two.ini", "Plugin-Id bereits in Verwendung! (a)"));
    EXPECT_EQ(TStreet::State().streets.size(), 2u);
}

TEST_F(TStreetLoad, StreetListsFollowTheLoadOrder)
{
    WriteIni(dir / "s/b.ini", kHead,
             {Street("b1", {{"level", "1"}}), Street("b2", {{"level", "0"}})});
    WriteIni(dir / "s/A.ini", kHead,
             {Street("a1", {{"level", "1"}}), Street("a2", {{"level", "1"}})});
    TPlugin::Load(dir / "s", TPlugin::LoadCallback());
    const TStreetState& s = TStreet::State();
    std::vector<std::string> all, one, zero;
    for (const auto& street : s.streets) all.push_back(street->plugin.lock()->id);
    for (const auto& street : s.streetsByLevel[1]) one.push_back(street->plugin.lock()->id);
    for (const auto& street : s.streetsByLevel[0]) zero.push_back(street->plugin.lock()->id);
    EXPECT_EQ(all, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(one, (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_EQ(zero, (std::vector<std::string>{"b2"}));
}

TEST_F(TStreetLoad, InitLoadsTheDirectionMask)
{
    WritePng(dir / "gfx/direction_possible.png", 64 * 40, 32);
    TStreet::Init(dir / "gfx", 64, 32);
    const TStreetState& s = TStreet::State();
    ASSERT_NE(s.streetMaskImage, nullptr);
    EXPECT_EQ(s.streetMaskImage->Frames(), 40);
    EXPECT_EQ(s.streetMaskImage->Width(), 64);
    EXPECT_EQ(s.streetMaskImage->HandleX(), 0.0f);
    EXPECT_EQ(s.streetMaskImage->HandleY(), 16.0f);
    EXPECT_EQ(s.sharedStreetFrames->Get(1, 1, 1, 1, 0), 12);

    // Streets made afterwards share it.
    WriteIni(dir / "s/x.ini", kHead, {Street("x")});
    TPlugin::_LoadINI(dir / "s/x.ini");
    EXPECT_EQ(Registered<TStreetPlugin>("x")->street->maskimg, s.streetMaskImage);

    // A missing mask leaves none; the tables are still there.
    TStreet::Init(dir / "nothing", 32, 16);
    EXPECT_EQ(TStreet::State().streetMaskImage, nullptr);
    EXPECT_EQ(TStreet::State().sharedStreetFrames->Get(0, 0, 0, 0, 0), 20);
}

TEST_F(TStreetLoad, ExplicitStreetType)
{
    auto street = TStreet::Load(3, dir / "s/road.png", 1, 1, TStreet::State().sharedStreetAlign,
                                TStreet::State().sharedStreetFrames, dir / "s/bridge1.png",
                                TStreet::State().sharedBridgeAlign, 1.5f);
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->level, 3);
    EXPECT_EQ(street->image->Frames(), 40);
    EXPECT_EQ(street->bridgeImages.size(), 1u);
    EXPECT_EQ(street->bridgeAble, 1);
    EXPECT_EQ(street->speed, 1.5f);
    EXPECT_TRUE(TStreet::State().streets.empty());
    EXPECT_EQ(TStreet::Load(3, dir / "s/none.png", 1, 1, nullptr, nullptr, "", nullptr, 1),
              nullptr);
}

}  // namespace
