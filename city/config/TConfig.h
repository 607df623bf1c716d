#pragma once

#include <cmath>
#include <span>
#include <string>

#include "city/config/ConfigField.h"
#include "city/config/TGadgetConfig.h"
#include "platform/Object.h"
#include "platform/SharedValue.h"

// Every process-wide configuration value of the game in one place: the tuning
// values of "quarvale.cfg", the options of "/options.cfg", the fixed values and
// the ten panel placements of "gadgets.cfg". The members hold the built-in
// values until the files are read at start; the files overwrite what they name.
struct ConfigValues {
    // The built-in values.
    ConfigValues();

    // Tuning, "quarvale.cfg". The built-in values of the two files' values
    // are in their key tables (TConfig::Keys, TSettings::Keys), which the
    // constructor and the reading both go by.
    int tileWidth{};
    int tileHeight{};
    int scrollSpeed{};
    int treePercentage{};
    float smokeSpeedYMin{};
    float smokeSpeedYMax{};
    int smokeMaxFrames{};
    float smokeStartVariationXMin{};
    float smokeStartVariationXMax{};
    float smokeVariationXMin{};
    float smokeVariationXMax{};
    float smokeChangeFrameSpeedMin{};
    float smokeChangeFrameSpeedMax{};
    int wind{};
    int windDir{};
    int windDirTimerMin{};
    int windDirTimerMax{};
    float windPowerMax{};
    int windPowerTimerMin{};
    int windPowerTimerMax{};
    float waterMinSpeed{};
    float waterMaxSpeed{};
    int waterTimerImageChangeMin{};
    int waterTimerImageChangeMax{};
    int waterGenerateTimerMin{};
    int waterGenerateTimerMax{};
    int waterTileTimerImageChangeMin{};  // milliseconds
    int waterTileTimerImageChangeMax{};  // milliseconds
    float waterTexture01Speed{};
    float waterTexture02Speed{};
    float miniMapAlpha{};
    int miniMapScreenBorderWidth{};
    int miniMapScreenBorderColorR{};
    int miniMapScreenBorderColorG{};
    int miniMapScreenBorderColorB{};

    // Options, "/options.cfg".
    int language{};
    int graphicMode{};  // 1 full screen with colour depth 32, anything else a window
    int resolutionHorizontal{};
    int resolutionVertical{};
    int saveHighscore{};
    std::string playerName;
    int sound{};
    int showFPSAndVersion{};
    int showDebugInfo{};
    int startMenu{};
    int checkUpdate{};
    int showTooltips{};
    int gamma{};
    int cheatMode{};
    int detailsParticles{};
    int showWaterImageChange{};
    int showWaterAnimation{};
    int scrollWithMouse{};
    float targetFPS{};

    // Fixed values, set by no file.
    float zoomFactor = static_cast<float>(std::sqrt(2.0));
    int zoomStepTime = 500;  // milliseconds
    float minMapScale = 0.5f;
    float maxMapScale = 4.0f;
    float defaultSmallButtonRadius = 12.0f;
    float defaultButtonRadius = 20.0f;
    float defaultViewGadgetRadius = 70.0f;
    float multiFunctionalToolRadius = 70.0f;
    int defaultDestroySize = 1;
    int minDestroySize = 1;
    int maxDestroySize = 8;
    int miniMapToolSize = 155;
    int carFloatPosition = 1;
    int hideAllCars = 0;
    int showJobSymbolCounts = 0;
    int scrollWithRightMouse = 1;
    int zoomWithMouseWheel = 1;
    int scrollBorderSize = 1;  // pixels
    float scrollBorderSpeed = 10.0f;
    int scrollWithKeys = 1;
    float scrollKeySpeed = 5.0f;
    std::string graphicsDriver = "dx9";
    int showFingerLights = 1;
    int showGadgetHover = 1;
    int showMouseShadow = 1;

    // Panel placements, "gadgets.cfg", in the order the file holds them.
    platform::SharedValue<TGadgetConfig> textFieldToolConfig =
        TGadgetConfig::Create("textfieldtool", 0.5f, 0.5f, 1, 1, 0);
    platform::SharedValue<TGadgetConfig> multiFunctionalToolConfig =
        TGadgetConfig::Create("multifunctionaltool", 0.15f, 0.2f, 1, 1, 1);
    platform::SharedValue<TGadgetConfig> miniMapToolConfig =
        TGadgetConfig::Create("minimaptool", 0.05f, 0.95f, 1, 1, 1);
    // Far enough from the top and the right edge that the build tool's
    // highest tech level button and its info window, 181.6 pixels right of
    // its middle, lie whole on the default screen of 640 x 480.
    platform::SharedValue<TGadgetConfig> buildToolConfig =
        TGadgetConfig::Create("buildtool", 0.7f, 0.25f, 1, 1, 1);
    platform::SharedValue<TGadgetConfig> buildToolInfoConfig =
        TGadgetConfig::Create("buildtoolinfo", 0.19f, -0.05f, 1, 1, 1);
    platform::SharedValue<TGadgetConfig> touchMouseToolConfig =
        TGadgetConfig::Create("touchmousetool", 0.8f, 0.8f, 1, 1, 0);
    platform::SharedValue<TGadgetConfig> mainToolConfig =
        TGadgetConfig::Create("maintool", 0.5f, 0.8f, 1, 1, 1);
    platform::SharedValue<TGadgetConfig> hideToolConfig =
        TGadgetConfig::Create("hidetool", 0.5f, 0.2f, 1, 1, 0);
    platform::SharedValue<TGadgetConfig> bridgeToolConfig =
        TGadgetConfig::Create("bridgetool", 0.5f, 0.5f, 1, 1, 1);
    platform::SharedValue<TGadgetConfig> buildingToolConfig =
        TGadgetConfig::Create("buildingtool", 0.5f, 0.22f, 1, 1, 1);

    bool operator==(const ConfigValues&) const = default;
};

// The configuration values of the running program.
ConfigValues& Config();

// Reads the tuning file folder + "/quarvale.cfg"; a file that cannot be read
// changes nothing. A tile size outside 1 to 4096 keeps the built-in value,
// with a warning, and so does a number its value cannot hold (an integer
// beyond 32 bits, a decimal that is not finite).
class TConfig : public platform::Object {
public:
    static int ReadIn(const std::string& folder);
    // The keys of the file, in reading order.
    static std::span<const ConfigKey> Keys();
};
