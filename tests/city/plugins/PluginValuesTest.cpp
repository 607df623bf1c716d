#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Conv.h"
#include "platform/Text.h"
#include "tests/city/PluginFixture.h"
#include "tests/platform/ChildProcess.h"

namespace {

const IniKeys kHead = {{"title", "Werte"}};
const std::string kWarning = "warning: Plugins: f/v.ini has values that look like slips:";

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

IniKeys Car(const std::string& id)
{
    return {{"plugintyp", "car"}, {"id", id}, {"images", "car.png"}};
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
    if (key == "anim frames") return p.animframes;
    if (key == "deco anim frames") return p.decoanimframes;
    if (key == "deco frames") return p.decoframes;
    if (key == "airpollution") return p.airpollution;
    if (key == "waterpollution") return p.waterpollution;
    if (key == "radius pollution") return p.radiuspollution;
    if (key == "no road needed") return p.noroadneeded;
    // A list's last item.
    const auto last = [](const std::vector<int>& list) {
        return list.empty() ? -1000.0 : static_cast<double>(list.back());
    };
    if (key == "smoke handler id") return last(p.smokehandlerid);
    if (key == "smoke handler x") return last(p.smokehandlerx);
    if (key == "smoke handler y") return last(p.smokehandlery);
    if (key == "smoke handler geschw") return last(p.smokehandlergeschw);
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
    if (key == "bridge heights") return s.bridgeHeights.empty() ? -1.0 : s.bridgeHeights.back();
    ADD_FAILURE() << "no field for " << key;
    return 0;
}

// The car's levels as a number: digit n for each level n it drives for.
double CarValue(const TCarPlugin& c, const std::string& key)
{
    if (key != "levels") ADD_FAILURE() << "no field for " << key;
    double levels = 0;
    for (int n = 1; n <= 6; ++n)
        if (c.techLevel[static_cast<size_t>(n - 1)]) levels = levels * 10 + n;
    return levels;
}

class PluginValues : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        WritePng(dir / "f/house.png", 32, 16);
        WritePng(dir / "f/road.png", 32 * 40, 16);
        WritePng(dir / "f/bridge.png", 32 * 19, 24);
        WritePng(dir / "f/car.png", 32 * 4, 16);
        ASSERT_TRUE(platform::ChangeDir(dir.path()));
    }

    // What loading f/v.ini as it stands wrote to each stream.
    struct Said {
        std::string out;
        std::string errors;
    };
    static Said LoadAsWritten()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        TPlugin::_LoadINI("f/v.ini");
        Said said;
        said.errors = testing::internal::GetCapturedStderr();
        said.out = testing::internal::GetCapturedStdout();
        return said;
    }

    // Loads f/v.ini with the scopes afresh; what standard error got.
    std::string Load(const std::vector<IniKeys>& scopes)
    {
        ResetAll();
        WriteIni(dir / "f/v.ini", kHead, scopes);
        return LoadAsWritten().errors;
    }

    // The value the game took for the key of the plugin of the id.
    double ValueOf(const std::string& id, const std::string& key)
    {
        if (auto p = Registered<TPicturePlugin>(id)) return PictureValue(*p, key);
        if (auto s = Registered<TStreetPlugin>(id)) return StreetValue(*s, key);
        if (auto c = Registered<TCarPlugin>(id)) return CarValue(*c, key);
        ADD_FAILURE() << id << " is not loaded";
        return 0;
    }
};

// Each key with a value it can mean, at the ends of its range, and outside
// them: what the warning says and what the game takes.
TEST_F(PluginValues, EachKeyNamesWhatItCannotMeanAndSaysWhatIsTaken)
{
    enum Kind { P, S, C };  // picture, street, car
    struct Case {
        Kind kind;
        const char* key;
        const char* value;
        std::string slip;  // empty: no warning
        double taken;
    };
    const std::string maxInt = "2147483647";
    const Case cases[] = {
        // Price and upkeep: below 0 the player is paid for building; named,
        // and read as the integer rule reads them.
        {P, "price", "400", "", 400},
        {P, "price", "0", "", 0},
        {P, "price", "-5000",
         "\"price\" \"-5000\", which must be from 0 to " + maxInt + ", is kept", -5000},
        {P, "price", "nan",
         "\"price\" \"nan\", which must be a finite number, is read as the "
         "built-in 0",
         0},
        {P, "price", "-inf",
         "\"price\" \"-inf\", which must be a finite number, is read as "
         "the built-in 0",
         0},
        // A number beyond 32 bits takes the nearest end of the range, not
        // what the rule would wrap it to (1215752191).
        {P, "price", "99999999999",
         "\"price\" \"99999999999\", which must be from 0 to " + maxInt + ", is read as " + maxInt,
         2147483647.0},
        {P, "price", "-99999999999",
         "\"price\" \"-99999999999\", which must be from 0 to " + maxInt + ", is read as 0", 0},
        {P, "price", maxInt.c_str(), "", 2147483647.0},
        {P, "alimony", "-3", "\"alimony\" \"-3\", which must be from 0 to " + maxInt + ", is kept",
         -3},
        // Levels: clamped as ever, and now named.
        {P, "techlevel", "5", "", 5},
        {P, "techlevel", "99", "\"techlevel\" \"99\", which must be from 1 to 5, is read as 5", 5},
        {P, "techlevel", "0", "\"techlevel\" \"0\", which must be from 1 to 5, is read as 1", 1},
        // People and cars: kept, but named past what a city's sums hold.
        {P, "population", "8191", "", 8191},
        {P, "population", maxInt.c_str(),
         "\"population\" \"" + maxInt + "\", which must be from 0 to 8191, is kept", 2147483647.0},
        {P, "population", "-1", "\"population\" \"-1\", which must be from 0 to 8191, is kept", -1},
        {P, "max. cars", "1000000000",
         "\"max. cars\" \"1000000000\", which must be from 0 to 8191, is kept", 1e9},
        {P, "height", "-2", "\"height\" \"-2\", which must be from 0 to " + maxInt + ", is kept",
         -2},
        // Construction time: made positive as ever.
        {P, "construction time", "8", "", 8},
        {P, "construction time", "1", "", 1},
        {P, "construction time", "-1",
         "\"construction time\" \"-1\", which must be at least 1, is read as 1", 1},
        {P, "construction time", "-12",
         "\"construction time\" \"-12\", which must be at least 1, is read as 12", 12},
        {P, "construction time", "0.5",
         "\"construction time\" \"0.5\", which must be at least 1, is kept", 0.5},
        {P, "construction time", "nan",
         "\"construction time\" \"nan\", which must be a finite number, is read as the built-in 30",
         30},
        {P, "construction time", "1e39",
         "\"construction time\" \"1e39\", which must be a finite number, is read as the built-in "
         "30",
         30},
        {P, "anim speed", "inf",
         "\"anim speed\" \"inf\", which must be a finite number, is read as the built-in 0.125",
         0.125},
        {P, "anim speed", "-1", "", 0.125},
        // Footprints: no larger than the largest map, at least a tile.
        {P, "Size-x1", "512", "", 512},
        {P, "Size-x1", "1000000",
         "\"Size-x1\" \"1000000\", which must be from 1 to 512 (the side of the largest map), is "
         "kept",
         1000000},
        {P, "Size-y1", "0",
         "\"Size-y1\" \"0\", which must be from 1 to 512 (the side of the largest map), is kept",
         0},
        // Influences keep their low 8 bits as ever.
        {P, "water value", "255", "", 255},
        {P, "water value", "300",
         "\"water value\" \"300\", which must be from 0 to 255, is read as 44", 44},
        {P, "noise needed", "-1",
         "\"noise needed\" \"-1\", which must be from 0 to 255, is read as 255", 255},
        // Streets: a road costs at least nothing, and the cost of a line of
        // them must fit an int: beyond that, a tile costs the most it can.
        {S, "price", "25", "", 25},
        {S, "price", "-8", "\"price\" \"-8\", which must be from 0 to 4194303, is kept", -8},
        {S, "price", "1e12",
         "\"price\" \"1e12\", which must be from 0 to 4194303, is read as 4194303", 4194303},
        {S, "price", "-1e12",
         "\"price\" \"-1e12\", which must be from 0 to 4194303, is read as -4194303", -4194303},
        {S, "price", "nan",
         "\"price\" \"nan\", which must be a finite number, is read as the built-in 0", 0},
        {S, "bridge price", "-60",
         "\"bridge price\" \"-60\", which must be from 0 to 4194303, is kept", -60},
        {S, "car speed", "0.02", "", 0.02f},
        {S, "car speed", "-0.5", "\"car speed\" \"-0.5\", which must be at least 0, is kept", -0.5},
        {S, "car speed", "inf",
         "\"car speed\" \"inf\", which must be a finite number, is read as the built-in 0", 0},
        {S, "level", "99", "", 99},
        {S, "level", "256", "\"level\" \"256\", which must be from 0 to 99, is read as 0", 0},
        {S, "max bridge length", "-1",
         "\"max bridge length\" \"-1\", which must be from 0 to " + maxInt + ", is kept", -1},
        {S, "near water", "300",
         "\"near water\" \"300\", which must be from 0 to 255, is read as 44", 44},
        {S, "noise value", "100", "", 100},
        {S, "noise value", "250",
         "\"noise value\" \"250\", which must be from 0 to 100, is read as 100", 100},
        {S, "noise value", "300",
         "\"noise value\" \"300\", which must be from 0 to 100, is read as 44", 44},
        // Beyond 32 bits: the nearest end, whatever the key's own rule.
        {P, "techlevel", "2147483648",
         "\"techlevel\" \"2147483648\", which must be from 1 to 5, is read as 5", 5},
        {P, "water value", "2147483648",
         "\"water value\" \"2147483648\", which must be from 0 to 255, is read as 255", 255},
        {P, "water value", "-99999999999",
         "\"water value\" \"-99999999999\", which must be from 0 to 255, is read as 0", 0},
        {P, "population", "$1FFFFFFFF",
         "\"population\" \"$1FFFFFFFF\", which must be from 0 to 8191, is read as 8191", 8191},
        {S, "level", "99999999999",
         "\"level\" \"99999999999\", which must be from 0 to 99, is read as 99", 99},
        // Text after the number: named, with what is read.
        {P, "price", "12abc",
         "\"price\" \"12abc\" has characters after its number; only \"12\" is read", 12},
        {P, "price", "3.7", "\"price\" \"3.7\" has characters after its number; only \"3\" is read",
         3},
        {P, "price", "1e3", "\"price\" \"1e3\" has characters after its number; only \"1\" is read",
         1},
        {P, "price", "0x10",
         "\"price\" \"0x10\" has characters after its number; only \"0\" is read", 0},
        {P, "price", "1e400",
         "\"price\" \"1e400\" has characters after its number; only \"1\" is read", 1},
        {P, "price", "abc", "\"price\" \"abc\" holds no number and is read as 0", 0},
        // A control character is no blank: named as DEL always was.
        {P, "price", "12\x1b",
         "\"price\" \"12\\x1b\" has characters after its number; only \"12\" is read", 12},
        {P, "price", "12\x7f",
         "\"price\" \"12\\x7f\" has characters after its number; only \"12\" is read", 12},
        {P, "price", "12\x01 ",
         "\"price\" \"12\\x01 \" has characters after its number; only \"12\" is read", 12},
        {P, "price", "\x1b", "\"price\" \"\\x1b\" holds no number and is read as 0", 0},
        // Before the number too, where the reading skips it.
        {P, "price", "\v12",
         "\"price\" \"\\x0b12\" has characters before its number; only \"12\" is read", 12},
        {P, "price", " \f12\t",
         "\"price\" \" \\x0c12\\x09\" has characters before its number; only \"12\" is read", 12},
        {P, "price", "\f12\v",
         "\"price\" \"\\x0c12\\x0b\" has characters before and after its number; only \"12\" "
         "is read",
         12},
        {S, "price", "\v2.5",
         "\"price\" \"\\x0b2.5\" has characters before its number; only \"2.5\" is read", 2.5},
        {C, "levels", "1;\f2",
         "\"levels\" item 2 \"\\x0c2\" has characters before its number; only \"2\" is read", 12},
        {P, "price", "1\r2",
         "\"price\" \"1\\x0d2\" holds a carriage return, which is dropped: \"12\" is read", 12},
        {P, "price", "1\r2\r\r",
         "\"price\" \"1\\x0d2\" holds a carriage return, which is dropped: \"12\" is read", 12},
        // Carriage returns before the line feed end the line.
        {P, "price", "12\r\r", "", 12},
        {P, "techlevel", "99abc",
         "\"techlevel\" \"99abc\" has characters after its number; only \"99\" is read, and "
         "that, which must be from 1 to 5, is read as 5",
         5},
        {P, "techlevel", "drei",
         "\"techlevel\" \"drei\" holds no number and is read as 0, and that, which must be from "
         "1 to 5, is read as 1",
         1},
        {P, "Size-x1", "1x1",
         "\"Size-x1\" \"1x1\" has characters after its number; only \"1\" is read", 1},
        {P, "water value", "12%",
         "\"water value\" \"12%\" has characters after its number; only \"12\" is read", 12},
        {P, "anim speed", "0.5s",
         "\"anim speed\" \"0.5s\" has characters after its number; only \"0.5\" is read", 0.5},
        {P, "construction time", "30 Tage",
         "\"construction time\" \"30 Tage\" has characters after its number; only \"30\" is "
         "read",
         30},
        {S, "price", "25,50",
         "\"price\" \"25,50\" has characters after its number; only \"25\" is read", 25},
        {S, "max bridge length", "4 tiles",
         "\"max bridge length\" \"4 tiles\" has characters after its number; only \"4\" is "
         "read",
         4},
        // Signs, "$" hexadecimal, "%" binary and blanks around the number are
        // the format's own.
        {P, "price", "$10", "", 16},
        {P, "price", "%101", "", 5},
        {P, "price", " 42 ", "", 42},
        {P, "price", "\t42\t", "", 42},
        // Such a number outside its range says what it is read as.
        {P, "price", "$FFFFFFFF",
         "\"price\" \"$FFFFFFFF\", which must be from 0 to " + maxInt +
             ", is read as -1 and is kept",
         -1},
        {P, "population", "$2001",
         "\"population\" \"$2001\", which must be from 0 to 8191, is read as 8193 and is kept",
         8193},
        {P, "smoke handler id", "$FFFFFFFE",
         "\"smoke handler id\" \"$FFFFFFFE\", which must be from -1 to 99, is read as -2 and "
         "gives no smoke",
         -2},
        {C, "levels", "1;%111",
         "\"levels\" item 2 \"%111\", which must be from 1 to 6, is read as 7 and is ignored", 1},
        {P, "techlevel", "$FFFFFFFF",
         "\"techlevel\" \"$FFFFFFFF\", which must be from 1 to 5, is read as 1", 1},
        {P, "price", "+7", "", 7},
        {S, "price", " 2.5e1 ", "", 25},
        // Frames side by side: 0 and the empty value mean one; each frame a
        // pixel at least.
        {P, "anim frames", "2", "", 2},
        {P, "anim frames", "0", "", 1},
        {P, "anim frames", "", "", 1},
        {P, "anim frames", "-3",
         "\"anim frames\" \"-3\", which must be from 0 to 134217728 (the pixels of the largest "
         "image), is read as 1",
         1},
        {P, "deco frames", "-1",
         "\"deco frames\" \"-1\", which must be from 0 to 134217728 (the pixels of the largest "
         "image), is read as 0",
         0},
        {P, "deco anim frames", "99999999999",
         "\"deco anim frames\" \"99999999999\", which must be from 0 to 134217728 (the pixels of "
         "the largest image), is read as 134217728",
         134217728},
        // Kept, never read by the game.
        {P, "airpollution", "40", "", 40},
        {P, "airpollution", "300", "\"airpollution\" \"300\", which must be from 0 to 255, is kept",
         300},
        {P, "waterpollution", "-1",
         "\"waterpollution\" \"-1\", which must be from 0 to 255, is kept", -1},
        {P, "radius pollution", "600",
         "\"radius pollution\" \"600\", which must be from 0 to 512 (the side of the largest "
         "map), is kept",
         600},
        {P, "no road needed", "1", "", 1},
        {P, "no road needed", "2", "\"no road needed\" \"2\", which must be from 0 to 1, is kept",
         2},
        {P, "no road needed", "ja", "\"no road needed\" \"ja\" holds no number and is read as 0",
         0},
        // Smoke: 100 images, a place on the first picture (32 x 16 pixels,
        // one tile: 0 to 32 across, -8 to 8 up), a rising speed.
        {P, "smoke handler id", "2", "", 2},
        {P, "smoke handler id", "", "", -1},
        {P, "smoke handler id", "3;;5", "", 5},
        {P, "smoke handler id", "100",
         "\"smoke handler id\" \"100\", which must be from -1 to 99, gives no smoke", 100},
        {P, "smoke handler id", "-2",
         "\"smoke handler id\" \"-2\", which must be from -1 to 99, gives no smoke", -2},
        {P, "smoke handler id", "12abc",
         "\"smoke handler id\" \"12abc\" has characters after its number; only \"12\" is read", 12},
        {P, "smoke handler id", "3;12abc",
         "\"smoke handler id\" item 2 \"12abc\" has characters after its number; only \"12\" is "
         "read",
         12},
        {P, "smoke handler id", "99999999999",
         "\"smoke handler id\" \"99999999999\", which must be from -1 to 99, is read as 99", 99},
        {P, "smoke handler x", "0;32", "", 32},
        {P, "smoke handler x", "33",
         "\"smoke handler x\" \"33\", which must be from 0 to 32 (on its first picture), is kept",
         33},
        {P, "smoke handler y", "-8;8", "", 8},
        {P, "smoke handler y", "4;-9",
         "\"smoke handler y\" item 2 \"-9\", which must be from -8 to 8 (on its first picture), "
         "is kept",
         -9},
        {P, "smoke handler geschw", "320", "", 320},
        {P, "smoke handler geschw", "-320",
         "\"smoke handler geschw\" \"-320\", which must be from 0 to " + maxInt + ", is kept",
         -320},
        // Bridge heights are bytes, one a bridge.
        {S, "bridge heights", "10;12", "", 12},
        {S, "bridge heights", "10;300",
         "\"bridge heights\" item 2 \"300\", which must be from 0 to 255, is read as 44", 44},
        {S, "bridge heights", "10;12px",
         "\"bridge heights\" item 2 \"12px\" has characters after its number; only \"12\" is "
         "read",
         12},
        // A car drives for levels 1 to 6; the loader leaves out others.
        {C, "levels", "1;2;3", "", 123},
        {C, "levels", "2;;3", "", 23},
        {C, "levels", "1;7", "\"levels\" item 2 \"7\", which must be from 1 to 6, is ignored", 1},
        {C, "levels", "2;3x",
         "\"levels\" item 2 \"3x\" has characters after its number; only \"3\" is read", 23},
        {C, "levels", "99999999999",
         "\"levels\" \"99999999999\", which must be from 1 to 6, is read as 6", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == P   ? "picture "
                                 : c.kind == S ? "street "
                                               : "car ") +
                     c.key + " = " + c.value);
        // Two bridges for two heights.
        const IniKeys base = c.kind == P ? Picture("v")
                             : c.kind == C
                                 ? Car("v")
                                 : With(Street("v"), "bridge images", "bridge.png;bridge.png");
        const IniKeys scope = With(base, c.key, c.value);
        const std::string warned = Load({scope});
        if (c.slip.empty())
            EXPECT_EQ(warned, "");
        else
            EXPECT_EQ(warned, kWarning + " scope 1 (\"v\"): " + c.slip + "\n");
        EXPECT_FLOAT_EQ(static_cast<float>(ValueOf("v", c.key)), static_cast<float>(c.taken));
    }
}

// A zero byte ends a value line, and what follows it becomes a line of its
// own: named as the file holds it, with what is read, for numbers, lists,
// texts and the head alike.
TEST_F(PluginValues, AZeroByteInAValueIsNamedWithWhatIsRead)
{
    using namespace std::string_literals;
    ResetAll();
    WriteBytes(dir / "f/v.ini",
               "- title\nWerte\0x\n>\n"
               "- plugintyp\npicture\n- structuretyp\nresidentalbuilding\n"
               "- id1\nv\n- name\nHaus\0Hof\n- picture1\nhouse.png\n"
               "- Size-x1\n1\n- Size-y1\n1\n- price\n-7\0after\n"
               "- smoke handler id\n1;2\0;3\n- smoke handler x\n4;5\n"
               "- smoke handler y\n0;0\n- smoke handler geschw\n9;9\n<\n"s);
    const Said said = LoadAsWritten();
    EXPECT_EQ(said.out, "");
    EXPECT_EQ(said.errors,
              kWarning +
                  " the head: \"title\" \"Werte\\x00x\" holds a zero byte, which ends the line "
                  "there: only \"Werte\" is read; scope 1 (\"v\"): \"name\" \"Haus\\x00Hof\" holds "
                  "a zero byte, which ends the line there: only \"Haus\" is read; \"price\" "
                  "\"-7\\x00after\" holds a zero byte, which ends the line there: only \"-7\" is "
                  "read, and that, which must be from 0 to 2147483647, is kept; \"smoke handler "
                  "id\" \"1;2\\x00;3\" holds a zero byte, which ends the line there: only \"1;2\" "
                  "is read\n");
    auto p = Registered<TPicturePlugin>("v");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, "Haus");
    EXPECT_EQ(p->price, -7);
    EXPECT_EQ(p->smokehandlerid, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->title, "Werte");
}

// A carriage return inside a line is dropped from the value: named as the
// file holds it, with what is read, for numbers, lists, texts and the head
// alike. Carriage returns before the line feed end the line, however many:
// a file converted to CR LF twice, its lines ended by CR CR LF, had each of
// its values named.
TEST_F(PluginValues, ACarriageReturnInAValueIsNamedWithWhatIsRead)
{
    ResetAll();
    std::string bytes;
    for (const char c : std::string("- title\nWer\rte\n>\n"
                                    "- plugintyp\npicture\n- structuretyp\nresidentalbuilding\n"
                                    "- id1\nv\n- name\nHaus\rHof\n- picture1\nhouse.png\n"
                                    "- Size-x1\n1\n- Size-y1\n1\n- price\n4\r2\r\n"
                                    "- smoke handler id\n1;\r2\n- smoke handler x\n4;5\n"
                                    "- smoke handler y\n0;0\n- smoke handler geschw\n9;9\n<\n"))
        bytes += c == '\n' ? "\r\r\n" : std::string(1, c);
    WriteBytes(dir / "f/v.ini", bytes);
    const Said said = LoadAsWritten();
    EXPECT_EQ(said.out, "");
    EXPECT_EQ(said.errors,
              kWarning +
                  " the head: \"title\" \"Wer\\x0dte\" holds a carriage return, which is "
                  "dropped: \"Werte\" is read; scope 1 (\"v\"): \"name\" \"Haus\\x0dHof\" "
                  "holds a carriage return, which is dropped: \"HausHof\" is read; \"price\" "
                  "\"4\\x0d2\" holds a carriage return, which is dropped: \"42\" is "
                  "read; \"smoke handler id\" \"1;\\x0d2\" holds a carriage return, which is "
                  "dropped: \"1;2\" is read\n");
    auto p = Registered<TPicturePlugin>("v");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, "HausHof");
    EXPECT_EQ(p->price, 42);
    EXPECT_EQ(p->smokehandlerid, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->title, "Werte");
}

// A frame count beyond 32 bits fails the scope as too many for its picture,
// named as written, not as the number the rule wraps it to.
TEST_F(PluginValues, AFrameCountBeyond32BitsIsNamedAsWritten)
{
    const std::string warned = Load({With(Picture("v"), "anim frames", "99999999999999999999")});
    EXPECT_NE(warned.find("Plugins: the first picture \"house.png\" in " + dir / "f" +
                          " is narrower than its 99999999999999999999 frames\n"),
              std::string::npos)
        << warned;
    EXPECT_EQ(warned.find("1661992959"), std::string::npos) << warned;
    EXPECT_EQ(Registered<TPicturePlugin>("v"), nullptr);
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

// The peak of this process's resident memory since the peak was last set
// back, and what is resident now, in bytes; -1 where /proc tells neither.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    return -1;
}

// A plugin full of slips holds no more memory than the same plugin without
// them: past the ten its warning names, slips are only counted. Measured in
// a child, by how far the peak of its resident memory rises over the load;
// the sanitizer's allocator keeps freed memory back, which would blur that,
// so it is checked in builds without it.
class Memory : public PluginValues {};
TEST_F(Memory, APluginFullOfSlipsHoldsNoMoreThanOneWithout)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back";
#endif
    const auto peakRise = [&](const std::string& item) {
        std::string ids;
        for (int i = 0; i < 200000; ++i) ids += (i > 0 ? ";" : "") + item;
        const IniKeys scope = With(Picture("smoky"), "smoke handler id", ids);
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long before = StatusBytes("VmRSS:");
            const std::string warned = Load({scope});
            const long long peak = StatusBytes("VmHWM:");
            if (before < 0 || peak < 0) return 1;
            report = platform::IntToText(static_cast<int64_t>(peak - before)) + "\n" + warned;
            return 0;
        });
        EXPECT_TRUE(outcome.exited && outcome.code == 0) << outcome.report;
        return outcome.report;
    };
    const std::string plain = peakRise("1");
    const std::string slips = peakRise("1x");
    ASSERT_NE(slips.find("; and 199990 more\n"), std::string::npos) << slips;
    const long long plainRise = std::atoll(plain.c_str());
    const long long slipsRise = std::atoll(slips.c_str());
    EXPECT_LT(slipsRise, plainRise + (4 << 20)) << plainRise << " without slips";
}

}  // namespace
