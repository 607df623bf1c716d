#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Conv.h"
#include "platform/Text.h"
#include "tests/city/PluginFixture.h"

namespace {

const IniKeys kHead = {{"title", "Werte"}};
const std::string kWarning =
    "warning: Plugins: f/v.ini has values outside what their keys can mean:";

IniKeys Picture(const std::string& id)
{
    return {{"plugintyp", "picture"},
            {"structuretyp", "residentalbuilding"},
            {"id1", id},
            {"picture1", "house.png"},
            {"Size-x1", "1"},
            {"Size-y1", "1"}};
}

IniKeys Street(const std::string& id)
{
    return {{"plugintyp", "street"}, {"id", id}, {"image", "road.png"}};
}

// The scope with the key set to the value (in place of the key's line when it
// has one).
IniKeys With(IniKeys keys, const std::string& key, const std::string& value)
{
    for (auto& [k, v] : keys) {
        if (k == key) {
            v = value;
            return keys;
        }
    }
    keys.push_back({key, value});
    return keys;
}

IniKeys Without(IniKeys keys, const std::string& key)
{
    std::erase_if(keys, [&](const auto& kv) { return kv.first == key; });
    return keys;
}

// The value the game took for the key, as a number.
double PictureValue(const TPicturePlugin& p, const std::string& key)
{
    if (key == "techlevel") return p.techlevel;
    if (key == "price") return p.price;
    if (key == "alimony") return p.alimony;
    if (key == "height") return p.Height;
    if (key == "population") return p.population;
    if (key == "max. cars") return p.maxcars;
    if (key == "anim speed") return p.animspeed;
    if (key == "deco anim speed") return p.decoanimspeed;
    if (key == "construction time") return p.constructionTime;
    if (key == "Size-x1") return p.SizeX[0];
    if (key == "Size-y1") return p.SizeY[0];
    if (key == "water value") return p.influences->influenceValue[0];
    if (key == "noise needed") return (*p.influences->neededInfluenceValue)[14];
    ADD_FAILURE() << "no field for " << key;
    return 0;
}

double StreetValue(const TStreetPlugin& s, const std::string& key)
{
    if (key == "level") return s.level;
    if (key == "price") return s.price;
    if (key == "bridge price") return s.bridgePrice;
    if (key == "max bridge length") return s.maxBridgeLength;
    if (key == "car speed") return s.carSpeed;
    if (key == "near water") return s.nearWater;
    if (key == "noise value") return s.noiseValue;
    ADD_FAILURE() << "no field for " << key;
    return 0;
}

class PluginValues : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        WritePng(dir / "f/house.png", 32, 16);
        WritePng(dir / "f/road.png", 32 * 40, 16);
        ASSERT_TRUE(platform::ChangeDir(dir.path()));
    }

    // Loads f/v.ini with the scopes afresh; what standard error got.
    std::string Load(const std::vector<IniKeys>& scopes)
    {
        ResetAll();
        WriteIni(dir / "f/v.ini", kHead, scopes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        TPlugin::_LoadINI("f/v.ini");
        const std::string warned = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return warned;
    }

    // The value the game took for the key of the plugin of the id.
    double ValueOf(const std::string& id, const std::string& key)
    {
        if (auto p = Registered<TPicturePlugin>(id)) return PictureValue(*p, key);
        if (auto s = Registered<TStreetPlugin>(id)) return StreetValue(*s, key);
        ADD_FAILURE() << id << " is not loaded";
        return 0;
    }
};

// Each key with a value it can mean, at the ends of its range, and outside
// them: what the warning says and what the game takes.
TEST_F(PluginValues, EachKeyNamesWhatItCannotMeanAndSaysWhatIsTaken)
{
    struct Case {
        bool street;
        const char* key;
        const char* value;
        std::string slip;  // empty: no warning
        double taken;
    };
    const std::string maxInt = "2147483647";
    const Case cases[] = {
        // Price and upkeep: below 0 the player is paid for building; named,
        // and read as the integer rule reads them.
        {false, "price", "400", "", 400},
        {false, "price", "0", "", 0},
        {false, "price", "-5000",
         "\"price\" \"-5000\", which must be from 0 to " + maxInt + ", is kept", -5000},
        {false, "price", "nan",
         "\"price\" \"nan\", which must be a finite number, is read as the "
         "built-in 0",
         0},
        {false, "price", "-inf",
         "\"price\" \"-inf\", which must be a finite number, is read as "
         "the built-in 0",
         0},
        {false, "price", "99999999999",
         "\"price\" \"99999999999\", which must be from 0 to " + maxInt + ", is read as 1215752191",
         1215752191.0},
        {false, "price", maxInt.c_str(), "", 2147483647.0},
        {false, "alimony", "-3",
         "\"alimony\" \"-3\", which must be from 0 to " + maxInt + ", is kept", -3},
        // Levels: clamped as ever, and now named.
        {false, "techlevel", "5", "", 5},
        {false, "techlevel", "99", "\"techlevel\" \"99\", which must be from 1 to 5, is read as 5",
         5},
        {false, "techlevel", "0", "\"techlevel\" \"0\", which must be from 1 to 5, is read as 1",
         1},
        // People and cars: kept, but named past what a city's sums hold.
        {false, "population", "8191", "", 8191},
        {false, "population", maxInt.c_str(),
         "\"population\" \"" + maxInt + "\", which must be from 0 to 8191, is kept", 2147483647.0},
        {false, "population", "-1", "\"population\" \"-1\", which must be from 0 to 8191, is kept",
         -1},
        {false, "max. cars", "1000000000",
         "\"max. cars\" \"1000000000\", which must be from 0 to 8191, is kept", 1e9},
        {false, "height", "-2",
         "\"height\" \"-2\", which must be from 0 to " + maxInt + ", is kept", -2},
        // Construction time: made positive as ever.
        {false, "construction time", "8", "", 8},
        {false, "construction time", "1", "", 1},
        {false, "construction time", "-1",
         "\"construction time\" \"-1\", which must be at least 1, is read as 1", 1},
        {false, "construction time", "-12",
         "\"construction time\" \"-12\", which must be at least 1, is read as 12", 12},
        {false, "construction time", "0.5",
         "\"construction time\" \"0.5\", which must be at least 1, is kept", 0.5},
        {false, "construction time", "nan",
         "\"construction time\" \"nan\", which must be a finite number, is read as the built-in 30",
         30},
        {false, "construction time", "1e39",
         "\"construction time\" \"1e39\", which must be a finite number, is read as the built-in "
         "30",
         30},
        {false, "anim speed", "inf",
         "\"anim speed\" \"inf\", which must be a finite number, is read as the built-in 0.125",
         0.125},
        {false, "anim speed", "-1", "", 0.125},
        // Footprints: no larger than the largest map, at least a tile.
        {false, "Size-x1", "512", "", 512},
        {false, "Size-x1", "1000000",
         "\"Size-x1\" \"1000000\", which must be from 1 to 512 (the side of the largest map), is "
         "kept",
         1000000},
        {false, "Size-y1", "0",
         "\"Size-y1\" \"0\", which must be from 1 to 512 (the side of the largest map), is kept",
         0},
        // Influences keep their low 8 bits as ever.
        {false, "water value", "255", "", 255},
        {false, "water value", "300",
         "\"water value\" \"300\", which must be from 0 to 255, is read as 44", 44},
        {false, "noise needed", "-1",
         "\"noise needed\" \"-1\", which must be from 0 to 255, is read as 255", 255},
        // Streets: a road costs at least nothing, and the cost of a line of
        // them must fit an int: beyond that, a tile costs the most it can.
        {true, "price", "25", "", 25},
        {true, "price", "-8", "\"price\" \"-8\", which must be from 0 to 4194303, is kept", -8},
        {true, "price", "1e12",
         "\"price\" \"1e12\", which must be from 0 to 4194303, is read as 4194303", 4194303},
        {true, "price", "-1e12",
         "\"price\" \"-1e12\", which must be from 0 to 4194303, is read as -4194303", -4194303},
        {true, "price", "nan",
         "\"price\" \"nan\", which must be a finite number, is read as the built-in 0", 0},
        {true, "bridge price", "-60",
         "\"bridge price\" \"-60\", which must be from 0 to 4194303, is kept", -60},
        {true, "car speed", "0.02", "", 0.02f},
        {true, "car speed", "-0.5", "\"car speed\" \"-0.5\", which must be at least 0, is kept",
         -0.5},
        {true, "car speed", "inf",
         "\"car speed\" \"inf\", which must be a finite number, is read as the built-in 0", 0},
        {true, "level", "99", "", 99},
        {true, "level", "256", "\"level\" \"256\", which must be from 0 to 99, is read as 0", 0},
        {true, "max bridge length", "-1",
         "\"max bridge length\" \"-1\", which must be from 0 to " + maxInt + ", is kept", -1},
        {true, "near water", "300",
         "\"near water\" \"300\", which must be from 0 to 255, is read as 44", 44},
        {true, "noise value", "100", "", 100},
        {true, "noise value", "250",
         "\"noise value\" \"250\", which must be from 0 to 100, is read as 100", 100},
        {true, "noise value", "300",
         "\"noise value\" \"300\", which must be from 0 to 100, is read as 44", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.street ? "street " : "picture ") + c.key + " = " + c.value);
        const IniKeys scope = With(c.street ? Street("v") : Picture("v"), c.key, c.value);
        const std::string warned = Load({scope});
        if (c.slip.empty())
            EXPECT_EQ(warned, "");
        else
            EXPECT_EQ(warned, kWarning + " scope 1 (\"v\"): " + c.slip + "\n");
        EXPECT_FLOAT_EQ(static_cast<float>(ValueOf("v", c.key)), static_cast<float>(c.taken));
    }
}

// A value that is no finite number gives what the scope without the key
// gives: the key's built-in value. Integer keys read "1e39" as 1, as ever.
TEST_F(PluginValues, ANumberThatIsNotFiniteTakesTheBuiltInValue)
{
    struct Key {
        bool street;
        const char* key;
        bool decimal;
    };
    const Key keys[] = {
        {false, "construction time", true},
        {false, "anim speed", true},
        {false, "deco anim speed", true},
        {true, "price", true},
        {true, "bridge price", true},
        {true, "car speed", true},
        {false, "price", false},
        {false, "population", false},
        {false, "Size-x1", false},
        {true, "level", false},
    };
    for (const Key& k : keys) {
        const IniKeys base = k.street ? Street("v") : Picture("v");
        Load({Without(base, k.key)});
        const double builtIn = ValueOf("v", k.key);
        std::vector<const char*> values = {"nan", "NAN", " inf", "-inf", "infinity"};
        if (k.decimal) values.insert(values.end(), {"1e39", "-1e39"});
        for (const char* value : values) {
            SCOPED_TRACE(std::string(k.key) + " = " + value);
            const std::string warned = Load({With(base, k.key, value)});
            EXPECT_NE(warned.find(platform::Join(
                          {"\"", k.key, "\" \"", value,
                           "\", which must be a finite number, is read as the built-in "})),
                      std::string::npos)
                << warned;
            EXPECT_EQ(ValueOf("v", k.key), builtIn);
        }
    }
}

// One line per file however many scopes and values: each scope by its number
// and id, its values in the order read; a scope that fails is named for that
// alone; the line stops naming values after ten.
TEST_F(PluginValues, OneLinePerFileNamesEachScopeAndValue)
{
    const std::string warned =
        Load({With(With(Picture("a"), "price", "-1"), "techlevel", "7"), Picture("plain"),
              With(With(Picture("broken"), "picture1", "missing.png"), "price", "-2"),
              With(Street("road"), "price", "-3")});
    EXPECT_EQ(warned.substr(warned.find("warning: Plugins: f/v.ini has")),
              kWarning +
                  " scope 1 (\"a\"): \"techlevel\" \"7\", which must be from 1 to 5, is read as "
                  "5; \"price\" \"-1\", which must be from 0 to 2147483647, is kept; scope 4 "
                  "(\"road\"): \"price\" \"-3\", which must be from 0 to 4194303, is kept\n");

    std::vector<IniKeys> many;
    for (int i = 0; i < 6; ++i)
        many.push_back(With(With(Picture("m" + platform::IntToText(i)), "population", "-1"),
                            "max. cars", "-1"));
    const std::string capped = Load(many);
    EXPECT_EQ(std::count(capped.begin(), capped.end(), '\n'), 1) << capped;
    EXPECT_EQ(capped.rfind(kWarning + " scope 1 (\"m0\"): ", 0), 0u) << capped;
    EXPECT_NE(capped.find("scope 5 (\"m4\"): "), std::string::npos) << capped;
    EXPECT_EQ(capped.find("scope 6"), std::string::npos) << capped;
    EXPECT_EQ(capped.substr(capped.size() - 13), "; and 2 more\n") << capped;

    // Two files, two lines, each with its own path.
    ResetAll();
    WritePng(dir / "g/house.png", 32, 16);
    WriteIni(dir / "g/one.ini", kHead, {With(Picture("one"), "price", "-1")});
    WriteIni(dir / "g/two.ini", kHead, {With(Picture("two"), "price", "-1")});
    testing::internal::CaptureStderr();
    TPlugin::Load("g", TPlugin::LoadCallback());
    const std::string two = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2) << two;
    EXPECT_NE(two.find("Plugins: g/one.ini has values"), std::string::npos) << two;
    EXPECT_NE(two.find("Plugins: g/two.ini has values"), std::string::npos) << two;
}

}  // namespace
