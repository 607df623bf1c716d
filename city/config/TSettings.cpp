#include "city/config/TSettings.h"

#include "city/config/ConfigField.h"
#include "city/config/TConfig.h"
#include "city/plugins/reader/TPluginReader.h"

namespace {

using C = ConfigValues;
using R = ConfigRead;

// The largest window the system opens, either way, in pixels.
constexpr double kMaxDisplaySize = 16384;

constexpr ConfigKey kOptionKeys[] = {
    {"Language", &C::language, 1},
    {"Graphic-Mode", &C::graphicMode, 2},
    // The window's size divides, so it is at least 1; no window wider or
    // higher than kMaxDisplaySize can be opened. Outside, the built-in size
    // is kept, and the game opens that.
    {"Resolution horizontal", &C::resolutionHorizontal, 640, R::Plain, 1, kMaxDisplaySize},
    {"Resolution vertical", &C::resolutionVertical, 480, R::Plain, 1, kMaxDisplaySize},
    {"Save Highscore", &C::saveHighscore, 0},
    {"Playername", &C::playerName, "PELLAMORGUNDIK"},
    {"Sound", &C::sound, 1},
    {"Show FPS and Version", &C::showFPSAndVersion, 1},
    {"Show Debug-Info", &C::showDebugInfo, 0},
    {"Startmenue", &C::startMenu, 1},
    {"Check update", &C::checkUpdate, 0},
    {"show tooltips", &C::showTooltips, 1},
    {"gamma", &C::gamma, 0},
    {"cheatmodus", &C::cheatMode, 1},
    {"details particles", &C::detailsParticles, 3},
    {"show water image change", &C::showWaterImageChange, 1},
    {"show water animation", &C::showWaterAnimation, 1},
    {"scroll with mouse", &C::scrollWithMouse, 0},
    {"target FPS", &C::targetFPS, 60.0f, R::IntegerAsDecimal},
};
static_assert(BuiltInsMatch(kOptionKeys));

}  // namespace

std::span<const ConfigKey> TSettings::Keys()
{
    return kOptionKeys;
}

int TSettings::ReadIn(const std::string& folder)
{
    const std::string path = folder + "/options.cfg";
    const ConfigFile file = ReadConfigFile(path);
    if (!file.reader) return 0;
    ReadConfigKeys(file, path, Keys(), Config());
    return 0;
}
