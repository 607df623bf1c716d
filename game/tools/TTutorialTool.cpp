/*
 * Builds the tutorial panel from the hub's picture button, with a close button as its child.
 * Positions are shifted by half the panel's size, so callers set and read the reference point
 * rather than the element's own origin.
 */
#include "game/tools/TTutorialTool.h"

#include "game/tools/ToolButton.h"

int TTutorialTool::SetPosition(float x, float y)
{
    // With a 200 by 100 panel, (400, 300) is stored as (300, 350); GetPosition adds the halves
    // back, so the round trip returns (400, 300).
    return TGUIElement::SetPosition(x - panelWidth / 2, y + panelHeight / 2);
}

int TTutorialTool::GetPosition(float& x, float& y) const
{
    TGUIElement::GetPosition(x, y);
    x += panelWidth / 2;
    y -= panelHeight / 2;
    return 0;
}

std::shared_ptr<TTutorialTool> TTutorialTool::Create(const TGUIPtr& gui, float radius)
{
    auto tool = std::make_shared<TTutorialTool>();
    return tool->generate(gui, radius) ? tool : nullptr;
}

int TTutorialTool::generate(const TGUIPtr& hub, float radius)
{
    gui = hub;
    buttonRadius = radius;
    if (!gui) return 0;
    const float r = radius;
    cmdMove = gui->AddRectButton(0, 0, 180, nullptr, gui->tutorialToolImg, 1, 0, 0, panelWidth,
                                 panelHeight);
    // A missing picture button fails the whole build.
    if (!cmdMove) return 0;
    _mainGadget = cmdMove;
    cmdClose = AddToolButton(*gui, panelWidth / 2 - 1.5f * r, -panelHeight / 2 + 0.5f * r, r,
                             cmdMove, 0, gui->buttonCloseImg, "Beenden");
    SetPosition(400, 300);
    return 1;
}
