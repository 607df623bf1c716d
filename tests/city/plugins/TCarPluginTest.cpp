/*
 * Checks how the plugin loader reads car scopes: a picture list cut into frames, level and kind
 * lists turned into flags, failures reported with their reasons, and loaded cars filed into the
 * vehicle registry's lists by level and kind. SetUp writes the PNG files the tests name. LoadOne
 * clears every registry and loads one scope, so each table row starts from nothing. LevelFlags and
 * KindFlags flatten the plugin's flags into vectors, so one expectation compares a whole row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/plugins/TCarPlugin.h"
#include "city/roads/TVehicle.h"
#include "tests/city/PluginFixture.h"

namespace {

// Head scope written before the plugin scopes of each file; a car plugin's title stays empty even
// so, as PicturesNameAndId expects.
const IniKeys kHead = {{"title", "Autos"}};

class TCarLoad : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // A car picture is cut into 4 frames of 32 pixels: 128 wide gives 32 x 20 frames, while
        // tiny.png, at 100 pixels, is too narrow and gives no image.
        WritePng(dir / "c/car.png", 128, 20);
        WritePng(dir / "c/van.png", 128, 28);
        WritePng(dir / "c/tiny.png", 100, 20);  // three frames only
    }
    std::shared_ptr<TCarPlugin> LoadOne(const IniKeys& extra, std::string* printed = nullptr)
    {
        ResetAll();
        IniKeys keys = extra;
        // The fixed keys go after the extra ones, so an extra key of the same name wins, as the
        // images list of PicturesNameAndId shows.
        keys.insert(keys.end(), {{"plugintyp", "car"}, {"id", "x"}, {"images", "car.png"}});
        LoadFile("c/one.ini", kHead, {keys}, printed);
        // Null when the scope failed, which FailuresGiveTheirReasons relies on.
        return Registered<TCarPlugin>("x");
    }
};

std::vector<int> LevelFlags(const TCarPlugin& p)
{
    return std::vector<int>(p.techLevel.begin(), p.techLevel.end());
}

std::vector<int> KindFlags(const TCarPlugin& p)
{
    // Same order as the kind columns of LevelsAndKindsByTable: ground, park, road, residential,
    // commercial, industrial, public building, award, water.
    return {p.bSTGround,
            p.bSTPublicPark,
            p.bSTRoad,
            p.bSTResidentalBuilding,
            p.bSTCommercialBuilding,
            p.bSTIndustrialBuilding,
            p.bSTPublicBuilding,
            p.bSTAward,
            p.bSTWater};
}

TEST_F(TCarLoad, PicturesNameAndId)
{
    // The empty entry is skipped, and missing.png and tiny.png give no image, so only car.png and
    // van.png remain, in list order.
    auto p = LoadOne({{"name", "Kleinwagen"}, {"images", "car.png;;van.png;missing.png;tiny.png"}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, "Kleinwagen");
    EXPECT_EQ(p->title, "");
    ASSERT_EQ(p->image.size(), 2u);
    EXPECT_EQ(p->image[0]->Frames(), 4);
    EXPECT_EQ(p->image[0]->Width(), 32);
    EXPECT_EQ(p->image[0]->Height(), 20);
    // The handle sits at the frame height less 8: 20 gives 12 here, and 28 gives 20 for van.png.
    EXPECT_EQ(p->image[0]->HandleX(), 0.0f);
    EXPECT_EQ(p->image[0]->HandleY(), 12.0f);
    EXPECT_EQ(p->image[1]->Height(), 28);
    EXPECT_EQ(p->image[1]->HandleY(), 20.0f);

    const TCarVehicle& car = *p->carVehicle;
    EXPECT_EQ(car.Name, "Kleinwagen");
    EXPECT_EQ(car.id, "x");
    EXPECT_EQ(car.picture, p->image);
    EXPECT_EQ(car.speed, 1.0f);
    EXPECT_STREQ(TCarVehicle::FrameHeight, "24");
}

TEST_F(TCarLoad, LevelsAndKindsByTable)
{
    using V = std::vector<int>;
    struct Case {
        IniKeys keys;
        V levels, kinds;
    };
    // A missing key sets every flag and an empty one sets none. Levels run 1 to 6: in "0;3;7" only
    // 3 counts; in " 2;$6;x;-1;" the padded 2 and the hexadecimal 6 count, while x and -1 are
    // dropped. Kind names ignore case (Road, WATER), but padding or the spelling
    // residentialbuilding names nothing, and an unknown name leaves all kinds cleared.
    const Case cases[] = {
        {{}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{{"levels", "0;3;7"}}, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{{"levels", " 2;$6;x;-1;"}}, {0, 1, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{{"levels", ""}, {"kinds", ""}}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{{"kinds", "Road"}}, {1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {{{"kinds", "road;award"}}, {1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 0, 0, 1, 0}},
        {{{"kinds", "road ; award"}}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{{"kinds", "xyz"}}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{{"kinds", "WATER;;GROUND;residentialbuilding;ResidentalBuilding"}},
         {1, 1, 1, 1, 1, 1},
         {1, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto p = LoadOne(cases[i].keys);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(LevelFlags(*p), cases[i].levels) << i;
        EXPECT_EQ(KindFlags(*p), cases[i].kinds) << i;
        EXPECT_EQ(std::vector<int>(p->carVehicle->level.begin(), p->carVehicle->level.end()),
                  cases[i].levels)
            << i;
    }
}

TEST_F(TCarLoad, FailuresGiveTheirReasons)
{
    struct Case {
        const char* images;
        std::string reason;
        std::string said;  // on standard error: why each picture gave no image
    };
    // Text between the picture name and each reason in the warnings.
    const std::string in = "\" in " + (dir / "c") + " ";
    const Case cases[] = {
        {"", "Autobild(er) konnte(n) nicht geladen werden! ()", ""},
        {"missing.png;;tiny.png",
         "Autobild(er) konnte(n) nicht geladen werden! (missing.png;;tiny.png)",
         "warning: Plugins: the car picture \"missing.png" + in +
             "is missing\nwarning: Plugins: the car picture \"tiny.png" + in +
             "is narrower than 4 frames of 32 pixels\n"},
    };
    // Each failed scope is reported on standard output with its reason and leaves neither a
    // vehicle nor a plugin registered; the empty entry between the two names is skipped without a
    // warning.
    for (const Case& c : cases) {
        std::string printed;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadOne({{"images", c.images}}, &printed), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, FailureText(dir / "c/one.ini", c.reason));
        EXPECT_EQ(said, c.said);
        EXPECT_TRUE(TVehicle::Registry().vehicles.empty());
        EXPECT_TRUE(TPlugin::Registry().plugins.empty());
    }
    ResetAll();
    std::string printed;
    IniKeys car = {{"plugintyp", "car"}, {"id", "dup"}, {"images", "car.png"}};
    // Two scopes with the same id in one file: the first loads and stays, the second fails, so one
    // vehicle remains.
    LoadFile("c/two.ini", kHead, {car, car}, &printed);
    EXPECT_EQ(printed, FailureText(dir / "c/two.ini", "Plugin-Id bereits in Verwendung! (dup)"));
    EXPECT_EQ(TVehicle::Registry().vehicles.size(), 1u);
}

TEST_F(TCarLoad, CarsAreFiledByLevelAndKind)
{
    auto car = [](const std::string& id, const std::string& levels, const std::string& kinds) {
        return IniKeys{{"plugintyp", "car"},
                       {"id", id},
                       {"images", "car.png"},
                       {"levels", levels},
                       {"kinds", kinds}};
    };
    WriteIni(
        dir / "c/all.ini", kHead,
        {car("home", "1;2", "residentalbuilding;road"), car("odd", "2", "xyz"),
         car("work", "2;5", "industrialbuilding;commercialbuilding"), car("none", "9", "award")});
    // Levels index the lists from 0, so level 1 files into carsByLevel[0]. The unknown kind xyz
    // sends odd to the other lists. The car none, at the out-of-range level 9, is in no level
    // list, yet it is still in the vehicle lists by its kind.
    TPlugin::_LoadINI(dir / "c/all.ini");
    const TVehicleRegistry& r = TVehicle::Registry();
    auto ids = [](const std::vector<TCarVehiclePtr>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c->id);
        return out;
    };
    auto vehicleIds = [](const std::vector<TVehiclePtr>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c->id);
        return out;
    };
    using S = std::vector<std::string>;
    EXPECT_EQ(ids(r.carsByLevel[0]), S{"home"});
    EXPECT_EQ(ids(r.carsByLevel[1]), (S{"home", "odd", "work"}));
    EXPECT_EQ(ids(r.carsByLevel[4]), S{"work"});
    EXPECT_TRUE(r.carsByLevel[5].empty());
    EXPECT_EQ(ids(r.residentialCarsByLevel[1]), S{"home"});
    EXPECT_EQ(ids(r.roadCarsByLevel[0]), S{"home"});
    EXPECT_EQ(ids(r.industrialCarsByLevel[4]), S{"work"});
    EXPECT_EQ(ids(r.commercialCarsByLevel[1]), S{"work"});
    EXPECT_TRUE(r.awardCarsByLevel[0].empty());
    EXPECT_EQ(ids(r.otherCarsByLevel[1]), S{"odd"});

    // Every loaded car is in vehicles, in file order.
    EXPECT_EQ(vehicleIds(r.vehicles), (S{"home", "odd", "work", "none"}));
    EXPECT_EQ(vehicleIds(r.residentialVehicles), S{"home"});
    EXPECT_EQ(vehicleIds(r.roadVehicles), S{"home"});
    EXPECT_EQ(vehicleIds(r.commercialVehicles), S{"work"});
    EXPECT_EQ(vehicleIds(r.awardVehicles), S{"none"});
    EXPECT_EQ(vehicleIds(r.otherVehicles), S{"odd"});
    EXPECT_TRUE(r.groundVehicles.empty());

    const auto home = Registered<TCarPlugin>("home")->carVehicle;
    // Kinds come out in the fixed kind order, road before residential, not in the order of the
    // kinds text.
    EXPECT_EQ(home->structureTypes,
              (std::vector<StructureKind>{StructureKind::Road, StructureKind::Residential}));
}

}  // namespace
