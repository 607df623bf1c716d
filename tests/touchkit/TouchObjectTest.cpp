/*
 * Tests the shared touch-object registry through its per-frame step TTouchObject::Update. That
 * step hands new touch points to the objects under them, moves, scales and turns objects by their
 * fingers, carries inertia after release and keeps the front-to-back order that hit tests read.
 * Each test builds objects, creates point snapshots with NewPoint, advances them with MoveTo and
 * calls Update once per frame. A point is claimed in the update where it is new and moves its
 * object only from the next update. SetUp and TearDown reset the shared state so one test's
 * objects never take another test's points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "touchkit/TTouchObject.h"
#include "touchkit/TouchkitState.h"

#include "TouchPointSupport.h"

namespace {

using touchkit_test::MoveTo;
using touchkit_test::NewPoint;

class TouchObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTouchkitState(); }
    void TearDown() override { ResetTouchkitState(); }

    // Builds an object with the given move, scale and rotation permissions and overlap flag, adds
    // one 100 by 100 rectangle centred on its position, then places it at (x, y); at (100, 100)
    // the square spans 50 to 150 on each axis.
    static TTouchObjectPtr Square(float x, float y, int move, int scale, int rotation,
                                  int overlap = 0)
    {
        TTouchObjectPtr o = TTouchObject::Create(move, scale, rotation, overlap);
        o->addRect(100, 100, 0);
        o->SetPosition(x, y);
        return o;
    }
};

TEST_F(TouchObjectTest, OneFingerDragsAnObjectThatMayMove)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    TTouchPointPtr p = NewPoint(110, 95);
    // The point is new (_n is 1), so the object claims it, but its position stays put in this
    // update.
    TTouchObject::Update({p}, 1);
    ASSERT_EQ(o->CountTouchPoints(), 1);
    EXPECT_EQ(o->GetX(), 100);  // taken this frame, moves from the next

    MoveTo(p, 125, 90);
    TTouchObject::Update({p}, 1);
    // The finger went from (110, 95) to (125, 90), a step of (15, -5), so the object goes to 100 +
    // 15 = 115 and 100 - 5 = 95.
    EXPECT_DOUBLE_EQ(o->GetX(), 115);
    EXPECT_DOUBLE_EQ(o->GetY(), 95);
    EXPECT_EQ(o->GetXSpeed(0), 15);
    EXPECT_EQ(o->OnMove(0), 1);
}

TEST_F(TouchObjectTest, ObjectThatMayNotMoveStillRecordsTheFinger)
{
    TTouchObjectPtr o = Square(100, 100, 0, 0, 0);
    TTouchPointPtr p = NewPoint(110, 95);
    TTouchObject::Update({p}, 1);
    MoveTo(p, 120, 95);
    TTouchObject::Update({p}, 1);
    EXPECT_EQ(o->GetX(), 100);
    // The object may not move, yet the finger's 10-pixel step is still recorded in xchange.
    EXPECT_EQ(o->xchange, 10);
    EXPECT_EQ(o->GetXSpeed(0), 0);
    // With argument 0 the speed and OnMove honour the missing move permission and report nothing;
    // with 1 they report the raw change.
    EXPECT_EQ(o->GetXSpeed(1), 10);
    EXPECT_EQ(o->OnMove(0), 0);
    EXPECT_EQ(o->OnMove(1), 1);
}

TEST_F(TouchObjectTest, PinchScalesAndClamps)
{
    struct Case {
        float from, to;  // distance between the fingers
        double scale;
    };
    // Scale follows the ratio of finger distances within bounds: 100 to 150 gives 1.5, a pinch
    // starting 5 apart leaves 1.0, 20 to 200 (ratio 10) is held at 2.0 and 200 to 20 (ratio 0.1)
    // at 0.5.
    const Case cases[] = {{100, 150, 1.5}, {5, 8, 1.0}, {20, 200, 2.0}, {200, 20, 0.5}};
    for (const Case& c : cases) {
        // Resets per case so squares from earlier cases cannot claim this case's fingers.
        ResetTouchkitState();
        TTouchObjectPtr o = Square(500, 500, 0, 1, 0);
        // The widest case puts fingers 100 from the centre and 30 below it, outside the 50-wide
        // square, so this larger rectangle keeps them on the object.
        o->addRect(600, 600, 0);  // big enough for every finger
        TTouchPointPtr a = NewPoint(500 - c.from / 2, 530);
        TTouchPointPtr b = NewPoint(500 + c.from / 2, 530);
        TTouchObject::Update({a, b}, 1);
        ASSERT_EQ(o->CountTouchPoints(), 2);
        MoveTo(a, 500 - c.to / 2, 530);
        MoveTo(b, 500 + c.to / 2, 530);
        TTouchObject::Update({a, b}, 1);
        double sx, sy;
        o->GetScale(sx, sy);
        EXPECT_NEAR(sx, c.scale, 1e-6) << c.from << " -> " << c.to;
        EXPECT_NEAR(sy, c.scale, 1e-6) << c.from << " -> " << c.to;
    }
}

TEST_F(TouchObjectTest, MinScaleWinsWhenTheBoundsCross)
{
    TTouchObjectPtr o = Square(0, 0, 0, 1, 0);
    o->SetMinScale(3);
    o->SetMaxScale(2);
    // With the minimum 3 above the maximum 2, clamping lands on the minimum, so a factor of 1 from
    // scale 1 ends at 3.
    o->_Scale(1, 1);
    double sx, sy;
    o->GetScale(sx, sy);
    EXPECT_EQ(sx, 3);
}

TEST_F(TouchObjectTest, TwoFingersTurnAboutTheLeadingFinger)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 1);
    o->addRect(400, 400, 0);
    TTouchPointPtr lead = NewPoint(50, 101);
    TTouchPointPtr other = NewPoint(150, 101);
    TTouchObject::Update({lead, other}, 1);
    ASSERT_EQ(o->CountTouchPoints(), 2);
    // The other finger is set 100 from the still lead finger at 30 degrees, so the pair turns by
    // 30 degrees.
    const float c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    MoveTo(lead, 50, 101);
    MoveTo(other, 50 + 100 * c, 101 + 100 * s);
    TTouchObject::Update({lead, other}, 1);
    EXPECT_NEAR(o->GetRotation(), 30, 1e-3);
    // The object's centre turned about the finger at (50, 101).
    const double r = std::hypot(50.0, -1.0);
    // The centre begins at offset (50, -1) from the lead finger; its expected place is that
    // offset, length r, turned 30 degrees about (50, 101).
    const double a = std::atan2(-1.0, 50.0) + 30 * M_PI / 180;
    EXPECT_NEAR(o->GetX(), 50 + r * std::cos(a), 1e-3);
    EXPECT_NEAR(o->GetY(), 101 + r * std::sin(a), 1e-3);
    EXPECT_NEAR(o->rotationchange, 30, 1e-3);
}

TEST_F(TouchObjectTest, PinchOnTheObjectsOwnPositionStaysANumber)
{
    // The lead finger exactly on the object's position, which no diagonal crosses.
    TTouchObjectPtr o = TTouchObject::Create(1, 1, 1, 0);
    // The position (100, 100) lies inside this triangle, and the lead finger sits exactly on it
    // while the other finger doubles its distance.
    o->AddTriangle(-10, -20, 30, -20, -10, 30);
    o->SetPosition(100, 100);
    TTouchPointPtr lead = NewPoint(100, 100);
    TTouchPointPtr other = NewPoint(105, 110);
    TTouchObject::Update({lead, other}, 1);
    ASSERT_EQ(o->CountTouchPoints(), 2);
    MoveTo(lead, 100, 100);
    MoveTo(other, 110, 120);
    TTouchObject::Update({lead, other}, 1);
    EXPECT_TRUE(std::isfinite(o->GetX()));
    EXPECT_TRUE(std::isfinite(o->GetY()));
    // Scaling about a lead finger that is on the position leaves x at 100.
    EXPECT_EQ(o->GetX(), 100);
}

TEST_F(TouchObjectTest, InertiaDecaysAfterRelease)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    o->SetInertia(0.9f);
    TTouchPointPtr p = NewPoint(110, 95);
    TTouchObject::Update({p}, 1);
    MoveTo(p, 120, 95);
    TTouchObject::Update({p}, 1);
    // Released: the point leaves the frame's list, so its last movement
    // counts once more in the update that lets it go.
    p->Active = 0;
    // Each update with no fingers moves by the previous step times the inertia 0.9: 10, then 9,
    // 8.1 and 7.29.
    std::vector<double> steps;
    double last = o->GetX();
    for (int i = 0; i < 4; ++i) {
        TTouchObject::Update({}, 1);
        steps.push_back(o->GetX() - last);
        last = o->GetX();
    }
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_NEAR(steps[0], 10, 1e-4);
    EXPECT_NEAR(steps[1], 9, 1e-4);
    EXPECT_NEAR(steps[2], 8.1, 1e-4);
    EXPECT_NEAR(steps[3], 7.29, 1e-4);

    // StopInertia ends the glide, so the next update leaves x where the last step put it.
    o->StopInertia();
    TTouchObject::Update({}, 1);
    EXPECT_DOUBLE_EQ(o->GetX(), last);
}

TEST_F(TouchObjectTest, WithoutInertiaEverythingStopsAtRelease)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    TTouchPointPtr p = NewPoint(110, 95);
    TTouchObject::Update({p}, 1);
    MoveTo(p, 120, 95);
    TTouchObject::Update({p}, 1);
    p->Active = 0;
    // Without SetInertia the released point is passed in again, yet xchange drops to 0 and the
    // object gives the point up.
    TTouchObject::Update({p}, 1);
    TTouchObject::Update({p}, 1);
    EXPECT_EQ(o->xchange, 0);
    EXPECT_EQ(o->CountTouchPoints(), 0);
}

TEST_F(TouchObjectTest, NewPointsGoToTheOverlapObjectFirst)
{
    // Created first and so lower in the order, this square still wins the new point over the plain
    // one above it because of its overlap flag.
    TTouchObjectPtr lowOverlap = Square(100, 100, 0, 0, 0, 1);
    TTouchObjectPtr highPlain = Square(100, 100, 0, 0, 0, 0);
    TTouchObject::Update({NewPoint(110, 95)}, 1);
    EXPECT_EQ(lowOverlap->CountTouchPoints(), 1);
    EXPECT_EQ(highPlain->CountTouchPoints(), 0);
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(110, 95), lowOverlap);
}

TEST_F(TouchObjectTest, UpperOverlapObjectUnlessItRefuses)
{
    TTouchObjectPtr plain = Square(100, 100, 0, 0, 0, 0);
    TTouchObjectPtr lower = Square(100, 100, 0, 0, 0, 1);
    TTouchObjectPtr upper = Square(100, 100, 0, 0, 0, 1);
    TTouchObject::Update({NewPoint(110, 95)}, 1);
    EXPECT_EQ(upper->CountTouchPoints(), 1);
    EXPECT_EQ(lower->CountTouchPoints(), 0);

    // Setting maxtouchpoints to the current count makes upper refuse further points; the next goes
    // to lower, and once both are full, to the plain object.
    upper->maxtouchpoints = 1;  // full now
    TTouchObject::Update({NewPoint(111, 95)}, 1);
    EXPECT_EQ(upper->CountTouchPoints(), 1);
    EXPECT_EQ(lower->CountTouchPoints(), 1);

    lower->maxtouchpoints = 1;
    TTouchObject::Update({NewPoint(112, 95)}, 1);
    EXPECT_EQ(plain->CountTouchPoints(), 1);  // the fallback
}

TEST_F(TouchObjectTest, OnlyNewUnclaimedPointsAreHandedOut)
{
    TTouchObjectPtr o = Square(100, 100, 0, 0, 0);
    TTouchPointPtr old = NewPoint(110, 95);
    // Clearing _n marks the point as not new this frame, so it is not handed out.
    old->_n = 0;
    TTouchPointPtr ended = NewPoint(110, 95);
    ended->Active = 0;
    ended->_n = 0;
    TTouchPointPtr claimed = NewPoint(110, 95);
    auto owner = std::make_shared<platform::Object>();
    // Content already set on the point marks it as owned elsewhere; the nullptr entry checks that
    // empty slots in the list are skipped.
    claimed->setContent(owner);
    TTouchObject::Update({old, ended, claimed, nullptr}, 1);
    EXPECT_EQ(o->CountTouchPoints(), 0);
}

TEST_F(TouchObjectTest, ClickThatEndedInItsFirstFrameIsHeldForOneUpdate)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    TTouchPointPtr click = NewPoint(110, 95);
    click->Active = 0;  // pressed and released between two frames
    TTouchObject::Update({click}, 1);
    // A point that is new and already inactive in the same snapshot is still claimed for one
    // update, then dropped in the next without moving the object.
    EXPECT_EQ(o->CountTouchPoints(), 1);
    click->_n = 0;
    TTouchObject::Update({}, 1);
    EXPECT_EQ(o->CountTouchPoints(), 0);
    EXPECT_EQ(o->GetX(), 100);
}

TEST_F(TouchObjectTest, HitTestKeepsTheOutlineOutAndSkipsInactiveObjects)
{
    TTouchObjectPtr o = Square(100, 100, 0, 0, 0);
    // (100, 100) lies on the edge the square's two triangles share and counts as inside; (150,
    // 120) lies on the right outline and does not.
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(100, 100), o);        // shared diagonal
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(150, 120), nullptr);  // outline
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(140, 120), o);
    o->setActive(5);
    // IsActive reads 1 after setActive(5), not 5.
    EXPECT_EQ(o->IsActive(), 1);
    o->setActive(0);
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(140, 120), nullptr);
    // An inactive object is skipped by hit tests and also takes no new points.
    TTouchObject::Update({NewPoint(140, 120)}, 1);
    EXPECT_EQ(o->CountTouchPoints(), 0);
}

TEST_F(TouchObjectTest, TouchingTheLowerObjectBringsItToTheFront)
{
    TTouchObjectPtr lower = Square(100, 100, 0, 0, 0);
    TTouchObjectPtr upper = Square(150, 100, 0, 0, 0);
    EXPECT_EQ(TTouchObject::State().touchObjects.back(), upper);
    // Where the squares overlap (they span 50-150 and 100-200), the later one, last in the list,
    // is found first.
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(130, 95), upper);
    // (60, 95) lies only on lower; touching it moves lower to the end of the list, which is the
    // front for hit testing.
    TTouchObject::Update({NewPoint(60, 95)}, 1);
    EXPECT_EQ(lower->CountTouchPoints(), 1);
    EXPECT_EQ(TTouchObject::State().touchObjects.back(), lower);
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(130, 95), lower);
}

TEST_F(TouchObjectTest, CopyKeepsPermissionsAndComesInFront)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    o->SetInertia(0.5f);
    TTouchObject::Update({NewPoint(110, 95)}, 1);
    // Copied while o holds a finger: the copy keeps the permissions and inertia, starts with no
    // points, goes to the front, and translating it leaves o alone.
    TTouchObjectPtr c = o->Copy();
    EXPECT_EQ(TTouchObject::State().touchObjects.back(), c);
    EXPECT_EQ(c->CountTouchPoints(), 0);
    EXPECT_EQ(c->MoveActive(), 1);
    EXPECT_EQ(c->ScaleActive(), 0);
    EXPECT_EQ(c->GetInertia(), 0.5f);
    c->Translate(10, 0);
    EXPECT_EQ(o->GetX(), 100);
    // Stop frees o's finger. The new pair then lands on the copy, which now sits at x 110 in front
    // of o.
    o->Stop();
    // Two fingers cannot scale the copy.
    TTouchPointPtr a = NewPoint(95, 80);
    TTouchPointPtr b = NewPoint(125, 80);
    TTouchObject::Update({a, b}, 1);
    ASSERT_EQ(c->CountTouchPoints(), 2);
    MoveTo(a, 85, 80);
    MoveTo(b, 135, 80);
    TTouchObject::Update({a, b}, 1);
    double sx, sy;
    c->GetScale(sx, sy);
    // The copy inherited scale permission 0, so the widening pinch leaves its scale at 1.
    EXPECT_EQ(sx, 1);
}

TEST_F(TouchObjectTest, RemovedObjectsAreNeitherUpdatedNorFound)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    TTouchPointPtr p = NewPoint(110, 95);
    TTouchObject::Update({p}, 1);
    // After remove, the object ignores the moving finger and hit tests. SetInFront and
    // _RegTouchPoint do not put it back in the list.
    o->remove();
    MoveTo(p, 130, 95);
    TTouchObject::Update({p}, 1);
    EXPECT_EQ(o->GetX(), 100);
    EXPECT_EQ(TTouchObject::getTouchObjectAtPos(110, 95), nullptr);
    o->SetInFront();
    o->_RegTouchPoint(NewPoint(0, 0));
    EXPECT_TRUE(TTouchObject::State().touchObjects.empty());
}

TEST_F(TouchObjectTest, LettingGo)
{
    TTouchObjectPtr o = Square(100, 100, 1, 0, 0);
    TTouchObjectPtr other = Square(400, 100, 1, 0, 0);
    TTouchPointPtr p = NewPoint(110, 95);
    TTouchPointPtr q = NewPoint(410, 95);
    TTouchObject::Update({p, q}, 1);
    // StopAllMovements empties every object's point list but leaves the points themselves active.
    TTouchObject::StopAllMovements();
    EXPECT_EQ(o->CountTouchPoints(), 0);
    EXPECT_EQ(other->CountTouchPoints(), 0);
    EXPECT_EQ(p->Active, 1);

    o->_RegTouchPoint(p);
    o->_RegTouchPoint(q);
    // Unlike StopAllMovements, _RemoveTouchPoint marks the point inactive and keeps the remaining
    // point.
    o->_RemoveTouchPoint(p);
    EXPECT_EQ(p->Active, 0);
    ASSERT_EQ(o->CountTouchPoints(), 1);
    EXPECT_EQ(o->GetTouchPoints()[0], q);
    o->Stop();
    EXPECT_EQ(o->CountTouchPoints(), 0);
}

TEST_F(TouchObjectTest, ShapeHelpers)
{
    TTouchObjectPtr o = TTouchObject::Create(0, 0, 0, 0);
    // The third argument widens each half-side by 1, so 10 by 4 gives corners at ±6 and ±3 around
    // the position.
    EXPECT_EQ(o->addRect(10, 4, 1), (std::vector<float>{-6, -3, 6, -3, 6, 3, -6, 3}));
    EXPECT_EQ(o->getTriangles(0).size(), 2u);
    EXPECT_EQ(o->GetPolygon(0).size(), 12u);
    o->SetPosition(5, 5);
    // Vertices are stored in world coordinates, so after moving to (5, 5) the first corner's x of
    // -6 reads -1.
    EXPECT_EQ(o->GetPolygons()[0]->v[0]->GetX(), -1);
    EXPECT_EQ(o->addCircle(12).size(), 32u);
    EXPECT_EQ(o->AddTriangle(0, 0, 1, 0, 0, 1)->v.size(), 3u);
    EXPECT_EQ(o->GetXScaleSpeed(0), 1);
    o->xscalechange = 1.5f;
    // With scale permission 0 the speed reads 1, no change; argument 1 returns the raw 1.5.
    EXPECT_EQ(o->GetXScaleSpeed(0), 1);  // scaling not allowed
    EXPECT_EQ(o->GetXScaleSpeed(1), 1.5f);
    o->SetInBack();
    TTouchObjectPtr later = TTouchObject::Create(0, 0, 0, 0);
    // SetInBack moves an object to the start of the list, so the object sent back last ends up
    // first.
    later->SetInBack();
    EXPECT_EQ(TTouchObject::State().touchObjects.front(), later);
}

}  // namespace
