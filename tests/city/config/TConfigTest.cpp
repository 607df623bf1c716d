/*
 * Exercises the readers of the tuning file quarvale.cfg (TConfig), the options file options.cfg
 * (TSettings) and the layout file gadgets.cfg (TGadgets), along with the layout writer
 * TGadgets::Save, on files written into a per-test temporary folder. Every reader writes into the
 * one global Config(), so the fixture resets it before and after each test, and the table-driven
 * tests reset it again for each case. A typical case writes a file, captures stderr around the
 * ReadIn calls, removes the file, then compares Config() with exact numbers or with a
 * default-constructed ConfigValues and checks the warning text. Scramble and ExpectBuiltIn work as
 * a pair to prove that a reader wrote each value rather than leaving it alone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/config/TConfig.h"
#include "city/config/TGadgetConfig.h"
#include "city/config/TGadgets.h"
#include "city/config/TSettings.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/terrain/TGroundLayer.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "tests/city/CityMapSupport.h"
#include "tests/city/TempDir.h"

namespace {

// The keys of the tuning and the options file.
const std::vector<ConfigKey> kFileKeys = [] {
    // Each ConfigKey carries its key text, a member pointer in field, its built-in value and a
    // low/high range, as the uses below show; the tuning keys come first and the option keys
    // follow.
    std::vector<ConfigKey> keys(TConfig::Keys().begin(), TConfig::Keys().end());
    keys.insert(keys.end(), TSettings::Keys().begin(), TSettings::Keys().end());
    return keys;
}();
const std::vector<platform::SharedValue<TGadgetConfig> ConfigValues::*> kPlacements = {
    &ConfigValues::textFieldToolConfig, &ConfigValues::multiFunctionalToolConfig,
    &ConfigValues::miniMapToolConfig,   &ConfigValues::buildToolConfig,
    &ConfigValues::buildToolInfoConfig, &ConfigValues::touchMouseToolConfig,
    &ConfigValues::mainToolConfig,      &ConfigValues::hideToolConfig,
    &ConfigValues::bridgeToolConfig,    &ConfigValues::buildingToolConfig,
};

// Sets every value a file can hold to one that no built-in value has: 777, 777.5, "scrambled", and
// 7.5, -7.5 and 7 for the placements. A later ExpectBuiltIn then passes only if the reader wrote
// each value again.
void Scramble()
{
    ConfigValues& c = Config();
    for (const ConfigKey& k : kFileKeys)
        std::visit(
            [&c](auto member) {
                using T = std::remove_reference_t<decltype(c.*member)>;
                // The variant holds an int, float or text member pointer; anything that is neither
                // int nor float is given the text.
                if constexpr (std::is_same_v<T, int>)
                    c.*member = 777;
                else if constexpr (std::is_same_v<T, float>)
                    c.*member = 777.5f;
                else
                    c.*member = "scrambled";
            },
            k.field);
    // The placements are written through the shared value's operator->, so the object Config()
    // holds is changed; _fieldname is left as it is.
    for (auto member : kPlacements) {
        (c.*member)->_x = 7.5f;
        (c.*member)->_y = -7.5f;
        (c.*member)->_vis = 7;
    }
}

// Compares Config() with a ConfigValues built on the spot, whose members hold the built-in values.
// The per-key loop names the failing key, the placements are compared field by field with the
// gadget named, and the final operator== also covers fields that no file key reaches.
void ExpectBuiltIn()
{
    const ConfigValues builtIn;
    const ConfigValues& c = Config();
    for (const ConfigKey& k : kFileKeys)
        std::visit([&](auto member) { EXPECT_EQ(c.*member, builtIn.*member) << k.key; }, k.field);
    for (auto member : kPlacements) {
        const TGadgetConfig& now = *(c.*member);
        const TGadgetConfig& want = *(builtIn.*member);
        EXPECT_EQ(now._x, want._x) << want._fieldname;
        EXPECT_EQ(now._y, want._y) << want._fieldname;
        EXPECT_EQ(now._vis, want._vis) << want._fieldname;
    }
    // And everything else, the fixed values among it.
    EXPECT_TRUE(c == builtIn);
}

void WriteText(const std::string& path, const std::string& text)
{
    // ASSERT_TRUE in a void helper ends only the helper on failure; the test is still marked
    // failed and goes on running.
    ASSERT_TRUE(platform::WriteFileAtomic(path, text));
}

std::vector<std::string> SplitCrLf(std::string bytes)
{
    // The saved layout must end every line in CR LF, so splitting on "\r\n" leaves one empty last
    // piece, which is checked and then dropped.
    std::vector<std::string> lines = platform::Split(bytes, "\r\n");
    EXPECT_EQ(lines.back(), "");  // every line, the last included, ends in CR LF
    lines.pop_back();
    return lines;
}

// Switches the process to a German locale (decimal comma) for its lifetime,
// compiling one into a temporary folder when the system has none installed.
class GermanLocale {
public:
    GermanLocale()
    {
        // Asking with a null locale name only queries the current locale. "C" is kept when no name
        // comes back, so the destructor always has something to restore.
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            active_ = true;
            return;
        }
        // Reached only when no de_DE.UTF-8 is installed: localedef compiles one into dir_, with
        // all its output discarded.
        std::string command =
            "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8") + " >/dev/null 2>&1";
        // If localedef is missing or fails, active_ stays false and the locale is left unchanged,
        // so the German test runs in the C locale only.
        if (std::system(command.c_str()) != 0) return;
        // The GNU C library looks for compiled locales under LOCPATH, so it must be set before the
        // second setlocale call for that call to find the locale compiled here.
        setenv("LOCPATH", dir_.path().c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale()
    {
        // Restores the locale saved by the constructor, and unsets LOCPATH whether or not the
        // constructor set it.
        std::setlocale(LC_ALL, saved_.c_str());
        unsetenv("LOCPATH");
    }
    // Not copyable, since a copy would restore the locale and clear LOCPATH a second time.
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return active_; }

private:
    // The destructor body runs before the members are destroyed, so the locale is switched back
    // before dir_, which holds the compiled locale, goes away.
    TempDir dir_;
    std::string saved_;
    bool active_ = false;
};

// Every test starts and ends with ResetCityState, so values one test reads into Config() never
// reach the next. dir is the TempDir held by each test object, and it is the folder all the
// readers and Save look in.
class ConfigFiles : public testing::Test {
protected:
    void SetUp() override { ResetCityState(); }
    void TearDown() override { ResetCityState(); }
    TempDir dir;
};

}  // namespace

TEST_F(ConfigFiles, MissingFolderKeepsEveryBuiltInValue)
{
    // This folder is never created, so none of the three files exists. TGadgets::ReadIn gives 1 in
    // other tests where it read gadgets.cfg, and 0 here because there was none.
    std::string folder = dir / "cfg";
    EXPECT_EQ(TConfig::ReadIn(folder), 0);
    EXPECT_EQ(TSettings::ReadIn(folder), 0);
    EXPECT_EQ(TGadgets::ReadIn(folder), 0);
    ExpectBuiltIn();
    // A few spot checks against the written-out defaults, not just the struct.
    EXPECT_EQ(Config().tileWidth, 32);
    // EXPECT_EQ compares floats exactly, so these built-in values must match the literals bit for
    // bit.
    EXPECT_EQ(Config().smokeSpeedYMax, 0.7f);
    EXPECT_EQ(Config().targetFPS, 60.0f);
    EXPECT_EQ(Config().playerName, "PELLAMORGUNDIK");
    // sqrt(2) is computed in double and then rounded to float, giving the same 1.41421354f that
    // the table in BuiltInValuesByTable lists.
    EXPECT_EQ(Config().zoomFactor, static_cast<float>(std::sqrt(2.0)));
    EXPECT_EQ(Config().graphicsDriver, "dx9");
    EXPECT_EQ(Config().buildToolInfoConfig->_y, -0.05f);
}

TEST_F(ConfigFiles, BuiltInValuesByTable)
{
    // Written out number by number, so a wrong built-in value fails here and
    // not only where it is used.
    const std::pair<int ConfigValues::*, int> ints[] = {
        {&ConfigValues::tileWidth, 32},
        {&ConfigValues::tileHeight, 16},
        {&ConfigValues::scrollSpeed, 16},
        {&ConfigValues::treePercentage, 10},
        {&ConfigValues::smokeMaxFrames, 8},
        {&ConfigValues::wind, 1},
        {&ConfigValues::windDir, 3},
        {&ConfigValues::windDirTimerMin, 120000},
        {&ConfigValues::windDirTimerMax, 360000},
        {&ConfigValues::windPowerTimerMin, 30000},
        {&ConfigValues::windPowerTimerMax, 90000},
        {&ConfigValues::waterTimerImageChangeMin, 250},
        {&ConfigValues::waterTimerImageChangeMax, 1000},
        {&ConfigValues::waterGenerateTimerMin, 4000},
        {&ConfigValues::waterGenerateTimerMax, 10000},
        {&ConfigValues::waterTileTimerImageChangeMin, 1000},
        {&ConfigValues::waterTileTimerImageChangeMax, 10000},
        {&ConfigValues::miniMapScreenBorderWidth, 4},
        {&ConfigValues::miniMapScreenBorderColorR, 155},
        {&ConfigValues::miniMapScreenBorderColorG, 155},
        {&ConfigValues::miniMapScreenBorderColorB, 155},
        {&ConfigValues::language, 1},
        {&ConfigValues::graphicMode, 2},
        {&ConfigValues::resolutionHorizontal, 640},
        {&ConfigValues::resolutionVertical, 480},
        {&ConfigValues::saveHighscore, 0},
        {&ConfigValues::sound, 1},
        {&ConfigValues::showFPSAndVersion, 1},
        {&ConfigValues::showDebugInfo, 0},
        {&ConfigValues::startMenu, 1},
        {&ConfigValues::checkUpdate, 0},
        {&ConfigValues::showTooltips, 1},
        {&ConfigValues::gamma, 0},
        {&ConfigValues::cheatMode, 1},
        {&ConfigValues::detailsParticles, 3},
        {&ConfigValues::showWaterImageChange, 1},
        {&ConfigValues::showWaterAnimation, 1},
        {&ConfigValues::scrollWithMouse, 0},
        {&ConfigValues::zoomStepTime, 500},
        {&ConfigValues::defaultDestroySize, 1},
        {&ConfigValues::minDestroySize, 1},
        {&ConfigValues::maxDestroySize, 8},
        {&ConfigValues::miniMapToolSize, 155},
        {&ConfigValues::carFloatPosition, 1},
        {&ConfigValues::hideAllCars, 0},
        {&ConfigValues::showJobSymbolCounts, 0},
        {&ConfigValues::scrollWithRightMouse, 1},
        {&ConfigValues::zoomWithMouseWheel, 1},
        {&ConfigValues::scrollBorderSize, 1},
        {&ConfigValues::scrollWithKeys, 1},
        {&ConfigValues::showFingerLights, 1},
        {&ConfigValues::showGadgetHover, 1},
        {&ConfigValues::showMouseShadow, 1},
    };
    // These are compared with EXPECT_EQ, not with a tolerance: the built-in floats must be exactly
    // these literals.
    const std::pair<float ConfigValues::*, float> floats[] = {
        {&ConfigValues::smokeSpeedYMin, 0.25f},
        {&ConfigValues::smokeSpeedYMax, 0.7f},
        {&ConfigValues::smokeStartVariationXMin, 2.0f},
        {&ConfigValues::smokeStartVariationXMax, 4.0f},
        {&ConfigValues::smokeVariationXMin, 0.015f},
        {&ConfigValues::smokeVariationXMax, 0.1f},
        {&ConfigValues::smokeChangeFrameSpeedMin, 0.03f},
        {&ConfigValues::smokeChangeFrameSpeedMax, 0.07f},
        {&ConfigValues::windPowerMax, 3.0f},
        {&ConfigValues::waterMinSpeed, 0.3f},
        {&ConfigValues::waterMaxSpeed, 0.4f},
        {&ConfigValues::waterTexture01Speed, 0.4f},
        {&ConfigValues::waterTexture02Speed, 0.26f},
        {&ConfigValues::miniMapAlpha, 0.99f},
        {&ConfigValues::targetFPS, 60.0f},
        {&ConfigValues::zoomFactor, 1.41421354f},
        {&ConfigValues::minMapScale, 0.5f},
        {&ConfigValues::maxMapScale, 4.0f},
        {&ConfigValues::defaultSmallButtonRadius, 12.0f},
        {&ConfigValues::defaultButtonRadius, 20.0f},
        {&ConfigValues::defaultViewGadgetRadius, 70.0f},
        {&ConfigValues::multiFunctionalToolRadius, 70.0f},
        {&ConfigValues::scrollBorderSpeed, 10.0f},
        {&ConfigValues::scrollKeySpeed, 5.0f},
    };
    const ConfigValues& c = Config();
    // std::size keeps each loop bound in step with its table.
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(c.*ints[i].first, ints[i].second) << "integer value " << i;
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(c.*floats[i].first, floats[i].second) << "decimal value " << i;
    EXPECT_EQ(c.playerName, "PELLAMORGUNDIK");
    EXPECT_EQ(c.graphicsDriver, "dx9");

    // name is the gadget's _fieldname, the prefix of its keys in gadgets.cfg such as "- maintool
    // xpos", "- maintool ypos" and "- maintool visible". x and y are fractions of the screen, as
    // TGadgetConfig stores them.
    struct Placement {
        platform::SharedValue<TGadgetConfig> ConfigValues::*member;
        const char* name;
        float x, y;
        int visible;
    };
    const Placement placements[] = {
        {&ConfigValues::textFieldToolConfig, "textfieldtool", 0.5f, 0.5f, 0},
        {&ConfigValues::multiFunctionalToolConfig, "multifunctionaltool", 0.15f, 0.2f, 1},
        {&ConfigValues::miniMapToolConfig, "minimaptool", 0.05f, 0.95f, 1},
        {&ConfigValues::buildToolConfig, "buildtool", 0.7f, 0.25f, 1},
        {&ConfigValues::buildToolInfoConfig, "buildtoolinfo", 0.19f, -0.05f, 1},
        {&ConfigValues::touchMouseToolConfig, "touchmousetool", 0.8f, 0.8f, 0},
        {&ConfigValues::mainToolConfig, "maintool", 0.5f, 0.8f, 1},
        {&ConfigValues::hideToolConfig, "hidetool", 0.5f, 0.2f, 0},
        {&ConfigValues::bridgeToolConfig, "bridgetool", 0.5f, 0.5f, 1},
        {&ConfigValues::buildingToolConfig, "buildingtool", 0.5f, 0.22f, 1},
    };
    for (const Placement& p : placements) {
        const TGadgetConfig& g = *(c.*p.member);
        EXPECT_EQ(g._fieldname, p.name);
        EXPECT_EQ(g._x, p.x) << p.name;
        EXPECT_EQ(g._y, p.y) << p.name;
        EXPECT_EQ(g._vis, p.visible) << p.name;
    }
}

TEST_F(ConfigFiles, ShippedFilesHoldEveryBuiltInValue)
{
    const std::string shipped = std::string(QV_SOURCE_DIR) + "/cfg";
    // Scrambling first means that a key absent from the shipped files would keep its scrambled
    // value and fail ExpectBuiltIn. The shipped cfg folder must therefore list every key with
    // exactly its built-in value; TGadgets::ReadIn gives 1 because gadgets.cfg is there.
    Scramble();
    EXPECT_EQ(TConfig::ReadIn(shipped), 0);
    EXPECT_EQ(TSettings::ReadIn(shipped), 0);
    EXPECT_EQ(TGadgets::ReadIn(shipped), 1);
    ExpectBuiltIn();
}

TEST_F(ConfigFiles, TuningValuesFollowTheirReadingRules)
{
    // The file mixes CR LF and LF line ends. Worked readings: "$40" is hexadecimal, giving 64.
    // "6.8" is cut to 6 in an integer. Leading blanks and the text after "1.5e-1" are passed over,
    // giving 0.15. The empty value and "west" both read as 0. The last key line has no value line,
    // so water_texture01_speed keeps 0.4.
    WriteText(dir / "quarvale.cfg",
              "- TileWidth\r\n"
              "$40\r\n"
              "- particleeffect smoke max frames\n"
              "6.8\n"
              "- particleeffect smoke speedy min\n"
              "  1.5e-1 and more\n"
              "- minimap_alpha\n"
              "\n"
              "- wind_dir\n"
              "west\n"
              "- water_texture01_speed\n");  // a key line with no value line
    // TConfig::ReadIn gives 0 here, as in every test, whether or not it read the file.
    EXPECT_EQ(TConfig::ReadIn(dir.path()), 0);
    const ConfigValues& c = Config();
    EXPECT_EQ(c.tileWidth, 64);
    EXPECT_EQ(c.smokeMaxFrames, 6);
    EXPECT_EQ(c.smokeSpeedYMin, 0.15f);
    EXPECT_EQ(c.miniMapAlpha, 0.0f);
    EXPECT_EQ(c.windDir, 0);
    EXPECT_EQ(c.waterTexture01Speed, 0.4f);
    EXPECT_EQ(c.tileHeight, 16);
    EXPECT_EQ(c.smokeSpeedYMax, 0.7f);  // missing keys keep their value bit for bit
}

TEST_F(ConfigFiles, OptionValuesFollowTheirReadingRules)
{
    struct Case {
        std::string value;
        float fps;
    };
    // For target FPS the number is read as an integer and stored as a float. "59.94" gives 59,
    // "1e3" stops at the "e" and gives 1, and an empty line gives 0. The empty Playername line
    // sets the name to an empty text rather than keeping the built-in one.
    const Case cases[] = {
        {"59.94", 59.0f}, {"", 0.0f}, {"120", 120.0f}, {"1e3", 1.0f}, {"-30", -30.0f},
    };
    for (const Case& c : cases) {
        ResetCityState();
        WriteText(dir / "options.cfg", "- target FPS\n" + c.value + "\n- Playername\n\n");
        EXPECT_EQ(TSettings::ReadIn(dir.path()), 0);
        EXPECT_EQ(Config().targetFPS, c.fps) << c.value;
        EXPECT_EQ(Config().playerName, "");
        EXPECT_EQ(Config().sound, 1);
    }
    // The file is ISO 8859-1, or UTF-8 where it is so throughout.
    for (const std::string name : {"M\xE4rta \xD6lund", "Märta Ölund"}) {
        ResetCityState();
        WriteText(dir / "options.cfg", "- Playername\n" + name + "\n- Graphic-Mode\n1\n");
        testing::internal::CaptureStderr();
        TSettings::ReadIn(dir.path());
        testing::internal::GetCapturedStderr();
        // target FPS is not in this file and stays 60. The Graphic-Mode line after the name is
        // still read, so the non-ASCII line did not swallow the key that follows it.
        EXPECT_EQ(Config().targetFPS, 60.0f);
        EXPECT_EQ(Config().graphicMode, 1);
        EXPECT_EQ(Config().playerName, "Märta Ölund");
    }
}

TEST_F(ConfigFiles, SizesBelowOneKeepTheirValue)
{
    // asInt is what each text reads as: "" and "none" hold no number and give 0. Tile sizes and
    // resolutions must be at least 1, so all four texts keep their built-in values and are warned
    // about. scrollspeed has no such bound and takes the number read.
    const std::pair<std::string, int> cases[] = {{"0", 0}, {"", 0}, {"-16", -16}, {"none", 0}};
    for (const auto& [bad, asInt] : cases) {
        ResetCityState();
        WriteText(dir / "quarvale.cfg", "- tilewidth\n" + bad + "\n- tileheight\n" + bad +
                                            "\n- scrollspeed\n" + bad + "\n");
        WriteText(dir / "options.cfg",
                  "- Resolution horizontal\n" + bad + "\n- Resolution vertical\n" + bad + "\n");
        testing::internal::CaptureStderr();
        TConfig::ReadIn(dir.path());
        TSettings::ReadIn(dir.path());
        const std::string log = testing::internal::GetCapturedStderr();
        // The warning names the file and the key.
        for (const auto& [file, key] : {std::pair{"options.cfg", "Resolution horizontal"},
                                        {"options.cfg", "Resolution vertical"},
                                        {"quarvale.cfg", "tilewidth"}}) {
            // Only tilewidth is checked in quarvale.cfg's warning, and both resolution keys in
            // options.cfg's. Each key search starts at its file's warning, so the key must lie in
            // that warning or after it.
            const size_t told = log.find(dir / file + ": what may be typing slips:");
            EXPECT_NE(told, std::string::npos) << file << " in " << log;
            EXPECT_NE(log.find(std::string("the value of \"") + key + "\"", told),
                      std::string::npos)
                << key << " in " << log;
        }
        EXPECT_EQ(Config().tileWidth, 32) << bad;
        EXPECT_EQ(Config().tileHeight, 16) << bad;
        EXPECT_EQ(Config().resolutionHorizontal, 640) << bad;
        EXPECT_EQ(Config().resolutionVertical, 480) << bad;
        // Values that divide nothing take what the file says.
        EXPECT_EQ(Config().scrollSpeed, asInt) << bad;
    }
    // 1 is the lowest value these keys accept, so it is stored without falling back to the
    // built-in value.
    WriteText(dir / "quarvale.cfg", "- tilewidth\n1\n- tileheight\n2\n");
    WriteText(dir / "options.cfg", "- Resolution horizontal\n1\n- Resolution vertical\n1\n");
    TConfig::ReadIn(dir.path());
    TSettings::ReadIn(dir.path());
    EXPECT_EQ(Config().tileWidth, 1);
    EXPECT_EQ(Config().tileHeight, 2);
    EXPECT_EQ(Config().resolutionHorizontal, 1);
    EXPECT_EQ(Config().resolutionVertical, 1);
}

// A number a key cannot use is a slip: named in the file's one warning with
// its line, and the built-in value is kept, not a wrapped or infinite one.
// Every number a key can use is taken as it stands, without a word.
TEST_F(ConfigFiles, NumbersOutsideTheirRangeKeepTheBuiltInValue)
{
    using Value = std::variant<int ConfigValues::*, float ConfigValues::*>;
    // value points at an int or a float member. expected is a double so that both kinds fit, and
    // it is cast to the member's type before the comparison. warning is matched as a tail, so
    // several cases give only its end.
    struct Case {
        const char* file;
        const char* key;
        const char* text;
        Value value;
        double expected;
        std::string warning;  // the end of the warning; empty when the value is taken
    };
    // The tail shared by the keys whose only bound is what a 32-bit signed integer holds.
    const std::string beyond = " must be from -2147483648 to 2147483647; the built-in value ";
    // Worked: tilewidth accepts 1 to 4096, so 4096 is taken while 4097, 0 and 1073741825 keep 32.
    // scrollspeed accepts any 32-bit value, so 2147483647 is taken, but 4294967297 is kept out
    // rather than wrapped to 1. "$FFFFFFFF" reads as the bit pattern -1. wind_power_max accepts
    // 3.4e38 but not 1e400 or -Infinity, and water_max_speed takes 1e-50 silently as 0.
    const Case cases[] = {
        {"quarvale.cfg", "tilewidth", "4096", &ConfigValues::tileWidth, 4096, ""},
        {"quarvale.cfg", "tilewidth", "4097", &ConfigValues::tileWidth, 32,
         "line 2: the value of \"tilewidth\", \"4097\" must be from 1 to 4096; the built-in "
         "value 32 is kept"},
        {"quarvale.cfg", "tilewidth", "1073741825", &ConfigValues::tileWidth, 32,
         "\"1073741825\" must be from 1 to 4096; the built-in value 32 is kept"},
        {"quarvale.cfg", "tilewidth", "0", &ConfigValues::tileWidth, 32,
         "\"0\" must be from 1 to 4096; the built-in value 32 is kept"},
        {"quarvale.cfg", "tileheight", "1", &ConfigValues::tileHeight, 1, ""},
        {"quarvale.cfg", "tileheight", "715827883", &ConfigValues::tileHeight, 16,
         "\"715827883\" must be from 1 to 4096; the built-in value 16 is kept"},
        {"quarvale.cfg", "tileheight", "$7FFFFFFF", &ConfigValues::tileHeight, 16,
         "\"$7FFFFFFF\" must be from 1 to 4096; the built-in value 16 is kept"},
        // Wrapped to 32 bits this was 1661992959, a display no system opens.
        {"options.cfg", "Resolution horizontal", "99999999999999999999",
         &ConfigValues::resolutionHorizontal, 640,
         "line 2: the value of \"Resolution horizontal\", \"99999999999999999999\" must be "
         "from 1 to 16384; the built-in value 640 is kept"},
        {"options.cfg", "Resolution horizontal", "100000", &ConfigValues::resolutionHorizontal, 640,
         "\"100000\" must be from 1 to 16384; the built-in value 640 is kept"},
        {"options.cfg", "Resolution horizontal", "16384", &ConfigValues::resolutionHorizontal,
         16384, ""},
        {"options.cfg", "Resolution vertical", "16385", &ConfigValues::resolutionVertical, 480,
         "\"16385\" must be from 1 to 16384; the built-in value 480 is kept"},
        {"options.cfg", "Resolution vertical", "-1", &ConfigValues::resolutionVertical, 480,
         "\"-1\" must be from 1 to 16384; the built-in value 480 is kept"},
        // Integers beyond 32 bits, which the rule wraps to any number at all.
        {"quarvale.cfg", "scrollspeed", "4294967297", &ConfigValues::scrollSpeed, 16,
         ("\"4294967297\"" + beyond + "16 is kept")},
        {"quarvale.cfg", "wind_dir_timer_min", "2147483648", &ConfigValues::windDirTimerMin, 120000,
         ("\"2147483648\"" + beyond + "120000 is kept")},
        {"options.cfg", "gamma", "-2147483649", &ConfigValues::gamma, 0,
         ("\"-2147483649\"" + beyond + "0 is kept")},
        {"options.cfg", "target FPS", "99999999999999999999", &ConfigValues::targetFPS, 60,
         ("\"99999999999999999999\"" + beyond + "60 is kept")},
        {"quarvale.cfg", "particleeffect smoke max frames", "1e30", &ConfigValues::smokeMaxFrames,
         8, ("\"1e30\"" + beyond + "8 is kept")},
        {"quarvale.cfg", "particleeffect smoke max frames", "nan", &ConfigValues::smokeMaxFrames, 8,
         ("\"nan\"" + beyond + "8 is kept")},
        // Decimals that are not finite.
        {"quarvale.cfg", "water_min_speed", "inf", &ConfigValues::waterMinSpeed, 0.3f,
         "line 2: the value of \"water_min_speed\", \"inf\" must be a finite number; the "
         "built-in value 0.3 is kept"},
        {"quarvale.cfg", "minimap_alpha", "nan", &ConfigValues::miniMapAlpha, 0.99f,
         "\"nan\" must be a finite number; the built-in value 0.99 is kept"},
        {"quarvale.cfg", "wind_power_max", "1e400", &ConfigValues::windPowerMax, 3.0f,
         "\"1e400\" must be a finite number; the built-in value 3 is kept"},
        {"quarvale.cfg", "wind_power_max", "-Infinity", &ConfigValues::windPowerMax, 3.0f,
         "\"-Infinity\" must be a finite number; the built-in value 3 is kept"},
        // Beyond single precision: infinite once stored.
        {"quarvale.cfg", "water_texture02_speed", "1e39", &ConfigValues::waterTexture02Speed, 0.26f,
         "\"1e39\" must be a finite number; the built-in value 0.26 is kept"},
        // Numbers nothing breaks on are taken as they are.
        {"quarvale.cfg", "scrollspeed", "2147483647", &ConfigValues::scrollSpeed, 2147483647, ""},
        {"quarvale.cfg", "minimap_screenborderwidth", "-2147483648",
         &ConfigValues::miniMapScreenBorderWidth, std::numeric_limits<int>::min(), ""},
        {"options.cfg", "gamma", "-5000", &ConfigValues::gamma, -5000, ""},
        // 32 bits in hexadecimal are a bit pattern, as they always were.
        {"options.cfg", "gamma", "$FFFFFFFF", &ConfigValues::gamma, -1, ""},
        {"quarvale.cfg", "particleeffect smoke max frames", "2147483647.9",
         &ConfigValues::smokeMaxFrames, 2147483647, ""},
        {"quarvale.cfg", "wind_power_max", "3.4e38", &ConfigValues::windPowerMax, 3.4e38f, ""},
        {"quarvale.cfg", "water_max_speed", "1e-50", &ConfigValues::waterMaxSpeed, 0.0f, ""},
        {"options.cfg", "target FPS", "-2147483648", &ConfigValues::targetFPS, -2147483648.0, ""},
        // Within 32 bits, though the decimal that holds it rounds it up to 2^31.
        {"options.cfg", "target FPS", "2147483647", &ConfigValues::targetFPS, 2147483647.0, ""},
        {"options.cfg", "target FPS", "2147483584", &ConfigValues::targetFPS, 2147483584.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        ResetCityState();
        const std::string path = dir / c.file;
        WriteText(path, std::string("- ") + c.key + "\n" + c.text + "\n");
        testing::internal::CaptureStderr();
        TConfig::ReadIn(dir.path());
        TSettings::ReadIn(dir.path());
        const std::string log = testing::internal::GetCapturedStderr();
        std::remove(path.c_str());
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(Config().*member)>;
                // static_cast<T> turns the double back into the member's type. 0.3f survives the
                // trip through double exactly, and 2147483647.0 becomes the float 2^31, the value
                // the stored targetFPS also rounds to.
                EXPECT_EQ(Config().*member, static_cast<T>(c.expected));
            },
            c.value);
        // A value that is taken must leave stderr completely empty.
        if (c.warning.empty()) {
            EXPECT_EQ(log, "");
            continue;
        }
        // One warning, of the file's slips.
        EXPECT_EQ(log.rfind("warning: " + path + ": what may be typing slips: line 2: ", 0), 0u)
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.warning + "\n"), std::string::npos) << log;
    }
}

// A value with characters after its number, or none, a key line that no key
// matches or that is written oddly, and a marker standing as a value are
// named with the file and the line, once per file, and read as the rules
// give all the same; a number outside its range is named among them. What
// the rules read as meant stays silent.
TEST_F(ConfigFiles, TypingSlipsAreNamedWithTheirFileAndLine)
{
    using namespace std::string_literals;
    // read is optional: cases without it check only the warning.
    struct Case {
        const char* file;
        std::string text;
        std::vector<std::string> slips;  // in the order of their lines; none: silent
        std::function<bool(const ConfigValues&)> read = nullptr;
    };
    // Each slip may be only the start of its message. The loop below needs the slips to appear in
    // this order within the file's single warning line.
    const Case cases[] = {
        // A letter O for a zero.
        {"options.cfg",
         "- Resolution horizontal\n128O\n",
         {"line 2: the value of \"Resolution horizontal\", \"128O\" has characters after its "
          "number; only \"128\" is read"},
         [](const ConfigValues& c) { return c.resolutionHorizontal == 128; }},
        {"options.cfg",
         "Options\n\n- Resolution vertikal\n600\n",
         {"line 3: \"- Resolution vertikal\" is no key of this file and is ignored"},
         [](const ConfigValues& c) { return c.resolutionVertical == 480; }},
        {"options.cfg",
         "- Sound\nabc\n",
         {"line 2: the value of \"Sound\", \"abc\" holds no number"},
         [](const ConfigValues& c) { return c.sound == 0; }},
        {"options.cfg",
         "- Sound\n1.5\n",
         {"line 2: the value of \"Sound\", \"1.5\" has characters after its number; only \"1\""}},
        // A decimal comma.
        {"quarvale.cfg",
         "- water_min_speed\n0,35\n",
         {"line 2: the value of \"water_min_speed\", \"0,35\" has characters after its number; "
          "only \"0\" is read"},
         [](const ConfigValues& c) { return c.waterMinSpeed == 0.0f; }},
        {"quarvale.cfg",
         "- particleeffect smoke max frames\n6,8\n",
         {"line 2: the value of \"particleeffect smoke max frames\", \"6,8\" has characters after "
          "its number; only \"6\""}},
        {"options.cfg",
         "- target FPS\n59.94 fps\n",
         {"line 2: the value of \"target FPS\", \"59.94 fps\" has characters after its number; "
          "only \"59\" is read"},
         [](const ConfigValues& c) { return c.targetFPS == 59.0f; }},
        {"options.cfg",
         "- target FPS\n1e3\n",
         {"line 2: the value of \"target FPS\", \"1e3\" has characters after its number; only "
          "\"1\" is read"}},
        {"gadgets.cfg",
         "- maintool xpos\n0.5.\n- maintool xpso\n0.5\n- maintool visible\nja\n",
         {"line 2: the value of \"maintool xpos\", \"0.5.\" has characters after its number; only "
          "\"0.5\" is read",
          "line 3: \"- maintool xpso\" is no key of this file and is ignored",
          "line 6: the value of \"maintool visible\", \"ja\" holds no number and is read as 0"},
         [](const ConfigValues& c) { return c.mainToolConfig->_x == 0.5f; }},
        // A key line at the end, without its value line.
        {"quarvale.cfg",
         "- tilewidth\n32\n- tilewith",
         {"line 3: \"- tilewith\" is no key of this file and is ignored"}},
        // Slips of several kinds in one file: one warning, in the order of the lines.
        {"quarvale.cfg",
         "- tilewidht\n64\n- wind\nNW\n- tileheight\n16px\n",
         {"line 1: \"- tilewidht\" is no key", "line 4: the value of \"wind\"",
          "line 6: the value of \"tileheight\", \"16px\""}},
        // Read as they were meant.
        {"options.cfg",
         "- target FPS\n59.94\n",
         {},
         [](const ConfigValues& c) { return c.targetFPS == 59.0f; }},
        {"options.cfg", "- target FPS\n60.0000000\n", {}},
        {"options.cfg",
         "- target FPS\n$3C\n",
         {},
         [](const ConfigValues& c) { return c.targetFPS == 60.0f; }},
        {"quarvale.cfg", "- particleeffect smoke max frames\n6.8\n- minimap_alpha\n 5e-1 \n", {}},
        {"quarvale.cfg",
         "- tilewidth\n48 \t\n- tileheight\n  $20\n- wind\n%101\n",
         {},
         [](const ConfigValues& c) { return c.tileWidth == 48 && c.tileHeight == 32; }},
        {"options.cfg",
         "- Playername\n128O and more\n- gamma\n-5\n- Sound\n\n",
         {},
         [](const ConfigValues& c) { return c.playerName == "128O and more" && c.gamma == -5; }},
        // Keys as the reader matches them; comments; a value line that starts with "-".
        {"quarvale.cfg",
         "Tuning\n\n- TILEWIDTH\n40\n- scrollspeed of the view\n8\n"
         "Not a key: - wind\n- minimap_screenborderwidth\n-4\n",
         {},
         [](const ConfigValues& c) {
             // The "-4" after a key line is taken as that key's value, not as a key line. "Not a
             // key: - wind" does not start with "-" and is passed over silently, and "scrollspeed
             // of the view" still matches scrollspeed.
             return c.tileWidth == 40 && c.scrollSpeed == 8 && c.miniMapScreenBorderWidth == -4;
         }},
        {"options.cfg", "- Playername\n- Resolution vertikal\n", {}},
        {"gadgets.cfg", "- maintool visible\n1.0\n- hidetool ypos\n-0.5\n", {}},
        // A place that is no finite number is read as 0, and named.
        {"gadgets.cfg",
         "- textfieldtool xpos\nnan\n- textfieldtool ypos\n1e39\n- hidetool xpos\n-inf\n"
         "- hidetool ypos\n1e30\n",
         {"line 2: the value of \"textfieldtool xpos\", \"nan\" must be a finite number; 0 is "
          "taken",
          "line 4: the value of \"textfieldtool ypos\", \"1e39\" must be a finite number; 0 is "
          "taken",
          "line 6: the value of \"hidetool xpos\", \"-inf\" must be a finite number; 0 is taken"},
         [](const ConfigValues& c) {
             // 1e30 fits a float and is taken. nan, 1e39 (infinite once stored as a float) and
             // -inf each become 0.
             return c.textFieldToolConfig->_x == 0 && c.textFieldToolConfig->_y == 0 &&
                    c.hideToolConfig->_x == 0 && c.hideToolConfig->_y == 1e30f;
         }},
        // Key lines the reader takes, but written oddly: read all the same.
        {"quarvale.cfg",
         "Tuning\n\n-TILEWIDTH\n40\n--tileheight\n20\n- scrollspeed \n8\n"
         "- wind of the day\t\n2\n-minimap_alpha \n0.5\n",
         {"line 3: \"-TILEWIDTH\" has no blank after its \"-\"; it is read as a key all the same",
          "line 5: \"--tileheight\" has no blank after its \"-\"",
          "line 7: \"- scrollspeed \" ends in white space; it is read as a key all the same",
          "line 9: \"- wind of the day\\x09\" ends in white space",
          "line 11: \"-minimap_alpha \" has no blank after its \"-\" and ends in white space"},
         [](const ConfigValues& c) {
             // Upper case, a doubled "-", a missing blank, trailing blanks and a trailing tab all
             // still match, so each value lands in its key and only a slip is added to the
             // warning.
             return c.tileWidth == 40 && c.tileHeight == 20 && c.scrollSpeed == 8 && c.wind == 2 &&
                    c.miniMapAlpha == 0.5f;
         }},
        {"quarvale.cfg",
         "-\ttilewidth\n40\n",
         {"line 1: \"-\\x09tilewidth\" has a tab, not a blank, after its \"-\"; it is read as a "
          "key all the same"},
         [](const ConfigValues& c) { return c.tileWidth == 40; }},
        {"gadgets.cfg",
         "-maintool visible\n0\n",
         {"line 1: \"-maintool visible\" has no blank after its \"-\""},
         [](const ConfigValues& c) { return c.mainToolConfig->isVisible() == 0; }},
        // A marker as a value ends the head, the part of the file that is
        // read: the keys after it are lost.
        {"options.cfg",
         "- Playername\n>\n- Resolution horizontal\n800\n- Sound\n0\n",
         {"line 2: \">\" stands as a value and ends what is read of the file; the key lines "
          "after it are ignored (2)"},
         [](const ConfigValues& c) {
             // The ">" becomes the player name, and the two keys after it keep their built-in
             // values. The "(2)" in the message counts those ignored key lines.
             return c.playerName == ">" && c.resolutionHorizontal == 640 && c.sound == 1;
         }},
        {"quarvale.cfg",
         "- tilewidth\n<\n- tileheight\n8\n",
         {"line 2: \"<\" stands as a value and ends what is read of the file; the key lines "
          "after it are ignored (1)"},
         [](const ConfigValues& c) { return c.tileWidth == 32 && c.tileHeight == 16; }},
        {"gadgets.cfg",
         "- maintool xpos\n>\n- maintool visible\n0\n",
         {"line 2: \">\" stands as a value"},
         [](const ConfigValues& c) { return c.mainToolConfig->isVisible() == 1; }},
        // Nothing after it is lost.
        {"options.cfg",
         "- Sound\n0\n- Playername\n>\n",
         {},
         [](const ConfigValues& c) { return c.playerName == ">" && c.sound == 0; }},
        // Below its range: the built-in value is kept, and said so among the slips.
        {"options.cfg",
         "- Resolution horizontal\n-5\n- Resolution vertical\n600x\n",
         {"line 2: the value of \"Resolution horizontal\", \"-5\" must be from 1 to 16384; the "
          "built-in value 640 is kept",
          "line 4: the value of \"Resolution vertical\", \"600x\" has characters after its "
          "number"},
         [](const ConfigValues& c) {
             // -5 is below the range and keeps 640, while "600x" is read up to the "x" and gives
             // 600. Both slips share the one warning.
             return c.resolutionHorizontal == 640 && c.resolutionVertical == 600;
         }},
        // Outside its range and with characters after it: the range is what counts.
        {"quarvale.cfg",
         "- tilewidth\n99999px\n",
         {"line 2: the value of \"tilewidth\", \"99999px\" must be from 1 to 4096; the built-in "
          "value 32 is kept"},
         [](const ConfigValues& c) { return c.tileWidth == 32; }},
        // Only the head is read; what follows a marker is no key of this file.
        {"quarvale.cfg", "- tilewidth\n40\n>\n- tilewidht\n1\n<\n", {}},
        // A zero byte ends the value: named with what follows it, escaped, and
        // the numbers of the lines after it stay those of the file.
        {"options.cfg",
         "- Resolution horizontal\n800\0garbage\n- Sound\nx\n"s,
         {"line 2: the value of \"Resolution horizontal\", \"800\\x00garbage\" holds a zero "
          "byte, which ends the line there: only \"800\" is read",
          "line 4: the value of \"Sound\", \"x\" holds no number"},
         [](const ConfigValues& c) { return c.resolutionHorizontal == 800; }},
        {"options.cfg",
         "- Resolution horizontal\n\0\x01\xff"
         "800\n"s,
         {"line 2: the value of \"Resolution horizontal\", \"\\x00\\x01ÿ800\" holds a zero "
          "byte, which ends the line there: only \"\" is read, and that must be from 1 to "
          "16384; the built-in value 640 is kept"},
         [](const ConfigValues& c) { return c.resolutionHorizontal == 640; }},
        {"options.cfg",
         "- Playername\nAnna\0\0Berta\n"s,
         {"line 2: the value of \"Playername\", \"Anna\\x00\\x00Berta\" holds a zero byte, "
          "which ends the line there: only \"Anna\" is read"},
         [](const ConfigValues& c) { return c.playerName == "Anna"; }},
        {"gadgets.cfg",
         "- maintool xpos\nnan\0\n"s,
         {"line 2: the value of \"maintool xpos\", \"nan\\x00\" holds a zero byte, which ends "
          "the line there: only \"nan\" is read, and that must be a finite number; 0 is taken"},
         [](const ConfigValues& c) { return c.mainToolConfig->_x == 0; }},
        // A carriage return inside a line is dropped as the line is read,
        // and the line is quoted so, whatever the slip.
        {"quarvale.cfg",
         "-tile\rwidth\n40\n- tile\rwidht\n1\n",
         {"line 1: \"-tilewidth\" has no blank after its \"-\"; it is read as a key all the same",
          "line 3: \"- tilewidht\" is no key of this file and is ignored"},
         [](const ConfigValues& c) { return c.tileWidth == 40; }},
        {"options.cfg",
         "- Playername\n\r>\n- Sound\n0\n",
         {"line 2: \">\" stands as a value and ends what is read of the file; the key lines "
          "after it are ignored (1)"}},
        {"options.cfg",
         "- Resolution horizontal\n8\r00\0gar\rbage\n"s,
         {"line 2: the value of \"Resolution horizontal\", \"800\\x00garbage\" holds a zero "
          "byte, which ends the line there: only \"800\" is read"},
         [](const ConfigValues& c) { return c.resolutionHorizontal == 800; }},
        // A value quoted with the control bytes it holds escaped: they would
        // act on the terminal.
        {"options.cfg",
         "- Sound\n\x1b[31m\n",
         {"line 2: the value of \"Sound\", \"\\x1b[31m\" holds no number and is read as 0"},
         [](const ConfigValues& c) { return c.sound == 0; }},
    };
    // All three readers run on each case although only c.file exists, so the other two must stay
    // silent for the single-warning checks to hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetCityState();
        const std::string path = dir / c.file;
        WriteText(path, c.text);
        testing::internal::CaptureStderr();
        TConfig::ReadIn(dir.path());
        TSettings::ReadIn(dir.path());
        TGadgets::ReadIn(dir.path());
        const std::string log = testing::internal::GetCapturedStderr();
        std::remove(path.c_str());
        // The value check runs before the log checks, so a wrong reading is reported even when the
        // warning is right.
        if (c.read) {
            EXPECT_TRUE(c.read(Config()));
        }
        // Every warning about one file starts with this head, and told is where it begins in the
        // captured log.
        const std::string head = "warning: " + path + ": what may be typing slips: ";
        const size_t told = log.find(head);
        if (c.slips.empty()) {
            EXPECT_EQ(log.find("typing slips"), std::string::npos) << log;
            continue;
        }
        ASSERT_NE(told, std::string::npos) << log;
        // No second "typing slips" may follow the head: there is one warning per file, however
        // many slips it holds.
        EXPECT_EQ(log.find("typing slips", told + head.size()), std::string::npos) << log;
        // The warning runs to the first newline after its head, and the slips are looked for only
        // within that line.
        const std::string line = log.substr(told, log.find('\n', told) - told);
        size_t after = 0;
        // Each slip is searched for from where the previous one ended, so the slips must appear in
        // the listed order. On a miss, after stays where it was, so the later slips are still
        // checked.
        for (const std::string& slip : c.slips) {
            const size_t at = line.find(slip, after);
            EXPECT_NE(at, std::string::npos) << slip << " in " << line;
            if (at != std::string::npos) after = at + slip.size();
        }
        // Slips are joined by "; line ", so splitting on it gives one piece per slip. This checks
        // that no slip beyond the listed ones was named.
        EXPECT_EQ(platform::Split(line, "; line ").size(), c.slips.size()) << line;
    }
}

// What stands in the place of a settings file and cannot be read is named for
// what it is, and the built-in values stay; a missing file keeps them
// without a word.
TEST_F(ConfigFiles, SettingsThatAreNoRegularFileAreNamedForWhatTheyAre)
{
    // make turns path into the kind of object under test and reports whether that worked. why is
    // the reason the warning must give, empty when nothing may be said.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
        std::string why;  // empty: nothing said
    };
    // The link to /dev/null is followed, so the reader sees the device itself. The last link
    // points into dir at a name that is never created.
    const Case cases[] = {
        {"missing", [](const std::string&) { return true; }, ""},
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
         "it is a folder, not a regular file"},
        {"named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
         "it is a named pipe, not a regular file"},
        {"device", [](const std::string& path) { return symlink("/dev/null", path.c_str()) == 0; },
         "it is a device, not a regular file"},
        {"link to nothing",
         [this](const std::string& path) {
             return symlink((dir / "gone").c_str(), path.c_str()) == 0;
         },
         "it is a link to " + (dir / "gone") + ", which does not exist"},
    };
    for (const Case& c : cases) {
        // Each kind is placed once as the tuning file and once as the options file; gadgets.cfg is
        // not tried here.
        for (const char* name : {"quarvale.cfg", "options.cfg"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + name);
            ResetCityState();
            const std::string path = dir / name;
            ASSERT_TRUE(c.make(path));
            testing::internal::CaptureStderr();
            EXPECT_EQ(TConfig::ReadIn(dir.path()), 0);
            EXPECT_EQ(TSettings::ReadIn(dir.path()), 0);
            const std::string log = testing::internal::GetCapturedStderr();
            // std::filesystem::remove deletes a link itself rather than its target, and also
            // removes an empty folder, so the next case starts from a free name.
            std::filesystem::remove(path);
            ExpectBuiltIn();
            if (c.why.empty())
                EXPECT_EQ(log, "");
            else
                EXPECT_EQ(log,
                          "warning: " + path + " is not read: " + c.why + "; the defaults stay\n");
        }
    }
}

// The files that come with the game are read without a word.
TEST_F(ConfigFiles, ShippedFilesAreReadSilently)
{
    // The shipped files must produce no warning at all: every key line in them matches, and every
    // value reads cleanly and lies in its range.
    const std::string shipped = std::string(QV_SOURCE_DIR) + "/cfg";
    testing::internal::CaptureStderr();
    TConfig::ReadIn(shipped);
    TSettings::ReadIn(shipped);
    EXPECT_EQ(TGadgets::ReadIn(shipped), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file full of slips is told in one line that names the first few.
TEST_F(ConfigFiles, ManySlipsAreToldInOneLine)
{
    std::string text;
    for (int i = 0; i < 500; ++i) text += "- key " + std::to_string(i) + "\n1\n";
    WriteText(dir / "options.cfg", text);
    testing::internal::CaptureStderr();
    TSettings::ReadIn(dir.path());
    const std::string log = testing::internal::GetCapturedStderr();
    // Splitting on newline gives the warning plus the empty piece after its final newline, which
    // means exactly one line.
    EXPECT_EQ(platform::Split(log, "\n").size(), 2u) << log.substr(0, 2000);
    EXPECT_NE(log.find("line 19: \"- key 9\" is no key of this file and is ignored; and 490 more"),
              std::string::npos)
        << log.substr(0, 2000);
}

TEST_F(ConfigFiles, EveryBuiltInValueLiesInItsRange)
{
    for (const ConfigKey& k : kFileKeys) {
        // builtIn holds the key's own default. Int and float defaults must lie within low and
        // high, so the range tables and the defaults agree; text values are skipped.
        if (const int* i = std::get_if<int>(&k.builtIn)) {
            EXPECT_GE(*i, k.low) << k.key;
            EXPECT_LE(*i, k.high) << k.key;
        } else if (const float* f = std::get_if<float>(&k.builtIn)) {
            EXPECT_GE(*f, k.low) << k.key;
            EXPECT_LE(*f, k.high) << k.key;
        }
    }
}

// The largest tile sizes the files may give still load the map's images with
// every size and handle computed within the integers (the sanitizers check);
// sizes beyond the integers' reach keep the built-in ones.
TEST_F(ConfigFiles, TileSizesAtAndBeyondTheirRangeLoadTheImages)
{
    citymap_test::InProgramFolder folder;
    // Graphics are opened before the layers prepare their images, and closed at the end after a
    // last reset.
    ASSERT_TRUE(platform::OpenGraphics(320, 240)) << platform::GraphicsError();
    struct Case {
        std::string width, height;  // in the file
        int tileWidth, tileHeight;  // taken
    };
    // Worked: 1073741825 is above 4096, so 32 is kept, and doubling it would give 2147483650,
    // beyond an int. 715827883 is kept out likewise, since tripling it gives 2147483649. 4096 is
    // the largest size taken, and both layers must still prepare with it.
    const Case cases[] = {
        {"1073741825", "16", 32, 16},  // 2 x width, for the crane strips, passes the integers
        {"32", "715827883", 32, 16},   // 3 x height, for the river banks, passes them
        {"4096", "4096", 4096, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + " x " + c.height);
        ResetCityState();
        WriteText(dir / "quarvale.cfg",
                  "- tilewidth\n" + c.width + "\n- tileheight\n" + c.height + "\n");
        testing::internal::CaptureStderr();
        TConfig::ReadIn(dir.path());
        testing::internal::GetCapturedStderr();
        // The images are not made for such tiles; their complaints are not the point.
        const platform::LogLevel level = platform::GetLogLevel();
        // Logging is switched off only around Prepare, and the old level is put back so later
        // tests still log.
        platform::SetLogLevel(platform::LogLevel::Off);
        TBuildingLayer::Prepare();
        TGroundLayer::Prepare();
        platform::SetLogLevel(level);
        EXPECT_EQ(Config().tileWidth, c.tileWidth);
        EXPECT_EQ(Config().tileHeight, c.tileHeight);
    }
    ResetCityState();
    platform::CloseGraphics();
}

TEST_F(ConfigFiles, GadgetFileChangesOnlyWhatItNames)
{
    // Only two keys are given, so every other placement field must keep its built-in value.
    WriteText(dir / "gadgets.cfg", "- maintool visible\n0\n- hidetool xpos\n0.25\n");
    EXPECT_EQ(TGadgets::ReadIn(dir.path()), 1);
    EXPECT_EQ(Config().mainToolConfig->isVisible(), 0);
    EXPECT_EQ(Config().mainToolConfig->_x, 0.5f);
    EXPECT_EQ(Config().mainToolConfig->_y, 0.8f);
    EXPECT_EQ(Config().hideToolConfig->_x, 0.25f);
    EXPECT_EQ(Config().hideToolConfig->_y, 0.2f);
    EXPECT_EQ(Config().multiFunctionalToolConfig->_x, 0.15f);

    struct Case {
        std::string text;
        int visible;
    };
    // visible reads a decimal and cuts it toward zero, so 1.9 is 1 and -0.5 is 0. Text, an empty
    // line and nan give 0, and 1e30 saturates to the largest int rather than wrapping.
    const Case cases[] = {
        {"1", 1}, {"1.0", 1}, {"1.9", 1}, {"-0.5", 0},
        {"", 0},  {"yes", 0}, {"nan", 0}, {"1e30", std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        // Each case writes over the previous file, and Config() is not reset between cases, so
        // only buildtool visible may change.
        WriteText(dir / "gadgets.cfg", "- buildtool visible\n" + c.text + "\n");
        TGadgets::ReadIn(dir.path());
        EXPECT_EQ(Config().buildToolConfig->isVisible(), c.visible) << c.text;
    }
}

TEST_F(ConfigFiles, SaveWritesSixtyCrLfLines)
{
    // Ten placements, three keys each, and a key line plus a value line per key give 60 lines.
    // Values are written with nine decimals, so 0.15f prints as 0.150000006.
    ASSERT_EQ(TGadgets::Save(dir.path()), 1);
    auto bytes = platform::ReadWholeFile(dir / "gadgets.cfg");
    ASSERT_TRUE(bytes);
    std::vector<std::string> lines = SplitCrLf(*bytes);
    ASSERT_EQ(lines.size(), 60u);
    const std::vector<std::string> head = {
        "- textfieldtool xpos",    "0.500000000", "- textfieldtool ypos",       "0.500000000",
        "- textfieldtool visible", "0",           "- multifunctionaltool xpos", "0.150000006",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), head);
    EXPECT_EQ(lines[54], "- buildingtool xpos");
    EXPECT_EQ(lines[57], "0.219999999");
    EXPECT_EQ(lines[59], "1");

    // The shipped file holds the same lines.
    auto shipped = platform::ReadWholeFile(std::string(QV_SOURCE_DIR) + "/cfg/gadgets.cfg");
    ASSERT_TRUE(shipped);
    // TPluginReader::read gives the file's lines in line, so the shipped gadgets.cfg must equal,
    // line for line, what Save writes from the built-in values.
    auto shippedReader = TPluginReader::read(std::string(QV_SOURCE_DIR) + "/cfg/gadgets.cfg");
    ASSERT_TRUE(shippedReader);
    EXPECT_EQ(shippedReader->line, lines);
}

TEST_F(ConfigFiles, SavedPlacementsReadBackBitExactly)
{
    // Values that are hard to print and read back: a third and a seventh, a tiny 1e-7, the float
    // just below 1, and one near the smallest normal float.
    const float odd[] = {0.1f / 3.0f, 1e-7f,    -0.05f, 0.999999940f, 1.0f / 7.0f,
                         123456.789f, 3.0e-38f, 0.15f,  2.0f / 3.0f,  -1.0f};
    std::vector<std::pair<float, float>> placed;
    int i = 0;
    for (auto member : kPlacements) {
        TGadgetConfig& g = *(Config().*member);
        // Set takes pixels and a screen size and stores fractions, so the stored _x is odd[i]
        // times 1280 divided by 1280 after rounding, not always odd[i] itself. placed keeps the
        // stored values, which must come back bit for bit. odd[9 - i] takes y's values from the
        // other end of the array, and visible alternates 0 and 1.
        g.Set(odd[i] * 1280.0f, odd[9 - i] * 720.0f, 1280, 720);
        g.setVisible(i % 2);
        placed.emplace_back(g._x, g._y);
        ++i;
    }
    ASSERT_EQ(TGadgets::Save(dir.path()), 1);
    // The reset between Save and ReadIn leaves the file as the only source of the values.
    ResetCityState();
    ASSERT_EQ(TGadgets::ReadIn(dir.path()), 1);
    i = 0;
    for (auto member : kPlacements) {
        const TGadgetConfig& g = *(Config().*member);
        EXPECT_EQ(g._x, placed[i].first) << g._fieldname;
        EXPECT_EQ(g._y, placed[i].second) << g._fieldname;
        EXPECT_EQ(g.isVisible(), i % 2) << g._fieldname;
        ++i;
    }
}

TEST_F(ConfigFiles, SaveIntoMissingFolderWritesNothing)
{
    // Save returns 0 and creates neither the folder nor any file in dir.
    EXPECT_EQ(TGadgets::Save(dir / "cfg"), 0);
    EXPECT_EQ(platform::FileType(dir / "cfg"), platform::FILETYPE_NONE);
    EXPECT_EQ(platform::ReadDir(dir.path())->size(), 0u);
}

TEST_F(ConfigFiles, FilesLargerThanAnyConfigurationAreNotRead)
{
    // A first key that would change a value, then comment lines up to the size.
    auto file = [](const std::string& key, const std::string& value, size_t size) {
        // Builds a file of exactly size bytes: the key and value lines, then 99-character comment
        // lines with CR LF (101 bytes each) while a whole one fits, then 'x' padding up to size
        // with no line end.
        std::string text = "- " + key + "\r\n" + value + "\r\n";
        const std::string comment(99, 'x');
        while (text.size() + comment.size() + 2 <= size) text += comment + "\r\n";
        text.resize(size, 'x');
        return text;
    };
    // The limit is 1 MiB, or 1048576 bytes; one byte more must not be read.
    constexpr size_t kLimit = 1 << 20;
    WriteText(dir / "quarvale.cfg", file("tilewidth", "64", kLimit + 1));
    WriteText(dir / "options.cfg", file("Resolution horizontal", "800", kLimit + 1));
    WriteText(dir / "gadgets.cfg", file("maintool visible", "0", kLimit + 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(TConfig::ReadIn(dir.path()), 0);
    EXPECT_EQ(TSettings::ReadIn(dir.path()), 0);
    EXPECT_EQ(TGadgets::ReadIn(dir.path()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    ExpectBuiltIn();
    // Each file's warning gives its path and its size, 1048577 bytes.
    for (const char* name : {"quarvale.cfg", "options.cfg", "gadgets.cfg"})
        EXPECT_NE(log.find(dir / name + " is not read: 1048577 bytes"), std::string::npos)
            << name << " in " << log;

    // A file of exactly the limit is still read.
    WriteText(dir / "quarvale.cfg", file("tilewidth", "64", kLimit));
    WriteText(dir / "options.cfg", file("Resolution horizontal", "800", kLimit));
    WriteText(dir / "gadgets.cfg", file("maintool visible", "0", kLimit));
    testing::internal::CaptureStderr();
    TConfig::ReadIn(dir.path());
    TSettings::ReadIn(dir.path());
    // At exactly the limit, all three files are read silently and their first keys take effect.
    EXPECT_EQ(TGadgets::ReadIn(dir.path()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Config().tileWidth, 64);
    EXPECT_EQ(Config().resolutionHorizontal, 800);
    EXPECT_EQ(Config().mainToolConfig->isVisible(), 0);
}

TEST_F(ConfigFiles, LayoutSavedByOtherEditorsIsReadWhole)
{
    struct Case {
        std::string bytes;
        const char* what;
    };
    // A UTF-8 byte order mark and CR-only line ends are both accepted, the last line even without
    // an end. Such a file counts as a layout, so Save writes over it silently with no .bak copy.
    const Case cases[] = {
        {"\xEF\xBB\xBF- textfieldtool xpos\r\n0.25\r\n- maintool visible\r\n0\r\n",
         "byte order mark"},
        {"- textfieldtool xpos\r0.25\r- maintool visible\r0\r", "CR line ends"},
        {"\xEF\xBB\xBF- textfieldtool xpos\r0.25\r- maintool visible\r0", "both"},
    };
    for (const Case& c : cases) {
        ResetCityState();
        WriteText(dir / "gadgets.cfg", c.bytes);
        EXPECT_EQ(TGadgets::ReadIn(dir.path()), 1);
        EXPECT_EQ(Config().textFieldToolConfig->_x, 0.25f) << c.what;
        EXPECT_EQ(Config().mainToolConfig->isVisible(), 0) << c.what;
        // Read as a layout, so saved over in place with nothing kept aside.
        testing::internal::CaptureStderr();
        EXPECT_EQ(TGadgets::Save(dir.path()), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(platform::FileType(dir / "gadgets.cfg.bak"), platform::FILETYPE_NONE) << c.what;
    }
}

TEST_F(ConfigFiles, LayoutFileThatIsNoLayoutIsKeptBeforeTheSave)
{
    // UTF-16 little-endian: the FF FE mark, then each ASCII byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("- maintool visible\r\n0\r\n")) utf16 += std::string{ch, '\0'};
    std::string large = "- maintool visible\r\n0\r\n";
    // One byte over the 1 MiB limit, padded with '#'.
    large.resize((1 << 20) + 1, '#');
    struct Case {
        std::string bytes;
        const char* what;
    };
    const Case cases[] = {
        {utf16, "UTF-16"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "an image"},
        {"maintool visible = 0\n", "another format"},
        {large, "too large"},
    };
    for (const Case& c : cases) {
        ResetCityState();
        // Any .bak left by the previous case is removed, so each case's copy is checked on its
        // own.
        std::remove((dir / "gadgets.cfg.bak").c_str());
        WriteText(dir / "gadgets.cfg", c.bytes);
        testing::internal::CaptureStderr();
        TGadgets::ReadIn(dir.path());
        EXPECT_EQ(TGadgets::Save(dir.path()), 1) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        // Save names the backup in its message, the backup holds the old bytes unchanged, and
        // gadgets.cfg is a full fresh layout of 60 lines.
        EXPECT_NE(log.find(dir / "gadgets.cfg.bak"), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(platform::ReadWholeFile(dir / "gadgets.cfg.bak"), c.bytes) << c.what;
        auto saved = platform::ReadWholeFile(dir / "gadgets.cfg");
        ASSERT_TRUE(saved);
        EXPECT_EQ(SplitCrLf(*saved).size(), 60u) << c.what;
    }

    // An empty file holds nothing worth keeping.
    std::remove((dir / "gadgets.cfg.bak").c_str());
    // An empty gadgets.cfg is replaced without a backup.
    WriteText(dir / "gadgets.cfg", "");
    EXPECT_EQ(TGadgets::Save(dir.path()), 1);
    EXPECT_EQ(platform::FileType(dir / "gadgets.cfg.bak"), platform::FILETYPE_NONE);
}

TEST_F(ConfigFiles, EveryLayoutThatIsNoLayoutIsKeptBesideTheOnesKeptBefore)
{
    // One bad layout per run: each is kept under the next free name, and
    // nothing kept before is replaced.
    const struct {
        std::string bytes;
        std::string keptAs;
    } runs[] = {
        {"first run: no layout\n", "gadgets.cfg.bak"},
        {"second run: no layout\n", "gadgets.cfg.bak.1"},
        // A link to nothing takes its name too.
        {"third run: no layout\n", "gadgets.cfg.bak.3"},
    };
    // A link to nothing holds the name .bak.2 before the runs start, so the third run must skip
    // past it to .bak.3.
    ASSERT_EQ(symlink("nowhere", (dir / "gadgets.cfg.bak.2").c_str()), 0);
    for (const auto& run : runs) {
        ResetCityState();
        WriteText(dir / "gadgets.cfg", run.bytes);
        testing::internal::CaptureStderr();
        TGadgets::ReadIn(dir.path());
        EXPECT_EQ(TGadgets::Save(dir.path()), 1) << run.keptAs;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("it is kept as " + (dir / run.keptAs)), std::string::npos) << log;
        EXPECT_EQ(platform::ReadWholeFile(dir / run.keptAs), run.bytes);
    }
    // The earlier backups still hold their own runs' bytes, and the link is still a link.
    EXPECT_EQ(platform::ReadWholeFile(dir / "gadgets.cfg.bak"), runs[0].bytes);
    EXPECT_EQ(platform::ReadWholeFile(dir / "gadgets.cfg.bak.1"), runs[1].bytes);
    EXPECT_TRUE(platform::IsSymbolicLink(dir / "gadgets.cfg.bak.2"));

    // With every name taken the bad layout stays where it is, unsaved over.
    for (int n = 4; n <= 99; ++n) WriteText(dir / ("gadgets.cfg.bak." + std::to_string(n)), "kept");
    WriteText(dir / "gadgets.cfg", "yet another run\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(TGadgets::Save(dir.path()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Layout not saved: " + (dir / "gadgets.cfg")), std::string::npos) << log;
    EXPECT_NE(log.find("are all taken"), std::string::npos) << log;
    EXPECT_EQ(platform::ReadWholeFile(dir / "gadgets.cfg"), "yet another run\n");
    EXPECT_EQ(platform::ReadWholeFile(dir / "gadgets.cfg.bak.99"), "kept");
}

TEST_F(ConfigFiles, LayoutThatCannotBeSavedSaysWhy)
{
    struct Case {
        std::string folder;
        std::string reason;
    };
    ASSERT_EQ(mkdir((dir / "shadowed").c_str(), 0755), 0);
    // A folder named gadgets.cfg stands where the layout would go.
    ASSERT_EQ(mkdir((dir / "shadowed/gadgets.cfg").c_str(), 0755), 0);
    const Case cases[] = {
        {dir / "missing", dir / "missing does not exist"},
        {dir / "shadowed", dir / "shadowed/gadgets.cfg is a folder"},
    };
    // Each reason must appear in the log together with the "Layout not saved to" message for its
    // folder.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(TGadgets::Save(c.folder), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Layout not saved to " + c.folder + "/gadgets.cfg"), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

TEST_F(ConfigFiles, GermanLocaleChangesNothing)
{
    // 0.125 read only up to a decimal comma would give 0, so a locale-dependent parse would fail
    // these checks.
    WriteText(dir / "quarvale.cfg", "- water_texture02_speed\n0.125\n- tilewidth\n48\n");
    WriteText(dir / "options.cfg", "- target FPS\n59.94\n");
    WriteText(dir / "gadgets.cfg", "- maintool xpos\n0.375\n");

    GermanLocale german;
    // Without a German locale, the checks below still run, in the C locale.
    if (!german.active()) GTEST_LOG_(INFO) << "no German locale available; checked in C only";
    if (german.active()) {
        char comma[8];
        // Shows the locale switch took effect before the readers run.
        std::snprintf(comma, sizeof comma, "%.1f", 0.5);
        EXPECT_STREQ(comma, "0,5");  // the C library now writes decimal commas
    }
    EXPECT_EQ(TConfig::ReadIn(dir.path()), 0);
    EXPECT_EQ(TSettings::ReadIn(dir.path()), 0);
    EXPECT_EQ(TGadgets::ReadIn(dir.path()), 1);
    EXPECT_EQ(Config().waterTexture02Speed, 0.125f);
    EXPECT_EQ(Config().tileWidth, 48);
    EXPECT_EQ(Config().targetFPS, 59.0f);
    EXPECT_EQ(Config().mainToolConfig->_x, 0.375f);
    // smokeSpeedYMax is not in any file, so its built-in value must also come out exact under the
    // locale.
    EXPECT_EQ(Config().smokeSpeedYMax, 0.7f);  // the default text passes through the locale too

    ASSERT_EQ(TGadgets::Save(dir.path()), 1);
    auto lines = SplitCrLf(*platform::ReadWholeFile(dir / "gadgets.cfg"));
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines[1], "0.500000000");
    EXPECT_EQ(lines[37], "0.375000000");
}

TEST(TGadgetConfig, StoresFractionsOfTheScreen)
{
    // Create takes a pixel position and a screen size: 320 / 640 gives 0.5 and 120 / 480 gives
    // 0.25.
    auto g = TGadgetConfig::Create("panel", 320.0f, 120.0f, 640, 480, 1);
    EXPECT_EQ(g->_fieldname, "panel");
    EXPECT_EQ(g->_x, 0.5f);
    EXPECT_EQ(g->_y, 0.25f);
    EXPECT_EQ(g->isVisible(), 1);
    float x = 0, y = 0;
    // Get scales the fractions to another screen: 0.5 × 1920 = 960 and 0.25 × 1080 = 270.
    g->Get(x, y, 1920, 1080);
    EXPECT_EQ(x, 960.0f);
    EXPECT_EQ(y, 270.0f);
    // SetX stores 100 / 800 = 0.125, and GetX on a 1600-wide screen gives back 200.
    g->SetX(100.0f, 800);
    EXPECT_EQ(g->GetX(1600), 200.0f);
    g->setVisible(0);
    EXPECT_EQ(g->isVisible(), 0);

    // On a new reader the first key goes after the scope's "<" (the end of
    // the text), the later ones before it; all three read back from scope 2.
    auto reader = TPluginReader::Create();
    // xpos is written first, so in the expected lines it stands last, after the closing "<".
    g->writeToPluginReader(*reader, 2);
    EXPECT_EQ(reader->line, (std::vector<std::string>{">", "<", ">", "- panel ypos", "0.250000000",
                                                      "- panel visible", "0", "<", "- panel xpos",
                                                      "0.125000000"}));
    auto copy = TGadgetConfig::Create("panel", 0, 0, 1, 1, 1);
    // Reading scope 2 back into a fresh gadget restores all three values.
    copy->reLoadFromPluginReader(*reader, 2);
    EXPECT_EQ(copy->_x, 0.125f);
    EXPECT_EQ(copy->_y, 0.25f);
    EXPECT_EQ(copy->isVisible(), 0);
    // Reading scope 1 leaves _x at 0.125.
    copy->reLoadFromPluginReader(*reader, 1);
    EXPECT_EQ(copy->_x, 0.125f);
}
