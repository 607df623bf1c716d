#include "game/interface/TGameGUIElements.h"

#include <cmath>

#include "city/buildings/TBuildingLayer.h"
#include "city/config/TConfig.h"
#include "city/roads/TStreet.h"
#include "game/TApplication.h"
#include "game/TGame.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/TBridgeTool.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TBuildingTool.h"
#include "game/tools/THideTool.h"
#include "game/tools/TMainTool.h"
#include "game/tools/TMiniMapTool.h"
#include "game/tools/TMultiFunctionalTool.h"
#include "game/tools/TStartBuildTool.h"
#include "game/tools/TTaxTool.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/TTouchMouseTool.h"
#include "game/tools/TTutorialTool.h"
#include "platform/Callback.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TTouchObject.h"

using namespace platform;

namespace {

// A fraction of the screen that reads back as exactly the whole pixel: the
// next start multiplies it by the size and cuts to whole pixels, and x / size
// alone can come back a hair below x (63 / 480 reads back as 62.99999) and
// lose a pixel on every start.
float WholePixelFraction(float pixel, int size)
{
    const float whole = std::round(pixel) + 0.0f;  // no negative zero in the file
    float fraction = whole / static_cast<float>(size);
    for (int step = 0; step < 16; ++step) {
        const float back = std::trunc(fraction * static_cast<float>(size));
        if (back == whole) break;
        fraction = std::nextafter(fraction, back < whole ? INFINITY : -INFINITY);
    }
    return fraction;
}

}  // namespace

std::shared_ptr<TGameGUIElements> TGameGUIElements::Create(TGame* owner)
{
    auto elements = std::make_shared<TGameGUIElements>();
    elements->generate(owner);
    return elements;
}

int TGameGUIElements::generate(TGame* owner)
{
    game = owner;
    gui = game && game->app ? game->app->gui : nullptr;
    const ConfigValues& config = Config();
    smallButton_Radius = config.defaultSmallButtonRadius;
    button_Radius = config.defaultButtonRadius;
    viewGadget_Radius = config.defaultViewGadgetRadius;
    _createTouchMouseTool();
    _createBuildTool();
    _prepareBuildObjects();
    _createTextFieldTool();
    _createMiniMapTool();
    _createHideTool();
    _createMultiFunctionalTool();
    _createMainTool();
    _createBridgeTool();
    _createBuildingTool();
    _createTutorialTool();
    _createTaxTool();
    _setConfigs();
    // Hidden last: a gadget added under the root shows every panel there
    // again. The touch pointer shows only with the build tool; nothing in
    // play shows the tutorial and the tax panel.
    if (tmt) tmt->hideAtOnce();
    if (tutorialTool) tutorialTool->hideAtOnce();
    if (taxTool) taxTool->hideAtOnce();
    return 1;
}

int TGameGUIElements::Destroy()
{
    const auto destroy = [](const auto& tool) {
        if (tool) tool->Destroy();
    };
    destroy(tmt);
    destroy(buildTool);
    destroy(textFieldTool);
    destroy(mmt);
    destroy(hideTool);
    destroy(mft);
    destroy(mainTool);
    destroy(bridgeTool);
    destroy(buildingTool);
    destroy(tutorialTool);
    destroy(taxTool);
    destroy(startRoad);
    for (const auto& launcher :
         {startResidental, startComercial, startIndustrial, startPark, startPublic, startAward})
        destroy(launcher);
    return 0;
}

int TGameGUIElements::_createBuildTool()
{
    buildTool = TBuildTool::Create(gui, button_Radius, game ? game->layer : nullptr, tmt,
                                   viewGadget_Radius);
    if (!buildTool->viewGadget) return 0;
    // Only while the tool is shown: close 9, previous Y, next X, the tech
    // levels R T Z U I (one row on a German keyboard).
    const std::pair<TGUIGadgetPtr, int> keys[] = {
        {buildTool->cmdClose, 57},        {buildTool->cmdPrv, 89},
        {buildTool->cmdNext, 88},         {buildTool->cmdTechlevel[0], 82},
        {buildTool->cmdTechlevel[1], 84}, {buildTool->cmdTechlevel[2], 90},
        {buildTool->cmdTechlevel[3], 85}, {buildTool->cmdTechlevel[4], 73},
    };
    for (const auto& [button, key] : keys) {
        if (button) button->setKeyAction(key, 0);
    }
    return 0;
}

int TGameGUIElements::_prepareBuildObjects()
{
    startRoad = TStartRoadTool::Create(buildTool, TStreet::State().streets);
    startResidental =
        TStartBuildTool::Create(buildTool, TBuildingLayer::State().residentialPlugins, 0);
    startComercial =
        TStartBuildTool::Create(buildTool, TBuildingLayer::State().commercialPlugins, 1);
    startIndustrial =
        TStartBuildTool::Create(buildTool, TBuildingLayer::State().industrialPlugins, 2);
    startPark = TStartBuildTool::Create(buildTool, TBuildingLayer::State().publicParkPlugins, 4);
    startPublic =
        TStartBuildTool::Create(buildTool, TBuildingLayer::State().publicBuildingPlugins, 3);
    startAward = TStartBuildTool::Create(buildTool, TBuildingLayer::State().awardPlugins, 5);
    return 0;
}

int TGameGUIElements::_createMainTool()
{
    mainTool = TMainTool::Create(gui, button_Radius, game ? game->layer : nullptr, textFieldTool);
    return 0;
}

int TGameGUIElements::_createTextFieldTool()
{
    TEventReceiver* event = game && game->app ? game->app->event.get() : nullptr;
    textFieldTool = TTextFieldTool::Create(gui, button_Radius, smallButton_Radius, event);
    return 0;
}

int TGameGUIElements::_createTouchMouseTool()
{
    tmt = TTouchMouseTool::Create(gui, button_Radius);
    return 0;
}

int TGameGUIElements::_createMiniMapTool()
{
    TLayer* map = game ? game->layer.get() : nullptr;
    const ObjectPtr owner = game ? game->shared_from_this() : nullptr;
    mmt = TMiniMapTool::Create(map, gui, static_cast<float>(Config().miniMapToolSize),
                               button_Radius, &TGame::_zoomIn, &TGame::_zoomOut, owner);
    // None for a map whose minimap gives no outline: the menu entry then does
    // nothing and the layout record stays as it was read.
    if (!mmt) return 0;
    mmt->cmdIn->SetTooltip("Hineinzoomen");
    mmt->cmdOut->SetTooltip("Herauszoomen");
    mmt->cmdMove->SetTooltip("Verschieben");
    mmt->cmdScale->SetTooltip("Größe ändern");
    mmt->ttgg->SetTooltip("Minimap");
    // The + and - keys of the main keyboard, also while the minimap is hidden.
    mmt->cmdIn->setKeyAction(187, 1);
    mmt->cmdOut->setKeyAction(189, 1);
    return 0;
}

int TGameGUIElements::_createHideTool()
{
    hideTool = THideTool::Create(gui, button_Radius, game ? game->layer.get() : nullptr);
    return 0;
}

int TGameGUIElements::_createBridgeTool()
{
    bridgeTool = TBridgeTool::Create(gui, button_Radius, viewGadget_Radius);
    return 0;
}

int TGameGUIElements::_createBuildingTool()
{
    buildingTool = TBuildingTool::Create(gui, smallButton_Radius, button_Radius,
                                         game ? game->layer.get() : nullptr, viewGadget_Radius);
    return 0;
}

int TGameGUIElements::_createTutorialTool()
{
    tutorialTool = TTutorialTool::Create(gui, button_Radius);
    return 0;
}

int TGameGUIElements::_createTaxTool()
{
    taxTool =
        TTaxTool::Create(gui, button_Radius, game ? game->layer.get() : nullptr, textFieldTool);
    return 0;
}

int TGameGUIElements::_createMultiFunctionalTool()
{
    mft =
        TMultiFunctionalTool::Create(0, 0, gui, Config().multiFunctionalToolRadius, button_Radius);
    if (!gui) return 0;
    if (mft->moveButton) mft->moveButton->SetTooltip("Verschieben");
    if (mft->cmdBuild) mft->cmdBuild->setIcon(gui->buttonBuildImg, "Bauen");
    if (mft->cmdView) mft->cmdView->setIcon(gui->buttonViewImg, "Anzeige");
    if (mft->cmdOptions) mft->cmdOptions->setIcon(gui->buttonSettingsImg, "Optionen");

    using Func = TMultiFunctionalTool::GameFunc;
    using Add = std::shared_ptr<TGUIGadget> (TMultiFunctionalTool::*)(
        const ImagePtr&, const std::string&, Func, const ObjectPtr&, Func, const ObjectPtr&);
    const Add build = &TMultiFunctionalTool::addBuildChild;
    const Add view = &TMultiFunctionalTool::addViewChild;
    const Add options = &TMultiFunctionalTool::addOptionsChild;
    const ObjectPtr self = shared_from_this();
    const ObjectPtr owner = game ? game->shared_from_this() : nullptr;
    struct Command {
        Add add;
        const char* tooltip;
        ImagePtr icon;
        int hotkey;  // 0: none
        Func action;
        ObjectPtr actionObject;
        Func state;
        ObjectPtr stateObject;
    };
    const Command commands[] = {
        {build, "Verkehrswege", gui->buttonRoadRailImg, 49, &_runBuildRoad, self, nullptr, nullptr},
        {build, "Unterkunft", gui->buttonResidentalImg, 50, &_runBuildResidental, self, nullptr,
         nullptr},
        {build, "Gewerbe", gui->buttonComercialImg, 51, &_runBuildComercial, self, nullptr,
         nullptr},
        {build, "Industrie", gui->buttonIndustrialImg, 52, &_runBuildIndustrial, self, nullptr,
         nullptr},
        {build, "Parkanlage", gui->buttonParkImg, 53, &_runBuildPark, self, nullptr, nullptr},
        {build, "Allgemein", gui->buttonPublicImg, 54, &_runBuildPublic, self, nullptr, nullptr},
        {build, "Preis", gui->buttonAwardImg, 55, &_runBuildAward, self, nullptr, nullptr},
        {build, "Abreissen", gui->buttonBulldozerImg, 56, &_runDestroyMode, self, nullptr, nullptr},
        // The minimap and the hide tool are the objects of their entries once
        // they are made; without them the entries show released and do nothing.
        {view, "Minimap einblenden", gui->buttonChangeMinimapImg, 0, &TGUIElement::_changeState,
         mmt, &TGUIElement::_isVisible, mmt},
        {view, "Hidetool einblenden", gui->buttonHideRCIImg, 0, &TGUIElement::_changeState,
         hideTool, &TGUIElement::_isVisible, hideTool},
        {view, "Heranzoomen", gui->zoomInImg, 0, &TGame::_zoomIn, owner, nullptr, nullptr},
        {view, "Herauszoomen", gui->zoomOutImg, 0, &TGame::_zoomOut, owner, nullptr, nullptr},
        {view, "Map zentrieren", gui->buttonCenterMapImg, 67, &TGame::_centerMap, owner, nullptr,
         nullptr},
        {view, "Foto machen", gui->buttonPhotoImg, 80, &TGame::_takeScreenShot, owner, nullptr,
         nullptr},
        {view, "Infomodus starten", gui->buttonInfoModeImg, 0, &TGame::_changeInfoModeState, owner,
         &TGame::_inInfoMode, owner},
        {options, "Speichern", gui->buttonSaveImg, 0, nullptr, nullptr, nullptr, nullptr},
        {options, "Laden", gui->buttonLoadImg, 0, nullptr, nullptr, nullptr, nullptr},
        {options, "Einstellungen", gui->buttonSettingsImg, 0, nullptr, nullptr, nullptr, nullptr},
        {options, "Beenden", gui->buttonCloseImg, 0, &TGame::_exitGame, owner, nullptr, nullptr},
    };
    for (const Command& c : commands) {
        std::shared_ptr<TGUIGadget> entry =
            ((*mft).*c.add)(c.icon, c.tooltip, c.action, c.actionObject, c.state, c.stateObject);
        // Hotkeys work also while the menu is hidden.
        if (entry && c.hotkey != 0) entry->setKeyAction(c.hotkey, 1);
    }
    return 0;
}

std::vector<TGameGUIElements::LayoutRow> TGameGUIElements::layoutRows()
{
    const ConfigValues& c = Config();
    TTextFieldTool* text = textFieldTool.get();
    std::vector<LayoutRow> rows;
    rows.push_back({c.textFieldToolConfig, text, false,
                    [text](int flag) { text->setKeyboardVisible(flag); },
                    [text] { return text->isKeyboardVisible(); }, true});
    // The touch pointer is hidden; its flag is the build tool's switch
    // whether building uses it.
    TBuildTool* build = buildTool.get();
    rows.push_back({c.touchMouseToolConfig, build ? tmt.get() : nullptr, false,
                    [build](int flag) { build->activeTouchMouseTool = flag; },
                    [build] { return build->activeTouchMouseTool; }, true});
    // Placed by its preview window's exact place.
    rows.push_back({c.buildToolConfig, build, false, nullptr, nullptr, false});
    rows.push_back({c.multiFunctionalToolConfig, mft.get(), true, nullptr,
                    [menu = mft.get()] { return menu->isVisible(); }, false});
    // The minimap is placed by its move button's exact place.
    rows.push_back({c.miniMapToolConfig, mmt.get(), true, nullptr,
                    [map = mmt.get()] { return map->isVisible(); }, false});
    // Shown or hidden by its flag, which the game never changes.
    rows.push_back({c.mainToolConfig, mainTool.get(), true, nullptr, nullptr, true});
    rows.push_back({c.hideToolConfig, hideTool.get(), true, nullptr,
                    [hide = hideTool.get()] { return hide->isVisible(); }, true});
    rows.push_back({c.bridgeToolConfig, bridgeTool.get(), false, nullptr, nullptr, true});
    rows.push_back({c.buildingToolConfig, buildingTool.get(), false, nullptr, nullptr, true});
    return rows;
}

int TGameGUIElements::_setConfigs()
{
    if (!gui) return 0;
    for (const LayoutRow& row : layoutRows()) {
        if (!row.tool || !row.config) continue;
        row.tool->SetPosition(row.config->GetX(gui->xmax), row.config->GetY(gui->ymax));
        float x = 0;
        float y = 0;
        row.tool->GetPosition(x, y);
        placedAt_[row.config.get()] = {x, y};
        const int flag = row.config->isVisible();
        // At the start nothing flies off: a tool the layout hides is hidden at once.
        if (row.shownByFlag && flag != 0)
            row.tool->setVisible(1);
        else
            row.tool->hideAtOnce();
        if (row.useFlag) row.useFlag(flag);
    }
    // The build tool's info window, relative to the tool.
    const TGadgetConfigPtr& info = Config().buildToolInfoConfig;
    if (buildTool && buildTool->infoGadget && info)
        buildTool->infoGadget->gadget->SetPosition(info->GetX(gui->xmax), info->GetY(gui->ymax), 0);
    return 0;
}

int TGameGUIElements::_getConfigs()
{
    if (!gui || gui->xmax <= 0 || gui->ymax <= 0) return 0;
    // A panel shown less than half a second ago still wobbles: read where it rests.
    TGUIGadget::finishAllAnimations();
    for (const LayoutRow& row : layoutRows()) {
        if (!row.tool || !row.config) continue;
        // Starting from the record's own place: a tool that does not say
        // where it is leaves its record as it was read.
        const float readX = row.config->GetX(gui->xmax);
        const float readY = row.config->GetY(gui->ymax);
        float x = readX;
        float y = readY;
        row.tool->GetPosition(x, y);
        const auto placed = placedAt_.find(row.config.get());
        const bool moved = placed == placedAt_.end() || placed->second != std::pair{x, y};
        if (!moved) {
            // The record stays as it was read.
        } else if (row.wholePixels) {
            row.config->_x = WholePixelFraction(x, gui->xmax);
            row.config->_y = WholePixelFraction(y, gui->ymax);
        } else {
            if (x != readX) row.config->SetX(x, gui->xmax);
            if (y != readY) row.config->SetY(y, gui->ymax);
        }
        if (row.flagToWrite) row.config->setVisible(row.flagToWrite());
    }
    const TGadgetConfigPtr& info = Config().buildToolInfoConfig;
    if (buildTool && buildTool->infoGadget && info) {
        float x = 0;
        float y = 0;
        buildTool->infoGadget->gadget->GetPosition(x, y, 0);
        // Written only when moved, so a place that is no whole pixel reads back the same.
        if (x != info->GetX(gui->xmax)) info->SetX(x, gui->xmax);
        if (y != info->GetY(gui->ymax)) info->SetY(y, gui->ymax);
    }
    return 0;
}

int TGameGUIElements::Update(const std::vector<TTouchPointPtr>& points,
                             const std::vector<int>& tooltipPosition,
                             const std::vector<std::string>& tooltipLines,
                             const std::string& tooltipId)
{
    // The map may have demolished the inspected building in this frame.
    if (buildingTool) buildingTool->closeIfGone();
    if (gui) gui->drawAll(tooltipPosition, tooltipLines, tooltipId);

    if (textFieldTool) textFieldTool->Update();
    // The minimap follows its scale button also while hidden; the hidden
    // things stay hidden while the hide tool is closed.
    if (mmt) mmt->Update();
    if (hideTool) hideTool->Update();
    if (buildTool) buildTool->Update();
    if (mft) mft->Update();
    if (mainTool) mainTool->Update();
    if (buildingTool) buildingTool->Update();
    if (taxTool) taxTool->Update();

    TTouchObject::Update(points, 1.0f);

    // While the text entry has the keyboard no hotkey fires.
    std::vector<uint8_t> keys;
    const bool typing = textFieldTool && textFieldTool->haveToGrabKeys() != 0;
    if (!typing && game && game->app && game->app->event) keys = game->app->event->_kh;
    if (gui) gui->updateAll(keys);
    return 0;
}

int TGameGUIElements::runBuildingInfoTool(const std::shared_ptr<TBuilding>& building)
{
    if (buildingTool) buildingTool->startBuildingTool(building);
    return 0;
}

int TGameGUIElements::runBuildRoad()
{
    return TBuildTool::_startRoadTool(startRoad.get());
}

int TGameGUIElements::runBuildResidentalBuilding()
{
    return TBuildTool::_startBuildTool(startResidental.get());
}

int TGameGUIElements::runBuildComercialBuilding()
{
    return TBuildTool::_startBuildTool(startComercial.get());
}

int TGameGUIElements::runBuildIndustrialBuilding()
{
    return TBuildTool::_startBuildTool(startIndustrial.get());
}

int TGameGUIElements::runBuildParkBuilding()
{
    return TBuildTool::_startBuildTool(startPark.get());
}

int TGameGUIElements::runBuildPublicBuilding()
{
    return TBuildTool::_startBuildTool(startPublic.get());
}

int TGameGUIElements::runBuildAwardBuilding()
{
    return TBuildTool::_startBuildTool(startAward.get());
}

int TGameGUIElements::runDestroyMode()
{
    return TBuildTool::_startDestroyTool(buildTool.get());
}

int TGameGUIElements::runChooseBridge(const RoadList& roads)
{
    if (bridgeTool) bridgeTool->startTool(roads);
    return 0;
}

int TGameGUIElements::callRoadRemoved(const RoadList& roads)
{
    if (bridgeTool) bridgeTool->roadRemoved(roads);
    return 0;
}

int TGameGUIElements::_runBuildRoad(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildRoad);
}

int TGameGUIElements::_runBuildResidental(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildResidentalBuilding);
}

int TGameGUIElements::_runBuildComercial(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildComercialBuilding);
}

int TGameGUIElements::_runBuildIndustrial(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildIndustrialBuilding);
}

int TGameGUIElements::_runBuildPark(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildParkBuilding);
}

int TGameGUIElements::_runBuildPublic(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildPublicBuilding);
}

int TGameGUIElements::_runBuildAward(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runBuildAwardBuilding);
}

int TGameGUIElements::_runDestroyMode(Object* object)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runDestroyMode);
}

int TGameGUIElements::_runChooseBridge(Object* object, const RoadList& roads)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::runChooseBridge, roads);
}

int TGameGUIElements::_callRoadRemoved(Object* object, const RoadList& roads)
{
    return CallOn<TGameGUIElements>(object, &TGameGUIElements::callRoadRemoved, roads);
}
