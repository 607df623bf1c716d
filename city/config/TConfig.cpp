#include "city/config/TConfig.h"

#include "city/config/ConfigField.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Log.h"

namespace {

ConfigValues& Values()
{
    static ConfigValues values;
    return values;
}

// A size used as a divisor must stay positive: a bad value keeps the old one.
void KeepPositive(const char* key, int& value, int before)
{
    if (value >= 1) return;
    platform::LogWarning(std::string("Configuration: \"") + key +
                         "\" must be at least 1, keeping " + platform::IntToText(before));
    value = before;
}

}  // namespace

ConfigValues& Config()
{
    return Values();
}

void ResetConfig()
{
    Values() = ConfigValues();
}

int TConfig::ReadIn(const std::string& folder)
{
    auto reader = TPluginReader::read(folder + "/" + "quarvale.cfg");
    if (!reader) return 0;
    const TPluginReader& r = *reader;
    ConfigValues& c = Config();

    int tileWidth = c.tileWidth;
    int tileHeight = c.tileHeight;
    ReadIntField(r, "tilewidth", c.tileWidth);
    ReadIntField(r, "tileheight", c.tileHeight);
    KeepPositive("tilewidth", c.tileWidth, tileWidth);
    KeepPositive("tileheight", c.tileHeight, tileHeight);
    ReadIntField(r, "scrollspeed", c.scrollSpeed);
    ReadIntField(r, "tree percentage", c.treePercentage);
    ReadFloatField(r, "particleeffect smoke speedy min", c.smokeSpeedYMin);
    ReadFloatField(r, "particleeffect smoke speedy max", c.smokeSpeedYMax);
    ReadTruncatedField(r, "particleeffect smoke max frames", c.smokeMaxFrames);
    ReadFloatField(r, "particleeffect smoke startvariation x min", c.smokeStartVariationXMin);
    ReadFloatField(r, "particleeffect smoke startvariation x max", c.smokeStartVariationXMax);
    ReadFloatField(r, "particleeffect smoke variation x min", c.smokeVariationXMin);
    ReadFloatField(r, "particleeffect smoke variation x max", c.smokeVariationXMax);
    ReadFloatField(r, "particleeffect smoke change frame speed min", c.smokeChangeFrameSpeedMin);
    ReadFloatField(r, "particleeffect smoke change frame speed max", c.smokeChangeFrameSpeedMax);
    ReadIntField(r, "wind", c.wind);
    ReadIntField(r, "wind_dir", c.windDir);
    ReadIntField(r, "wind_dir_timer_min", c.windDirTimerMin);
    ReadIntField(r, "wind_dir_timer_max", c.windDirTimerMax);
    ReadFloatField(r, "wind_power_max", c.windPowerMax);
    ReadIntField(r, "wind_power_timer_min", c.windPowerTimerMin);
    ReadIntField(r, "wind_power_timer_max", c.windPowerTimerMax);
    ReadFloatField(r, "water_min_speed", c.waterMinSpeed);
    ReadFloatField(r, "water_max_speed", c.waterMaxSpeed);
    ReadIntField(r, "water_timer_imagechangemin", c.waterTimerImageChangeMin);
    ReadIntField(r, "water_timer_imagechangemax", c.waterTimerImageChangeMax);
    ReadIntField(r, "water_generatetimermin", c.waterGenerateTimerMin);
    ReadIntField(r, "water_generatetimermax", c.waterGenerateTimerMax);
    ReadIntField(r, "water_tile_timer_imagechangemin", c.waterTileTimerImageChangeMin);
    ReadIntField(r, "water_tile_timer_imagechangemax", c.waterTileTimerImageChangeMax);
    ReadFloatField(r, "water_texture01_speed", c.waterTexture01Speed);
    ReadFloatField(r, "water_texture02_speed", c.waterTexture02Speed);
    ReadFloatField(r, "minimap_alpha", c.miniMapAlpha);
    ReadIntField(r, "minimap_screenborderwidth", c.miniMapScreenBorderWidth);
    ReadIntField(r, "minimap_screenbordercolorr", c.miniMapScreenBorderColorR);
    ReadIntField(r, "minimap_screenbordercolorg", c.miniMapScreenBorderColorG);
    ReadIntField(r, "minimap_screenbordercolorb", c.miniMapScreenBorderColorB);
    return 0;
}

int TSettings::ReadIn(const std::string& folder)
{
    auto reader = TPluginReader::read(folder + "/options.cfg");
    if (!reader) return 0;
    const TPluginReader& r = *reader;
    ConfigValues& c = Config();

    int resolutionHorizontal = c.resolutionHorizontal;
    int resolutionVertical = c.resolutionVertical;
    ReadIntField(r, "Language", c.language);
    ReadIntField(r, "Graphic-Mode", c.graphicMode);
    ReadIntField(r, "Resolution horizontal", c.resolutionHorizontal);
    ReadIntField(r, "Resolution vertical", c.resolutionVertical);
    KeepPositive("Resolution horizontal", c.resolutionHorizontal, resolutionHorizontal);
    KeepPositive("Resolution vertical", c.resolutionVertical, resolutionVertical);
    ReadIntField(r, "Save Highscore", c.saveHighscore);
    ReadTextField(r, "Playername", c.playerName);
    ReadIntField(r, "Sound", c.sound);
    ReadIntField(r, "Show FPS and Version", c.showFPSAndVersion);
    ReadIntField(r, "Show Debug-Info", c.showDebugInfo);
    ReadIntField(r, "Startmenue", c.startMenu);
    ReadIntField(r, "Check update", c.checkUpdate);
    ReadIntField(r, "show tooltips", c.showTooltips);
    ReadIntField(r, "gamma", c.gamma);
    ReadIntField(r, "cheatmodus", c.cheatMode);
    ReadIntField(r, "details particles", c.detailsParticles);
    ReadIntField(r, "show water image change", c.showWaterImageChange);
    ReadIntField(r, "show water animation", c.showWaterAnimation);
    ReadIntField(r, "scroll with mouse", c.scrollWithMouse);
    // Written as a decimal ("60.0000000") but read with the integer rule, so
    // "59.94" gives 59.
    c.targetFPS = static_cast<float>(
        platform::TextToInt(r.GetField("target FPS", 0, platform::FloatToText(c.targetFPS))));
    return 0;
}
