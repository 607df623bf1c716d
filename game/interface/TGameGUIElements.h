#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "city/config/TGadgetConfig.h"
#include "platform/Object.h"
#include "touchkit/TTouchPoint.h"

class TGame;
class TGUI;
class TGUIElement;
class TBuilding;
class TRoad;
class TTextFieldTool;
class TMultiFunctionalTool;
class TMiniMapTool;
class TTouchMouseTool;
class TBuildTool;
class TMainTool;
class THideTool;
class TBridgeTool;
class TBuildingTool;
class TTutorialTool;
class TTaxTool;
class TStartRoadTool;
class TStartBuildTool;

// The game's whole interface: it makes every tool and the launchers of the
// build tool when a game starts, wires the buttons to the game, the map and
// the other tools, places the panels from the saved layout, runs one
// interface frame per game frame and copies the panels' places back into the
// layout before it is saved. A tool that is not there (none) is skipped by
// everything that uses it: the update and destroy orders, the layout rows
// and the run... entries.
//
// Adding a tool: its field, its _create... call at its place in generate, its
// row in layoutRows, and its place in Update and Destroy. A tool that starts
// hidden is made hidden by its own generate (hiding a shown tool throws a
// copy of it off the screen).
class TGameGUIElements : public platform::Object {
public:
    using RoadList = std::vector<std::shared_ptr<TRoad>>;

    // Not owned.
    TGame* game = nullptr;
    std::shared_ptr<TGUI> gui;
    float smallButton_Radius = 0;
    float button_Radius = 0;
    float viewGadget_Radius = 0;
    std::shared_ptr<TTextFieldTool> textFieldTool;
    std::shared_ptr<TMultiFunctionalTool> mft;
    std::shared_ptr<TMiniMapTool> mmt;
    std::shared_ptr<TTouchMouseTool> tmt;
    std::shared_ptr<TBuildTool> buildTool;
    std::shared_ptr<TMainTool> mainTool;
    std::shared_ptr<THideTool> hideTool;
    std::shared_ptr<TBridgeTool> bridgeTool;
    std::shared_ptr<TBuildingTool> buildingTool;
    std::shared_ptr<TTutorialTool> tutorialTool;
    std::shared_ptr<TTaxTool> taxTool;
    std::shared_ptr<TStartRoadTool> startRoad;
    std::shared_ptr<TStartBuildTool> startResidental;
    std::shared_ptr<TStartBuildTool> startComercial;
    std::shared_ptr<TStartBuildTool> startIndustrial;
    std::shared_ptr<TStartBuildTool> startPark;
    std::shared_ptr<TStartBuildTool> startPublic;
    std::shared_ptr<TStartBuildTool> startAward;

    // Always an interface.
    static std::shared_ptr<TGameGUIElements> Create(TGame* game);
    int generate(TGame* owner);
    // Takes every tool and launcher out of the interface.
    int Destroy();
    int _createTouchMouseTool();
    // The build tool with its hotkeys, active only while it is shown.
    int _createBuildTool();
    // The road launcher over every street type and the six building
    // launchers over the building lists, each with its border colour.
    int _prepareBuildObjects();
    int _createTextFieldTool();
    // With its tooltips and the zoom keys, which work also while it is hidden.
    int _createMiniMapTool();
    int _createHideTool();
    // The command menu with every command, its icon, tooltip, callback,
    // state and hotkey.
    int _createMultiFunctionalTool();
    int _createMainTool();
    int _createBridgeTool();
    int _createBuildingTool();
    // Made hidden: nothing in play shows these two.
    int _createTutorialTool();
    int _createTaxTool();
    // Places and shows or hides the tools from the layout records.
    int _setConfigs();
    // Copies the tools' places (and some visibilities) back into the records.
    int _getConfigs();
    // One interface frame: panels and tooltip drawn, the tools' updates, the
    // frame's touch points to the touch objects, then the gadgets with the
    // frame's key hits (none while the text entry has the keyboard).
    int Update(const std::vector<TTouchPointPtr>& points, const std::vector<int>& tooltipPosition,
               const std::vector<std::string>& tooltipLines, const std::string& tooltipId);
    int runBuildingInfoTool(const std::shared_ptr<TBuilding>& building);
    int runBuildRoad();
    int runBuildResidentalBuilding();
    int runBuildComercialBuilding();
    int runBuildIndustrialBuilding();
    int runBuildParkBuilding();
    int runBuildPublicBuilding();
    int runBuildAwardBuilding();
    int runDestroyMode();
    int runChooseBridge(const RoadList& roads);
    int callRoadRemoved(const RoadList& roads);

    // Class functions handed out as callbacks; each does nothing and returns
    // 0 for an object that is not an interface.
    static int _runBuildRoad(platform::Object* object);
    static int _runBuildResidental(platform::Object* object);
    static int _runBuildComercial(platform::Object* object);
    static int _runBuildIndustrial(platform::Object* object);
    static int _runBuildPark(platform::Object* object);
    static int _runBuildPublic(platform::Object* object);
    static int _runBuildAward(platform::Object* object);
    static int _runDestroyMode(platform::Object* object);
    // The map's choose-bridge callback.
    static int _runChooseBridge(platform::Object* object, const RoadList& roads);
    // A road-destroyed callback of the map.
    static int _callRoadRemoved(platform::Object* object, const RoadList& roads);

    // One layout record and the tool it places.
    struct LayoutRow {
        TGadgetConfigPtr config;
        // None: the row is skipped.
        TGUIElement* tool = nullptr;
        // The flag shows or hides the tool; otherwise the tool is hidden.
        bool shownByFlag = false;
        // What else the flag sets (the keyboard's fold state, the touch pointer switch).
        std::function<void(int flag)> useFlag;
        // The flag written back; empty keeps the flag as it was loaded.
        std::function<int()> flagToWrite;
        // The tool's SetPosition cuts to whole pixels: its place is written
        // as whole pixels that read back as the same pixel.
        bool wholePixels = true;
    };
    // The records in the order they are applied.
    std::vector<LayoutRow> layoutRows();

private:
    // Where _setConfigs put each tool: a tool found there at the end has not
    // been moved and leaves its record as it was read, byte for byte (a place
    // read as 105.6 that the tool cut to 105 would otherwise be written as 105).
    std::map<const TGadgetConfig*, std::pair<float, float>> placedAt_;
};

using TGameGUIElementsPtr = std::shared_ptr<TGameGUIElements>;
