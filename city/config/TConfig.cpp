/*
 * Holds the one process-wide set of configuration values and the table of tuning keys for
 * "quarvale.cfg". Config() hands out a function-local static, and its constructor fills it from
 * this file's table first and then from the options table through SetBuiltIn. ReadIn joins the
 * folder and file name and reads the file. When a reader comes back, it overwrites the keys the
 * file names, in table order, directly in that shared object. A missing or unreadable file leaves
 * every built-in value in place, and ReadIn returns 0 in both cases.
 */
#include "city/config/TConfig.h"

#include "city/config/ConfigField.h"
#include "city/config/TSettings.h"
#include "city/plugins/reader/TPluginReader.h"

namespace {

ConfigValues& Values()
{
    // Built on the first call, so any code that calls Config(), even during another file's static
    // initialization, finds it already constructed.
    static ConfigValues values;
    return values;
}

}  // namespace

ConfigValues& Config()
{
    return Values();
}

namespace {

using C = ConfigValues;
using R = ConfigRead;

// Tile sizes divide, so they must be at least 1; up to this many pixels, far
// beyond any real tile, every image size and position worked out from them
// stays well within the integers.
constexpr double kMaxTileSize = 4096;

// Each entry gives the key, the member it sets, the built-in value, the read rule and an optional
// range. Entries without a range accept anything their type holds. For smokeMaxFrames, "8.9" gives
// 8 under the truncating rule.
constexpr ConfigKey kTuningKeys[] = {
    {"tilewidth", &C::tileWidth, 32, R::Plain, 1, kMaxTileSize},
    {"tileheight", &C::tileHeight, 16, R::Plain, 1, kMaxTileSize},
    {"scrollspeed", &C::scrollSpeed, 16},
    {"tree percentage", &C::treePercentage, 10},
    {"particleeffect smoke speedy min", &C::smokeSpeedYMin, 0.25f},
    {"particleeffect smoke speedy max", &C::smokeSpeedYMax, 0.7f},
    {"particleeffect smoke max frames", &C::smokeMaxFrames, 8, R::Truncated},
    {"particleeffect smoke startvariation x min", &C::smokeStartVariationXMin, 2.0f},
    {"particleeffect smoke startvariation x max", &C::smokeStartVariationXMax, 4.0f},
    {"particleeffect smoke variation x min", &C::smokeVariationXMin, 0.015f},
    {"particleeffect smoke variation x max", &C::smokeVariationXMax, 0.1f},
    {"particleeffect smoke change frame speed min", &C::smokeChangeFrameSpeedMin, 0.03f},
    {"particleeffect smoke change frame speed max", &C::smokeChangeFrameSpeedMax, 0.07f},
    {"wind", &C::wind, 1},
    {"wind_dir", &C::windDir, 3},
    {"wind_dir_timer_min", &C::windDirTimerMin, 120000},
    {"wind_dir_timer_max", &C::windDirTimerMax, 360000},
    {"wind_power_max", &C::windPowerMax, 3.0f},
    {"wind_power_timer_min", &C::windPowerTimerMin, 30000},
    {"wind_power_timer_max", &C::windPowerTimerMax, 90000},
    {"water_min_speed", &C::waterMinSpeed, 0.3f},
    {"water_max_speed", &C::waterMaxSpeed, 0.4f},
    {"water_timer_imagechangemin", &C::waterTimerImageChangeMin, 250},
    {"water_timer_imagechangemax", &C::waterTimerImageChangeMax, 1000},
    {"water_generatetimermin", &C::waterGenerateTimerMin, 4000},
    {"water_generatetimermax", &C::waterGenerateTimerMax, 10000},
    {"water_tile_timer_imagechangemin", &C::waterTileTimerImageChangeMin, 1000},
    {"water_tile_timer_imagechangemax", &C::waterTileTimerImageChangeMax, 10000},
    {"water_texture01_speed", &C::waterTexture01Speed, 0.4f},
    {"water_texture02_speed", &C::waterTexture02Speed, 0.26f},
    {"minimap_alpha", &C::miniMapAlpha, 0.99f},
    {"minimap_screenborderwidth", &C::miniMapScreenBorderWidth, 4},
    {"minimap_screenbordercolorr", &C::miniMapScreenBorderColorR, 155},
    {"minimap_screenbordercolorg", &C::miniMapScreenBorderColorG, 155},
    {"minimap_screenbordercolorb", &C::miniMapScreenBorderColorB, 155},
};
// Each built-in must have its field's type: writing 32 instead of 32.0f for a float member makes
// the int alternative differ from the float field's index, and compilation stops.
static_assert(BuiltInsMatch(kTuningKeys));

}  // namespace

ConfigValues::ConfigValues()
{
    // The tuning table runs first and the options table second. The shown tables set different
    // members, and the fixed values and panel placements already hold their member initializers
    // when this body runs.
    SetBuiltIn(TConfig::Keys(), *this);
    SetBuiltIn(TSettings::Keys(), *this);
}

std::span<const ConfigKey> TConfig::Keys()
{
    return kTuningKeys;
}

int TConfig::ReadIn(const std::string& folder)
{
    const std::string path = folder + "/" + "quarvale.cfg";
    const ConfigFile file = ReadConfigFile(path);
    // No reader means the file is missing or was refused with a warning; nothing changes, and the
    // result is 0 as on success.
    if (!file.reader) return 0;
    ReadConfigKeys(file, path, Keys(), Config());
    return 0;
}
