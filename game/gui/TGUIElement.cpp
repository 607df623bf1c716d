/*
 * Implements the shared behaviour of tools built on one main gadget. Every visibility change goes
 * through the virtual SHOW and HIDE, so a subclass's overrides also run for setVisible,
 * changeState, showTool, hideTool and the static callbacks. HideALL records the visibility before
 * hiding, and ShowAll restores that record. Destroy finds wrappers by walking up the touch tree
 * from each listed gadget. sortChildrenAsCircle lays children out on an arc sized so that
 * neighbours touch.
 */
#include "game/gui/TGUIElement.h"

#include <cmath>
#include <vector>

#include "platform/Callback.h"

int TGUIElement::Destroy()
{
    if (!_mainGadget) return 0;
    // The wrappers of the gadgets below the main gadget leave the list too:
    // listed, they would go on taking their hotkeys after the tool is gone.
    const TTGUIGadgetPtr top = _mainGadget->gadget;
    // The walk starts at g's parent, so the main gadget itself never matches; it is removed
    // separately after its descendants.
    const auto below = [&top](const TTGUIGadgetPtr& g) {
        for (TTGUIGadgetPtr p = g ? g->getParent() : nullptr; p; p = p->getParent())
            if (p == top) return true;
        return false;
    };
    // The matches are collected first and removed afterwards, so the wrapper list is not changed
    // while it is being walked.
    std::vector<std::shared_ptr<TGUIGadget>> parts;
    for (const auto& wrapper : TGUIGadget::classState.gadgetList)
        if (wrapper && wrapper != _mainGadget && below(wrapper->gadget)) parts.push_back(wrapper);
    for (const auto& wrapper : parts) wrapper->remove();
    _mainGadget->remove();
    return 0;
}

int TGUIElement::HideALL()
{
    // The state is recorded before hiding. A tool that was already hidden therefore stays hidden
    // after ShowAll.
    _showed = isVisible();
    HIDE();
    return 0;
}

int TGUIElement::ShowAll()
{
    return setVisible(_showed);
}

int TGUIElement::HIDE()
{
    const TTGUIGadgetPtr g = node();
    if (!g || isVisible() == 0) return 0;
    // hideAtOnce sets hidingAtOnce_, which skips the escaping copy but still hides the node and
    // its children.
    if (!hidingAtOnce_) _mainGadget->addAsEscapingGadget();
    g->HIDE();
    g->hideChildren();
    return 0;
}

int TGUIElement::SHOW()
{
    const TTGUIGadgetPtr g = node();
    if (!g) return 0;
    g->SHOW();
    g->showChildren();
    g->SetInFront(1);
    // The animator starts on every call, even when the tool was already visible.
    _mainGadget->addAnimator(500, 4.0f, 4.0f);
    return 0;
}

int TGUIElement::hideAtOnce()
{
    hidingAtOnce_ = true;
    HIDE();
    hidingAtOnce_ = false;
    return 0;
}

int TGUIElement::setVisible(int visible)
{
    return visible != 0 ? SHOW() : HIDE();
}

int TGUIElement::isVisible() const
{
    const TTGUIGadgetPtr g = node();
    return g ? g->isShowed() : 0;
}

int TGUIElement::SetPosition(float x, float y)
{
    // Only SetPosition truncates; SetX and SetY pass their values through unchanged.
    if (const TTGUIGadgetPtr g = node()) g->SetPosition(std::trunc(x), std::trunc(y), 1);
    return 0;
}

int TGUIElement::SetX(float value)
{
    if (const TTGUIGadgetPtr g = node()) g->SetX(value, 1);
    return 0;
}

int TGUIElement::SetY(float value)
{
    if (const TTGUIGadgetPtr g = node()) g->SetY(value, 1);
    return 0;
}

int TGUIElement::GetPosition(float& x, float& y) const
{
    x = GetX();
    y = GetY();
    return 0;
}

float TGUIElement::GetX() const
{
    const TTGUIGadgetPtr g = node();
    // A tool with no main gadget reports 0 for both coordinates.
    return g ? g->GetX(1) : 0;
}

float TGUIElement::GetY() const
{
    const TTGUIGadgetPtr g = node();
    return g ? g->GetY(1) : 0;
}

int TGUIElement::showTool()
{
    SHOW();
    return 0;
}

int TGUIElement::hideTool()
{
    HIDE();
    return 0;
}

int TGUIElement::changeState()
{
    // The toggle goes through setVisible, so an overridden SHOW or HIDE runs.
    setVisible(isVisible() == 0 ? 1 : 0);
    return 0;
}

int TGUIElement::_showTool(platform::Object* object)
{
    return platform::CallOn<TGUIElement>(object, &TGUIElement::showTool);
}

int TGUIElement::_hideTool(platform::Object* object)
{
    return platform::CallOn<TGUIElement>(object, &TGUIElement::hideTool);
}

int TGUIElement::_changeState(platform::Object* object)
{
    return platform::CallOn<TGUIElement>(object, &TGUIElement::changeState);
}

int TGUIElement::_isVisible(platform::Object* object)
{
    return platform::AnswerOf<TGUIElement>(object, &TGUIElement::isVisible);
}

int TGUIElement::sortChildrenAsCircle(const std::shared_ptr<TGUIGadget>& gadget, float innerRadius,
                                      float childRadius, float angle, float align, int wholePixels)
{
    if (!gadget || !gadget->gadget || !gadget->gadget->children) return 0;
    const std::shared_ptr<TTGUIGroup>& group = gadget->gadget->children;
    const int n = group->CountChildren();
    if (n == 0) return 0;
    const double r = static_cast<double>(innerRadius) + childRadius;
    // Children around no radius all sit on the parent; no arc to spread them on.
    const double span = r != 0 ? 360.0 * (2.0 * childRadius * n) / (6.283185307179586 * r) : 0.0;
    // align is the share of the arc before the angle: 0 starts the arc
    // there, 0.5 centres it, 1 ends it there. Each child sits in the middle
    // of its slot, so a lone child centred on the angle lies on it.
    const double start = angle - align * span;
    // The first child sits half a slot past start. With the example above, angle 90 and align 0.5
    // give start ≈ 47.03, so the first child is at ≈ 61.35 and its neighbours follow every ≈ 28.65
    // degrees, which is 20 pixels of arc at radius 40.
    group->SortAsCircle(static_cast<float>(r), static_cast<float>(start + span / (2.0 * n)),
                        static_cast<float>(span));
    if (wholePixels != 0) {
        for (const TTGUIGadgetPtr& child : group->children) {
            if (!child) continue;
            // The position is truncated in the child's own coordinates (flag 0), leaving the arc
            // layout otherwise unchanged.
            child->SetPosition(std::trunc(child->GetX(0)), std::trunc(child->GetY(0)), 0);
        }
    }
    return 0;
}
