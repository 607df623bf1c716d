#pragma once

#include <memory>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"

// A movable picture panel (the hub's tutorial picture) with a close button in
// its upper right corner that does nothing. The game makes it hidden and
// never shows it. Its place is given by the picture's upper right corner.
class TTutorialTool : public TGUIElement {
public:
    TGUIPtr gui;
    float buttonRadius = 0;
    TGUIGadgetPtr cmdMove;
    TGUIGadgetPtr cmdClose;
    float panelWidth = 0;
    float panelHeight = 0;

    int SetPosition(float x, float y) override;
    int GetPosition(float& x, float& y) const override;

    // None when the hub lacks the tutorial picture or the button face.
    static std::shared_ptr<TTutorialTool> Create(const TGUIPtr& gui, float radius);
    int generate(const TGUIPtr& gui, float radius);
};

using TTutorialToolPtr = std::shared_ptr<TTutorialTool>;
