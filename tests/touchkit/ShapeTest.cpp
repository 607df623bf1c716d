/*
 * Tests for TObject2D, a 2D shape built from polygons in a body with position, scale, rotation and
 * origin. The shape builders return flat x, y lists for rectangles, circles, rings and rounded
 * rectangles. Hit testing works on triangles, and several tests check three things: the shared
 * diagonal of a fan counts as inside, the outline counts as outside, and cached triangles follow
 * every change to the shape. The rest covers local/world conversion, collisions, copying and small
 * class helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "touchkit/TBody.h"
#include "touchkit/TObject2D.h"
#include "touchkit/TVector.h"

namespace {

TEST(TObject2DTest, CreateRectCornersClockwiseFromTopLeft)
{
    // A width of 10 and height of 4 give half-sizes of 5 and 2 around the origin, starting at the
    // top-left corner.
    EXPECT_EQ(TObject2D::CreateRect(10, 4), (std::vector<double>{-5, -2, 5, -2, 5, 2, -5, 2}));
}

TEST(TObject2DTest, CreateCirclePointCounts)
{
    struct Case {
        double radius;
        int segments;
        // The closing point stays at (0, 0) instead of returning to the start.
        bool lastPointDropped;  // the summed angle passes 360 before the last step
    };
    // Radius 12 gives 15 segments, that is 32 doubles. Radius 20 gives 17 segments, and its
    // closing slot is left at zero.
    const Case cases[] = {{12, 15, false}, {20, 17, true}, {70, 29, false}, {0, 12, false}};
    for (const Case& c : cases) {
        const std::vector<double> xy = TObject2D::CreateCircle(c.radius);
        // The list holds one point per segment plus a closing point, each as an x, y pair.
        ASSERT_EQ(xy.size(), static_cast<size_t>(2 * c.segments + 2)) << c.radius;
        EXPECT_NEAR(xy[0], c.radius, 1e-9);
        EXPECT_NEAR(xy[1], 0, 1e-9);
        const double lastX = xy[xy.size() - 2];
        const double lastY = xy[xy.size() - 1];
        if (c.lastPointDropped) {
            EXPECT_EQ(lastX, 0) << c.radius;
            EXPECT_EQ(lastY, 0) << c.radius;
        } else {
            EXPECT_NEAR(lastX, c.radius, 1e-9) << c.radius;
            EXPECT_NEAR(lastY, 0, 1e-9) << c.radius;
        }
        // Every point before the last lies on the circle.
        for (size_t i = 0; i + 2 < xy.size(); i += 2) {
            EXPECT_NEAR(std::hypot(xy[i], xy[i + 1]), std::fabs(c.radius), 1e-9);
        }
    }
}

TEST(TObject2DTest, CreateCircleWithANegativeRadiusStillEnds)
{
    const std::vector<double> xy = TObject2D::CreateCircle(-100);
    // A negative radius still returns at least four points instead of looping without end.
    EXPECT_GE(xy.size(), 8u);
}

TEST(TObject2DTest, AddCircleOfRadiusTwelve)
{
    TObject2DPtr o = TObject2D::Create();
    TPolygonPtr p = o->addCircle(12);
    // Fifteen segments plus the closing point give 16 vertices, and the last one coincides with
    // the first.
    ASSERT_EQ(p->v.size(), 16u);
    EXPECT_NEAR(p->v[15]->GetX(), p->v[0]->GetX(), 1e-9);
    EXPECT_NEAR(p->v[15]->GetY(), p->v[0]->GetY(), 1e-9);
    // 360 / 15 = 24 degrees between neighbouring vertices.
    EXPECT_NEAR(p->v[1]->getAngle(0), 24, 1e-9);
}

TEST(TObject2DTest, CreateRingSlots)
{
    struct Case {
        double outer;
        float inner;
        double start, end;
        size_t slots;
        size_t filled;
        double firstB;  // end angle of the first segment
    };
    const Case cases[] = {
        {70, 40, 350, 10, 2, 1, 370},
        {70, 40, 0, 90, 6, 5, 18},
        {70, 40, 45, 45, 1, 1, 45},  // no span: one segment, and the loop ends
        {70, 0, 0, 20, 1, 1, 20},    // count 0: one segment over the span
    };
    for (const Case& c : cases) {
        const auto slots = TObject2D::CreateRing(c.outer, c.inner, c.start, c.end);
        ASSERT_EQ(slots.size(), c.slots) << c.start << ".." << c.end;
        size_t filled = 0;
        for (const auto& s : slots) filled += s.empty() ? 0 : 1;
        EXPECT_EQ(filled, c.filled) << c.start << ".." << c.end;
        // Each segment has four corners as 8 doubles: outer start, inner start, then the points at
        // the end angle, with the outer end point last.
        ASSERT_EQ(slots[0].size(), 8u);
        EXPECT_NEAR(slots[0][0], c.outer * std::cos(c.start * M_PI / 180), 1e-9);
        // The inner radius is a float, hence the looser tolerance.
        EXPECT_NEAR(slots[0][2], c.inner * std::cos(c.start * M_PI / 180), 1e-4);
        EXPECT_NEAR(slots[0][6], c.outer * std::cos(c.firstB * M_PI / 180), 1e-9);
        EXPECT_NEAR(slots[0][7], c.outer * std::sin(c.firstB * M_PI / 180), 1e-9);
    }
}

TEST(TObject2DTest, AddRingWithAStep)
{
    TObject2DPtr o = TObject2D::Create();
    // A step of 2 adds only slots 0, 2 and 4 and leaves null entries for the others, so the body
    // gets three polygons.
    const auto added = o->addRing(70, 40, 0, 90, 2);
    ASSERT_EQ(added.size(), 6u);
    EXPECT_NE(added[0], nullptr);
    EXPECT_EQ(added[1], nullptr);
    EXPECT_NE(added[2], nullptr);
    EXPECT_EQ(added[3], nullptr);
    EXPECT_NE(added[4], nullptr);
    EXPECT_EQ(added[5], nullptr);
    EXPECT_EQ(o->body->coords.size(), 3u);

    TObject2DPtr all = TObject2D::Create();
    const auto every = all->addRing(70, 40, 0, 90, 0);  // below 1 counts as 1
    ASSERT_EQ(every.size(), 6u);
    // Every slot is added, including the empty sixth one, so the body holds six polygons.
    EXPECT_EQ(all->body->coords.size(), 6u);
    EXPECT_TRUE(every[5]->v.empty());  // the unused slot gives an empty polygon
}

TEST(TObject2DTest, CreateRoundRect)
{
    // A point count of -1 falls back to the radius, 12, so both calls give the same list.
    const std::vector<double> xy = TObject2D::CreateRoundRect(100, 50, 12, -1);
    EXPECT_EQ(xy, TObject2D::CreateRoundRect(100, 50, 12, 12));
    // 48 doubles make four corners of 6 points each.
    ASSERT_EQ(xy.size(), 48u);
    // The top-right corner starts at 50 - 12 = 38 on the top edge, y = -25.
    EXPECT_NEAR(xy[0], 38, 1e-9);
    EXPECT_NEAR(xy[1], -25, 1e-9);
    // The sixth point of that corner reaches the right edge at -25 + 12 = -13.
    EXPECT_NEAR(xy[10], 50, 1e-9);
    EXPECT_NEAR(xy[11], -13, 1e-9);
    // Corners follow clockwise on screen: bottom right, bottom left, top left.
    EXPECT_NEAR(xy[12], 50, 1e-9);
    EXPECT_NEAR(xy[13], 13, 1e-9);
    EXPECT_NEAR(xy[24], -38, 1e-9);
    EXPECT_NEAR(xy[25], 25, 1e-9);
    EXPECT_NEAR(xy[36], -50, 1e-9);
    EXPECT_NEAR(xy[37], -13, 1e-9);
}

TEST(TObject2DTest, RoundRectWithOnePointPerCornerHasNoNaN)
{
    // With 3 points per corner the arc steps must still give finite numbers.
    const std::vector<double> xy = TObject2D::CreateRoundRect(20, 10, 3, 3);
    ASSERT_FALSE(xy.empty());
    for (double d : xy) EXPECT_TRUE(std::isfinite(d));
    TObject2DPtr o = TObject2D::Create();
    o->addRoundRect(20, 10, 3, 3);
    // Local (0, 1) lies inside the rounded rectangle.
    EXPECT_EQ(o->InBody(0, 1, 0), 1);
}

TEST(TObject2DTest, InBodyKeepsTheOutlineOutAndTheSharedDiagonalIn)
{
    TObject2DPtr o = TObject2D::Create();
    o->addRect(10, 10);
    o->SetPosition(100, 100);
    // The 10 by 10 square becomes 20 by 20 in world space, spanning 90 to 110 on each axis.
    o->SetScale(2, 2);
    EXPECT_EQ(o->InBody(105, 100, 1), 1);
    EXPECT_EQ(o->InBody(100, 100, 1), 1);  // on the diagonal both triangles share
    EXPECT_EQ(o->InBody(95, 95, 1), 1);    // the same diagonal, off the centre
    // 111 is beyond the right edge at 110.
    EXPECT_EQ(o->InBody(111, 100, 1), 0);
    EXPECT_EQ(o->InBody(110, 95, 1), 0);   // on the outline
    EXPECT_EQ(o->InBody(110, 110, 1), 0);  // a corner, where the diagonal ends
    // With the last argument 0, the point is read in local coordinates, where the square spans -5
    // to 5.
    EXPECT_EQ(o->InBody(2, 1, 0), 1);      // local coordinates
    EXPECT_EQ(o->CountTriangles(), 2);

    double x1, y1, x2, y2;
    // The extent reports world minimum and maximum corners and returns 1 when the shape has
    // points.
    ASSERT_EQ(o->getExtent(x1, y1, x2, y2, 1), 1);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{90, 90, 110, 110}));
}

// A shape keeps its triangles between hit tests; every way of changing it,
// through the shape, the body or the live vectors and arrays they hand out,
// must show in the next test. A square of side 10 at (100, 100) is tested
// first (so its triangles are kept), then changed, then tested again.
TEST(TObject2DTest, HitTestsFollowEveryChangeOfTheShape)
{
    struct Case {
        const char* change;
        void (*apply)(TObject2D&);
        // Every case checks that the point is outside before the change, so the test shows the
        // cached triangles were thrown away.
        double x, y;                    // a point inside after the change, outside before
        double minX, minY, maxX, maxY;  // the world extent after the change
    };
    const Case cases[] = {
        {"SetPosition", [](TObject2D& o) { o.SetPosition(200, 100); }, 200, 100, 195, 95, 205, 105},
        {"move", [](TObject2D& o) { o.move(0, 20); }, 100, 120, 95, 115, 105, 125},
        {"live position vector", [](TObject2D& o) { o.body->GetPosition()->SetOnePosition(0, 50); },
         50, 100, 45, 95, 55, 105},
        {"live position array", [](TObject2D& o) { (*o.body->GetPosition()->Get())[1] = 60; }, 100,
         60, 95, 55, 105, 65},
        {"new position vector", [](TObject2D& o) { o.body->SetPosition(TVector::Create2v(0, 0)); },
         0, 0, -5, -5, 5, 5},
        {"SetScale", [](TObject2D& o) { o.SetScale(3, 1); }, 114, 100, 85, 95, 115, 105},
        {"live scale array", [](TObject2D& o) { (*o.body->GetScale()->Get())[1] = 4; }, 100, 119,
         95, 80, 105, 120},
        {"SetRotation 45", [](TObject2D& o) { o.SetRotation(45); }, 106.5, 100,
         100 - 50 / std::sqrt(50.0), 100 - 50 / std::sqrt(50.0), 100 + 50 / std::sqrt(50.0),
         100 + 50 / std::sqrt(50.0)},
        {"Turn 45", [](TObject2D& o) { o.Turn(45); }, 100, 106.5, 100 - 50 / std::sqrt(50.0),
         100 - 50 / std::sqrt(50.0), 100 + 50 / std::sqrt(50.0), 100 + 50 / std::sqrt(50.0)},
        {"vertex moved through its vector",
         [](TObject2D& o) {
             for (const TVectorPtr& v : o.body->coords[0]->v) v->MoveOnePosition(0, 30);
         },
         130, 100, 125, 95, 135, 105},
        {"vertex array swapped",
         [](TObject2D& o) {
             o.body->coords[0]->v[1]->SetPosition(TVector::Array{25, -5});
         },
         115, 97, 95, 95, 125, 105},
        {"vertex replaced",
         [](TObject2D& o) { o.body->coords[0]->v[2] = TVector::Create2v(5, 25); }, 103, 115, 95, 95,
         105, 125},
        {"polygon added", [](TObject2D& o) { o.AddTriangle(20, -5, 30, -5, 20, 5); }, 122, 99, 95,
         95, 130, 105},
        {"SetOrigin", [](TObject2D& o) { o.SetOrigin(-20, 0); }, 122, 100, 115, 95, 125, 105},
        {"body replaced",
         [](TObject2D& o) {
             o.body = TBody::Create(2);
             o.AddTriangle(0, 0, 10, 0, 0, 10);
         },
         1, 1, 0, 0, 10, 10},
    };
    for (const Case& c : cases) {
        TObject2DPtr o = TObject2D::Create();
        o->addRect(10, 10);
        o->SetPosition(100, 100);
        // This first hit test builds and keeps the triangles that the change must invalidate.
        ASSERT_EQ(o->InBody(c.x, c.y, 1), 0) << c.change << ": the point lies inside before";
        double x1, y1, x2, y2;
        ASSERT_EQ(o->getExtent(x1, y1, x2, y2, 1), 1);
        c.apply(*o);
        EXPECT_EQ(o->InBody(c.x, c.y, 1), 1) << c.change;
        ASSERT_EQ(o->getExtent(x1, y1, x2, y2, 1), 1) << c.change;
        EXPECT_NEAR(x1, c.minX, 1e-9) << c.change;
        EXPECT_NEAR(y1, c.minY, 1e-9) << c.change;
        EXPECT_NEAR(x2, c.maxX, 1e-9) << c.change;
        EXPECT_NEAR(y2, c.maxY, 1e-9) << c.change;
        // A copy has never been asked: it works its triangles out afresh.
        EXPECT_EQ(o->getXYTriangles(1), o->Copy()->getXYTriangles(1)) << c.change;
        EXPECT_EQ(o->getXYTriangles(0), o->Copy()->getXYTriangles(0)) << c.change;
    }
}

TEST(TObject2DTest, TheCentreOfAnEvenCircleLiesInside)
{
    // An even number of segments puts the centre on the diagonal from the
    // first point to the opposite one: radius 16 to 19 gives 16 segments,
    // 24 to 27 gives 18. Odd counts put it inside a triangle.
    for (double radius : {12.0, 16.0, 17.0, 19.0, 24.0, 25.0, 27.0, 28.0, 70.0}) {
        TObject2DPtr o = TObject2D::Create();
        o->addCircle(radius);
        o->SetPosition(320, 240);
        EXPECT_EQ(o->InBody(320, 240, 1), 1) << radius;
        EXPECT_EQ(o->InBody(0, 0, 0), 1) << radius;
        // Right on the first point, where the diagonal meets the outline.
        EXPECT_EQ(o->InBody(320 + radius, 240, 1), 0) << radius;
        // Half a pixel past the outline is outside as well.
        EXPECT_EQ(o->InBody(320 + radius + 0.5, 240, 1), 0) << radius;
    }
}

TEST(TObject2DTest, AnEdgeSharedByTwoPolygonsIsInsideAndAFlatTriangleSharesNothing)
{
    // Two squares side by side: the edge between them lies inside the shape.
    TObject2DPtr pair = TObject2D::Create();
    pair->AddPolygon({0, 0, 10, 0, 10, 10, 0, 10});
    pair->AddPolygon({10, 0, 20, 0, 20, 10, 10, 10});
    // Local (10, 3) lies on the edge the two squares share, which is not outline.
    EXPECT_EQ(pair->InBody(10, 3, 0), 1);
    EXPECT_EQ(pair->InBody(10, 0, 0), 0);  // where the shared edge meets the outline
    EXPECT_EQ(pair->InBody(20, 3, 0), 0);

    // A square whose outline repeats its first point: its last fan triangle
    // has no area and lies on the left edge, which stays outline.
    TObject2DPtr closed = TObject2D::Create();
    closed->AddPolygon({-5, -5, 5, -5, 5, 5, -5, 5, -5, -5});
    // Five points give three fan triangles, the last of them without area.
    ASSERT_EQ(closed->CountTriangles(), 3);
    EXPECT_EQ(closed->InBody(-5, 0, 0), 0);
    EXPECT_EQ(closed->InBody(0, 0, 0), 1);
}

TEST(TObject2DTest, EmptyShapeHasNoExtent)
{
    TObject2DPtr o = TObject2D::Create();
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    // With no points, the extent returns 0 and leaves the output values as they were.
    EXPECT_EQ(o->getExtent(x1, y1, x2, y2, 1), 0);
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(o->InBody(0, 0, 1), 0);
    EXPECT_EQ(o->CountTriangles(), 0);
    TObject2DPtr other = TObject2D::Create();
    other->addRect(10, 10);
    // An empty shape collides with nothing.
    EXPECT_EQ(o->Collide(other, 1, 1, 1), 0);
}

TEST(TObject2DTest, LocalWorldRoundTripUnderRotation)
{
    TObject2DPtr o = TObject2D::Create();
    o->addRect(10, 10);
    o->SetPosition(100, 100);
    o->SetScale(2, 2);
    o->SetRotation(45);
    EXPECT_NEAR(o->GetRotation(), 45, 1e-9);
    double x = 5, y = 0;
    // Local (5, 0) scaled by 2 is (10, 0), turned 45 degrees it is (7.07, 7.07), and moved by 100
    // it becomes (107.07, 107.07).
    o->XYToCoords(x, y, 1, 1, 1);
    EXPECT_NEAR(x, 107.0710678, 1e-6);
    EXPECT_NEAR(y, 107.0710678, 1e-6);
    o->CoordsToXY(x, y, 1, 1, 1);
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    float fx = 5, fy = 0;
    // With only the first switch set, 5 becomes 105: the 100 offset is applied without the scale
    // of 2 or the turn.
    o->XYToCoordsF(fx, fy, 1, 0, 0);
    EXPECT_FLOAT_EQ(fx, 105);
    o->Turn(-90);
    // 45 - 90 = -45 is wrapped into the range 0 to 360, giving 315.
    EXPECT_NEAR(o->GetRotation(), 315, 1e-9);
}

TEST(TObject2DTest, TriangleInLocalCoordinates)
{
    TObject2DPtr o = TObject2D::Create();
    o->addRect(10, 4);
    double x1, y1, x2, y2, x3, y3;
    // Triangle 1 is the second fan triangle, from the first corner across the diagonal to the
    // bottom-left corner.
    o->getTriangle(1, x1, y1, x2, y2, x3, y3, 0);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2, x3, y3}),
              (std::vector<double>{-5, -2, 5, 2, -5, 2}));
}

TEST(TObject2DTest, OriginShiftMovesThePivot)
{
    TObject2DPtr o = TObject2D::Create();
    TPolygonPtr p = o->addRect(10, 10);
    // The origin is subtracted from each vertex, so -5 becomes -10 and 5 becomes 0.
    o->SetOrigin(5, 0);
    EXPECT_EQ(p->v[0]->GetX(), -10);
    EXPECT_EQ(p->v[1]->GetX(), 0);
    double ox, oy;
    o->GetOrigin(ox, oy);
    EXPECT_EQ(ox, 5);
    o->SetDefaultOrigin();
    // `SetDefaultOrigin` puts the vertices back around the centre.
    EXPECT_EQ(p->v[0]->GetX(), -5);
    EXPECT_EQ(p->v[1]->GetX(), 5);
}

TEST(TObject2DTest, AddPolygonIgnoresATrailingOddNumber)
{
    TObject2DPtr o = TObject2D::Create();
    // Seven numbers give three points, and the unpaired 9 is dropped.
    EXPECT_EQ(o->AddPolygon({0, 0, 4, 0, 0, 4, 9})->v.size(), 3u);
    EXPECT_TRUE(o->AddPolygon({1})->v.empty());
    EXPECT_EQ(o->AddPolygonF({0, 0, 1, 0, 1, 1})->v.size(), 3u);
    EXPECT_EQ(o->AddTriangle(0, 0, 1, 0, 0, 1)->v.size(), 3u);
    // The empty polygon adds no triangle, and the three triangles give three entries.
    EXPECT_EQ(o->getXYTrianglesF(0).size(), 3u);
}

TEST(TObject2DTest, Collisions)
{
    TObject2DPtr a = TObject2D::Create();
    a->addRect(10, 10);
    TObject2DPtr b = TObject2D::Create();
    b->addRect(10, 10);
    b->SetPosition(10, 0);  // shares an edge only
    // Squares that only touch along x = 5 do not count as a possible collision.
    EXPECT_EQ(a->CollideIsPossible(b, 1), 0);
    EXPECT_EQ(a->Collide(b, 1, 1, 1), 0);

    b->SetPosition(8, 3);
    // At (8, 3) the squares overlap, and both the first and the second switch report the
    // collision.
    EXPECT_EQ(a->Collide(b, 1, 0, 1), 1);
    EXPECT_EQ(a->Collide(b, 0, 1, 1), 1);
    // A shape tested against itself reports no collision.
    EXPECT_EQ(a->Collide(a, 1, 1, 1), 0);

    // A thin bar crossing a square without a corner inside it: only the edges meet.
    TObject2DPtr bar = TObject2D::Create();
    bar->addRect(40, 2);
    EXPECT_EQ(a->Collide(bar, 1, 0, 1), 0);
    // Only the second switch detects the bar whose edges cross the square.
    EXPECT_EQ(a->Collide(bar, 0, 1, 1), 1);
}

TEST(TObject2DTest, CopyIsIndependent)
{
    TObject2DPtr o = TObject2D::Create();
    o->addRect(4, 4);
    o->SetOrigin(1, 1);
    TObject2DPtr c = o->Copy();
    c->move(10, 0);
    // Moving a vertex of the copy must leave the original's vertex vector untouched.
    c->body->coords[0]->v[0]->MovePosition({1, 1});
    EXPECT_EQ(o->GetX(), 0);
    EXPECT_EQ(c->GetX(), 10);
    // The original keeps -2 - 1 = -3, its corner shifted only by its own origin of 1.
    EXPECT_EQ(o->body->coords[0]->v[0]->GetX(), -3);
    double ox, oy;
    c->GetOrigin(ox, oy);
    EXPECT_EQ(ox, 1);
}

TEST(TObject2DTest, ClassHelpers)
{
    // The difference goes the short way round: 350 to 10 is 20 degrees.
    EXPECT_DOUBLE_EQ(TObject2D::_AngleDif(10, 350), 20);
    EXPECT_DOUBLE_EQ(TObject2D::_AngleDif(0, 90), 90);
    // Angles 180 degrees apart give 0.
    EXPECT_DOUBLE_EQ(TObject2D::_AngleDif(30, 210), 0);
    // Rectangles given as x, y, width, height that only touch at x = 10 do not overlap.
    EXPECT_EQ(TObject2D::_RectsOverlap(0, 0, 10, 10, 10, 0, 10, 10), 0);
    EXPECT_EQ(TObject2D::_RectsOverlap(0, 0, 10, 10, 9, 9, 10, 10), 1);
    // A point on the rectangle's edge counts as inside.
    EXPECT_EQ(TObject2D::_InRect(10, 10, 0, 0, 10, 10), 1);
    EXPECT_EQ(TObject2D::_InTriangle(1, 1, 0, 0, 4, 0, 0, 4), 1);
    // A point on a triangle's edge counts as outside.
    EXPECT_EQ(TObject2D::_InTriangle(2, 0, 0, 0, 4, 0, 0, 4), 0);
}

TEST(TObject2DTest, ScaleMultipliesAndMoveAdds)
{
    TObject2DPtr o = TObject2D::Create();
    o->SetScale(2, 3);
    o->Scale(0.5, 2);
    double sx, sy;
    o->GetScale(sx, sy);
    // `Scale` multiplies the current scale: 2 * 0.5 = 1 and 3 * 2 = 6.
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 6);
    o->SetPosition(1, 2);
    o->move(2, 2);
    double x, y;
    o->GetPosition(x, y);
    // `move` adds to the position: 1 + 2 = 3 and 2 + 2 = 4.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

}  // namespace
