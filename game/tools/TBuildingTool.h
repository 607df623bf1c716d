#pragma once

// The building inspector (TBuildingTool) and the two records its buttons'
// drawing callbacks find it by (TDrawInfluenceContainer, TDrawHabitantContainer).

#include <memory>
#include <string>
#include <vector>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "touchkit/TContent.h"

class TLayer;
class TBuilding;
class THabitant;
class TPicturePlugin;
class TBuildingTool;

// What an influence button's drawing callback holds: the inspector (not
// owned) and the influence index.
class TDrawInfluenceContainer : public platform::Object {
public:
    std::weak_ptr<TBuildingTool> buildingTool;
    int inf = 0;

    static std::shared_ptr<TDrawInfluenceContainer> Create(
        const std::shared_ptr<TBuildingTool>& tool, int index);
};

// What a person button's drawing callback holds: the inspector (not owned)
// and the person, kept alive while the button exists.
class TDrawHabitantContainer : public platform::Object {
public:
    std::weak_ptr<TBuildingTool> buildingTool;
    std::shared_ptr<THabitant> h;

    static std::shared_ptr<TDrawHabitantContainer> Create(
        const std::shared_ptr<TBuildingTool>& tool, const std::shared_ptr<THabitant>& person);
};

// Shows one building: a round window bordered in the colour of its kind,
// with a close button, "Springe zu" and three tabs on the rim: "Info" (the
// lines in the window), "Einflüsse" (fifteen influence buttons with smileys)
// and "Menschen" (one button per resident or worker). While it is open, the
// building and its people's routes are highlighted on the map; the window
// closes when the building goes.
class TBuildingTool : public TGUIElement {
public:
    static constexpr int InfluenceCount = 15;

    TGUIPtr gui;
    float smallButtonRadius = 0;
    float buttonRadius = 0;
    TGUIGadgetPtr viewGadget;
    std::shared_ptr<TCPicture> viewGadgetColorLayer;
    std::shared_ptr<TCGroup> viewGadgetContentLayer;
    float viewGadgetRadius = 0;
    TGUIGadgetPtr prntTab;
    TGUIGadgetPtr cmdClose;
    TGUIGadgetPtr cmdJumpTo;
    TGUIGadgetPtr tabInfo, tabInfluence, tabPeople;
    TGUIGadgetPtr prntInfluence;
    TGUIGadgetPtr prntPeople;
    // Made once, on the first showing of the tab.
    std::vector<TGUIGadgetPtr> cmdInfluences;
    std::vector<float> arrInfluences;
    // Remade only when the building's people change.
    std::vector<TGUIGadgetPtr> cmdPeoples;
    std::vector<std::shared_ptr<THabitant>> arrPeoples;
    TLayer* layer = nullptr;  // not owned
    std::shared_ptr<TBuilding> currentBuilding;
    TGUIGadgetPtr currentTab;
    // What a person without a job shows: one empty picture for all of them.
    platform::ImagePtr noJobImage;

    int HIDE() override;
    int SHOW() override;

    // None when the hub lacks the window or button faces.
    static std::shared_ptr<TBuildingTool> Create(const TGUIPtr& gui, float smallRadius,
                                                 float radius, TLayer* layer, float viewRadius);
    int generate(const TGUIPtr& gui, float smallRadius, float radius, TLayer* layer,
                 float viewRadius);
    int setBorderColor(const platform::ImagePtr& image);
    // Selects the tab as if it had been pressed.
    int selectTab(const TGUIGadgetPtr& tab);
    TGUIGadgetPtr getSelectedTab() const;
    // The border picture of the plugin's kind (none for other kinds).
    int redrawBorder(const TPicturePlugin* plugin);
    // The lines, centred in the window one text height apart, each in its colour.
    int _setInfoText(const std::vector<std::string>& lines,
                     const std::vector<std::shared_ptr<TCRGBA>>& colours);
    int redrawTool();
    int _redrawInfoTab();
    int _redrawInfluenceTab();
    int _redrawPeopleTab();
    // Per frame: closes for a building that went, keeps a building under
    // construction on "Info", redraws and highlights.
    int Update();
    // Closes the window when its building went; 1 when it did. The interface
    // asks before it draws, so a demolished building's window is not drawn
    // once more.
    int closeIfGone();
    // Opens for a building (nothing when it is shown already).
    int startBuildingTool(const std::shared_ptr<TBuilding>& building);
    int endTool();
    int showTool() override;
    // Hides the window and forgets the building.
    int hideTool() override;
    std::shared_ptr<TCRGBA> _getSatisfactionColor(float satisfaction) const;
    // Glides the camera to the building.
    int jumpTo();
    int Close();
    int onTabEvent() { return 0; }
    int drawInfluence(int index, float x, float y);
    int drawHabitant(const THabitant& person, float x, float y);

    static int _jumpTo(platform::Object* object);
    static int _close(platform::Object* object);
    static int _onTabEvent(platform::Object* object);
    // The tabs' event function: a press selects the tab and deselects the others.
    static int _cmdTabAction(TTGUIGadget* gadget);
    static platform::ObjectPtr _drawInfluence(TCFunc* content, float x, float y);
    static platform::ObjectPtr _drawHabitant(TCFunc* content, float x, float y);

private:
    // The colour of a building's fullness: red when empty, green when full.
    std::shared_ptr<TCRGBA> fullnessColor() const;
    const std::vector<std::shared_ptr<THabitant>>& shownPeople() const;
    void makeInfluenceButtons();
    void makePeopleButtons(const std::vector<std::shared_ptr<THabitant>>& people);
};

using TBuildingToolPtr = std::shared_ptr<TBuildingTool>;
