// TGUIGadget: what the wrappers draw each frame after the touch gadget tree,
// the flying copies, the hover tints and the tooltip.
#include <algorithm>
#include <cmath>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "game/gui/TImageRect.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"

using namespace platform;

namespace {

// Whether two references name the same object, also after it has gone.
bool SameOwner(const std::weak_ptr<Object>& a, const ObjectPtr& b)
{
    const std::weak_ptr<Object> wb = b;
    // Neither reference orders before the other only when they share ownership. An expired weak
    // reference therefore still matches, and an empty reference matches a null owner, so repeated
    // alternate tooltips keep their timer.
    return !a.owner_before(wb) && !wb.owner_before(a);
}

}  // namespace

TTouchObjectPtr TGUIGadget::drawAll(const Pointer& pointer, const Lines& alternateLines,
                                    const std::string&)
{
    ClassState& cs = classState;
    _drawEscapingGadgets();

    Pointer p = pointer;
    const bool present = !p.empty();
    TTouchObjectPtr atPointer;
    // The lookup needs both coordinates; a shorter pointer still counts as present.
    if (present && p.size() >= 2)
        atPointer =
            TTouchObject::getTouchObjectAtPos(static_cast<float>(p[0]), static_cast<float>(p[1]));
    TTouchObjectPtr hover = atPointer;
    // After a press the pressed object shows no tooltip until the pointer has
    // been over another object.
    if (hover && hover == cs.lastHoverObject.lock() && hover->overlap != 0) {
        hover = nullptr;
    } else if (hover) {
        cs.lastHoverObject.reset();
    }
    // A suppressed object keeps its hover tint. The object under the pointer
    // has not changed since it was asked for, so the first answer serves.
    TTouchObjectPtr target = hover;
    // Only an exact (x, y) pair restores the tint target for a suppressed hover.
    if (!hover && p.size() == 2) target = atPointer;

    for (const TGUIGadgetPtr& w : std::vector<TGUIGadgetPtr>(cs.gadgetList)) {
        if (!w || !w->listed_) continue;
        w->updateHover(target);
        // The first wrapper whose gadget is under the pointer empties p, so later wrappers and the
        // alternate tooltip draw nothing this frame.
        w->Draw(p, hover);
    }

    // The alternate tooltip shows only when no wrapper claimed the pointer. It starts at once and
    // has no owner.
    if (p.size() >= 2 && hover && !alternateLines.empty()) {
        hover = nullptr;
        drawtooltip(alternateLines, p[0], p[1], 1, nullptr);
    }

    if (!present) {
        // When the pointer vanishes, as on a release, the object last hovered becomes the
        // suppressed one until the pointer rests on another object.
        if (TTouchObjectPtr last = cs.hoverObject.lock()) cs.lastHoverObject = last;
    }
    cs.hoverObject = hover;
    return nullptr;
}

int TGUIGadget::Draw(Pointer& pointer, const TTouchObjectPtr& hover)
{
    if (pointer.size() < 2 || !hover || !gadget || hover != gadget->getCurrentTouchObject())
        return 0;
    if (!tooltip.empty()) drawtooltip(tooltip, pointer[0], pointer[1], 0, self());
    // Cleared even with no tooltip text, so a gadget without a tooltip still blocks the ones
    // behind it.
    pointer.clear();
    return 0;
}

int TGUIGadget::updateHover(const TTouchObjectPtr& target)
{
    const std::shared_ptr<TGUI> gui = classState.currentGUI.lock();
    if (!gui || !gadget) return 0;
    for (int i = 0; i < 2; ++i) {
        const TCFormationPtr f = getButtonFormation(*this, i);
        if (!f || static_cast<size_t>(i) >= gui->activeColor.size()) continue;
        const std::shared_ptr<TCRGBA>& normal = gui->activeColor[static_cast<size_t>(i)];
        const std::shared_ptr<TCRGBA>& light = classState.hoverColors[static_cast<size_t>(i)];
        // Only a face tinted with one of these exact colour objects is changed; any other colour
        // is left as set.
        if (f->rgba != normal && f->rgba != light) continue;
        const bool over =
            target && target == gadget->getCurrentTouchObject() && classState.showHover != 0;
        f->rgba = over ? light : normal;
    }
    return 0;
}

int TGUIGadget::drawtooltip(const Lines& lines, int x, int y, int immediate, const ObjectPtr& owner)
{
    ClassState& cs = classState;
    if (cs.toolTipDisabled == 1) return 0;
    const int now = Millisecs();
    // A new owner restarts the tooltip: at now 5000 with a 1000 ms wait, drawing begins at 6000.
    // The immediate flag starts it at now.
    if (!SameOwner(cs.toolTipOwner, owner)) {
        cs.toolTipFade = 0;
        cs.toolTipStartTime = immediate != 0 ? now : now + cs.toolTipWaitTime;
    }
    cs.toolTipOwner = owner;
    if (MillisecsDiff(now, cs.toolTipStartTime) < 0) return 0;

    // Without a speed to unroll at, the tooltip shows at once.
    if (cs.toolTipAnimSpeed <= 0) cs.toolTipFade = 1.0f;

    x += cs.toolTipOffset[0];
    y += cs.toolTipOffset[1];
    SetImageFont(cs.toolTipFont);
    const int b = cs.toolTipBorderWidth;
    const int lineHeight = TextHeight("");
    int w = 0;
    if (!lines.empty()) {
        for (const std::string& line : lines) w = std::max(w, TextWidth(line));
        // With no lines, the width stays 0 and the height is just the two borders.
        w += 2 * b;
    }
    const int h = static_cast<int>(lines.size()) * lineHeight + 2 * b;
    // The visible width: fade 0.5 on a 120-pixel box gives 60. The viewport clips to it, so the
    // box unrolls from its left edge.
    const float u =
        cs.toolTipAnimEnabled != 0 ? cs.toolTipFade * static_cast<float>(w) : static_cast<float>(w);

    if (static_cast<float>(x) + u > static_cast<float>(cs.guiWidth))
        x = static_cast<int>(std::trunc(static_cast<float>(cs.guiWidth) - u));
    if (y + h > cs.guiHeight) y = cs.guiHeight - h;
    x = std::max(x, 0);
    y = std::max(y, 0);

    SetScale(1, 1);
    SetRotation(0);
    int vx = 0;
    int vy = 0;
    int vw = 0;
    int vh = 0;
    GetViewport(vx, vy, vw, vh);
    SetViewport(x, y, static_cast<int>(std::trunc(u)), h);

    if (cs.toolTipImage) {
        SetColor(255, 255, 255);
        // The box fades by toolTipAlpha times fade; the text uses fade alone.
        SetAlpha(cs.toolTipAlpha * cs.toolTipFade);
        cs.toolTipImage->Draw(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h));
    }
    SetColor(cs.toolTipTextColor[0], cs.toolTipTextColor[1], cs.toolTipTextColor[2]);
    SetAlpha(cs.toolTipFade);
    int ly = y + b;
    for (const std::string& line : lines) {
        DrawText(line, static_cast<float>(x + b), static_cast<float>(ly));
        ly += lineHeight;
    }

    SetViewport(vx, vy, vw, vh);

    if (cs.toolTipAnimSpeed > 0) {
        const float elapsed = static_cast<float>(MillisecsDiff(now, cs.toolTipStartTime));
        // Elapsed time counts from the start, not from the last frame. With speed 200, frames at
        // 50, 100 and 150 ms give fades of 0.25, 0.75 and 1. The fade is raised after drawing, so
        // the first frame draws at fade 0.
        cs.toolTipFade = std::min(cs.toolTipFade + elapsed / cs.toolTipAnimSpeed, 1.0f);
    }
    return 0;
}
