/*
 * Checks the touch gadget tree of TTouchGUI. Rectangle gadgets are centred on their place: a 60 by
 * 40 gadget at (100, 100) covers 70..130 by 80..120, so the test points fall inside it. Each Frame
 * runs the touch objects with the given points and then the gadgets, which set down, hit,
 * released, event and State from what their touch objects saw. The tests also cover dragging,
 * parent-relative positions, hiding and disabling along the tree, reordering on a press, changes
 * to the tree from inside callbacks, circle layouts, copying and removal. Touch-object state is
 * shared across the process, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Graphics.h"
#include "touchkit/TTGUIGadget.h"
#include "touchkit/TouchkitState.h"

#include "TouchPointSupport.h"

namespace {

using touchkit_test::MoveTo;
using touchkit_test::NewPoint;

class GadgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTouchkitState();
        gui = TTouchGUI::Create();
    }
    void TearDown() override
    {
        // The GUI is dropped before the touchkit state is reset, so its gadgets go before the
        // touch objects they use are cleared.
        gui.reset();
        ResetTouchkitState();
    }

    // One frame as the game runs it: touch objects first, then the gadgets.
    void Frame(const std::vector<TTouchPointPtr>& points)
    {
        TTouchObject::Update(points, 1);
        gui->Update();
    }

    // A defaulted == lets EXPECT_EQ compare all five flags at once.
    struct Flags {
        int down, hit, released, event, state;
        bool operator==(const Flags&) const = default;
    };
    static Flags Of(const TTGUIGadgetPtr& g)
    {
        return {g->down, g->hit, g->released, g->event, g->State};
    }

    std::shared_ptr<TTouchGUI> gui;
};

TEST_F(GadgetTest, MomentaryGadgetOverPressHoldAndRelease)
{
    TTGUIGadgetPtr g = gui->NewRect(100, 100, 60, 40, nullptr);
    // Dragging is switched off, so the gadget stays where it is while it is held.
    g->getState0TouchObject()->DeactivateMove();
    Frame({});  // places the touch object on the gadget
    TTouchPointPtr p = NewPoint(110, 95);
    std::vector<std::vector<int>> seen;
    // Records the flags in the same order as Flags: down, hit, released, event, State.
    auto record = [&] { seen.push_back({g->down, g->hit, g->released, g->event, g->State}); };
    Frame({p});  // taken
    record();
    MoveTo(p, 110, 95);
    Frame({p});
    record();
    Frame({p});
    record();
    p->Active = 0;  // lifted
    Frame({});
    record();
    Frame({});
    record();
    Frame({});
    record();
    const std::vector<std::vector<int>> expected = {
        {1, 1, 0, 1, 1},  // pressed
        {1, 0, 0, 1, 1},  // hit falls back: an event, state stays
        {1, 0, 0, 0, 1},  // held
        {0, 0, 1, 1, 0},  // released
        {0, 0, 0, 1, 0},  // released falls back
        {0, 0, 0, 0, 0},
    };
    EXPECT_EQ(seen, expected);
}

// A point that is already inactive when the first frame sees it still counts as a press in that
// frame and as a release in the next.
TEST_F(GadgetTest, ClickBetweenTwoFramesPressesAndReleases)
{
    TTGUIGadgetPtr g = gui->NewRect(100, 100, 60, 40, nullptr);
    Frame({});
    TTouchPointPtr click = NewPoint(110, 95);
    click->Active = 0;  // ended before any frame saw it, as a touchpad tap does
    Frame({click});
    EXPECT_EQ(Of(g), (Flags{1, 1, 0, 1, 1}));
    click->_n = 0;
    Frame({});
    EXPECT_EQ(Of(g), (Flags{0, 0, 1, 1, 0}));
}

TEST_F(GadgetTest, ToggleGadgetFlipsOnPressOnly)
{
    TTGUIGadgetPtr g = gui->NewRect(100, 100, 60, 40, nullptr);
    // In mode 1 a press flips State, and the release leaves it as it is, as the loop checks after
    // each of two presses.
    g->setMode(1);
    auto face1 = TCGroup::Create();
    g->setContent(face1, 0, 1);
    Frame({});
    for (int press = 0; press < 2; ++press) {
        TTouchPointPtr p = NewPoint(110, 95);
        Frame({p});
        EXPECT_EQ(g->State, press == 0 ? 1 : 0);
        p->Active = 0;
        Frame({});
        Frame({});
        EXPECT_EQ(g->State, press == 0 ? 1 : 0);
    }
    // With State set to 1 by hand, the current content is the face given to setContent.
    g->State = 1;
    EXPECT_EQ(g->getCurrentContent(), face1);
}

TEST_F(GadgetTest, FixedAndNeverModes)
{
    struct Case {
        int mode, before, after;
    };
    // Mode -1 keeps State 1, mode 2 sets 0 on a press, mode 3 sets 1, and mode 7 keeps 1.
    const Case cases[] = {{-1, 1, 1}, {2, 1, 0}, {3, 0, 1}, {7, 1, 1}};
    for (const Case& c : cases) {
        ResetTouchkitState();
        gui = TTouchGUI::Create();
        TTGUIGadgetPtr g = gui->NewRect(100, 100, 60, 40, nullptr);
        g->setMode(c.mode);
        g->State = c.before;
        Frame({});
        // State is set again after the first frame, so the press frame starts from the intended
        // value whatever that frame did.
        g->State = c.before;
        Frame({NewPoint(110, 95)});
        EXPECT_EQ(g->State, c.after) << "mode " << c.mode;
    }
}

TEST_F(GadgetTest, DraggedGadgetFollowsItsTouchObject)
{
    // The parent sits at (30, 20), so the child's relative place (70, 80) is (100, 100) on screen.
    TTGUIGadgetPtr parent = gui->NewGadget(30, 20, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr g = gui->NewRect(70, 80, 60, 40, parent);
    Frame({});  // places the touch object on the gadget
    TTouchPointPtr p = NewPoint(110, 95);
    Frame({p});
    EXPECT_EQ(g->moved, 0);
    // The point moves by (20, 10), so the gadget moves to (120, 110) on screen, or 90 relative to
    // the parent. moved is set only in a frame with movement; event stays 1 one frame longer.
    MoveTo(p, 130, 105);
    Frame({p});
    EXPECT_EQ(g->moved, 1);
    EXPECT_EQ(g->event, 1);
    EXPECT_FLOAT_EQ(g->GetX(1), 120);
    EXPECT_FLOAT_EQ(g->GetY(1), 110);
    EXPECT_FLOAT_EQ(g->x, 90);  // relative to the parent at (30, 20)
    MoveTo(p, 130, 105);
    Frame({p});
    EXPECT_EQ(g->moved, 0);
    EXPECT_EQ(g->event, 1);
    Frame({p});
    EXPECT_EQ(g->event, 0);
}

TEST_F(GadgetTest, AGadgetNotDraggedKeepsItsExactPlaceUnderAMovingParent)
{
    // Places that are no whole pixels: parent + child - parent is not the
    // child's place in floats, so writing the absolute place back would drift.
    TTGUIGadgetPtr parent = gui->NewGadget(460.8f, 105.6f, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr g = gui->NewRect(121.6f, -24.0f, 60, 40, parent);
    // Exact equality is intended: each step moves the parent, and the child's stored relative
    // place must not change at all.
    for (float step : {0.3f, -1.7f, 2.9f, 0.01f, -1.51f}) {
        parent->move(step, step);
        Frame({});
        EXPECT_EQ(g->x, 121.6f);
        EXPECT_EQ(g->y, -24.0f);
    }
}

TEST_F(GadgetTest, HidingAGadgetOrItsChildren)
{
    TTGUIGadgetPtr parent = gui->NewRect(100, 100, 40, 40, nullptr);
    TTGUIGadgetPtr child = gui->NewRect(200, 0, 40, 40, parent);
    TTGUIGadgetPtr grandchild = gui->NewRect(0, 100, 40, 40, child);
    Frame({});

    // HIDE makes only this gadget's touch object inactive; the child's stays active, and the child
    // and grandchild are still drawn.
    parent->HIDE();
    EXPECT_EQ(parent->getState0TouchObject()->IsActive(), 0);
    EXPECT_EQ(child->getState0TouchObject()->IsActive(), 1);
    platform::StartRecording(800, 600);
    gui->Draw();
    EXPECT_EQ(platform::TakeRecords().size(), 4u);  // two triangles each of child and grandchild
    parent->SHOW();

    // hideChildren hides the child, which also stops the grandchild from being drawn, but the
    // grandchild's touch object stays active.
    parent->hideChildren();
    EXPECT_EQ(child->getState0TouchObject()->IsActive(), 0);
    EXPECT_EQ(grandchild->getState0TouchObject()->IsActive(), 1);
    gui->Draw();
    EXPECT_EQ(platform::TakeRecords().size(), 2u);  // only the parent's two triangles
    platform::StopRecording();

    // The child is at (100 + 200, 100 + 0) and the grandchild 100 below it, at (300, 200), so
    // (315, 195) lands on the grandchild.
    Frame({NewPoint(315, 195)});  // on the grandchild at (300, 200)
    EXPECT_EQ(grandchild->down, 1);
}

TEST_F(GadgetTest, PressedGadgetMovesToTheEndWithItsAncestors)
{
    TTGUIGadgetPtr row = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr other = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr a = gui->NewRect(100, 100, 60, 40, row);
    TTGUIGadgetPtr b = gui->NewRect(140, 100, 60, 40, row);
    TTGUIGadgetPtr c = gui->NewRect(180, 100, 60, 40, row);
    Frame({});
    // Before the press, other, made last, is last among the root's children.
    ASSERT_EQ(gui->root->children->children.back(), other);
    Frame({NewPoint(110, 95)});  // only a is there
    EXPECT_EQ(a->hit, 1);
    // Pressing a moves it to the end of its row, and row to the end of the root's children.
    EXPECT_EQ(row->children->children, (std::vector<TTGUIGadgetPtr>{b, c, a}));
    EXPECT_EQ(gui->root->children->children.back(), row);
    // Every sibling was still updated once in that frame.
    EXPECT_EQ(b->event, 0);
}

// In its hit frame, adds a sibling far away and brings itself to the front, which changes the
// parent's list while the GUI walks it.
int AddSiblingOnHit(TTGUIGadget* g)
{
    if (g->hit == 1) {
        TTGUIGadget::Create(500, 500, g->getParent(), nullptr, nullptr);
        g->SetInFront(1);
    }
    return 0;
}

TEST_F(GadgetTest, CallbacksMayChangeTheTreeWhileItIsWalked)
{
    TTGUIGadgetPtr a = gui->NewRect(100, 100, 40, 40, nullptr);
    TTGUIGadgetPtr b = gui->NewRect(300, 100, 40, 40, nullptr);
    a->EventFunc = AddSiblingOnHit;
    Frame({});
    // One point lands on each gadget, so both get hit in the same frame.
    Frame({NewPoint(110, 95), NewPoint(310, 95)});
    EXPECT_EQ(a->hit, 1);
    EXPECT_EQ(b->hit, 1);  // updated once, though the list changed before it
    // a, b and the sibling added by the callback.
    EXPECT_EQ(gui->root->children->CountChildren(), 3);
    Frame({});
    EXPECT_EQ(b->hit, 0);
}

TEST_F(GadgetTest, SortAsCircle)
{
    TTGUIGadgetPtr parent = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    std::vector<TTGUIGadgetPtr> kids;
    for (int i = 0; i < 4; ++i) kids.push_back(gui->NewGadget(0, 0, parent, nullptr, nullptr));
    // Radius 70, starting at 0 degrees, spread over 360: four children 90 degrees apart.
    parent->children->SortAsCircle(70, 0, 360);
    const float expected[4][2] = {{70, 0}, {0, 70}, {-70, 0}, {0, -70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(kids[i]->x, expected[i][0], 1e-4);
        EXPECT_NEAR(kids[i]->y, expected[i][1], 1e-4);
    }

    // With a null entry, there are five entries and the step becomes 72 degrees. The four gadgets
    // still take 0, 72, 144 and 216, with no place left for the null entry.
    parent->children->children.insert(parent->children->children.begin() + 2, nullptr);
    parent->children->SortAsCircle(70, 0, 360);
    const float angles[4] = {0, 72, 144, 216};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(kids[i]->x, 70 * std::cos(angles[i] * M_PI / 180), 1e-3);
        EXPECT_NEAR(kids[i]->y, 70 * std::sin(angles[i] * M_PI / 180), 1e-3);
    }

    // Turning by -72 moves kids[1] from 72 degrees to 0, which is (70, 0). The second call leaves
    // it at x 35.
    parent->children->MoveAsCircle(-72, 0);
    EXPECT_NEAR(kids[1]->x, 70, 1e-3);
    EXPECT_NEAR(kids[1]->y, 0, 1e-3);
    parent->children->MoveAsCircle(0, 35);
    EXPECT_NEAR(kids[1]->x, 35, 1e-3);
}

TEST_F(GadgetTest, RelativeAndAbsolutePositions)
{
    // Absolute places add up along the parents: 10 + 20 + 1 = 31 and 5 + 5 + 2 = 12. An absolute
    // SetX of 100 stores 100 - 30 = 70.
    TTGUIGadgetPtr a = gui->NewGadget(10, 5, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr b = gui->NewGadget(20, 5, a, nullptr, nullptr);
    TTGUIGadgetPtr c = gui->NewGadget(1, 2, b, nullptr, nullptr);
    EXPECT_EQ(c->GetX(1), 31);
    EXPECT_EQ(c->GetY(1), 12);
    c->SetX(100, 1);
    EXPECT_EQ(c->x, 70);
    // After the relative SetPosition(3, 4), the moves give x 3 + 1 + 1 = 5 and y 4 + 1 - 2 = 3.
    c->SetPosition(3, 4, 0);
    EXPECT_EQ(c->x, 3);
    c->move(1, 1);
    c->moveX(1);
    c->moveY(-2);
    float x, y;
    c->GetPosition(x, y, 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(c->getParent(), b);
}

TEST_F(GadgetTest, CopyAndRemove)
{
    TTGUIGadgetPtr g = gui->NewRect(100, 100, 60, 40, nullptr);
    TTGUIGadgetPtr child = gui->NewRect(10, 0, 20, 20, g);
    auto face1 = TCGroup::Create();
    g->setContent(face1, 0, 1);
    g->setMode(1);
    Frame({});

    // This copy shares the source's content array, takes its child along and gets new touch
    // objects, one serving both states. The 4 touch objects are those of g, child, the copy and
    // its child.
    TTGUIGadgetPtr shared = g->Copy(gui->root, 1, 0);
    EXPECT_EQ(shared->content, g->content);  // the same array
    EXPECT_EQ(shared->mode, 1);
    EXPECT_EQ(shared->children->CountChildren(), 1);
    EXPECT_NE(shared->getState0TouchObject(), g->getState0TouchObject());
    EXPECT_EQ(shared->getState0TouchObject(), shared->getState1TouchObject());
    EXPECT_EQ(TTouchObject::State().touchObjects.size(), 4u);

    // This copy has its own content array, with the face copied, and no parent; it brings no
    // children.
    TTGUIGadgetPtr deep = g->Copy(nullptr, 0, 1);
    EXPECT_NE(deep->content, g->content);
    EXPECT_NE(deep->getState1Content(), face1);
    EXPECT_NE(deep->getState1Content(), nullptr);
    EXPECT_EQ(deep->children->CountChildren(), 0);
    EXPECT_EQ(deep->getParent(), nullptr);
    deep->remove();  // its touch objects would lie above the others
    // A face standing at both states is copied once and shared by both.
    ASSERT_EQ(child->getState0Content(), child->getState1Content());
    TTGUIGadgetPtr childCopy = child->Copy(nullptr, 0, 1);
    EXPECT_NE(childCopy->getState0Content(), child->getState0Content());
    EXPECT_EQ(childCopy->getState0Content(), childCopy->getState1Content());
    childCopy->remove();

    const size_t before = TTouchObject::State().touchObjects.size();
    ASSERT_EQ(before, 4u);
    // Removing g takes away the touch objects of g and its child and empties their lists. g still
    // names root as its parent, but root now counts only the shared copy.
    g->remove();
    EXPECT_EQ(TTouchObject::State().touchObjects.size(), before - 2);
    EXPECT_TRUE(g->touchobject.empty());
    EXPECT_TRUE(child->touchobject.empty());
    EXPECT_EQ(g->getParent(), gui->root);                // kept
    EXPECT_EQ(gui->root->children->CountChildren(), 1);  // the shared copy remains
    // (80, 95) lies within the shared copy's 70..130 by 80..120, so only the copy is pressed.
    Frame({NewPoint(80, 95)});                           // beside the child copy
    EXPECT_EQ(g->down, 0);
    EXPECT_EQ(shared->down, 1);
}

TEST_F(GadgetTest, CopyIsShownAndEnabledAsItsSourceWhateverItsNewParent)
{
    TTGUIGadgetPtr home = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr shownGroup = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    TTGUIGadgetPtr hiddenGroup = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    hiddenGroup->hideChildren();
    TTGUIGadgetPtr hidden = gui->NewRect(100, 100, 60, 40, home);
    TTGUIGadgetPtr shown = gui->NewRect(300, 100, 60, 40, home);
    hidden->HIDE();
    hidden->Disable();

    struct Case {
        TTGUIGadgetPtr source;
        TTGUIGadgetPtr parent;
    };
    // A hidden, disabled source under a shown group, a shown source under a group whose children
    // are hidden, and a source with no parent.
    const Case cases[] = {{hidden, shownGroup}, {shown, hiddenGroup}, {hidden, nullptr}};
    for (const Case& c : cases) {
        TTGUIGadgetPtr copy = c.source->Copy(c.parent, 0, 0);
        EXPECT_EQ(copy->isShowed(), c.source->isShowed());
        EXPECT_EQ(copy->isEnabled(), c.source->isEnabled());
        EXPECT_EQ(copy->getState0TouchObject()->IsActive(),
                  c.source->getState0TouchObject()->IsActive());
        EXPECT_EQ(copy->getParent(), c.parent);
    }
    EXPECT_EQ(hidden->isShowed(), 0);
    EXPECT_EQ(shown->isShowed(), 1);
}

TEST_F(GadgetTest, GuiCopyAndShapes)
{
    gui->NewCircle(100, 100, 20, nullptr);
    gui->NewRoundRect(200, 100, 60, 30, 12, 12, nullptr);
    TTGUIGadgetPtr plain = gui->NewGadget(0, 0, nullptr, nullptr, nullptr);
    // A plain gadget has no touch object, so it reacts to no points.
    EXPECT_EQ(plain->getCurrentTouchObject(), nullptr);
    auto copy = gui->Copy();
    EXPECT_EQ(copy->root->children->CountChildren(), 3);
    EXPECT_EQ(copy->root->getParent(), nullptr);
    Frame({});
    // (105, 101) lies within the circle of radius 20 around (100, 100).
    EXPECT_NE(TTouchObject::getTouchObjectAtPos(105, 101), nullptr);
    gui->Disable();
    EXPECT_EQ(gui->isEnabled(), 0);
    gui->HIDE();
    EXPECT_EQ(gui->isShowed(), 0);
}

TEST_F(GadgetTest, DisabledGadgetSkipsItsOwnUpdateOnly)
{
    TTGUIGadgetPtr parent = gui->NewRect(100, 100, 40, 40, nullptr);
    TTGUIGadgetPtr child = gui->NewRect(200, 0, 40, 40, parent);
    Frame({});
    parent->Disable();
    // One point lands on each gadget. The disabled parent skips its own update but the child under
    // it still updates.
    Frame({NewPoint(110, 95), NewPoint(310, 95)});
    EXPECT_EQ(parent->down, 0);
    EXPECT_EQ(child->down, 1);
    parent->DisableChildren();
    // down is cleared by hand, so a 1 after this frame could only come from a new update.
    child->down = 0;
    Frame({});
    EXPECT_EQ(child->down, 0);
}

}  // namespace
