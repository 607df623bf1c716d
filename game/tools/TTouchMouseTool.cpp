/*
 * Lets the player aim and click with a movable panel whose Ok button is the hotspot. Reads of the
 * position give a point yDif from Ok's centre along y. SetPosition moves the whole panel so that
 * this point lands on the given coordinates. Each press on Ok adds one to clickEvent; hitEvent
 * hands out the count once and resets it. getArrPosition gives the point only while the panel is
 * shown.
 */
#include "game/tools/TTouchMouseTool.h"

#include "game/tools/ToolButton.h"
#include "platform/Callback.h"

int TTouchMouseTool::SetPosition(float x, float y)
{
    // Before generate there is no Ok button, and nothing moves.
    if (!cmdOk) return 0;
    const float ox = cmdOk->gadget->GetX(0);
    const float oy = cmdOk->gadget->GetY(0) + yDif;
    // The panel's origin is the point minus Ok's offset. For example, with Ok at (25, 0) and yDif
    // -20, SetPosition(100, 100) places the panel at (75, 120).
    return TGUIElement::SetPosition(x - ox, y - oy);
}

int TTouchMouseTool::SetX(float x)
{
    return SetPosition(x, GetY());
}

int TTouchMouseTool::SetY(float y)
{
    return SetPosition(GetX(), y);
}

int TTouchMouseTool::GetPosition(float& x, float& y) const
{
    x = GetX();
    y = GetY();
    return 0;
}

float TTouchMouseTool::GetX() const
{
    return cmdOk ? cmdOk->gadget->GetX(1) : 0;
}

float TTouchMouseTool::GetY() const
{
    return cmdOk ? cmdOk->gadget->GetY(1) + yDif : 0;
}

std::shared_ptr<TTouchMouseTool> TTouchMouseTool::Create(const TGUIPtr& gui, float radius)
{
    auto tool = std::make_shared<TTouchMouseTool>();
    return tool->generate(gui, radius) ? tool : nullptr;
}

int TTouchMouseTool::generate(const TGUIPtr& hub, float radius)
{
    if (!hub) return 0;
    TGUI& gui = *hub;
    const float r = radius;
    // The hotspot sits 2r from Ok's centre along y.
    yDif = -2 * r;
    cmdMove = AddToolButton(gui, 0, 0, r, nullptr, 1, gui.moveImg, "Verschieben");
    if (!cmdMove) return 0;
    cmdOk = AddToolButton(gui, 2 * r + Gap, 0, r, cmdMove, 0, gui.buttonOkImg, "Ok",
                          &TTouchMouseTool::_initClickEvent, shared_from_this());
    cmdCancel = AddToolButton(gui, 4 * r + 2 * Gap, 0, r, cmdMove, 0, gui.buttonCloseImg,
                              "Abbrechen", &TGUIElement::_hideTool, shared_from_this());
    // The hotspot must stay exactly over "Ok", so neither button is pushed
    // back into the screen on its own.
    cmdOk->SetAutoCorrectPositionEnable(0);
    cmdCancel->SetAutoCorrectPositionEnable(0);
    _mainGadget = cmdMove;
    return 1;
}

std::vector<float> TTouchMouseTool::getArrPosition() const
{
    if (isVisible() == 0) return {};
    return {GetX(), GetY()};
}

int TTouchMouseTool::hitEvent()
{
    // Returns and clears the presses counted since the last call; 0 means none.
    const int clicks = clickEvent;
    clickEvent = 0;
    return clicks;
}

int TTouchMouseTool::initClickEvent()
{
    ++clickEvent;
    return 0;
}

int TTouchMouseTool::_initClickEvent(platform::Object* object)
{
    return platform::CallOn<TTouchMouseTool>(object, &TTouchMouseTool::initClickEvent);
}
