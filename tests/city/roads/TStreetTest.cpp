/*
 * Tests the tables that every TStreet shares (frames by neighbour shape, lane directions,
 * direction mask frames and bridge pieces) and the loading of street plugins from INI files. The
 * table tests reset the city state and read the shared tables through TStreet::State(). The
 * loading tests use a PluginTest fixture: they write PNG and INI files into a scratch folder, load
 * one street at a time through LoadOne, and compare the plugin, its TStreet and the state's street
 * lists. Failures are checked through the text printed for the file and through what reaches
 * standard error.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "city/CityState.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "tests/city/PluginFixture.h"

namespace {

// The sixteen neighbour shapes (north, east, south, west), by index bits
// 8 4 2 1 of n0 n1 n2 n3.
struct Shape {
    int n[4];
    // Number of joined sides: 0 for a lone tile and 4 for a crossing.
    int Count() const { return n[0] + n[1] + n[2] + n[3]; }
};

std::vector<Shape> AllShapes()
{
    std::vector<Shape> shapes;
    // For example, bits 10, binary 1010, give n0 = 1 and n2 = 1, a north-south road; bits 0 give
    // the lone tile.
    for (int bits = 0; bits < 16; ++bits)
        shapes.push_back(Shape{{(bits >> 3) & 1, (bits >> 2) & 1, (bits >> 1) & 1, bits & 1}});
    return shapes;
}

int FrameOf(const TStreetFrame& sf, const Shape& s, int variant = 0)
{
    return sf.Get(s.n[0], s.n[1], s.n[2], s.n[3], variant);
}

// The shape with roads toward the given directions only.
Shape Toward(std::initializer_list<int> directions)
{
    Shape s{{0, 0, 0, 0}};
    // Each listed direction gets 1; listing a direction twice just sets the same flag again.
    for (int d : directions) s.n[d] = 1;
    return s;
}

TEST(TStreetTables, EveryNeighbourShapeHasAFrameOfItsOwnWithLaneRules)
{
    // Resetting first means the shared tables are read from a fresh city state.
    ResetCityState();
    const TStreetFrame& sf = *TStreet::State().sharedStreetFrames;
    std::set<int> frames;
    for (const Shape& s : AllShapes()) {
        const int frame = FrameOf(sf, s);
        frames.insert(frame);
        // The shape decides, not the variant, and any non-zero value is a road.
        for (int variant = 0; variant < 10; ++variant) EXPECT_EQ(FrameOf(sf, s, variant), frame);
        // The values 7, -1, 2 and 255 stand for a road just as 1 does, while zero stays no road.
        EXPECT_EQ(sf.Get(s.n[0] * 7, s.n[1] * -1, s.n[2] * 2, s.n[3] * 255, 3), frame);
        // GetAligns is 1 for each of the 16 frames in use.
        EXPECT_EQ(sf.GetAligns(frame), 1) << "frame " << frame << " has no lane rules";
    }
    EXPECT_EQ(frames.size(), 16u) << "two shapes share a frame";
    // Frames no shape uses have no lane rules either.
    for (int frame = -1; frame <= 64; ++frame) {
        if (!frames.count(frame)) {
            EXPECT_EQ(sf.GetAligns(frame), 0) << frame;
        }
    }
    // Variants outside 0 to 9 give frame 0 instead of the crossing's own frame.
    EXPECT_EQ(sf.Get(1, 1, 1, 1, 10), 0);
    EXPECT_EQ(sf.Get(1, 1, 1, 1, -1), 0);
}

// The frame asked for by a direction is the frame of the shape it describes.
TEST(TStreetTables, FrameFromADirectionIsTheFrameOfItsShape)
{
    ResetCityState();
    const TStreetFrame& sf = *TStreet::State().sharedStreetFrames;
    for (int d = 0; d < 4; ++d) {
        // left, back and right are the directions one, two and three steps on from d.
        const int left = (d + 1) % 4, back = (d + 2) % 4, right = (d + 3) % 4;
        for (int variant : {0, 5, 9}) {
            // The last two arguments pick the shape: (1, 0) is straight through d and back, (1, 1)
            // is the other axis, (0, 0) is a dead end toward d, and (0, 1) is a T open on every
            // side but d.
            EXPECT_EQ(sf.GetFromAlign(d, variant, 1, 0), FrameOf(sf, Toward({d, back})));
            EXPECT_EQ(sf.GetFromAlign(d, variant, 1, 1), FrameOf(sf, Toward({left, right})));
            EXPECT_EQ(sf.GetFromAlign(d, variant, 0, 0), FrameOf(sf, Toward({d})));
            EXPECT_EQ(sf.GetFromAlign(d, variant, 0, 1), FrameOf(sf, Toward({left, back, right})))
                << d;
        }
    }
    // Direction 7 gives the same straight frame as direction 0.
    EXPECT_EQ(sf.GetFromAlign(7, 0, 1, 0), sf.GetFromAlign(0, 0, 1, 0));
}

// Cars on a road tile can leave toward every road it joins; a straight road
// has no turns, and at a crossing every lane may go on or turn.
TEST(TStreetTables, LanesLeadTowardTheJoinedRoads)
{
    ResetCityState();
    const TStreetFrame& sf = *TStreet::State().sharedStreetFrames;
    const TStreetAlign& sa = *TStreet::State().sharedStreetAlign;
    for (const Shape& s : AllShapes()) {
        const int frame = FrameOf(sf, s);
        std::set<int> reachable;
        for (int lane = 0; lane < 4; ++lane) {
            // GetAlign lists the directions a car in this lane may leave toward on this frame.
            const std::vector<int> next = sa.GetAlign(frame, lane);
            EXPECT_FALSE(next.empty()) << "frame " << frame << " lane " << lane;
            for (int d : next) {
                EXPECT_TRUE(d >= 0 && d < 4) << d;
                reachable.insert(d);
            }
        }
        for (int d = 0; d < 4; ++d) {
            if (s.n[d]) {
                // Every joined side has at least one lane leading to it.
                EXPECT_TRUE(reachable.count(d)) << "frame " << frame << " toward " << d;
            }
        }
    }
    // On the two straight frames, no lane turns off its axis.
    for (const auto& axis : {Toward({0, 2}), Toward({1, 3})})
        for (int lane = 0; lane < 4; ++lane)
            for (int d : sa.GetAlign(FrameOf(sf, axis), lane)) EXPECT_TRUE(axis.n[d]) << d;
    // At the crossing, each lane has exactly two ways out.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(sa.GetAlign(FrameOf(sf, Toward({0, 1, 2, 3})), lane).size(), 2u);
    // Lanes or frames outside the table have none.
    EXPECT_TRUE(sa.GetAlign(40, 0).empty());
    EXPECT_TRUE(sa.GetAlign(0, 4).empty());
    EXPECT_TRUE(sa.GetAlign(-1, 0).empty());
}

// The direction mask strip has one picture per joined shape; a bridge has a
// ramp per direction and spans per axis, the two axes drawn with frames of
// their own.
TEST(TStreetTables, MaskFramesAndBridgePieces)
{
    ResetCityState();
    const TStreetState& s = TStreet::State();
    std::set<int> masks;
    for (const Shape& shape : AllShapes()) {
        // The lone tile is skipped; each of the other 15 shapes maps through its frame to one of
        // the mask pictures 0 to 14.
        if (shape.Count() == 0) continue;
        const int mask =
            s.streetMaskFrames[static_cast<size_t>(FrameOf(*s.sharedStreetFrames, shape))];
        EXPECT_TRUE(mask >= 0 && mask < 15) << mask;
        masks.insert(mask);
    }
    EXPECT_EQ(masks.size(), 15u) << "two shapes share a mask picture";

    const TBridgeAlign& bridge = *s.sharedBridgeAlign;
    std::set<int> ramps;
    std::set<int> spanFrames[2];
    for (int d = 0; d < 4; ++d) {
        // Piece 0 is the ramp facing direction d; its second value, the frame drawn over the cars,
        // is always -1.
        const std::vector<int> ramp = bridge.getFrame(d, 0);
        ASSERT_EQ(ramp.size(), 2u);
        EXPECT_GE(ramp[0], 0);
        EXPECT_EQ(ramp[1], -1) << "a ramp has nothing drawn over the cars";
        ramps.insert(ramp[0]);
        // Pieces 1 to 3 are the spans by distance from a ramp; their frames are collected per axis
        // through d % 2.
        for (int piece = 1; piece < 4; ++piece) {
            // Both directions of an axis use the same spans.
            EXPECT_EQ(bridge.getFrame(d, piece), bridge.getFrame((d + 2) % 4, piece));
            for (int frame : bridge.getFrame(d, piece)) {
                EXPECT_GE(frame, 0);
                spanFrames[d % 2].insert(frame);
            }
        }
    }
    EXPECT_EQ(ramps.size(), 4u);
    // Each axis has six distinct span frames, none shared with the other axis or with a ramp.
    EXPECT_EQ(spanFrames[0].size(), 6u);
    EXPECT_EQ(spanFrames[1].size(), 6u);
    for (int frame : spanFrames[0]) {
        EXPECT_FALSE(spanFrames[1].count(frame)) << frame;
        EXPECT_FALSE(ramps.count(frame)) << frame;
    }
    // An out-of-range direction and a default-built TBridgeAlign both give {-1, -1}.
    EXPECT_EQ(bridge.getFrame(4, 0), (std::vector<int>{-1, -1}));
    EXPECT_EQ(TBridgeAlign().getFrame(0, 0), (std::vector<int>{-1, -1}));

    // Grid directions: 0 = (0, -1), 1 = (+1, 0), 2 = (0, +1), 3 = (-1, 0).
    struct Step {
        int dx, dy, direction;
    };
    // Only the four unit steps map to their direction; a zero, diagonal or two-tile step gives 0.
    const Step steps[] = {{0, -1, 0}, {1, 0, 1}, {0, 1, 2},   {-1, 0, 3},
                          {0, 0, 0},  {1, 1, 0}, {-1, -1, 0}, {0, 2, 0}};
    for (const Step& st : steps) EXPECT_EQ(TAlign::GetAlign(st.dx, st.dy), st.direction);
    // Rotating by 2 gives the opposite direction.
    for (int d = 0; d < 4; ++d) EXPECT_EQ(TAlign::Rotate(d, 2), (d + 2) % 4);
}

IniKeys Street(const std::string& id, const IniKeys& extra = {})
{
    // The extras come before the fixed keys; the failure cases pass their own image this way and
    // expect that value to be read, not road.png.
    IniKeys keys = extra;
    keys.insert(keys.end(), {{"plugintyp", "street"}, {"id", id}, {"image", "road.png"}});
    return keys;
}

// Head section shared by every INI file written here.
const IniKeys kHead = {{"title", "Strassen"}};

class TStreetLoad : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // road.png holds exactly 40 frames of 32 x 16.
        WritePng(dir / "s/road.png", 32 * 40, 16);
        // lights.png is four frames 32 wide; the bridge pictures hold 19 frames of 32 at two
        // heights, so their order can be told by Height().
        WritePng(dir / "s/lights.png", 128, 30);
        WritePng(dir / "s/bridge1.png", 32 * 19, 40);
        WritePng(dir / "s/bridge2.png", 32 * 19, 24);
    }
    std::shared_ptr<TStreetPlugin> LoadOne(const IniKeys& extra, std::string* printed = nullptr)
    {
        // Everything is reset first, so each call sees only its own street and the state's lists
        // hold just that one.
        ResetAll();
        // Gives null when street x didn't register; printed, when given, receives the text printed
        // for the file.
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
    // The file head's title and the plugin type key don't end up on the plugin.
    EXPECT_EQ(p->title, "");
    EXPECT_EQ(p->plugintyp, "");
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(p->price, 12.5f);
    ASSERT_NE(p->image, nullptr);
    EXPECT_EQ(p->image->Frames(), 40);
    EXPECT_EQ(p->image->Width(), 32);
    EXPECT_EQ(p->image->HandleX(), 0.0f);
    // Each picture's handle sits 8 pixels above its bottom: 16 - 8 for the road, 30 - 8 = 22 for
    // the lights, and Height() - 8 for bridges.
    EXPECT_EQ(p->image->HandleY(), 8.0f);
    ASSERT_NE(p->trafficLightsImg, nullptr);
    EXPECT_EQ(p->trafficLightsImg->Frames(), 4);
    EXPECT_EQ(p->trafficLightsImg->Height(), 30);
    EXPECT_EQ(p->trafficLightsImg->HandleY(), 22.0f);
    EXPECT_TRUE(p->bridgeImages.empty());
    EXPECT_EQ(p->nearWater, 0);

    // The TStreet holds the very same image pointers as the plugin and reaches the plugin again
    // through a weak reference.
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
    // Every street points at the same shared tables held by TStreet::State().
    const TStreetState& state = TStreet::State();
    EXPECT_EQ(s.sf, state.sharedStreetFrames);
    EXPECT_EQ(s.sa, state.sharedStreetAlign);
    EXPECT_EQ(s.bridgealign, state.sharedBridgeAlign);
    EXPECT_EQ(s.maskframe, state.streetMaskFrames);
    // Registration adds the street both to the full list and to the list of its level.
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
    // Noise 300 gives 44, as 300 - 256 does, and a radius of 300 also gives 44; noise 250 and air
    // -1 both end at 100.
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
    // An explicit empty name stays empty while a missing one becomes "unnamed street", and an
    // empty car speed reads as 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        // A negative expected level marks a case that must not load; level 356 is refused.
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
        // Because LoadOne resets everything, the list for this level holds just this one street.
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
    // Empty and unloadable bridge entries are dropped; names and heights then follow the loaded
    // images by position, an empty name becomes "unnamed bridge", and extra entries are left out.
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
    // With at least one bridge, near water 0 comes out as 1; without bridges it stays 0, and 256
    // also gives 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->bridgeImages.size(), c.names.size()) << i;
        EXPECT_EQ(p->bridgeNames, c.names) << i;
        EXPECT_EQ(p->bridgeHeights, c.heights) << i;
        EXPECT_EQ(p->nearWater, c.nearWater) << i;
        // bridgeAble is 1 exactly when a bridge picture loaded.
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
    // 39 frames, one short of the 40 the road picture needs.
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
        // A refused street leaves no plugin and no street behind.
        EXPECT_TRUE(TPlugin::Registry().plugins.empty());
        EXPECT_TRUE(TStreet::State().streets.empty());
    }

    // A used id is checked first; the other streets of the file still load.
    ResetAll();
    std::string printed;
    // The second "a" also has an invalid level, yet the id reason is the one printed; "b" after it
    // still loads.
    LoadFile("s/two.ini", kHead, {Street("a"), Street("a", {{"level", "300"}}), Street("b")},
             &printed);
    EXPECT_EQ(printed, FailureText(dir / "s/two.ini", "Plugin-Id bereits in Verwendung! (a)"));
    EXPECT_EQ(TStreet::State().streets.size(), 2u);
}

// The plugin errors name the road picture's file only; standard error says
// why each picture gave no image, the optional ones too.
TEST_F(TStreetLoad, AnUnusablePictureIsNamedWithItsReasonOnStandardError)
{
    WritePng(dir / "s/short.png", 32 * 39, 16);
    // The named pipe gives a path that exists but isn't a regular file.
    ASSERT_EQ(mkfifo((dir / "s/pipe.png").c_str(), 0644), 0);
    // The part of each message that names the picture's folder.
    const std::string in = "\" in " + (dir / "s") + " ";
    const struct {
        IniKeys keys;
        bool loads;
        std::string said;  // empty: nothing on standard error
    } cases[] = {
        {{{"image", "missing.png"}},
         false,
         "Plugins: the road picture \"missing.png" + in + "is missing\n"},
        {{{"image", "pipe.png"}},
         false,
         "Plugins: the road picture \"pipe.png" + in + "is a named pipe, not a regular file\n"},
        {{{"image", "short.png"}},
         false,
         "Plugins: the road picture \"short.png" + in +
             "holds fewer than 40 frames of 32 x 16 pixels\n"},
        {{{"trafficlights", "gone.png"}},
         true,
         "Plugins: the traffic lights picture \"gone.png" + in + "is missing\n"},
        {{{"bridge images", "bridge1.png;;lights.png"}},
         true,
         "Plugins: the bridge picture \"lights.png" + in +
             "is narrower than 19 frames of 32 pixels\n"},
        // Empty entries and pictures that load are not named.
        {{{"image", ""}}, false, ""},
        {{{"trafficlights", "lights.png"}, {"bridge images", ";bridge1.png;"}}, true, ""},
    };
    // Only a bad road picture stops the load; a bad traffic lights or bridge picture is warned
    // about and skipped, as lights.png, 128 wide, is too narrow for 19 frames of 32.
    for (const auto& c : cases) {
        // Failures are labelled with the value of the case's first key.
        SCOPED_TRACE(c.keys[0].second);
        testing::internal::CaptureStderr();
        const bool loaded = LoadOne(c.keys) != nullptr;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loads);
        // Each warning is "warning: " followed by the text listed in the case.
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_EQ(said, "warning: " + c.said);
    }
}

TEST_F(TStreetLoad, StreetListsFollowTheLoadOrder)
{
    // b.ini is written before A.ini, yet A.ini's streets come first; within each file the written
    // order holds.
    WriteIni(dir / "s/b.ini", kHead,
             {Street("b1", {{"level", "1"}}), Street("b2", {{"level", "0"}})});
    WriteIni(dir / "s/A.ini", kHead,
             {Street("a1", {{"level", "1"}}), Street("a2", {{"level", "1"}})});
    TPlugin::Load(dir / "s", TPlugin::LoadCallback());
    const TStreetState& s = TStreet::State();
    std::vector<std::string> all, one, zero;
    // plugin is a weak reference, so it is locked to read each street's id.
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
    // Init reads direction_possible.png from the given folder for 64 x 32 tiles: 40 frames, with
    // the handle at half the tile height.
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
    // Streets loaded after Init take its mask image.
    TPlugin::_LoadINI(dir / "s/x.ini");
    EXPECT_EQ(Registered<TStreetPlugin>("x")->street->maskimg, s.streetMaskImage);

    // A missing mask leaves none; the tables are still there.
    TStreet::Init(dir / "nothing", 32, 16);
    EXPECT_EQ(TStreet::State().streetMaskImage, nullptr);
    EXPECT_EQ(TStreet::State().sharedStreetFrames->Get(0, 0, 0, 0, 0), 20);
}

TEST_F(TStreetLoad, ExplicitStreetType)
{
    // Builds a level 3 street straight from files and the shared tables, with bridges from
    // bridge1.png and a speed of 1.5.
    auto street = TStreet::Load(3, dir / "s/road.png", 1, 1, TStreet::State().sharedStreetAlign,
                                TStreet::State().sharedStreetFrames, dir / "s/bridge1.png",
                                TStreet::State().sharedBridgeAlign, 1.5f);
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->level, 3);
    EXPECT_EQ(street->image->Frames(), 40);
    EXPECT_EQ(street->bridgeImages.size(), 1u);
    EXPECT_EQ(street->bridgeAble, 1);
    EXPECT_EQ(street->speed, 1.5f);
    // Loading this way doesn't add the street to the state's lists.
    EXPECT_TRUE(TStreet::State().streets.empty());
    // A missing road picture gives null, even with null tables.
    EXPECT_EQ(TStreet::Load(3, dir / "s/none.png", 1, 1, nullptr, nullptr, "", nullptr, 1),
              nullptr);
}

}  // namespace
