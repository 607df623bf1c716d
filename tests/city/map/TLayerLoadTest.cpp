/*
 * Tests loading a city map from an image, where each pixel colour becomes water, a tree from one
 * of four frame groups, or plain ground. Image rows are flipped, so the image's bottom row becomes
 * tile row zero. Each test writes an image into a temporary folder and loads it through
 * TLayer::LoadFromImage with a TFastRandom. It then inspects the ground and building layers.
 * Further cases cover seeding, tiny and oversized maps, unreadable files with the reported reason,
 * and the start-up preparation that names missing images or plugins on standard error.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "city/buildings/TTree.h"
#include "datautil/TFastRandom.h"
#include "platform/Pixmap.h"
#include "tests/city/CityMapSupport.h"
#include "tests/city/PluginFixture.h"
#include "tests/city/TempDir.h"

using namespace citymap_test;
using platform::MakeARGB;

namespace {

// Each test gets fresh city state, a temporary folder for its images and one random source shared
// by its loads. The layer system is set up at 640 x 480 with the plain plugins before any map is
// loaded.
struct LoadFixture : ::testing::Test {
    CityState state;
    TempDir dir;
    TFastRandom random;

    void SetUp() override
    {
        TLayer::Init(640, 480);
        AddPlainPlugins();
    }

    // Returns the tree on building level 0 at tile (x, y), or null when that tile is empty or
    // holds something other than a tree, so tests can check both for trees and for their absence.
    std::shared_ptr<TTree> treeAt(const TLayer& map, int x, int y)
    {
        return std::dynamic_pointer_cast<TTree>(map.BuildingLayer->_GetTile(x, y, 0));
    }
};

}  // namespace

TEST_F(LoadFixture, ColourCodesGiveWaterTreesAndGroundWithTheBottomRowAsRowZero)
{
    // Image rows top down; tile row 0 is the image's bottom row.
    const uint32_t W1 = MakeARGB(255, 0, 128, 128), W2 = MakeARGB(0, 0, 0, 128);
    const uint32_t T1 = MakeARGB(255, 0, 64, 0), T2 = MakeARGB(255, 0, 80, 0);
    const uint32_t T3 = MakeARGB(255, 0, 96, 0), T4 = MakeARGB(255, 0, 112, 0);
    // NEAR differs from T1 only in its last channel, which shows that a tree colour must match
    // exactly.
    const uint32_t G = MakeARGB(255, 1, 2, 3), NEAR = MakeARGB(255, 0, 64, 1);
    // The array is indexed [image row][column], and the loader flips the rows, so image[2] becomes
    // tile row 0 and image[0] becomes tile row 2.
    const uint32_t image[3][4] = {
        {G, T1, T2, NEAR},  // tile row 2
        {T3, T4, G, G},     // tile row 1
        {W1, W2, G, T1},    // tile row 0
    };
    const std::string path = dir / "map.png";
    WriteMapImage(path, 4, 3, [&](int x, int y) { return image[y][x]; });

    auto map = TLayer::LoadFromImage(path, &random);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Width, 4);
    EXPECT_EQ(map->Height, 3);
    // (0, 0, 128) with alpha 0 is water all the same: alpha is ignored.
    EXPECT_EQ(map->GroundLayer->_IsFieldWater(0, 0, -1), 1);
    EXPECT_EQ(map->GroundLayer->_IsFieldWater(1, 0, -1), 1);
    // Every tile except the two water tiles at (0, 0) and (1, 0) must have ground and be dry, tree
    // tiles included, so a tree stands on ground rather than replacing it.
    for (int y = 0; y < 3; ++y)
        for (int x = (y == 0 ? 2 : 0); x < 4; ++x) {
            ASSERT_TRUE(map->GroundLayer->_GetTile(x, y)) << x << "," << y;
            EXPECT_EQ(map->GroundLayer->_IsFieldWater(x, y, -1), 0) << x << "," << y;
        }

    struct TreeCase {
        int x, y, lo, hi;
    };
    // Each expected tree follows the flip: T1 in image row 0, column 1 lands at tile (1, 2) with
    // frames 0 to 8, and T3 in image row 1, column 0 lands at (0, 1) with frames 12 to 13.
    const TreeCase trees[] = {
        {3, 0, 0, 8}, {0, 1, 12, 13}, {1, 1, 14, 15}, {1, 2, 0, 8}, {2, 2, 9, 11}};
    for (const TreeCase& c : trees) {
        auto tree = treeAt(*map, c.x, c.y);
        ASSERT_TRUE(tree) << c.x << "," << c.y;
        EXPECT_GE(tree->Frame, c.lo);
        EXPECT_LE(tree->Frame, c.hi);
        // The tree records its own tile, and that tile must agree with where the layer holds it.
        EXPECT_EQ(tree->x, c.x);
        EXPECT_EQ(tree->y, c.y);
    }
    // Plain ground and a colour one step off a tree code carry nothing.
    EXPECT_FALSE(map->BuildingLayer->_GetTile(0, 2, 0));
    EXPECT_FALSE(map->BuildingLayer->_GetTile(3, 2, 0));
    EXPECT_FALSE(map->BuildingLayer->_GetTile(2, 0, 0));
}

TEST_F(LoadFixture, TreeFrameGroupsCoverTheirWholeRange)
{
    // The k-th green gives the k-th frame range; for example, green 80 gives frames 9 to 11.
    const int greens[] = {64, 80, 96, 112};
    const std::pair<int, int> ranges[] = {{0, 8}, {9, 11}, {12, 13}, {14, 15}};
    for (int k = 0; k < 4; ++k) {
        const std::string path = dir / ("trees" + std::to_string(k) + ".png");
        // A 16 x 16 map of one colour makes 256 draws, enough to expect every frame of the range.
        // The set's smallest value, largest value and size then show that the whole range appears
        // and nothing outside it.
        WriteMapImage(path, 16, 16, [&](int, int) { return MakeARGB(255, 0, greens[k], 0); });
        auto map = TLayer::LoadFromImage(path, &random);
        ASSERT_TRUE(map);
        std::set<int> frames;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) frames.insert(treeAt(*map, x, y)->Frame);
        EXPECT_EQ(*frames.begin(), ranges[k].first);
        EXPECT_EQ(*frames.rbegin(), ranges[k].second);
        EXPECT_EQ(static_cast<int>(frames.size()), ranges[k].second - ranges[k].first + 1);
    }
}

TEST_F(LoadFixture, TheSameSeedGivesTheSameMap)
{
    // Water with banks, forest of every group and plain ground, mixed.
    const std::string path = dir / "mixed.png";
    // The mix (x * 7 + y * 3) % 6 scatters the six colours, so water tiles border land on several
    // sides.
    WriteMapImage(path, 23, 17, [](int x, int y) {
        switch ((x * 7 + y * 3) % 6) {
            case 0:
                return MakeARGB(255, 0, 128, 128);
            case 1:
                return MakeARGB(255, 0, 64, 0);
            case 2:
                return MakeARGB(255, 0, 80, 0);
            case 3:
                return MakeARGB(255, 0, 96, 0);
            case 4:
                return MakeARGB(255, 0, 112, 0);
            default:
                return MakeARGB(255, 200, 200, 200);
        }
    });
    // a and b keep their default seed and must give identical maps, while c gets a seed of its own
    // and is expected to differ somewhere.
    TFastRandom a, b, c;
    c.setSeed(4711);
    auto first = TLayer::LoadFromImage(path, &a);
    auto second = TLayer::LoadFromImage(path, &b);
    auto other = TLayer::LoadFromImage(path, &c);
    ASSERT_TRUE(first && second && other);
    int differences = 0;
    for (int x = 0; x < 23; ++x)
        for (int y = 0; y < 17; ++y) {
            auto g1 = first->GroundLayer->_GetTile(x, y);
            auto g2 = second->GroundLayer->_GetTile(x, y);
            auto g3 = other->GroundLayer->_GetTile(x, y);
            EXPECT_EQ(g1->p, g2->p);
            EXPECT_EQ(g1->waterframe, g2->waterframe);
            auto t1 = treeAt(*first, x, y), t2 = treeAt(*second, x, y), t3 = treeAt(*other, x, y);
            // Tree placement follows from the colours alone, so both maps have trees on the same
            // tiles; only the frames are drawn at random.
            ASSERT_EQ(!t1, !t2);
            if (t1) {
                EXPECT_EQ(t1->Frame, t2->Frame);
            }
            // Tree frame and water frame differences against seed 4711 are summed over the whole
            // map, because any single tile may match by chance.
            if (t1) differences += t1->Frame != t3->Frame;
            differences += g1->waterframe != g3->waterframe;
        }
    // Another seed draws another forest and other bank variants.
    EXPECT_GT(differences, 0);
}

TEST_F(LoadFixture, OddSizesAndUnreadableImages)
{
    // The sizes include one tile in either direction and small odd and square maps, each painted
    // as a checkerboard of water and the first tree colour.
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 5}, {2, 2}};
    for (const auto& s : sizes) {
        const std::string path = dir / "odd.png";
        WriteMapImage(path, s[0], s[1], [](int x, int y) {
            return (x + y) % 2 ? MakeARGB(255, 0, 0, 128) : MakeARGB(255, 0, 64, 0);
        });
        auto map = TLayer::LoadFromImage(path, &random);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->Width, s[0]);
        EXPECT_EQ(map->Height, s[1]);
        int w = 0, h = 0;
        // getMapTileSize must report the same width and height as the Width and Height fields.
        map->getMapTileSize(w, h);
        EXPECT_EQ(w, s[0]);
        EXPECT_EQ(h, s[1]);
        // Off the map nothing is there and nothing breaks.
        EXPECT_FALSE(map->GroundLayer->_GetTile(-1, 0));
        EXPECT_FALSE(map->GroundLayer->_GetTile(s[0], s[1] - 1));
        EXPECT_FALSE(map->BuildingLayer->_GetTile(0, s[1], 1));
        // _RedrawMM at a tile off the map returns 0.
        EXPECT_EQ(map->_RedrawMM(s[0], 0), 0);
        EXPECT_EQ(map->_RedrawMM(0, -1), 0);
    }
    // A missing file and an undecodable file both give null rather than a map.
    EXPECT_FALSE(TLayer::LoadFromImage(dir / "missing.png", &random));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "broken.png", "\x89PNG\r\n\x1a\n not really"));
    EXPECT_FALSE(TLayer::LoadFromImage(dir / "broken.png", &random));
}

TEST_F(LoadFixture, MapsLargerThanTheGameCanHoldAreRefusedWithTheReason)
{
    // Each edge may reach the limit on its own, but one tile more on either edge, or a far larger
    // width, is refused.
    const int most = TLayer::maxMapSize;
    const struct {
        int width, height;
        bool loads;
    } sizes[] = {
        {most, 4, true},      {4, most, true},    {most + 1, 4, false},
        {4, most + 1, false}, {100000, 1, false},
    };
    for (const auto& s : sizes) {
        const std::string path = dir / "sized.png";
        WriteMapImage(path, s.width, s.height, [](int, int) { return MakeARGB(255, 0, 0, 128); });
        std::string why;
        // The third argument receives the reason for a refusal: the image's width and height in
        // tiles, and the limit.
        auto map = TLayer::LoadFromImage(path, &random, &why);
        EXPECT_EQ(map != nullptr, s.loads) << s.width << " x " << s.height;
        // A map that loads leaves the reason unchecked.
        if (s.loads) continue;
        EXPECT_EQ(why, std::to_string(s.width) + " x " + std::to_string(s.height) +
                           " tiles, more than the 512 x 512 the game can hold");
    }
    // What is no map is named for what it is: bytes that are no picture are
    // not read as a size, and a pipe, a device or a folder is not "missing".
    const std::string noPicture = "not a PNG, JPEG, BMP or TGA image that can be read";
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "broken.png", "\x89PNG\r\n\x1a\n not really"));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "words.png",
                                          "Dear mayor, this letter holds no map of the city."));
    // The pipe must be named as a pipe, not reported as missing or as no picture.
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    // A private device node, where this user may make one.
    const bool device = mknod((dir / "null.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const struct {
        std::string file;
        std::string reason;
    } unreadable[] = {
        {dir / "missing.png", "it does not exist"},
        {dir / "broken.png", noPicture},
        {dir / "words.png", noPicture},
        {dir.path(), "it is a folder, not a regular file"},
        {dir / "pipe.png", "it is a named pipe, not a regular file"},
        {dir / "null.png", device ? "it is a device, not a regular file" : "it does not exist"},
    };
    // Every case must fail to load and set exactly the expected reason.
    for (const auto& u : unreadable) {
        std::string why;
        EXPECT_FALSE(TLayer::LoadFromImage(u.file, &random, &why));
        EXPECT_EQ(why, u.reason) << u.file;
    }
}

// Content that is not there: every image of the game's own that is missing or
// cannot be decoded is named on standard error once, with the reason, and so
// is a missing plugin folder; the game goes on without them.
TEST(LayerPrepare, MissingOrBrokenContentIsNamed)
{
    // Prepare finds its data paths relative to the working directory, so the test moves into the
    // temporary folder, where only the files made here exist.
    CityState state;
    TempDir dir;
    const std::string before = platform::CurrentDir();
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    ASSERT_EQ(std::system("mkdir -p data/gfx/natur"), 0);
    // trees.png exists but cannot be decoded.
    ASSERT_TRUE(platform::WriteFileAtomic("data/gfx/natur/trees.png", "\x89PNG\r\n\x1a\nbroken"));
    // Decodes, but holds only one frame of the river banks' thirty.
    ASSERT_TRUE(platform::Pixmap(32, 16).SavePNG("data/gfx/natur/flussufer.png"));
    // The clouds are not decoded at the start, yet a file too small is named then.
    ASSERT_EQ(std::system("mkdir -p data/gfx/wetter"), 0);
    // 1024 x 512 pixels fit only two 512 x 512 frames, short of the eight that are required.
    ASSERT_TRUE(platform::Pixmap(1024, 512).SavePNG("data/gfx/wetter/clouds.png"));
    // Standard error is captured only around Prepare, and the working directory is restored before
    // any expectation is checked.
    testing::internal::CaptureStderr();
    TLayer::Prepare({});
    const std::string log = testing::internal::GetCapturedStderr();
    platform::ChangeDir(before);

    const std::string missing = " is missing; the game goes on without it";
    const std::string named[] = {
        "Plugins: data/plugins is missing",
        "Image data/gfx/natur/trees.png cannot be decoded; the game goes on without it",
        "Image data/gfx/natur/flussufer.png holds fewer than 30 frames of 32 x 16 pixels",
        "Image data/gfx/natur/flussufer_earth.png" + missing,
        "Image data/gfx/natur/tex_caustics_001.png" + missing,
        "Image data/gfx/natur/tex_caustics_002.png" + missing,
        "Image data/gfx/felder/delete.png" + missing,
        "Image data/gfx/felder/black.png" + missing,
        "Image data/gfx/felder/way_path.png" + missing,
        "Image data/gfx/felder/no_road.png" + missing,
        "Image data/gfx/felder/building/crane.png" + missing,
        "Image data/gfx/felder/building/progress.png" + missing,
        "Image data/gfx/wetter/rain.png" + missing,
        "Image data/gfx/wetter/clouds.png holds fewer than 8 frames of 512 x 512 pixels",
        "Image data/gfx/verkehr/direction_possible.png" + missing,
    };
    // Each line must appear, and a second search from just past the first match must find nothing,
    // so each line is named exactly once.
    for (const std::string& line : named) {
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line << " twice";
    }
}

// The map is made of ground tiles and street plugins' roads: a game whose
// plugins give no ground, or no street, says so once at the start.
TEST(LayerPrepare, NoGroundOrNoStreetPluginIsNamed)
{
    const std::string noGround =
        "warning: Plugins: no ground plugin is loaded (a \"picture\" scope whose "
        "\"structuretyp\" is \"ground\"); the land of the map is left empty\n";
    const std::string noGroundNorWater =
        "warning: Plugins: no ground plugin is loaded (a \"picture\" scope whose "
        "\"structuretyp\" is \"ground\"); with no water plugin either, every tile of the map "
        "is left empty\n";
    const std::string noStreet =
        "warning: Plugins: no street plugin is loaded (a scope whose \"plugintyp\" is "
        "\"street\"); the map has no roads, and none can be built\n";
    // The ini holds a head scope, then each case's plugin scopes; the ground and water pictures
    // share the one tile image, and the street uses road.png.
    const IniKeys head = {{"title", "Inhalt"}};
    const IniKeys ground = {{"plugintyp", "picture"}, {"structuretyp", "ground"}, {"id1", "gras"},
                            {"picture1", "tile.png"}, {"Size-x1", "1"},           {"Size-y1", "1"}};
    const IniKeys water = {{"plugintyp", "picture"}, {"structuretyp", "water"}, {"id1", "see"},
                           {"picture1", "tile.png"}, {"Size-x1", "1"},          {"Size-y1", "1"}};
    const IniKeys street = {{"plugintyp", "street"}, {"id", "weg"}, {"image", "road.png"}};
    // brokenStreet points at x.png, which is never written, so its picture cannot load.
    const IniKeys brokenStreet = {{"plugintyp", "street"}, {"id", "kaputt"}, {"image", "x.png"}};
    struct Case {
        const char* what;
        std::vector<IniKeys> scopes;
        std::string named;
    };
    // Each case lists its expected warnings in order. With neither ground nor water the ground
    // warning takes its longer form, and a street whose picture fails counts as no street.
    const Case cases[] = {
        {"no plugin file", {}, noGroundNorWater + noStreet},
        {"water only", {water}, noGround + noStreet},
        {"ground and water", {ground, water}, noStreet},
        {"a street whose picture fails", {ground, brokenStreet}, noStreet},
        {"a street alone", {street}, noGroundNorWater},
        {"water and a street", {water, street}, noGround},
        {"ground and a street", {ground, street}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CityState state;
        TempDir dir;
        // Both images are written in every case, so the cases differ only in which scopes the ini
        // declares, or in whether the ini exists at all.
        WritePng(dir / "data/plugins/inhalt/tile.png", 32, 16);
        WritePng(dir / "data/plugins/inhalt/road.png", 32 * 40, 16);
        if (!c.scopes.empty()) WriteIni(dir / "data/plugins/inhalt/inhalt.ini", head, c.scopes);
        const std::string before = platform::CurrentDir();
        ASSERT_TRUE(platform::ChangeDir(dir.path()));
        // Standard output is captured as well and discarded, which keeps the test log quiet.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        TLayer::Prepare({});
        std::string log = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        platform::ChangeDir(before);
        // Only the plugin lines: the folder has none of the game's images.
        std::string lines;
        // Collects each plugin warning from its start to its newline, which drops the messages
        // about the game's missing images.
        for (size_t at = log.find("warning: Plugins: no "); at != std::string::npos;
             at = log.find("warning: Plugins: no ", at + 1))
            lines += log.substr(at, log.find('\n', at) + 1 - at);
        EXPECT_EQ(lines, c.named) << log;
    }
}
