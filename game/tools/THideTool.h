#pragma once

#include <memory>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"

class TLayer;

// Nine toggle switches around a move button that hide classes of things on
// the map: the six building kinds, trees, cars and smoke. The map forgets
// what to hide after every drawing pass, so Update hands it the switches
// every frame, also while the panel is hidden: what was switched off stays
// off after the panel is closed.
class THideTool : public TGUIElement {
public:
    TGUIPtr gui;
    float buttonRadius = 0;
    TLayer* layer = nullptr;  // not owned
    TGUIGadgetPtr cmdMove;
    TGUIGadgetPtr cmdResidental, cmdComercial, cmdIndustrial, cmdPark, cmdPublic, cmdAward;
    TGUIGadgetPtr cmdTree, cmdCar, cmdSmoke;

    // None when the hub lacks the button face.
    static std::shared_ptr<THideTool> Create(const TGUIPtr& gui, float radius, TLayer* layer);
    int generate(const TGUIPtr& gui, float radius, TLayer* layer);
    int Update();
    // The switches' event function: a press toggles the switch.
    static int _cmdAction(TTGUIGadget* gadget);
};

using THideToolPtr = std::shared_ptr<THideTool>;
