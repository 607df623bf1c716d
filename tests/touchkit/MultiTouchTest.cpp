/*
 * Checks that TMultiTouch turns posted mouse events, touch-record messages, tap queries and
 * virtual points into touch points, which `TMultiTouch::Get` hands out once per frame. Each test
 * starts from a platform and toolkit reset done in SetUp and undone in TearDown. Mouse tests stay
 * in mouse mode, where `Init` returns 1. `StartTouch` switches to touch mode, where `Init` returns
 * 2, on a window of known screen position. Inputs are posted first and `Get` is then called,
 * because `Get` is where points glide toward their targets and ended points drop out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Events.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"
#include "platform/Touch.h"
#include "touchkit/TContent.h"
#include "touchkit/TMultiTouch.h"
#include "touchkit/TTouchObject.h"
#include "touchkit/TTouchPoint.h"
#include "touchkit/TouchkitState.h"

namespace {

// Fills all four fields so a test can state a whole event in one call.
platform::Event Ev(int id, int data, int x = 0, int y = 0)
{
    platform::Event e;
    e.id = id;
    e.data = data;
    e.x = x;
    e.y = y;
    return e;
}

// Tests see the effect of the posted event only through later `TMultiTouch::Get` calls or the
// point objects they already hold.
void Post(int id, int data, int x = 0, int y = 0)
{
    platform::PostSystemEvent(Ev(id, data, x, y));
}

// Gives every test a clean platform and toolkit, plus helpers for building and sending touch
// records.
class MultiTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ResetPlatformState();
        // With the test touch device off, `Init` takes the mouse path unless a test calls
        // `StartTouch` first.
        platform::SetTouchDeviceForTests(false);
        ResetTouchkitState();
    }
    void TearDown() override
    {
        // Resets in the reverse order of SetUp, toolkit first, so no touchkit state outlives the
        // platform state it was built on.
        ResetTouchkitState();
        platform::ResetPlatformState();
    }

    // Touch mode on an 800 x 600 window whose client area lies at screen
    // (108, 130) inside an 8-pixel frame.
    void StartTouch()
    {
        platform::SetTouchDeviceForTests(true);
        ASSERT_TRUE(platform::OpenGraphics(800, 600)) << platform::GraphicsError();
        // 916 - 100 = 816 = 800 + 2 * 8, and the client origin is (100 + 8, 122 + 8) = (108, 130),
        // which is why screen (200, 300) becomes client (92, 170) below.
        platform::SetWindowRectForTests(100, 122, 916, 738);
        // A return of 2 marks touch mode. Mouse-only `Init` in the other tests returns 1.
        ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 2);
    }

    // The contact size is also in hundredths: a width of 300 reads back as 3 pixels.
    static std::vector<int32_t> Record(int id, int sx, int sy, int flags)
    {
        // x, y in hundredths of a screen pixel, source, id, flags, mask, time,
        // extra info, contact width, contact height.
        return {sx * 100, sy * 100, 7, id, flags, 4, 1234, 0, 300, 200};
    }

    static void SendTouch(const std::vector<std::vector<int32_t>>& records)
    {
        // Records are sent as one flat array of ten ints each, with the record count passed
        // alongside.
        std::vector<int32_t> flat;
        for (const auto& r : records) flat.insert(flat.end(), r.begin(), r.end());
        platform::SendTouchRecordsForTests(platform::GameWindow(), flat.data(),
                                           static_cast<int>(records.size()));
    }
};

TEST_F(MultiTouchTest, UseBeforeInitRaises)
{
    EXPECT_EQ(TMultiTouch::Initiated(), 0);
    // `Get` before `Init` must throw `RuntimeError` with this exact text instead of returning an
    // empty list.
    try {
        TMultiTouch::Get();
        FAIL() << "no error raised";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(std::string(e.what()), "Multitouch is not initiated!");
    }
    EXPECT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    EXPECT_NO_THROW(TMultiTouch::Get());
    // After `Deinit` the list is unusable again, just as before `Init`.
    EXPECT_EQ(TMultiTouch::Deinit(), 1);
    EXPECT_THROW(TMultiTouch::Get(), platform::RuntimeError);
}

TEST_F(MultiTouchTest, LeftButtonPressMoveAndRelease)
{
    // The manual clock fixes the time at 5000, which a mouse point takes as its time stamp.
    platform::ManualClock clock(5000);
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    Post(platform::EVENT_MOUSEDOWN, 1, 100, 50);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    TTouchPointPtr p = points[0];
    // Button 1 gives id -10 and extra info 1. The press flags differ from the later held (0x160)
    // and released (0x164) values.
    EXPECT_EQ(p->getID(), -10);
    EXPECT_EQ(p->GetFlags(), 0x162);
    EXPECT_EQ(p->GetExtraInfo(), 1);
    EXPECT_EQ(p->GetMask(), 3);
    EXPECT_EQ(p->getActive(), 1);
    EXPECT_EQ(p->getTime(), 5000);
    EXPECT_NE(p->FlagNew(), 0);
    EXPECT_EQ(p->FlagMouse(), 1);
    EXPECT_EQ(p->FlagHit(), 1);
    EXPECT_EQ(p->GetX(), 100);
    EXPECT_EQ(p->GetY(), 50);

    // Held and moved 20 px: the point goes half the remaining way per frame.
    Post(platform::EVENT_MOUSEMOVE, 1, 120, 50);
    std::vector<float> xs;
    // Each `Get` moves the point half of what is left toward 120: 100 -> 110 -> 115 -> 117.5.
    for (int i = 0; i < 3; ++i) {
        points = TMultiTouch::Get();
        ASSERT_EQ(points.size(), 1u);
        xs.push_back(points[0]->GetX());
    }
    EXPECT_EQ(xs, (std::vector<float>{110, 115, 117.5f}));
    EXPECT_EQ(p->FlagNew(), 0);
    EXPECT_EQ(p->GetFlags(), 0x160);
    // The speed is the last frame's step: 117.5 - 115 = 2.5.
    EXPECT_FLOAT_EQ(p->GetXSpeed(), 2.5f);
    EXPECT_EQ(p->GetFirstX(), 100);

    Post(platform::EVENT_MOUSEUP, 1, 120, 50);
    // Release deactivates the point as soon as it is posted. The point was already handed out
    // while held, so the next `Get` drops it and does not return it again.
    EXPECT_EQ(p->getActive(), 0);
    EXPECT_EQ(p->GetFlags(), 0x164);
    EXPECT_TRUE(TMultiTouch::Get().empty());
}

TEST_F(MultiTouchTest, ButtonIds)
{
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    // Button n gives id -10 * n and extra info n, so buttons 2 and 3 give -20 and -30.
    Post(platform::EVENT_MOUSEDOWN, 2, 10, 10);
    Post(platform::EVENT_MOUSEDOWN, 3, 20, 20);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->getID(), -20);
    EXPECT_EQ(points[0]->GetExtraInfo(), 2);
    EXPECT_EQ(points[1]->getID(), -30);
    // A move reports the held middle button as 4.
    Post(platform::EVENT_MOUSEMOVE, 4, 40, 20);
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 2u);
    // Only the middle point follows the move: its target becomes 40, so the first `Get` puts it
    // halfway from 20, at 30.
    EXPECT_EQ(points[1]->GetX(), 30);
    EXPECT_EQ(points[1]->GetExtraInfo(), 3);
}

TEST_F(MultiTouchTest, MovesWithoutAHeldButtonMakeNoPoint)
{
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    // A move with no held button makes no point at all.
    Post(platform::EVENT_MOUSEMOVE, 0, 10, 10);
    EXPECT_TRUE(TMultiTouch::Get().empty());
    // Left and right held; a move that reports both at once (3 read as a
    // button would be the middle one) must not invent a middle point.
    Post(platform::EVENT_MOUSEDOWN, 1, 10, 10);
    Post(platform::EVENT_MOUSEDOWN, 2, 10, 10);
    Post(platform::EVENT_MOUSEMOVE, 3, 30, 30);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->getID(), -10);
    EXPECT_EQ(points[1]->getID(), -20);
}

TEST_F(MultiTouchTest, ClickBetweenTwoFramesIsReturnedOnce)
{
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    Post(platform::EVENT_MOUSEDOWN, 1, 64, 32);
    Post(platform::EVENT_MOUSEUP, 1, 64, 32);
    // A press and a release between frames still yield one point, already inactive yet still
    // flagged new, so the click is not lost.
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), -10);
    EXPECT_EQ(points[0]->getActive(), 0);
    EXPECT_EQ(points[0]->GetFlags(), 0x164);
    EXPECT_NE(points[0]->FlagNew(), 0);
    EXPECT_EQ(points[0]->GetX(), 64);
    // Once handed out, the ended click is not returned by a second `Get`.
    EXPECT_TRUE(TMultiTouch::Get().empty());
}

// The ended click stays in the list until the next removal pass; a press
// arriving before it is a new point, not the old one woken up without its
// "new" flag and gliding from the old place.
TEST_F(MultiTouchTest, PressRightAfterAReturnedClickIsANewPoint)
{
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    Post(platform::EVENT_MOUSEDOWN, 1, 64, 32);
    Post(platform::EVENT_MOUSEUP, 1, 64, 32);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    TTouchPointPtr first = points[0];
    EXPECT_EQ(first->getActive(), 0);

    Post(platform::EVENT_MOUSEDOWN, 1, 200, 100);
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NE(points[0].get(), first.get());
    EXPECT_EQ(points[0]->getActive(), 1);
    EXPECT_NE(points[0]->FlagNew(), 0);
    EXPECT_EQ(points[0]->GetFlags(), 0x162);
    EXPECT_EQ(points[0]->GetX(), 200);
    // The first position is 200, not the 64 of the ended click, which shows the point was made
    // fresh.
    EXPECT_EQ(points[0]->GetFirstX(), 200);
    EXPECT_EQ(first->getActive(), 0);
}

TEST_F(MultiTouchTest, ReusedContactIdAfterAReturnedTouchIsANewPoint)
{
    StartTouch();
    // Screen (200, 300) lies at client (92, 170). The second record lifts the same contact id 5.
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_DOWN)});
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_UP)});
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    TTouchPointPtr first = points[0];
    EXPECT_EQ(first->getActive(), 0);

    SendTouch({Record(5, 300, 400, platform::TOUCHEVENTF_DOWN)});
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NE(points[0].get(), first.get());
    EXPECT_EQ(points[0]->getActive(), 1);
    EXPECT_NE(points[0]->FlagNew(), 0);
    // 300 - 108 = 192 and 400 - 130 = 270: the reused id starts at its own position.
    EXPECT_EQ(points[0]->GetX(), 192);
    EXPECT_EQ(points[0]->GetY(), 270);
}

TEST_F(MultiTouchTest, ReturnedLiftedFingerDoesNotSilenceTheNextClick)
{
    StartTouch();
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_DOWN)});
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_UP)});
    // After this `Get` no finger is held, so the mouse click that follows is taken.
    ASSERT_EQ(TMultiTouch::Get().size(), 1u);  // the lifted finger, once

    Post(platform::EVENT_MOUSEDOWN, 1, 40, 30);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), -10);
    EXPECT_NE(points[0]->FlagNew(), 0);
}

TEST_F(MultiTouchTest, MousePointsOffGiveNothing)
{
    // With the second `Init` argument 0, mouse events produce no points.
    ASSERT_EQ(TMultiTouch::Init(1, 0, 0), 1);
    Post(platform::EVENT_MOUSEDOWN, 1, 64, 32);
    EXPECT_TRUE(TMultiTouch::Get().empty());
}

TEST_F(MultiTouchTest, HandedOutListsKeepTheirLength)
{
    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    Post(platform::EVENT_MOUSEDOWN, 1, 1, 1);
    auto before = TMultiTouch::Get();
    Post(platform::EVENT_MOUSEDOWN, 2, 1, 1);
    // `Get` returns a vector by value, so a list already handed out keeps its length when later
    // events add points.
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(TMultiTouch::Get().size(), 2u);
}

TEST_F(MultiTouchTest, TouchRecordsBecomePointsInClientPixels)
{
    StartTouch();
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_DOWN)});
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    TTouchPointPtr p = points[0];
    EXPECT_EQ(p->getID(), 5);
    // 200 - 108 = 92 and 300 - 130 = 170.
    EXPECT_EQ(p->GetX(), 92);
    EXPECT_EQ(p->GetY(), 170);
    EXPECT_NE(p->FlagNew(), 0);
    EXPECT_EQ(p->getSource(), 7);
    EXPECT_EQ(p->getTime(), 1234);
    EXPECT_EQ(p->getWidth(), 3);
    EXPECT_EQ(p->getHeight(), 2);
    // The record's mask value 4 makes this contact-area check report 1.
    EXPECT_EQ(p->MaskContactArea(), 1);

    // A finger moving 10 px to the right: 5, then 2.5 px.
    SendTouch({Record(5, 210, 300, platform::TOUCHEVENTF_MOVE)});
    TMultiTouch::Get();
    // The target is 210 - 108 = 102, so the point glides 92 -> 97 -> 99.5.
    EXPECT_EQ(p->GetX(), 97);
    TMultiTouch::Get();
    EXPECT_EQ(p->GetX(), 99.5f);
}

TEST_F(MultiTouchTest, TwoFingersAndLiftingTheFirst)
{
    StartTouch();
    SendTouch({Record(1, 200, 300, platform::TOUCHEVENTF_DOWN)});
    // This message carries both contacts: id 1 is still down and id 2 is new, so both stay active.
    SendTouch({Record(1, 200, 300, platform::TOUCHEVENTF_MOVE),
               Record(2, 400, 300, platform::TOUCHEVENTF_DOWN)});
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->getID(), 1);
    EXPECT_EQ(points[1]->getID(), 2);
    // Lifting id 1 in the same message that moves id 2 leaves only id 2 in the next list.
    SendTouch({Record(1, 200, 300, platform::TOUCHEVENTF_UP),
               Record(2, 400, 300, platform::TOUCHEVENTF_MOVE)});
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 2);
    // A message that no longer holds a contact ends it.
    SendTouch({Record(3, 10, 10, platform::TOUCHEVENTF_DOWN)});
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 3);
}

TEST_F(MultiTouchTest, FingerOnTheScreenSilencesTheMouse)
{
    StartTouch();
    Post(platform::EVENT_MOUSEDOWN, 1, 10, 10);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    TTouchPointPtr mouse = points[0];
    SendTouch({Record(1, 200, 300, platform::TOUCHEVENTF_DOWN)});
    // The mouse point goes inactive as soon as the touch message arrives, before any `Get`.
    EXPECT_EQ(mouse->getActive(), 0);
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 1);
    // While a finger is down, a new mouse press gives no point.
    Post(platform::EVENT_MOUSEDOWN, 2, 10, 10);
    points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 1);
}

TEST_F(MultiTouchTest, UnreadableTouchMessageKeepsTheContacts)
{
    StartTouch();
    SendTouch({Record(1, 200, 300, platform::TOUCHEVENTF_DOWN)});
    TMultiTouch::Get();
    // A handle whose records cannot be read.
    platform::SendWindowMessage(platform::GameWindow(), platform::WM_TOUCH, 2, 9999);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 1);
    EXPECT_EQ(points[0]->getActive(), 1);
    // The contact keeps its last position, so the unreadable message changed neither its state nor
    // its target.
    EXPECT_EQ(points[0]->GetX(), 92);
    // Absurd record counts are not allocated either.
    platform::SendWindowMessage(platform::GameWindow(), platform::WM_TOUCH, 1u << 30, 1);
    EXPECT_EQ(TMultiTouch::Get().size(), 1u);
}

TEST_F(MultiTouchTest, TapIsReturnedByExactlyOneGet)
{
    StartTouch();
    // Packs x into the low 16 bits and y above them, so the tap lands at screen (200, 300).
    const intptr_t point = 200 | (300 << 16);
    // The query is answered with 0, and the tap then becomes point id 0 at the converted client
    // position.
    EXPECT_EQ(platform::SendWindowMessage(platform::GameWindow(),
                                          platform::WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, point),
              0);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->getID(), 0);
    EXPECT_EQ(points[0]->GetFlags(), 0x320);
    EXPECT_EQ(points[0]->GetX(), 92);
    EXPECT_EQ(points[0]->GetY(), 170);
    EXPECT_EQ(points[0]->FlagHit(), 1);
    // A tap lives for exactly one `Get`: the next list no longer holds it.
    EXPECT_TRUE(TMultiTouch::Get().empty());
}

TEST_F(MultiTouchTest, OtherMessagesPassToThePreviousProcedure)
{
    StartTouch();
    // After touch `Init` the window procedure chain is running and hooked to the game window.
    EXPECT_EQ(TWndProcCallback::run(), 1);
    EXPECT_EQ(TWndProcCallback::State().procWindow, platform::GameWindow());
    // A message the touch callback does not handle still gets a result, 1 here, instead of being
    // swallowed.
    EXPECT_EQ(TMultiTouch::_WndProcFunc(platform::GameWindow(), 0x200, 0, 0), 1);
    EXPECT_EQ(TMultiTouch::Deinit(), 1);
    // The window stays hooked; only the touch callback left the chain.
    EXPECT_EQ(TWndProcCallback::run(), 1);
    EXPECT_TRUE(TWndProcCallback::State().procFuncs.empty());
    EXPECT_EQ(TWndProcCallback::Deinit(), 1);
    // The second `Deinit` returns 0 because nothing is left to undo.
    EXPECT_EQ(TWndProcCallback::Deinit(), 0);
}

TEST_F(MultiTouchTest, TouchWithoutAWindowCannotStart)
{
    platform::SetTouchDeviceForTests(true);
    // Without an open window, touch `Init` fails with 0 and leaves multitouch uninitiated. The
    // capability queries still report the device.
    EXPECT_EQ(TMultiTouch::Init(1, 1, 0), 0);
    EXPECT_EQ(TMultiTouch::Initiated(), 0);
    EXPECT_EQ(TMultiTouch::_MTReady(), 1);
    EXPECT_EQ(TMultiTouch::IsMultiTouchAble(), 1);
    EXPECT_EQ(TMultiTouch::IsTouchReady(), 1);
    EXPECT_EQ(TMultiTouch::IsIntegratedTouch(), 1);
    EXPECT_EQ(TMultiTouch::IsExternalPen(), 0);
}

TEST_F(MultiTouchTest, VirtualPointsGlideIntoTheList)
{
    StartTouch();
    auto v = TVirtualTouchPoint::Create(10, 10);
    ASSERT_NE(v, nullptr);
    // Virtual points take ids from -100 downward.
    EXPECT_EQ(v->tp->getID(), -100);
    v->move(30, 10);
    auto points = TMultiTouch::Get();
    ASSERT_EQ(points.size(), 1u);
    // Its target is 30, so the first `Get` moves it halfway from 10, to 20.
    EXPECT_EQ(points[0]->GetX(), 20);
    v->remove();
    EXPECT_TRUE(TMultiTouch::Get().empty());
    EXPECT_EQ(TVirtualTouchPoint::count(), 0);
    // Ids are not reused: once the count has dropped to 0, the next point still takes -101.
    EXPECT_EQ(TVirtualTouchPoint::Create(0, 0)->tp->getID(), -101);
}

// Touch input running with a finger down, a virtual point, a touch object
// and the contents' switches set leaves something in every class-level state
// of the toolkit; the reset makes each equal a freshly made one again, so a
// field added to one of them is checked unnamed.
TEST_F(MultiTouchTest, ResetLeavesEveryToolkitStateAsAtTheStart)
{
    // `TouchkitStates` lists each class-level state with a name and a check against a freshly made
    // value.
    for (const auto& piece : TouchkitStates())
        ASSERT_TRUE(piece.fresh()) << piece.name << " at the start";

    StartTouch();
    SendTouch({Record(5, 200, 300, platform::TOUCHEVENTF_DOWN)});
    ASSERT_NE(TVirtualTouchPoint::Create(10, 10), nullptr);
    ASSERT_EQ(TMultiTouch::Get().size(), 2u);
    // These calls give the touch-object, inertia and content switch states values different from
    // their fresh ones.
    ASSERT_NE(TTouchObject::Create(1, 1, 1, 0), nullptr);
    TTouchObject::SetDefaultInertia(0.5f);
    TCText::setUseIntPosition(1);
    TCPicture::setUseIntPosition(1);
    TCAnimation::setUseIntPosition(1);
    for (const auto& piece : TouchkitStates())
        ASSERT_FALSE(piece.fresh()) << piece.name << " was never set";

    // Without a touch device the reset looks up no touch functions, as a
    // program on such a system starts.
    platform::SetTouchDeviceForTests(false);
    // The reset must clear every listed state, including those that touch mode filled.
    ResetTouchkitState();
    for (const auto& piece : TouchkitStates())
        EXPECT_TRUE(piece.fresh()) << piece.name << " survived the reset";
}

// A copy of a point reports what the point reports, keeps no tie to it, and
// is followed from then on as a point that was just made.
TEST(TouchPoint, ACopyReportsWhatThePointReportsAndStartsAsANewPoint)
{
    // The owner is shared so the test can check that the copy points at the very same content
    // object.
    auto owner = std::make_shared<platform::Object>();
    TTouchPoint point;
    point.id = -10;
    point._n = 0;
    point._x = 41;
    point._y = 42;
    point.x = 40;
    point.y = 30;
    point.lastx = 38;
    point.lasty = 33;
    point.FirstX = 12;
    point.FirstY = 14;
    point.Time = 1234;
    point.Active = 1;
    point.setContent(owner);
    point.Source = 7;
    point.Flags = 0x162;
    point.Mask = 4;
    point.ExtraInfo = 9;
    point.Width = 3;
    point.Height = 2;
    // Smoothing, the handed-out mark and the target `_x`/`_y` are set away from their fresh
    // values, so the copy's reset of them shows.
    point.smoothing = 0;
    point._returned = true;

    // `_Copy` returns a separate point held by `TTouchPointPtr`.
    const TTouchPointPtr copy = point._Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getID(), -10);
    EXPECT_FLOAT_EQ(copy->GetX(), 40);
    EXPECT_FLOAT_EQ(copy->GetY(), 30);
    EXPECT_FLOAT_EQ(copy->GetLastX(), 38);
    EXPECT_FLOAT_EQ(copy->GeLastY(), 33);
    EXPECT_FLOAT_EQ(copy->GetFirstX(), 12);
    EXPECT_FLOAT_EQ(copy->GetFirstY(), 14);
    EXPECT_EQ(copy->getTime(), 1234);
    EXPECT_EQ(copy->getActive(), 1);
    EXPECT_EQ(copy->getContent(), owner);
    EXPECT_EQ(copy->getSource(), 7);
    EXPECT_EQ(copy->GetFlags(), 0x162);
    EXPECT_EQ(copy->GetMask(), 4);
    EXPECT_EQ(copy->GetExtraInfo(), 9);
    EXPECT_FLOAT_EQ(copy->getWidth(), 3);
    EXPECT_FLOAT_EQ(copy->getHeight(), 2);

    // Followed as a new point: new, smoothed, never handed out, no target yet.
    const TTouchPoint made;
    EXPECT_EQ(copy->FlagNew(), made.FlagNew());
    EXPECT_EQ(copy->smoothing, made.smoothing);
    EXPECT_EQ(copy->_returned, made._returned);
    EXPECT_FLOAT_EQ(copy->_x, made._x);
    EXPECT_FLOAT_EQ(copy->_y, made._y);

    // The copy goes its own way.
    point.x = 99;
    point.Flags = 0;
    EXPECT_FLOAT_EQ(copy->GetX(), 40);
    EXPECT_EQ(copy->GetFlags(), 0x162);
}

}  // namespace
