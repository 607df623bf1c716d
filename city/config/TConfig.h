#pragma once

#include <cmath>
#include <string>

#include "city/config/TGadgetConfig.h"
#include "platform/Object.h"
#include "platform/SharedValue.h"

// Every process-wide configuration value of the game in one place: the tuning
// values of "quarvale.cfg", the options of "/options.cfg", the fixed values and
// the ten panel placements of "gadgets.cfg". The members hold the built-in
// values until the files are read at start; the files overwrite what they name.
struct ConfigValues {
    // Tuning, "quarvale.cfg".
    int tileWidth = 32;
    int tileHeight = 16;
    int scrollSpeed = 16;
    int treePercentage = 10;
    float smokeSpeedYMin = 0.25f;
    float smokeSpeedYMax = 0.7f;
    int smokeMaxFrames = 8;
    float smokeStartVariationXMin = 2.0f;
    float smokeStartVariationXMax = 4.0f;
    float smokeVariationXMin = 0.015f;
    float smokeVariationXMax = 0.1f;
    float smokeChangeFrameSpeedMin = 0.03f;
    float smokeChangeFrameSpeedMax = 0.07f;
    int wind = 1;
    int windDir = 3;
    int windDirTimerMin = 120000;
    int windDirTimerMax = 360000;
    float windPowerMax = 3.0f;
    int windPowerTimerMin = 30000;
    int windPowerTimerMax = 90000;
    float waterMinSpeed = 0.3f;
    float waterMaxSpeed = 0.4f;
    int waterTimerImageChangeMin = 250;
    int waterTimerImageChangeMax = 1000;
    int waterGenerateTimerMin = 4000;
    int waterGenerateTimerMax = 10000;
    int waterTileTimerImageChangeMin = 1000;   // milliseconds
    int waterTileTimerImageChangeMax = 10000;  // milliseconds
    float waterTexture01Speed = 0.4f;
    float waterTexture02Speed = 0.26f;
    float miniMapAlpha = 0.99f;
    int miniMapScreenBorderWidth = 4;
    int miniMapScreenBorderColorR = 155;
    int miniMapScreenBorderColorG = 155;
    int miniMapScreenBorderColorB = 155;

    // Options, "/options.cfg".
    int language = 1;
    int graphicMode = 2;  // 1 full screen with colour depth 32, anything else a window
    int resolutionHorizontal = 640;
    int resolutionVertical = 480;
    int saveHighscore = 0;
    std::string playerName = "PELLAMORGUNDIK";
    int sound = 1;
    int showFPSAndVersion = 1;
    int showDebugInfo = 0;
    int startMenu = 1;
    int checkUpdate = 0;
    int showTooltips = 1;
    int gamma = 0;
    int cheatMode = 1;
    int detailsParticles = 3;
    int showWaterImageChange = 1;
    int showWaterAnimation = 1;
    int scrollWithMouse = 0;
    float targetFPS = 60.0f;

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
    platform::SharedValue<TGadgetConfig> buildToolConfig =
        TGadgetConfig::Create("buildtool", 0.72f, 0.22f, 1, 1, 1);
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
// changes nothing. A tile size below 1 keeps the value it had.
class TConfig : public platform::Object {
public:
    static int ReadIn(const std::string& folder);
};
