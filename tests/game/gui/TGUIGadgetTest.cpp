/*
 * Checks TGUIGadget, the wrapper that ties a touch gadget to callbacks, hotkeys, auto-repeat,
 * icons and tooltips, and keeps every wrapper in classState.gadgetList. setFunc's callback
 * receives the wrapper, and setGameFunc's receives the given object. Each test drives the wrapper
 * through the fixture's Frame, which feeds touch points and key hits to the touch objects and then
 * to updateAll. The tests cover which mouse buttons fire and when, the press animation, the
 * accelerating auto-repeat pace and hotkey rules. They also cover ring segments, keeping
 * draggables on screen, list changes during a walk, tooltip splitting and icon placement.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUIGadget.h"
#include "game/gui/TGadgetAnimator.h"
#include "tests/game/gui/GuiFixture.h"

using namespace platform;
using gui_test::GuiTest;
using gui_test::MousePress;
using gui_test::QuickClick;

namespace {

// Records what the callbacks saw.
class Log : public Object {
public:
    // The order in which func and game callbacks ran.
    std::vector<std::string> calls;
    // The clock reading at each func call, used to measure the auto-repeat pace.
    std::vector<int> times;
};

// Reaches the log through the wrapper's weak container, so a container that has expired is
// ignored.
int LogFunc(TGUIGadget* w)
{
    if (auto log = std::dynamic_pointer_cast<Log>(w->container.lock())) {
        log->calls.push_back("func");
        log->times.push_back(Millisecs());
    }
    return 0;
}

// Logs only when the game object really is a Log.
int LogGameFunc(Object* object)
{
    if (auto* log = dynamic_cast<Log*>(object)) log->calls.push_back("game");
    return 0;
}

class GadgetTest : public GuiTest {
protected:
    // A round button of radius 20 at (100, 100) whose callbacks log.
    TGUIGadgetPtr Button(float x = 100, float y = 100)
    {
        TGUIGadgetPtr b = gui_->AddRoundButton(x, y, 20, nullptr, 0, 0, 0, nullptr);
        b->container = log_;
        b->setFunc(&LogFunc);
        b->setGameFunc(&LogGameFunc, log_);
        return b;
    }
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace

TEST_F(GadgetTest, OnlyALeftClickFiresItsCallbacksOnceOnRelease)
{
    struct Case {
        const char* name;
        int button;
        bool quick;
        bool fires;
    };
    const Case cases[] = {
        {"left", 1, false, true},        {"right", 2, false, false},
        {"middle", 3, false, false},     {"quick left", 1, true, true},
        {"quick right", 2, true, false}, {"quick middle", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh hub, so wrappers and touch state from earlier cases do not
        // interfere. The round button needs only buttonImg.
        ResetAll();
        gui_ = TGUI::Create(640, 480);
        TGUIGadget::Init(gui_);
        gui_->buttonImg = gui_test::MakeImage(64, 64);
        log_ = std::make_shared<Log>();
        TGUIGadgetPtr b = Button();
        TTouchPointPtr p =
            c.quick ? QuickClick(100, 100, c.button) : MousePress(100, 100, c.button);
        Frame({p});
        if (!c.quick) {
            Frame({p});
            EXPECT_TRUE(log_->calls.empty()) << "fired while held";
            p->Active = 0;
            Frame({p});
        }
        // The wrapper fires in a frame after the release, so two empty frames follow.
        Frame();
        Frame();
        if (c.fires) {
            // The wrapper's own function runs before the game function.
            EXPECT_EQ(log_->calls, (std::vector<std::string>{"func", "game"}));
        } else {
            EXPECT_TRUE(log_->calls.empty());
        }
    }
}

TEST_F(GadgetTest, PressAnimationNeedsAGameFuncTheDefaultEventAndNoAutoRepeat)
{
    struct Case {
        const char* name;
        bool gameFunc;
        bool ownEvent;
        bool repeat;
        bool animates;
    };
    const Case cases[] = {
        {"game function", true, false, false, true},
        {"no game function", false, false, false, false},
        {"own event function", true, true, false, false},
        {"auto-repeat", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGUIGadgetPtr b = Button();
        if (!c.gameFunc) b->setGameFunc(nullptr, nullptr);
        // Replacing the default event function suppresses the press animation even when a game
        // function is set.
        if (c.ownEvent) b->gadget->EventFunc = &TGUIGadget::RingEventAction;
        b->setMultipleCallsState(c.repeat ? 1 : 0);
        b->setKeyAction(65, 0);
        b->gadget->State = c.repeat ? 1 : 0;
        Frame({}, KeyHit(65));
        // The hotkey registers a hit in every case; only the animation depends on the conditions.
        EXPECT_EQ(b->hit, 1);
        EXPECT_EQ(b->gadgetAnimatorList.size(), c.animates ? 1u : 0u);
        // Removal keeps this button from reacting to the next case's key hit.
        b->remove();
    }
}

TEST_F(GadgetTest, HeldAutoRepeatButtonSpeedsUpAndReleaseResetsThePace)
{
    TGUIGadgetPtr b = Button();
    b->setMultipleCallsState(1);
    TTouchPointPtr p = MousePress(100, 100);
    Frame({p});  // the tree sees the press
    ASSERT_EQ(b->gadget->State, 1);
    const int start = Millisecs();
    // The press is held for 4 s in 10 ms frames.
    for (int t = 0; t <= 4000; t += 10) {
        Frame({p});
        clock_.Advance(10);
    }
    std::vector<int> offsets;
    for (int at : log_->times) offsets.push_back(at - start);
    // The gaps go 810 three times, then 310 four times, then 110 for the rest.
    const std::vector<int> head = {0, 810, 1620, 2430, 2740, 3050, 3360, 3670, 3780, 3890};
    ASSERT_GE(offsets.size(), head.size());
    EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 10), head);
    for (size_t i = 10; i < offsets.size(); ++i) EXPECT_EQ(offsets[i] - offsets[i - 1], 110);

    // Released: the pace starts over, and the next press fires at once.
    p->Active = 0;
    Frame({p});
    Frame();
    // Releasing resets the speed level, so the next hold starts at the slow pace again.
    EXPECT_EQ(b->callSpeedLevel, 0);
    log_->times.clear();
    TTouchPointPtr again = MousePress(100, 100);
    Frame({again});
    const int pressed = Millisecs();
    Frame({again});
    ASSERT_EQ(log_->times.size(), 1u);
    // The repeat fires in the frame after the press is seen, at the same millisecond.
    EXPECT_EQ(log_->times[0], pressed);
}

TEST_F(GadgetTest, AutoRepeatFiresAtOnceWhateverTheClockReadsAtThePress)
{
    // The start values include negative readings and one just below 2^31, so 801 ms later the
    // clock crosses the 32-bit wrap.
    for (int64_t clockAtPress : {0LL, 1LL, 500LL, 800LL, -5000LL, 0x7FFFFFF0LL}) {
        SCOPED_TRACE(clockAtPress);
        clock_.Set(clockAtPress);
        log_->times.clear();
        TGUIGadgetPtr b = Button();
        b->setMultipleCallsState(1);
        b->gadget->State = 1;
        // The first call comes at once, whatever the clock reads.
        Frame();
        EXPECT_EQ(log_->times.size(), 1u);
        // Across the 32-bit wrap the gaps still count.
        clock_.Advance(801);
        Frame();
        EXPECT_EQ(log_->times.size(), 2u);
        b->remove();
    }
}

TEST_F(GadgetTest, HotkeysFireByShownStateKeysAndCode)
{
    struct Case {
        const char* name;
        bool shown;
        int alsoWhenHidden;
        int keyCode;
        std::vector<uint8_t> keys;
        bool fires;
    };
    std::vector<uint8_t> a = KeyHit(65);
    // KeyHit(255) sets the last of the 255 entries, so 255 is the highest code that can fire.
    std::vector<uint8_t> last = KeyHit(255);
    // Code 0 means no hotkey. Codes beyond the key-hit vector, and an empty vector, never fire,
    // even when firing is also allowed while hidden.
    const Case cases[] = {
        {"shown", true, 0, 65, a, true},
        {"hidden", false, 0, 65, a, false},
        {"hidden, also when hidden", false, 1, 65, a, true},
        {"shown, also when hidden", true, 1, 65, a, true},
        {"empty key hits", true, 1, 65, {}, false},
        {"other key", true, 0, 66, a, false},
        {"no hotkey", true, 0, 0, a, false},
        {"last code", true, 0, 255, last, true},
        {"code past the key hits", true, 1, 256, last, false},
        {"code far past them", true, 1, 100000, last, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->calls.clear();
        TGUIGadgetPtr b = Button();
        b->setKeyAction(c.keyCode, c.alsoWhenHidden);
        // Without alsoWhenHidden, a hidden wrapper ignores its hotkey.
        if (!c.shown) b->gadget->HIDE();
        Frame({}, c.keys);
        // Firing means both callbacks ran, so the log holds two calls.
        EXPECT_EQ(log_->calls.size(), c.fires ? 2u : 0u);
        EXPECT_EQ(b->hit, c.fires ? 1 : 0);
        b->remove();
    }
}

TEST_F(GadgetTest, HotkeyTogglesAToggleGadgetAsATouchWould)
{
    TGUIGadgetPtr b = Button();
    // Mode 1 makes the gadget toggle. Each key hit flips State, and a frame with no key keeps it.
    b->gadget->setMode(1);
    b->setKeyAction(84, 0);
    Frame({}, KeyHit(84));
    EXPECT_EQ(b->gadget->State, 1);
    Frame();
    EXPECT_EQ(b->gadget->State, 1);
    Frame({}, KeyHit(84));
    EXPECT_EQ(b->gadget->State, 0);
}

TEST_F(GadgetTest, RingSegmentsByKeyOpenOneAtATimeAndCloseOnASecondHit)
{
    std::vector<TGUIGadgetPtr> segments;
    float outer = 0;
    TGUIGadgetPtr mover =
        gui_->addFullRingControl(segments, 300, 200, 0, nullptr, nullptr, nullptr, outer, 1);
    ASSERT_TRUE(mover);
    ASSERT_EQ(segments.size(), 3u);
    std::vector<TGUIGadgetPtr> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(
            gui_->AddRoundButton(0, 80, 10, segments[static_cast<size_t>(i)], 0, 0, 0, nullptr));
        // Each segment's item starts hidden, and a segment's open state must match whether its
        // item is shown.
        segments[static_cast<size_t>(i)]->gadget->hideChildren();
        // Keys 49, 50 and 51 open the segments in order.
        segments[static_cast<size_t>(i)]->setKeyAction(49 + i, 0);
    }
    auto open = [&](int i) {
        const TTGUIGadgetPtr& g = segments[static_cast<size_t>(i)]->gadget;
        EXPECT_EQ(g->State, items[static_cast<size_t>(i)]->gadget->isShowed());
        return g->State;
    };
    Frame({}, KeyHit(49));
    // Opening one segment closes the one before it; hitting the open segment's key again closes
    // it.
    EXPECT_EQ(std::vector<int>({open(0), open(1), open(2)}), std::vector<int>({1, 0, 0}));
    Frame({}, KeyHit(50));
    EXPECT_EQ(std::vector<int>({open(0), open(1), open(2)}), std::vector<int>({0, 1, 0}));
    Frame({}, KeyHit(50));
    EXPECT_EQ(std::vector<int>({open(0), open(1), open(2)}), std::vector<int>({0, 0, 0}));
}

TEST_F(GadgetTest, DraggableGadgetIsKeptOnTheScreenUnlessSwitchedOff)
{
    // The fifth argument 1 makes a button draggable, and only draggable ones get their position
    // corrected.
    TGUIGadgetPtr kept = gui_->AddRoundButton(100, 100, 20, nullptr, 1, 0, 0, nullptr);
    TGUIGadgetPtr free = gui_->AddRoundButton(100, 100, 20, nullptr, 1, 0, 0, nullptr);
    TGUIGadgetPtr fixed = gui_->AddRoundButton(100, 100, 20, nullptr, 0, 0, 0, nullptr);
    free->SetAutoCorrectPositionEnable(0);
    for (const auto& b : {kept, free, fixed}) b->gadget->SetPosition(-50, 900, 1);
    Frame();
    // Positions are clamped to the 640 by 480 screen: -50 becomes 0 and 900 becomes 480.
    EXPECT_EQ(kept->gadget->GetX(1), 0);
    EXPECT_EQ(kept->gadget->GetY(1), 480);
    EXPECT_EQ(free->gadget->GetY(1), 900);
    EXPECT_EQ(fixed->gadget->GetX(1), -50);

    // A draggable child on the screen keeps its exact place under a parent
    // that moves by fractions (a saved layout would show a drift as a move).
    TGUIGadgetPtr parent = gui_->AddRoundButton(0, 0, 20, nullptr, 0, 0, 0, nullptr);
    // The parent sits at fractional coordinates and then moves by fractional steps.
    parent->gadget->SetPosition(460.8f, 105.6f, 0);
    TGUIGadgetPtr child = gui_->AddRoundButton(0, 0, 20, parent, 1, 0, 0, nullptr);
    child->gadget->SetPosition(121.6f, -24.0f, 0);
    for (float step : {0.3f, -1.7f, 2.9f, -1.5f}) {
        parent->gadget->move(step, step);
        Frame();
        // Exact float equality makes sure the correction does not nudge a child that is already on
        // screen.
        EXPECT_EQ(child->gadget->x, 121.6f);
        EXPECT_EQ(child->gadget->y, -24.0f);
    }
}

namespace {

// Callbacks that change the list while it is walked.
struct ListChanges : Object {
    // Removed from inside the first callback.
    TGUIGadgetPtr victim;
    // The wrapper created during the walk, made only once.
    TGUIGadgetPtr made;
    std::shared_ptr<TGUI> gui;
    std::vector<std::string> updated;
};

int Counts(TGUIGadget* w)
{
    if (auto c = std::dynamic_pointer_cast<ListChanges>(w->container.lock()))
        c->updated.push_back(w->tooltip.empty() ? "?" : w->tooltip[0]);
    return 0;
}

// Called during the walk of the list. It removes the other wrapper and then itself, and adds a new
// wrapper with the same hotkey.
int RemovesAndMakes(TGUIGadget* w)
{
    Counts(w);
    auto c = std::dynamic_pointer_cast<ListChanges>(w->container.lock());
    if (!c) return 0;
    if (c->victim) {
        c->victim->remove();
        c->victim = nullptr;
        // The first wrapper also leaves in its own callback.
        w->remove();
    }
    if (!c->made) {
        c->made = c->gui->AddRoundButton(10, 10, 5, nullptr, 0, 0, 0, nullptr);
        c->made->SetTooltip("made");
        c->made->container = w->container.lock();
        c->made->setFunc(&Counts);
        c->made->setKeyAction(65, 0);
    }
    return 0;
}

}  // namespace

TEST_F(GadgetTest, WrappersRemovedInAWalkAreSkippedAndNewOnesWaitForTheNextFrame)
{
    auto changes = std::make_shared<ListChanges>();
    changes->gui = gui_;
    TGUIGadgetPtr first = Button(50, 50);
    first->SetTooltip("first");
    first->container = changes;
    first->setFunc(&RemovesAndMakes);
    TGUIGadgetPtr second = Button(150, 50);
    second->SetTooltip("second");
    second->container = changes;
    second->setFunc(&Counts);
    changes->victim = second;
    for (const auto& w : {first, second}) w->setKeyAction(65, 0);
    // A weak reference shows whether removing the wrapper really freed it.
    const std::weak_ptr<TGUIGadget> gone = second;
    // Dropping the test's own references leaves the list as the only owner.
    second.reset();
    first.reset();

    Frame({}, KeyHit(65));
    // The second wrapper was removed before its turn, so it does not run, and the new one waits
    // for the next frame.
    EXPECT_EQ(changes->updated, std::vector<std::string>{"first"});
    EXPECT_TRUE(gone.expired()) << "a removed wrapper is released";
    Frame({}, KeyHit(65));
    // Now the new wrapper fires. The first one removed itself, so it does not fire again.
    EXPECT_EQ(changes->updated, (std::vector<std::string>{"first", "made"}));
}

TEST_F(GadgetTest, TooltipTextSplitsAtBackslashN)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Only the two characters backslash and n split a line; a real newline does not. An empty text
    // gives no lines, and a trailing separator gives an empty last line.
    const Case cases[] = {
        {"a\\nb", {"a", "b"}},
        {"a\\n", {"a", ""}},
        {"\\n", {"", ""}},
        {"", {}},
        {"Bauen", {"Bauen"}},
        {"a\nb", {"a\nb"}},
        {"a\\n\\nb", {"a", "", "b"}},
    };
    TGUIGadgetPtr b = Button();
    for (const Case& c : cases) {
        b->SetTooltip(c.text);
        EXPECT_EQ(b->tooltip, c.lines) << c.text;
    }
}

TEST_F(GadgetTest, IconSitsOverTheFaceAtItsWholePixelOffsetAndOneDownWhenPressed)
{
    TGUIGadgetPtr b = Button();
    // Without an icon the face is not a group, so there is no formation to return.
    EXPECT_EQ(TGUIGadget::getButtonFormation(*b, 0), nullptr) << "no icon, no group";
    const TContentPtr face0 = b->gadget->getState0Content();
    const TContentPtr face1 = b->gadget->getState1Content();

    // The offset is truncated to (10, -3).
    b->_icoPosition = {10.7f, -3.2f};
    ImagePtr icon = gui_test::MakeImage(21, 16);
    // setIcon returns 1 and also sets the tooltip.
    ASSERT_EQ(b->setIcon(icon, "Ikon"), 1);
    EXPECT_EQ(b->tooltip, std::vector<std::string>{"Ikon"});
    // For states 0 and 1 this returns the face formation inside the icon group; any other state
    // gives null.
    EXPECT_EQ(TGUIGadget::getButtonFormation(*b, 0), face0->formation);
    EXPECT_EQ(TGUIGadget::getButtonFormation(*b, 1), face1->formation);
    EXPECT_EQ(TGUIGadget::getButtonFormation(*b, 2), nullptr);

    auto group0 = std::dynamic_pointer_cast<TCGroup>(b->gadget->getState0Content());
    auto group1 = std::dynamic_pointer_cast<TCGroup>(b->gadget->getState1Content());
    ASSERT_TRUE(group0 && group1);
    ASSERT_EQ(group0->countContents(), 2);
    // Icon handle = its whole-pixel middle minus the truncated offset.
    EXPECT_FLOAT_EQ(group0->getContent(1)->handle_x, 10 - 10);
    // The 21 by 16 icon has a whole-pixel middle of (10, 8). Its handles are 10 - 10 = 0 and 8 -
    // (-3) = 11.
    EXPECT_FLOAT_EQ(group0->getContent(1)->handle_y, 8 + 3);
    EXPECT_FLOAT_EQ(group1->getContent(1)->handle_x, 10 - 10 - 1);
    // The pressed face's icon handle is one less on each axis, which draws the icon one pixel
    // right and down.
    EXPECT_FLOAT_EQ(group1->getContent(1)->handle_y, 8 + 3 - 1);

    // A second icon replaces the first instead of stacking on it.
    ASSERT_EQ(b->setIcon(gui_test::MakeImage(8, 8), ""), 1);
    group0 = std::dynamic_pointer_cast<TCGroup>(b->gadget->getState0Content());
    ASSERT_EQ(group0->countContents(), 2);
    EXPECT_EQ(group0->getContent(0), face0);
    // An empty tooltip leaves the previous one.
    EXPECT_EQ(b->tooltip, std::vector<std::string>{"Ikon"});

    // A null icon returns 0 but still sets the tooltip.
    EXPECT_EQ(b->setIcon(nullptr, "Neu"), 0);
    EXPECT_EQ(b->tooltip, std::vector<std::string>{"Neu"});
}

TEST_F(GadgetTest, CreateNeedsATouchGadgetAndListsInCreationOrder)
{
    // A null touch gadget gives a null wrapper, and nothing is listed.
    EXPECT_EQ(TGUIGadget::Create(nullptr, "x", {}), nullptr);
    EXPECT_TRUE(TGUIGadget::classState.gadgetList.empty());
    TTGUIGadgetPtr g = TTGUIGadget::Create(0, 0, nullptr, nullptr, nullptr);
    TGUIGadgetPtr a = TGUIGadget::Create(g, "a\\nb", {});
    TGUIGadgetPtr b = TGUIGadget::Create(g, "", {3, 4});
    EXPECT_EQ(TGUIGadget::classState.gadgetList, (std::vector<TGUIGadgetPtr>{a, b}));
    // Without an icon position the default is (0, 0).
    EXPECT_EQ(a->_icoPosition, (std::vector<float>{0, 0}));
    EXPECT_EQ(b->_icoPosition, (std::vector<float>{3, 4}));
    // Clear empties the list and unlists each wrapper.
    TGUIGadget::Clear();
    EXPECT_TRUE(TGUIGadget::classState.gadgetList.empty());
    EXPECT_FALSE(a->isListed());
}
