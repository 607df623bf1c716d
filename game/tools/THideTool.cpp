/*
 * Builds a hide panel of nine toggle switches around a move button and, once a frame, passes the
 * switches' states to the map as hide flags. generate fills the switch fields from one table and
 * gives every switch the toggle event function; Update reads them back by field.
 */
#include "game/tools/THideTool.h"

#include <cmath>

#include "city/map/TLayer.h"
#include "game/tools/ToolButton.h"

std::shared_ptr<THideTool> THideTool::Create(const TGUIPtr& gui, float radius, TLayer* layer)
{
    auto tool = std::make_shared<THideTool>();
    // Only a tool whose generate returned 1 is handed out.
    return tool->generate(gui, radius, layer) ? tool : nullptr;
}

int THideTool::generate(const TGUIPtr& hub, float radius, TLayer* map)
{
    gui = hub;
    buttonRadius = radius;
    layer = map;
    if (!gui) return 0;
    const float r = radius;
    // Rows of the honeycomb lie √3·r apart, so each switch is 2r from its neighbours: (−r, −√3r),
    // for example, lies √(r² + 3r²) = 2r from the move button.
    const float s = std::sqrt(3.0f);
    cmdMove = AddToolButton(*gui, 0, 0, r, nullptr, 1, gui->moveImg, "Verschieben");
    if (!cmdMove) return 0;
    _mainGadget = cmdMove;

    // A honeycomb of spacing 2r to the left of the move button, and the three
    // switches of the things that are not buildings to its right.
    const struct {
        TGUIGadgetPtr* field;
        float x, y;
        platform::ImagePtr icon;
        const char* tooltip;
    } switches[] = {
        {&cmdResidental, -3 * r, -s * r, gui->buttonHideResidentalImg, "Wohngebäude ausblenden"},
        {&cmdComercial, -4 * r, 0, gui->buttonHideComercialImg, "Geschäftsgebäude ausblenden"},
        {&cmdIndustrial, -3 * r, s * r, gui->buttonHideIndustrialImg,
         "Industriegebäude ausblenden"},
        {&cmdPark, -r, -s * r, gui->buttonHideParkImg, "Öffentliche Parks ausblenden"},
        {&cmdPublic, -2 * r, 0, gui->buttonHidePublicImg, "Öffentliche Gebäude ausblenden"},
        {&cmdAward, -r, s * r, gui->buttonHideAwardImg, "Preisgebäude ausblenden"},
        {&cmdTree, r, -s * r, gui->buttonHideForestImg, "Bäume ausblenden"},
        {&cmdCar, 2 * r, 0, gui->buttonHideCarsImg, "Autos ausblenden"},
        {&cmdSmoke, r, s * r, gui->buttonHideSmokeImg, "Qualm ausblenden"},
    };
    // Each switch is made with the move button as its parent and state 0, and its event function
    // is replaced after it is made.
    for (const auto& entry : switches) {
        *entry.field =
            AddToolButton(*gui, entry.x, entry.y, r, cmdMove, 0, entry.icon, entry.tooltip);
        (*entry.field)->gadget->EventFunc = &THideTool::_cmdAction;
    }
    return 1;
}

int THideTool::Update()
{
    // cmdSmoke is the last field the loop fills, so a set cmdSmoke means every switch exists.
    if (!layer || !cmdSmoke) return 0;
    const auto on = [](const TGUIGadgetPtr& button) { return button->gadget->State != 0 ? 1 : 0; };
    // The map takes the building flags in its own order (award, commercial, industrial, public,
    // park, residential, tree), not the table's.
    layer->hideBuildings(on(cmdAward), on(cmdComercial), on(cmdIndustrial), on(cmdPublic),
                         on(cmdPark), on(cmdResidental), on(cmdTree));
    if (on(cmdCar)) layer->HideCars();
    if (on(cmdSmoke)) layer->HideSmoke();
    return 0;
}

int THideTool::_cmdAction(TTGUIGadget* gadget)
{
    return ToggleOnHit(gadget);
}
