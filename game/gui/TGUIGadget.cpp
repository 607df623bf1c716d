/*
 * Runs the per-frame logic of the game's gadget wrappers. Create adds each wrapper to the
 * class-wide list, and updateAll calls Update on a copy of that list. Update turns the touch
 * gadget's release flag, the auto-repeat clock or a hotkey into one hit, runs both callbacks,
 * clamps a dragged gadget into the GUI bounds and moves it by its animators' summed offset. remove
 * and unlistAll keep listed_ equal to list membership, so a walk skips wrappers removed partway
 * through. Until Init runs, guiWidth and guiHeight are 0, so clamping would pin dragged gadgets at
 * the origin.
 */
#include "game/gui/TGUIGadget.h"

#include <algorithm>
#include <cmath>

#include "game/gui/TEscapingGadget.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGadgetAnimator.h"
#include "game/gui/TImageRect.h"
#include "platform/Clock.h"
#include "touchkit/TContent.h"
#include "touchkit/TTouchPoint.h"

using namespace platform;

namespace {

// A mouse point in the frame its button went down. A click pressed and
// released between two frames is handed out once with the release flags, and
// counts as a press in that frame.
bool IsNewMousePress(const TTouchPoint& p)
{
    return p.Flags == TTouchPoint::FlagsMouseNew ||
           (p.Flags == TTouchPoint::FlagsMouseUp && p.FlagNew() != 0);
}

// The wrappers listed now: a wrapper made during a walk waits for the next frame.
std::vector<TGUIGadgetPtr> ListSnapshot()
{
    // Returned by value, so a callback that erases from gadgetList during the walk cannot
    // invalidate the loop's iterator.
    return TGUIGadget::classState.gadgetList;
}

}  // namespace

void TGUIGadget::unlistAll()
{
    for (const TGUIGadgetPtr& w : classState.gadgetList) {
        // The flag is cleared before the list empties, so a walk over an older copy of the list
        // skips these wrappers.
        if (w) w->listed_ = false;
    }
    classState.gadgetList.clear();
}

TGUIGadgetPtr TGUIGadget::self()
{
    // The wrapper must already be owned by a shared_ptr, as Create's make_shared ensures;
    // shared_from_this on an unowned object fails.
    return std::static_pointer_cast<TGUIGadget>(shared_from_this());
}

int TGUIGadget::setMultipleCallsState(int on)
{
    enableMultipleCalls = on;
    return 0;
}

int TGUIGadget::setKeyAction(int keyCode, int alsoWhenHidden)
{
    actionKeyId = keyCode;
    alsoDoActionIfHided = alsoWhenHidden;
    return 0;
}

int TGUIGadget::setShowHover(int on)
{
    classState.showHover = on;
    return 0;
}

int TGUIGadget::setToolTipAlpha(float alpha)
{
    classState.toolTipAlpha = alpha;
    return 0;
}

int TGUIGadget::setToolTipTextColor(uint8_t red, uint8_t green, uint8_t blue)
{
    classState.toolTipTextColor = {red, green, blue};
    return 0;
}

int TGUIGadget::SetToolTipFont(const ImageFontPtr& font)
{
    classState.toolTipFont = font;
    return 0;
}

int TGUIGadget::SetToolTipBorderWidth(int pixels)
{
    classState.toolTipBorderWidth = pixels;
    return 0;
}

int TGUIGadget::SetToolTipAnimSpeed(int milliseconds)
{
    // Used as the divisor of the unroll in drawtooltip; 0 or a negative value shows the tooltip
    // fully at once.
    classState.toolTipAnimSpeed = static_cast<float>(milliseconds);
    return 0;
}

int TGUIGadget::SetToolTipEnable(uint8_t on)
{
    // Any non-zero value enables; drawtooltip treats only exactly 1 as disabled.
    classState.toolTipDisabled = on == 0 ? 1 : 0;
    return 0;
}

int TGUIGadget::SetToolTipAnimEnable(uint8_t on)
{
    classState.toolTipAnimEnabled = on;
    return 0;
}

int TGUIGadget::SetToolTipWaitTime(int milliseconds)
{
    classState.toolTipWaitTime = milliseconds;
    return 0;
}

int TGUIGadget::LoadToopTipImg(const std::string& path)
{
    std::shared_ptr<TImageRect> box = TImageRect::Load(path);
    if (!box) return 0;
    classState.toolTipImage = std::move(box);
    return 1;
}

int TGUIGadget::Init(const std::shared_ptr<TGUI>& gui)
{
    classState.currentGUI = gui;
    // Wrappers of the previous interface leave the list, but their touch gadgets are not removed
    // from the tree.
    unlistAll();
    classState.guiWidth = gui ? gui->xmax : 0;
    classState.guiHeight = gui ? gui->ymax : 0;
    // Each Init resets the text colour to this dark grey, not to the struct's initial black.
    classState.toolTipTextColor = {30, 30, 30};
    classState.escapingGadgets.clear();
    return 0;
}

int TGUIGadget::SetAutoCorrectPositionEnable(uint8_t on)
{
    bCorrectPosition = on;
    return 0;
}

int TGUIGadget::SetTooltip(const std::string& text)
{
    tooltip.clear();
    if (text.empty()) return 0;
    // Example: the literal text a\nb\n splits at offsets 1 and 4 into "a", "b" and a final empty
    // "", giving three lines.
    const std::string separator = nextLine;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        tooltip.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    tooltip.push_back(text.substr(start));
    return 0;
}

int TGUIGadget::updateAll(const KeyHits& keyHits)
{
    for (const TGUIGadgetPtr& w : ListSnapshot()) {
        // A wrapper removed by an earlier callback of this walk is done.
        if (w && w->listed_) w->Update(keyHits);
    }
    return updateEscapingGadgets();
}

TGUIGadgetPtr TGUIGadget::Create(const TTGUIGadgetPtr& gadget, const std::string& tooltipText,
                                 const std::vector<float>& iconPosition)
{
    if (!gadget) return nullptr;
    auto w = std::make_shared<TGUIGadget>();
    w->gadget = gadget;
    w->SetTooltip(tooltipText);
    // Any non-empty vector is kept as given, so a one-element position gives setIcon a y of 0.
    w->_icoPosition = iconPosition.empty() ? std::vector<float>{0, 0} : iconPosition;
    // Set before the push so the flag always matches membership.
    w->listed_ = true;
    classState.gadgetList.push_back(w);
    return w;
}

int TGUIGadget::setFunc(Func f)
{
    func = f;
    return 0;
}

int TGUIGadget::setGameFunc(GameFunc f, const ObjectPtr& object)
{
    gameFunc = f;
    gameObj = object;
    return 0;
}

int TGUIGadget::Update(const KeyHits& keyHits)
{
    if (!gadget) return 0;
    // Callbacks may remove this wrapper or its gadget.
    const TGUIGadgetPtr keep = self();
    const TTGUIGadgetPtr g = gadget;

    // Right and middle buttons do not press gadgets.
    if (const TTouchObjectPtr t = g->getCurrentTouchObject()) {
        if (t->CountTouchPoints() == 1) {
            const TTouchPointPtr& p = t->TouchPoint[0];
            // A fresh press with ExtraInfo above 1 is stopped here, so it never reaches a released
            // state.
            if (p && IsNewMousePress(*p) && p->ExtraInfo > 1) t->Stop();
        }
    }

    // Only the low byte of released is taken.
    hit = static_cast<uint8_t>(g->released & 0xFF);

    if (enableMultipleCalls != 0) {
        hit = 0;
        if (g->State != 0 && g->isShowed() != 0) {
            const int now = Millisecs();
            // Three slow calls, four at 300 ms, then every 100 ms. The first
            // call of a press fires whatever the clock reads.
            const double speedUp = std::min(std::trunc(callSpeedLevel / 4.0) * 500.0, 700.0);
            const double wait = 800.0 - speedUp;
            // With callSpeedLevel L, the wait is 800 - min(trunc(L/4)*500, 700): L 1-3 gives 800
            // ms, L 5 gives 800 - 500 = 300 ms, and L 8 onward gives 100 ms. The gap must strictly
            // exceed the wait.
            if (callSpeedLevel == 0 || MillisecsDiff(now, callStart) > wait) {
                hit = 1;
                callStart = now;
                ++callSpeedLevel;
            }
        } else {
            // Releasing or hiding the gadget restarts the sequence, so the next press fires at
            // once.
            callStart = 0;
            callSpeedLevel = 0;
        }
    }

    // Key codes are 1-based: key code 3 reads keyHits[2]. Codes past the vector's end are ignored,
    // and a frame that already hit does not check the hotkey.
    if (hit == 0 && !keyHits.empty() && actionKeyId > 0 &&
        (alsoDoActionIfHided != 0 || g->isShowed() != 0) &&
        static_cast<size_t>(actionKeyId - 1) < keyHits.size() &&
        keyHits[static_cast<size_t>(actionKeyId - 1)] != 0) {
        // As a touch would: a toggle gadget toggles.
        g->hit = 1;
        if (g->EventFunc) g->EventFunc(g.get());
        hit = 1;
    }

    if (hit == 1) {
        // func always runs before gameFunc.
        callFunc();
        callGameFunc();
        // The wobble plays only for gadgets with the default event action and a game callback, and
        // never while auto-repeat is on.
        if (gameFunc && g->EventFunc == &TTGUIGadget::DefaultEventAction &&
            enableMultipleCalls == 0)
            addAnimator(500, 3.0f, 1.0f);
    }

    if (g->isShowed() != 0 && bCorrectPosition != 0) {
        const TTouchObjectPtr first = g->getState0TouchObject();
        if (first && first->move != 0) {
            float ax = 0;
            float ay = 0;
            g->GetPosition(ax, ay, 1);
            const float cx =
                std::clamp(ax, 0.0f, static_cast<float>(std::max(classState.guiWidth, 0)));
            const float cy =
                std::clamp(ay, 0.0f, static_cast<float>(std::max(classState.guiHeight, 0)));
            // Only a gadget outside the screen is moved: setting a child's
            // absolute place again rounds its place relative to its parent
            // (460.8 + 121.6 - 460.8 is not 121.6 in floats), which the
            // layout would then save as moved.
            if (cx != ax || cy != ay) g->SetPosition(cx, cy, 1);
        }
    }

    if (!gadgetAnimatorList.empty()) {
        float dx = 0;
        float dy = 0;
        // Every animator is stepped before pruning, so each advances this frame.
        for (const auto& a : gadgetAnimatorList) a->getCurrentPos(dx, dy);
        // Animators that ended in this step are dropped before the sum, so their offset no longer
        // counts.
        std::erase_if(gadgetAnimatorList, [](const auto& a) { return a->isValid() == 0; });
        // The animators' offsets now; exactly 0 once the last one ended.
        float offsetX = 0;
        float offsetY = 0;
        for (const auto& a : gadgetAnimatorList) {
            offsetX += a->last_x;
            offsetY += a->last_y;
        }
        // Runs once more in the frame the list empties, moving the gadget back to its rest place.
        applyAnimationOffset(offsetX, offsetY);
    }
    return 0;
}

void TGUIGadget::applyAnimationOffset(float offsetX, float offsetY)
{
    const TTGUIGadgetPtr& g = gadget;
    const bool carriesChildren = g->children && g->children->CountChildren() > 0;
    const TContentPtr current = g->getCurrentContent();
    // A gadget with neither children nor content has nothing to move.
    if (!carriesChildren && !current) return;
    float vx = carriesChildren ? g->x : current->handle_x;
    float vy = carriesChildren ? g->y : current->handle_y;
    // Moved by someone else (a drag, a new face) since the last frame: the
    // place it was moved to is the new rest place.
    if (!restKnown_ || vx != setX_ || vy != setY_) {
        // Example: rest 100 with offset 3 sets 103. Dragged to 150 while the offset was -2, the
        // new rest becomes 150 - (-2) = 152.
        restX_ = vx - appliedX_;
        restY_ = vy - appliedY_;
    }
    vx = restX_ + offsetX;
    vy = restY_ + offsetY;
    if (carriesChildren) {
        // A parent moves through SetPosition so its children follow; a leaf moves its faces'
        // handles instead.
        g->SetPosition(vx, vy, 0);
    } else {
        for (int state = 0; state < 2; ++state) {
            // Both state faces move together, so the pressed face lines up with the normal one.
            if (const TContentPtr c = g->_getContentAtIndex(state)) c->SetHandle(vx, vy);
        }
    }
    setX_ = vx;
    setY_ = vy;
    appliedX_ = offsetX;
    appliedY_ = offsetY;
    restKnown_ = !gadgetAnimatorList.empty();
    // With no animators left, the next call takes the current place as the rest place, with
    // nothing applied.
    if (!restKnown_) appliedX_ = appliedY_ = 0;
}

int TGUIGadget::updateEscapingGadgets()
{
    // Drops null copies and those whose flight is over.
    std::erase_if(classState.escapingGadgets,
                  [](const auto& copy) { return !copy || copy->IsValid() == 0; });
    return 0;
}

int TGUIGadget::callFunc()
{
    if (func) func(this);
    return 0;
}

int TGUIGadget::callGameFunc()
{
    // If the object is gone, lock yields none, and gameFunc is called with a null pointer.
    if (gameFunc) gameFunc(gameObj.lock().get());
    return 0;
}

int TGUIGadget::remove()
{
    const TGUIGadgetPtr keep = self();
    // keep holds the wrapper alive while the list drops what may be its last reference.
    std::erase(classState.gadgetList, keep);
    listed_ = false;
    if (gadget) gadget->remove();
    return 0;
}

int TGUIGadget::Clear()
{
    unlistAll();
    return 0;
}

int TGUIGadget::setIcon(const ImagePtr& image, const std::string& tooltipText)
{
    if (!tooltipText.empty()) SetTooltip(tooltipText);
    if (!image || !gadget) return 0;
    if (icon && getButtonFormation(*this, 0)) {
        // Back to the faces without the old icon.
        for (int state = 0; state < 2; ++state) {
            auto group = std::dynamic_pointer_cast<TCGroup>(gadget->_getContentAtIndex(state));
            if (group) gadget->_addcontent(group->getContent(0), state);
        }
    }
    icon = image;
    auto picture = TCPicture::Load(image, -1);
    if (!picture) return 0;
    picture->MidIntHandle();
    float ox = _icoPosition.size() > 0 ? _icoPosition[0] : 0;
    float oy = _icoPosition.size() > 1 ? _icoPosition[1] : 0;
    if (classState.iconUseIntPosition != 0) {
        // Truncation goes toward zero: 2.7 becomes 2, and -2.7 becomes -2.
        ox = std::trunc(ox);
        oy = std::trunc(oy);
    }
    picture->SetHandle(picture->handle_x - ox, picture->handle_y - oy);
    // The pressed icon sits one pixel right and down.
    TContentPtr pressed = picture->Copy();
    pressed->SetHandle(pressed->handle_x - 1, pressed->handle_y - 1);
    const TContentPtr icons[2] = {picture, pressed};
    for (int state = 0; state < 2; ++state) {
        const TContentPtr face = gadget->_getContentAtIndex(state);
        if (!face) continue;
        std::shared_ptr<TCGroup> group = face->ToGroup();
        // icons[0] goes on the normal face and the shifted icons[1] on the pressed face.
        group->addContent(icons[state]);
        // The group replaces the state's content, so getButtonFormation can later find the face
        // inside it.
        gadget->_addcontent(group, state);
    }
    return 1;
}

int TGUIGadget::RingEventAction(TTGUIGadget* g)
{
    if (!g) return 0;
    // Only mode 0 toggles; any other mode merely brings the gadget to the front.
    if (g->mode == 0) {
        if (g->hit != 0) {
            if (g->State == 0) {
                if (TTGUIGadgetPtr parent = g->getParent()) {
                    // Pressing a closed segment closes every sibling and hides its children, this
                    // segment included, before opening this one. Pressing an open segment only
                    // closes it.
                    const std::vector<TTGUIGadgetPtr> siblings =
                        parent->children ? parent->children->children
                                         : std::vector<TTGUIGadgetPtr>{};
                    for (const TTGUIGadgetPtr& s : siblings) {
                        if (!s) continue;
                        s->State = 0;
                        s->hideChildren();
                    }
                }
                g->State = 1;
            } else if (g->State == 1) {
                g->State = 0;
            }
        }
        // Children follow State on every call, whether or not this frame was a hit.
        if (g->State == 1) {
            g->showChildren();
        } else if (g->State == 0) {
            g->hideChildren();
        }
    }
    g->SetInFront(1);
    return 0;
}

int TGUIGadget::_drawEscapingGadgets()
{
    // Iterates a copy so a Draw that changes the list cannot break the loop.
    const std::vector<std::shared_ptr<TEscapingGadget>> copies = classState.escapingGadgets;
    for (const auto& copy : copies) {
        if (copy) copy->Draw();
    }
    return 0;
}

int TGUIGadget::_addAnimator(const std::shared_ptr<TGadgetAnimator>& animator)
{
    if (animator) gadgetAnimatorList.push_back(animator);
    return 0;
}

int TGUIGadget::addAnimator(int durationMs, float turns, float strength)
{
    return _addAnimator(TGadgetAnimator::Create(durationMs, turns, strength));
}

int TGUIGadget::finishAllAnimations()
{
    for (const auto& wrapper : classState.gadgetList) {
        if (!wrapper || wrapper->gadgetAnimatorList.empty()) continue;
        wrapper->gadgetAnimatorList.clear();
        // The empty list makes this offset 0 and clears restKnown_, so the gadget stands exactly
        // at its rest place.
        wrapper->applyAnimationOffset(0, 0);
    }
    return 0;
}

int TGUIGadget::addAsEscapingGadget()
{
    // Only a successfully created copy is kept; updateEscapingGadgets drops it once IsValid
    // reports 0.
    if (auto copy = TEscapingGadget::Create(gadget, 200, 1500, 500))
        classState.escapingGadgets.push_back(std::move(copy));
    return 0;
}

TCFormationPtr TGUIGadget::getButtonFormation(const TGUIGadget& wrapper, int stateIndex)
{
    // Returns none for a missing gadget or content, a negative state, content that is not a group,
    // or a group with no first content.
    if (!wrapper.gadget || !wrapper.gadget->content || stateIndex < 0) return nullptr;
    auto group = std::dynamic_pointer_cast<TCGroup>(wrapper.gadget->_getContentAtIndex(stateIndex));
    if (!group) return nullptr;
    TContentPtr face = group->getContent(0);
    return face ? face->formation : nullptr;
}
