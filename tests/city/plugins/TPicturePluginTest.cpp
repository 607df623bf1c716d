/*
 * Checks how the plugin loader reads picture scopes for buildings, parks, ground and water: head
 * and plain fields, clamped numbers and defaults, semicolon lists, influence values and the masks
 * that go with them, the rotation pictures and where their handles sit, decoration and worker
 * strips, and how a failed first picture is reported. LoadOne puts the extra keys before Base's
 * keys, clears the plugin registry, loads the scope from p/one.ini and returns plugin x, or null
 * when the scope failed. The POSIX headers supply mkfifo, mknod and makedev for the pictures that
 * are not regular files.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "city/config/TConfig.h"
#include "city/plugins/TPicturePlugin.h"
#include "tests/city/PluginFixture.h"

namespace {

// Head scope of every file; HeadAndPlainFields expects its title, author and homepage on the
// plugin.
const IniKeys kHead = {{"title", "Bilder"}, {"author", "QA"}, {"homepage", "example.org"}};

// The least a scope needs to load: one rotation, pic.png, on a 1 x 1 footprint, with public
// building as the default structure.
IniKeys Base(const std::string& id, const std::string& structure = "publicbuilding")
{
    return {{"plugintyp", "picture"},
            {"structuretyp", structure},
            {"id1", id},
            {"picture1", "pic.png"},
            {"Size-x1", "1"},
            {"Size-y1", "1"}};
}

class TPicturePluginLoad : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // At 64 x 40 the first picture is 64 wide with the default single frame, 32 wide with 2
        // anim frames and 16 wide with 4.
        WritePng(dir / "p/pic.png", 64, 40);
    }

    // Loads one scope made of the base keys plus the extra ones (a key given
    // again overrides the base one, since the first match counts).
    std::shared_ptr<TPicturePlugin> LoadOne(const IniKeys& extra, std::string* printed = nullptr,
                                            const std::string& structure = "publicbuilding")
    {
        IniKeys keys = extra;
        const IniKeys base = Base("x", structure);
        keys.insert(keys.end(), base.begin(), base.end());
        // Only the plugin registry is cleared before each load, so an id registered by an earlier
        // LoadOne cannot fail this one.
        TPlugin::Registry() = TPluginRegistry();
        LoadFile("p/one.ini", kHead, {keys}, printed);
        return Registered<TPicturePlugin>("x");
    }
};

TEST_F(TPicturePluginLoad, HeadAndPlainFields)
{
    // The extra structuretyp overrides Base's; it is stored lowered, and "$20" is read as
    // hexadecimal, so Height is 32.
    auto p = LoadOne({{"name", "Rathaus"},
                      {"structuretyp", "PublicBuilding"},
                      {"price", "1500"},
                      {"height", "$20"},
                      {"population", "12"},
                      {"max. cars", "3"},
                      {"airpollution", "4"},
                      {"waterpollution", "5"},
                      {"radius pollution", "6"},
                      {"no road needed", "1"},
                      {"worker name", "Beamter"}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, "Bilder");
    EXPECT_EQ(p->author, "QA");
    EXPECT_EQ(p->homepage, "example.org");
    EXPECT_EQ(p->plugintyp, "picture");
    EXPECT_EQ(p->structuretyp, "publicbuilding");
    EXPECT_EQ(p->kind, StructureKind::PublicBuilding);
    EXPECT_EQ(p->Name, "Rathaus");
    EXPECT_EQ(p->price, 1500);
    // Keys not given read as zero, empty or null.
    EXPECT_EQ(p->alimony, 0);
    EXPECT_EQ(p->Height, 32);
    EXPECT_EQ(p->population, 12);
    EXPECT_EQ(p->maxcars, 3);
    EXPECT_EQ(p->airpollution, 4);
    EXPECT_EQ(p->waterpollution, 5);
    EXPECT_EQ(p->radiuspollution, 6);
    EXPECT_EQ(p->noroadneeded, 1);
    EXPECT_EQ(p->workername, "Beamter");
    EXPECT_EQ(p->workerpic, nullptr);
    EXPECT_EQ(p->minwater, 0.0f);
    EXPECT_EQ(p->maxwater, 0.0f);
    EXPECT_EQ(p->_id[0], "x");
    // _id[1] stays empty when there is no id2 key.
    EXPECT_EQ(p->_id[1], "");
}

TEST_F(TPicturePluginLoad, DefaultsAndClampsByTable)
{
    struct Case {
        IniKeys keys;
        int techlevel, animframes, decoanimframes, decoframes;
        float animspeed, decoanimspeed, constructionTime;
    };
    // Techlevel is clamped into 1 to 5 (9 gives 5; 0 and -3 give 1) and reads the leading digits
    // of "4x". Anim frames below 1 become 1, and negative deco counts become 0. A speed of zero,
    // one below zero or one that cannot be read falls back to 0.125. Construction time is 30 when
    // absent and 0 when empty, and -12 gives 12.
    const Case cases[] = {
        {{}, 1, 1, 0, 0, 0.125f, 0.125f, 30.0f},
        {{{"techlevel", "9"}}, 5, 1, 0, 0, 0.125f, 0.125f, 30.0f},
        {{{"techlevel", "0"}, {"anim frames", "0"}}, 1, 1, 0, 0, 0.125f, 0.125f, 30.0f},
        {{{"techlevel", "-3"}, {"anim frames", "-4"}, {"anim speed", "-1"}},
         1,
         1,
         0,
         0,
         0.125f,
         0.125f,
         30.0f},
        {{{"techlevel", "3"}, {"anim frames", "2"}, {"anim speed", "0.5"}},
         3,
         2,
         0,
         0,
         0.5f,
         0.125f,
         30.0f},
        {{{"anim speed", "0"}, {"deco anim speed", "-2"}, {"construction time", "-12"}},
         1,
         1,
         0,
         0,
         0.125f,
         0.125f,
         12.0f},
        {{{"deco anim frames", "-1"}, {"deco frames", "-5"}, {"construction time", ""}},
         1,
         1,
         0,
         0,
         0.125f,
         0.125f,
         0.0f},
        {{{"deco anim speed", "0.25"}, {"construction time", "7.5"}, {"anim speed", "abc"}},
         1,
         1,
         0,
         0,
         0.125f,
         0.25f,
         7.5f},
        {{{"techlevel", "4x"}, {"alimony", "12"}}, 4, 1, 0, 0, 0.125f, 0.125f, 30.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->techlevel, c.techlevel) << i;
        EXPECT_EQ(p->animframes, c.animframes) << i;
        EXPECT_EQ(p->decoanimframes, c.decoanimframes) << i;
        EXPECT_EQ(p->decoframes, c.decoframes) << i;
        EXPECT_EQ(p->animspeed, c.animspeed) << i;
        EXPECT_EQ(p->decoanimspeed, c.decoanimspeed) << i;
        EXPECT_EQ(p->constructionTime, c.constructionTime) << i;
    }
    // Alimony is kept as written.
    EXPECT_EQ(LoadOne({{"alimony", "12"}})->alimony, 12);
}

TEST_F(TPicturePluginLoad, SmokeEmitterListsAndCarIds)
{
    struct Case {
        IniKeys keys;
        std::vector<int> id, x, y, speed;
        std::vector<std::string> cars;
    };
    // An absent list is one entry: -1 for ids and 0 for the rest. Empty entries take those values
    // too, "$10" reads 16 and "x" reads 0. Each list keeps its own length, and car ids keep empty
    // entries, case and trailing spaces.
    const Case cases[] = {
        {{}, {-1}, {0}, {0}, {0}, {""}},
        {{{"smoke handler id", "3;;5"},
          {"smoke handler x", "1;2"},
          {"smoke handler y", "-4;$10;x"},
          {"smoke handler geschw", ""},
          {"car ids", "bus;;Taxi "}},
         {3, -1, 5},
         {1, 2},
         {-4, 16, 0},
         {0},
         {"bus", "", "Taxi "}},
        {{{"smoke handler id", ""}, {"car ids", ";"}}, {-1}, {0}, {0}, {0}, {"", ""}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = LoadOne(c.keys);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->smokehandlerid, c.id) << i;
        EXPECT_EQ(p->smokehandlerx, c.x) << i;
        EXPECT_EQ(p->smokehandlery, c.y) << i;
        EXPECT_EQ(p->smokehandlergeschw, c.speed) << i;
        EXPECT_EQ(p->carIds, c.cars) << i;
    }
}

TEST_F(TPicturePluginLoad, InfluenceKeysKeepTheirLowByte)
{
    // Only the low byte of each value is kept: 300 gives 44, -1 and $FF give 255, and 256 gives 0.
    // Water value lands at index 0, noise at 14 and tv at 11, while firebrigade needed goes to
    // index 6 of the needed values.
    auto p = LoadOne({{"water value", "300"},
                      {"water radius", "-1"},
                      {"water needed", "256"},
                      {"noise value", "12"},
                      {"noise radius", "$FF"},
                      {"noise needed", "40"},
                      {"tv value", "7"},
                      {"firebrigade needed", "9"}});
    ASSERT_NE(p, nullptr);
    const TInfluenceContainer& in = *p->influences;
    EXPECT_EQ(in.influenceValue[0], 44);
    EXPECT_EQ(in.influenceRadius[0], 255);
    EXPECT_EQ((*in.neededInfluenceValue)[0], 0);
    EXPECT_EQ(in.influenceValue[14], 12);
    EXPECT_EQ(in.influenceRadius[14], 255);
    EXPECT_EQ((*in.neededInfluenceValue)[14], 40);
    EXPECT_EQ(in.influenceValue[11], 7);
    EXPECT_EQ((*in.neededInfluenceValue)[6], 9);
    // Every other influence value, from index 1 to 14, stays zero.
    for (int i = 1; i < 15; ++i) {
        if (i == 11 || i == 14) continue;
        EXPECT_EQ(in.influenceValue[i], 0) << i;
    }

    // A public building needs what its keys say; the display mask shares it.
    EXPECT_EQ(p->influenceMask->neededValue, in.neededInfluenceValue);
    // The public building's own mask shares the plugin's needed array and is marked as a building;
    // the default mask is a separate object that is not marked and shares both arrays.
    EXPECT_EQ(p->influenceMask->bBuilding, 1);
    EXPECT_EQ(p->defaultInfluenceMask->bBuilding, 0);
    EXPECT_EQ(p->defaultInfluenceMask->neededValue, in.neededInfluenceValue);
    EXPECT_EQ(p->defaultInfluenceMask->ignoredValue, p->influenceMask->ignoredValue);
}

TEST_F(TPicturePluginLoad, HomesShopsAndIndustryUseTheDefaultMasks)
{
    const TDefaultMasks& masks = TPicturePlugin::DefaultMasks();
    struct Case {
        const char* structure;
        const char* level;
        std::shared_ptr<TInfluenceMask> want;
    };
    // Homes, shops and industry take the shared default mask of their tech level, at index level
    // less 1 after clamping, so techlevel 9 picks index 4.
    const Case cases[] = {
        {"residentalbuilding", "3", masks.residentialMasks[2]},
        {"ResidentalBuilding", "9", masks.residentialMasks[4]},
        {"commercialbuilding", "1", masks.commercialMasks[0]},
        {"industrialbuilding", "2", masks.industrialMasks[1]},
    };
    for (const Case& c : cases) {
        auto p = LoadOne({{"techlevel", c.level}, {"police needed", "50"}}, nullptr, c.structure);
        ASSERT_NE(p, nullptr) << c.structure;
        EXPECT_EQ(p->influenceMask, c.want) << c.structure;
        // Their own police needed value, at index 5, stays in the plugin's influences while the
        // shared mask keeps 0.
        EXPECT_EQ((*p->influenceMask->neededValue)[5], 0) << c.structure;
        EXPECT_EQ((*p->influences->neededInfluenceValue)[5], 50) << c.structure;
        // The plugin's default mask is a new object that shares the chosen mask's needed array.
        EXPECT_NE(p->defaultInfluenceMask, c.want);
        EXPECT_EQ(p->defaultInfluenceMask->neededValue, c.want->neededValue);
        EXPECT_EQ(p->defaultInfluenceMask->bBuilding, 0);
    }
    // A park is not among these kinds and keeps its own needed values in its mask.
    auto park = LoadOne({{"police needed", "50"}}, nullptr, "publicpark");
    EXPECT_EQ((*park->influenceMask->neededValue)[5], 50);
}

TEST_F(TPicturePluginLoad, DefaultMaskTable)
{
    const TDefaultMasks& m = TPicturePlugin::DefaultMasks();
    // Residential air and noise needs for levels 1 to 5.
    const int airAndNoise[5] = {100, 80, 50, 30, 10};
    for (int level = 0; level < 5; ++level) {
        // Every default mask is a building mask with needs 0 to 11 and all ignores at zero; the
        // masks differ only in needs 12 to 14.
        for (const auto* list : {&m.residentialMasks, &m.commercialMasks, &m.industrialMasks}) {
            const TInfluenceMask& mask = *(*list)[level];
            EXPECT_EQ(mask.bBuilding, 1);
            for (int i = 0; i < 12; ++i) EXPECT_EQ((*mask.neededValue)[i], 0);
            for (int i = 0; i < 15; ++i) EXPECT_EQ((*mask.ignoredValue)[i], 0);
        }
        EXPECT_EQ((*m.residentialMasks[level]->neededValue)[12], airAndNoise[level]);
        EXPECT_EQ((*m.residentialMasks[level]->neededValue)[13], 100);
        EXPECT_EQ((*m.residentialMasks[level]->neededValue)[14], airAndNoise[level]);
        for (int i = 12; i < 15; ++i) {
            EXPECT_EQ((*m.commercialMasks[level]->neededValue)[i], 100);
            EXPECT_EQ((*m.industrialMasks[level]->neededValue)[i], 100);
        }
    }
    // Init builds them anew.
    auto before = m.residentialMasks[0];
    // Init builds new mask objects, so the pointer taken before no longer matches.
    TPicturePlugin::Init();
    EXPECT_NE(TPicturePlugin::DefaultMasks().residentialMasks[0], before);
}

TEST_F(TPicturePluginLoad, RotationsFramesAndHandles)
{
    // 64 x 40 with two frames: 32 x 40 frames. Handle of a 1 x 1 footprint:
    // (32 * 0.5 - 1 * 0.5 * 32, 40 - 1 * 0.5 * 16) = (0, 32).
    WritePng(dir / "p/rot2.png", 96, 50);
    // A rotation's handle is x = first frame width / 2 - SizeX * tile width / 2 and y = first
    // frame height - SizeY * tile height / 2, on a 32 x 16 tile here. rot2.png (96 x 50 in 2
    // frames) is 48 wide, yet its y uses the first picture's 40, giving 16 - 32 and 40 - 24.
    // rot4.png (20 x 10) gives frames 10 wide and a handle of (0, 24).
    WritePng(dir / "p/rot4.png", 20, 10);
    // Size-x1 and Size-y1 repeat Base's values; picture3 names a file that does not exist.
    auto p = LoadOne({{"anim frames", "2"},
                      {"id2", "x-2"},
                      {"picture2", "rot2.png"},
                      {"Size-x2", "2"},
                      {"Size-y2", "3"},
                      {"picture3", "missing.png"},
                      {"Size-x3", "4"},
                      {"picture4", "rot4.png"},
                      {"Size-x4", "1"},
                      {"Size-y4", "2"},
                      {"Size-x1", "1"},
                      {"Size-y1", "1"}});
    ASSERT_NE(p, nullptr);
    const platform::Image& first = *p->picture[0];
    EXPECT_EQ(first.Frames(), 2);
    EXPECT_EQ(first.Width(), 32);
    EXPECT_EQ(first.Height(), 40);
    EXPECT_EQ(first.HandleX(), 0.0f);
    EXPECT_EQ(first.HandleY(), 32.0f);
    EXPECT_EQ(p->_id[1], "x-2");

    // Other rotations are placed by the first picture's frame size.
    ASSERT_NE(p->picture[1], nullptr);
    EXPECT_EQ(p->picture[1]->Width(), 48);
    EXPECT_EQ(p->picture[1]->Frames(), 2);
    EXPECT_EQ(p->SizeX[1], 2);
    EXPECT_EQ(p->SizeY[1], 3);
    EXPECT_EQ(p->picture[1]->HandleX(), 16.0f - 32.0f);
    EXPECT_EQ(p->picture[1]->HandleY(), 40.0f - 24.0f);

    // A rotation that fails is left out with its sizes.
    EXPECT_EQ(p->picture[2], nullptr);
    // The failed rotation's sizes and position are zeroed along with its picture.
    EXPECT_EQ(p->SizeX[2], 0);
    EXPECT_EQ(p->mxpos[2], 0.0f);

    ASSERT_NE(p->picture[3], nullptr);
    EXPECT_EQ(p->picture[3]->Width(), 10);
    EXPECT_EQ(p->picture[3]->HandleX(), 0.0f);
    EXPECT_EQ(p->picture[3]->HandleY(), 40.0f - 16.0f);
    // The rotations that loaded here all sit at 0.5, whatever their footprint.
    for (int k : {0, 1, 3}) {
        EXPECT_EQ(p->mxpos[k], 0.5f) << k;
        EXPECT_EQ(p->mypos[k], 0.5f) << k;
    }
}

TEST_F(TPicturePluginLoad, HandlesFollowTheConfiguredTileSize)
{
    Config().tileWidth = 64;
    Config().tileHeight = 32;
    // With a 64 x 32 tile and a 2 x 1 footprint on the 64 x 40 picture, the handle is x = 32 - 2 *
    // 32 and y = 40 - 1 * 16.
    auto p = LoadOne({{"Size-x1", "2"}, {"Size-y1", "1"}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->picture[0]->HandleX(), 32.0f - 64.0f);
    EXPECT_EQ(p->picture[0]->HandleY(), 40.0f - 16.0f);
    EXPECT_EQ(p->mxpos[0], 0.75f);
}

TEST_F(TPicturePluginLoad, FlatTilesPutRotationsOneAndTwoOnTheTileCorner)
{
    // tile.png is one tile of 32 x 16, so its computed handle is (16 - 16, 16 - 8) = (0, 8).
    WritePng(dir / "p/tile.png", 32, 16);
    // Structure names ignore case, so Water is read as water.
    for (const char* structure : {"ground", "Water"}) {
        auto p = LoadOne({{"picture1", "tile.png"},
                          {"picture2", "tile.png"},
                          {"picture3", "tile.png"},
                          {"picture4", "pic.png"},
                          {"Size-x2", "3"},
                          {"Size-x3", "3"},
                          {"Size-x4", "1"},
                          {"Size-y4", "1"}},
                         nullptr, structure);
        ASSERT_NE(p, nullptr) << structure;
        EXPECT_EQ(p->picture[0]->HandleX(), 0.0f);
        EXPECT_EQ(p->picture[0]->HandleY(), 8.0f);
        // For ground and water, rotations 1 and 2 keep the first picture's handle, even with a
        // footprint 3 wide that would give 16 - 48.
        for (int k : {1, 2}) {
            EXPECT_EQ(p->picture[k]->HandleX(), 0.0f) << structure << k;
            EXPECT_EQ(p->picture[k]->HandleY(), 8.0f) << structure << k;
        }
        // Rotation 3 keeps the computed handle (of the first picture's frame).
        EXPECT_EQ(p->picture[3]->HandleX(), 0.0f);
        EXPECT_EQ(p->picture[3]->HandleY(), 8.0f);
    }
    // A building keeps the computed handles.
    auto house = LoadOne({{"picture2", "tile.png"}, {"Size-x2", "3"}});
    // The house's first picture is pic.png, 64 wide, so tile.png at footprint 3 gets 32 - 3 * 16.
    EXPECT_EQ(house->picture[1]->HandleX(), 32.0f - 48.0f);
}

TEST_F(TPicturePluginLoad, MissingOrTooNarrowPrimaryPictureFailsTheScope)
{
    WritePng(dir / "p/narrow.png", 3, 10);
    struct Case {
        IniKeys keys;
        std::string reason;
    };
    // The scope fails when the first picture is missing or unnamed, or too narrow for its frame
    // count: 3 pixels cannot hold 4 frames, nor 64 pixels 65. The reason names the text of the
    // picture key and is kept as pluginLastError, and no plugin stays registered.
    const Case cases[] = {
        // The second rotation loads, but without a first one nothing can be placed.
        {{{"picture1", "missing.png"}, {"picture2", "pic.png"}, {"Size-x2", "1"}},
         "Es konnte kein Primärbild geladen werden! (missing.png)"},
        {{{"picture1", ""}}, "Es konnte kein Primärbild geladen werden! ()"},
        {{{"picture1", "narrow.png"}, {"anim frames", "4"}},
         "Es konnte kein Primärbild geladen werden! (narrow.png)"},
        {{{"picture1", "pic.png"}, {"anim frames", "65"}},
         "Es konnte kein Primärbild geladen werden! (pic.png)"},
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(LoadOne(c.keys, &printed), nullptr) << c.reason;
        EXPECT_EQ(printed, FailureText(dir / "p/one.ini", c.reason));
        EXPECT_EQ(TPlugin::Registry().pluginLastError, c.reason);
        EXPECT_TRUE(TPlugin::Registry().plugins.empty());
    }

    // A narrow later rotation is only left out.
    auto p = LoadOne({{"anim frames", "4"}, {"picture2", "narrow.png"}});
    // With 4 frames the first picture's frames are 64 / 4 = 16 wide; narrow.png as rotation 2 is
    // simply dropped.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->picture[0]->Width(), 16);
    EXPECT_EQ(p->picture[1], nullptr);
}

// The plugin error on standard output names the first picture's file only;
// standard error says why it gave no picture, a pipe or a device included.
TEST_F(TPicturePluginLoad, AFailedPrimaryPictureIsNamedWithItsReasonOnStandardError)
{
    WritePng(dir / "p/narrow.png", 3, 10);
    // The named pipe must be made. The device node below may be refused, and then that file does
    // not exist and the expected text says missing.
    ASSERT_EQ(mkfifo((dir / "p/pipe.png").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "p/folder.png");
    // A private device node, where this user may make one.
    const bool device = mknod((dir / "p/null.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::string in = "\" in " + (dir / "p") + " ";
    const struct {
        IniKeys keys;
        std::string said;
    } cases[] = {
        {{{"picture1", "pipe.png"}},
         "Plugins: the first picture \"pipe.png" + in + "is a named pipe, not a regular file"},
        {{{"picture1", "folder.png"}},
         "Plugins: the first picture \"folder.png" + in + "is a folder, not a regular file"},
        {{{"picture1", "null.png"}},
         "Plugins: the first picture \"null.png" + in +
             (device ? "is a device, not a regular file" : "is missing")},
        {{{"picture1", "missing.png"}},
         "Plugins: the first picture \"missing.png" + in + "is missing"},
        {{{"picture1", "narrow.png"}, {"anim frames", "4"}},
         "Plugins: the first picture \"narrow.png" + in + "is narrower than its 4 frames"},
    };
    for (const auto& c : cases) {
        // The first key of every case is picture1, whose value is the file named in the reason.
        const std::string file = c.keys[0].second;
        std::string printed;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadOne(c.keys, &printed), nullptr) << file;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, FailureText(dir / "p/one.ini",
                                       "Es konnte kein Primärbild geladen werden! (" + file + ")"));
        // Only the reason must appear in standard error; other text around it is allowed.
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(TPicturePluginLoad, DuplicateIdFails)
{
    std::string printed;
    // The second scope named same fails, but the third scope still loads, leaving same and other.
    LoadFile("p/two.ini", kHead, {Base("same"), Base("same"), Base("other")}, &printed);
    EXPECT_EQ(printed, FailureText(dir / "p/two.ini", "Plugin-Id bereits in Verwendung! (same)"));
    EXPECT_EQ(TPlugin::Registry().plugins.size(), 2u);

    // A missing "id1" is the empty id, used once only.
    IniKeys noId = Base("");
    LoadFile("p/three.ini", kHead, {noId, noId}, &printed);
    EXPECT_EQ(printed, FailureText(dir / "p/three.ini", "Plugin-Id bereits in Verwendung! ()"));
}

TEST_F(TPicturePluginLoad, DecorationAndWorkerPictures)
{
    // The decoration strip is named after the last rotation that loaded.
    WritePng(dir / "p/pic2.png", 64, 40);
    // The last rotation that loaded is pic2.png, so the strip read is deco_pic2.png: 96 wide over
    // 3 deco frames gives frames 32 wide.
    WritePng(dir / "p/deco_pic2.png", 96, 40);  // 3 frames of 32 x 40
    WritePng(dir / "p/decoanim.png", 64, 80);   // 4 frames, two rows
    WritePng(dir / "p/worker.png", 10, 7);
    auto p = LoadOne({{"anim frames", "2"},
                      {"picture2", "pic2.png"},
                      {"deco frames", "3"},
                      {"deco anim frames", "4"},
                      {"Size-x1", "2"},
                      {"Size-y1", "2"},
                      {"worker pic", "worker.png"}});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->deco, nullptr);
    EXPECT_EQ(p->deco->Frames(), 3);
    EXPECT_EQ(p->deco->Width(), 32);
    // Deco handles follow the rotation rule, with a first frame width of 32 (64 over 2 anim
    // frames) and a 2 x 2 footprint: 16 - 32 and 40 - 16.
    EXPECT_EQ(p->deco->HandleX(), 16.0f - 32.0f);
    EXPECT_EQ(p->deco->HandleY(), 40.0f - 16.0f);
    ASSERT_NE(p->decoanim, nullptr);  // "decoanim_pic2.png" is missing: the fallback
    EXPECT_EQ(p->decoanim->Frames(), 4);
    EXPECT_EQ(p->decoanim->HandleX(), 16.0f - 32.0f);
    ASSERT_NE(p->workerpic, nullptr);
    // The worker picture's handle is its centre: 10 x 7 gives (5, 3.5).
    EXPECT_EQ(p->workerpic->HandleX(), 5.0f);
    EXPECT_EQ(p->workerpic->HandleY(), 3.5f);

    // Failing decoration or worker pictures are not errors.
    auto q = LoadOne({{"deco frames", "9"}, {"deco anim frames", "2"}, {"worker pic", "none.png"}});
    // No deco strip exists for pic.png yet, so deco stays null while decoframes keeps the 9 that
    // were asked.
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->decoframes, 9);
    EXPECT_EQ(q->deco, nullptr);
    EXPECT_EQ(q->decoanimframes, 2);
    EXPECT_EQ(q->workerpic, nullptr);
    // Without a strip named after the picture, "deco.png" of the folder.
    WritePng(dir / "p/deco.png", 128, 40);
    // deco.png is 128 pixels wide, cut into 2 frames.
    auto r = LoadOne({{"deco frames", "2"}});
    ASSERT_NE(r->deco, nullptr);
    EXPECT_EQ(r->deco->Frames(), 2);
    // No frames asked: nothing loaded even when the file exists.
    EXPECT_EQ(LoadOne({{"picture1", "pic2.png"}})->deco, nullptr);
}

}  // namespace
