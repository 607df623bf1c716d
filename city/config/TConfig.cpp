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

}  // namespace

ConfigValues& Config()
{
    return Values();
}

int TConfig::ReadIn(const std::string& folder)
{
    const std::string path = folder + "/" + "quarvale.cfg";
    auto reader = ReadConfigFile(path);
    if (!reader) return 0;
    const TPluginReader& r = *reader;
    ConfigValues& c = Config();

    int tileWidth = c.tileWidth;
    int tileHeight = c.tileHeight;
    ReadIntField(r, "tilewidth", c.tileWidth);
    ReadIntField(r, "tileheight", c.tileHeight);
    KeepPositive(path, "tilewidth", c.tileWidth, tileWidth);
    KeepPositive(path, "tileheight", c.tileHeight, tileHeight);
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
