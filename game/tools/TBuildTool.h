#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Image.h"

class TGUI;
class TLayer;
class TStreet;
class TPicturePlugin;
class TCPicture;
class TCText;
class TTGUIGadget;

// The build panel: a round preview of the choice on a coloured border, five
// tech-level buttons, next and previous, and an info window with nine lines
// of facts about the choice, a close and a build button. It has three modes:
// road (a street type), build (a building of one category) and destroy (the
// side of the demolition square). While it is shown it puts the map into the
// mode of the choice every frame, and out of it while the choice cannot be
// paid.
class TBuildTool : public TGUIElement {
public:
    static constexpr int RoadToolMode = 0;
    static constexpr int BuildToolMode = 1;
    static constexpr int DestroyToolMode = 2;
    // Colour indexes of SetInfoText.
    static constexpr int Color_Default = 0;
    static constexpr int Color_Light = 1;
    static constexpr int Color_Dark = 2;
    static constexpr int Color_Red = 3;
    static constexpr int Color_Green = 4;
    static constexpr int Color_Yellow = 5;
    static constexpr int Color_Blue = 6;
    static constexpr int InfoLines = 9;
    static constexpr int Techlevels = 5;

    using StreetList = std::vector<std::shared_ptr<TStreet>>;
    using StreetLevels = std::array<StreetList, Techlevels>;
    using BuildingList = std::vector<std::shared_ptr<TPicturePlugin>>;
    using BuildingLevels = std::array<BuildingList, Techlevels>;

    // Not owned: the hub, the touch pointer tool and the map.
    std::weak_ptr<TGUI> gui;
    std::weak_ptr<TGUIElement> tmt;
    TGUIGadgetPtr viewGadget;
    std::shared_ptr<TCPicture> viewGadgetColorLayer;
    std::shared_ptr<TCPicture> viewGadgetImageLayer;
    float viewGadgetRadius = 0;
    TGUIGadgetPtr techLevelParent;
    TGUIGadgetPtr infoGadget;
    float infoGadgetRadius = 0;
    std::array<TGUIGadgetPtr, Techlevels> cmdTechlevel;
    TGUIGadgetPtr cmdNext, cmdPrv, cmdBuild, cmdClose;
    std::weak_ptr<TLayer> layer;
    // Whether the touch pointer tool was shown when the tool last ended.
    int activeTouchMouseTool = 0;
    std::vector<std::shared_ptr<TCText>> infoTextLines;
    int currentMode = RoadToolMode;
    // Index = tech level - 1; five empty lists until a launcher hands its own.
    StreetLevels currentTechlevelRoadList;
    StreetList currentRoadList;
    std::shared_ptr<TStreet> currentRoad;
    BuildingLevels currentTechlevelBuildingList;
    BuildingList currentBuildingList;
    std::shared_ptr<TPicturePlugin> currentBuilding;

    // The tool base's HIDE, then the tech-level buttons and the info window's
    // buttons too (their hotkeys only work while they are shown).
    int HIDE() override;
    // Relative place of the preview window, not cut to whole pixels.
    int SetPosition(float x, float y) override;
    int GetPosition(float& x, float& y) const override;
    int showTool() override;
    // Ends the map's mode, then hides.
    int hideTool() override;
    // Toggles, then refreshes the choice.
    int changeState() override;

    // The tool whatever generate reports, so a caller can always wire it; a
    // hub without the preview images gives a tool without gadgets.
    static std::shared_ptr<TBuildTool> Create(const std::shared_ptr<TGUI>& hub, float buttonRadius,
                                              const std::shared_ptr<TLayer>& map,
                                              const std::shared_ptr<TGUIElement>& touchMouseTool,
                                              float previewRadius);
    // Builds the panel at (0, 0), hidden; 1, or 0 when the hub cannot make
    // the preview window.
    int generate(const std::shared_ptr<TGUI>& hub, float buttonRadius,
                 const std::shared_ptr<TLayer>& map,
                 const std::shared_ptr<TGUIElement>& touchMouseTool, float previewRadius);
    int clearInfoText();
    // Line 0 to 8 in a hub text colour (Color_...), centred and spread over
    // the info window; another line index does nothing.
    int SetInfoText(const std::string& text, int line, int colour);
    // Exactly the button of the level is selected (none for a level outside 1 to 5).
    int selectTechlevel(int level);
    // 1 to 5, or 0 when no button is selected.
    int getSelectedTechlevel() const;
    // Border by index: 0 homes, 1 commercial, 2 industrial, 3 public, 4 parks,
    // 5 awards, 10 roads, 11 demolition; any other index shows no border.
    int SetViewGadgetColor(int index);
    // The image scaled into the preview and centred whatever its handle; none
    // shows nothing.
    int setIcon(const platform::ImagePtr& image);
    int updateRoadGraphic();
    int updateBuildingGraphic();
    int updateDestroyGraphic();
    // The nine info lines of the mode; with no choice the lines are cleared.
    int updateRoadInfo(int index);
    int updateBuildingInfo(int index);
    int updateDestroyInfo();
    // updateTool while the tool is shown; once a frame.
    int Update();
    // The choice of the selected tech level shown, and the map put into its
    // mode while the choice can be paid, else out of every mode.
    int updateTool();
    // Ends the map's mode and hides the touch pointer tool, remembering
    // whether it was shown.
    int endTool();
    // Wraps round: below 0 the last entry, past the end the first.
    int setRoad(int index);
    // -1 when absent.
    int findRoadIndex(const std::shared_ptr<TStreet>& street) const;
    int setBuilding(int index);
    int findBuildingIndex(const std::shared_ptr<TPicturePlugin>& plugin) const;
    // The next or previous choice; in destroy mode a bigger or smaller square.
    int nextBuilding();
    int prevBuilding();
    int techlevelEvent();
    int startRoadTool(const StreetLevels& streets);
    int startBuildTool(const BuildingLevels& buildings, int colour);
    int startDestroyTool();

    // Gadget callbacks; each does nothing for an object of another class.
    static int _nextBuilding(platform::Object* object);
    static int _prevBuilding(platform::Object* object);
    static int _techlevelEvent(platform::Object* object);
    static int _startRoadTool(platform::Object* object);
    static int _startBuildTool(platform::Object* object);
    static int _startDestroyTool(platform::Object* object);
    // Event function of the tech-level buttons: radio buttons, a press on the
    // selected one keeps it.
    static int _cmdTechlevelAction(TTGUIGadget* gadget);

private:
    // The money text of the map.
    std::string money(TLayer& map, float amount) const;
    // Green when the map's money rule says the price can be paid, else red.
    int priceColour(TLayer& map, float price) const;
    void showGrandChildren(const TGUIGadgetPtr& gadget, bool show);
};

using TBuildToolPtr = std::shared_ptr<TBuildTool>;
