#include "city/config/TSettings.h"

#include "city/config/ConfigField.h"
#include "city/config/TConfig.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"

int TSettings::ReadIn(const std::string& folder)
{
    const std::string path = folder + "/options.cfg";
    auto reader = ReadConfigFile(path);
    if (!reader) return 0;
    const TPluginReader& r = *reader;
    ConfigValues& c = Config();

    int resolutionHorizontal = c.resolutionHorizontal;
    int resolutionVertical = c.resolutionVertical;
    ReadIntField(r, "Language", c.language);
    ReadIntField(r, "Graphic-Mode", c.graphicMode);
    ReadIntField(r, "Resolution horizontal", c.resolutionHorizontal);
    ReadIntField(r, "Resolution vertical", c.resolutionVertical);
    KeepPositive(path, "Resolution horizontal", c.resolutionHorizontal, resolutionHorizontal);
    KeepPositive(path, "Resolution vertical", c.resolutionVertical, resolutionVertical);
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
