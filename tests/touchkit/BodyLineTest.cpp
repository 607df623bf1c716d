/*
 * Tests for bodies, 2D lines and the intersection helpers. Each test builds small shapes with
 * round coordinates and checks results that can be worked out by hand. For bodies, the tests cover
 * the transform a new body starts with and the order in which scale, rotation and position apply.
 * They also cover triangulation into separate vertex copies, refusing vectors of the wrong
 * dimension, and deep copying. The line and intersection tests check segments against infinite
 * lines, the parameter of a crossing, projections, and which touching cases count as a hit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "touchkit/TBody.h"
#include "touchkit/TIntersection2d.h"
#include "touchkit/TLine2D.h"

namespace {

// Builds a new square polygon on each call, so no two bodies share its vertices; the corners run
// (0,0), (size,0), (size,size), (0,size).
TPolygonPtr Square(double size)
{
    TPolygonPtr p = TPolygon::Create(2);
    p->AddCoords({TVector::Create2v(0, 0), TVector::Create2v(size, 0),
                  TVector::Create2v(size, size), TVector::Create2v(0, size)});
    return p;
}

// Rotation is kept as a direction vector, so the default (1,0,0) is the angle zero; dimension 0
// gives no body at all.
TEST(TBodyTest, CreateGivesIdentityTransform)
{
    EXPECT_EQ(TBody::Create(0), nullptr);
    TBodyPtr b = TBody::Create(3);
    EXPECT_EQ(*b->GetPosition()->Get(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(*b->GetScale()->Get(), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(*b->GetRotation()->Get(), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(TBody::_GetDefaultVector(0, 0, 0), nullptr);
}

TEST(TBodyTest, TransformScalesThenTurnsThenMoves)
{
    TBodyPtr b = TBody::Create(2);
    TPolygonPtr p = TPolygon::Create(2);
    p->AddCoords({TVector::Create2v(1, 0), TVector::Create2v(0, 0), TVector::Create2v(0, 1)});
    b->AddPolygon({p});
    // Setters return 1 when accepted. Vertex (1,0) scaled by (2,1) is (2,0), turned 90 degrees is
    // (0,2), moved is (10,7). Turning first would give (10,6) instead.
    EXPECT_EQ(b->SetPosition(TVector::Create2v(10, 5)), 1);
    EXPECT_EQ(b->SetScale(TVector::Create2v(2, 1)), 1);
    EXPECT_EQ(b->SetRotation(TVector::Create2v(0, 1)), 1);  // 90 degrees

    // With 1, the returned polygons carry transformed copies; the check on p shows the stored
    // vertex is untouched.
    const auto polys = b->GetPolygons(1);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_NEAR(polys[0]->v[0]->GetX(), 10, 1e-9);
    EXPECT_NEAR(polys[0]->v[0]->GetY(), 7, 1e-9);
    // The body's own vertices stay local.
    EXPECT_EQ(p->v[0]->GetX(), 1);

    // Applying with 1 and then undoing with 0 in reverse order brings (1,0) back within 1e-9, so
    // each 0 form inverts its 1 form.
    TVectorPtr v = TVector::Create2v(1, 0);
    b->_SetPosition(v, 1);
    b->_SetRotation(v, 1);
    b->_SetScale(v, 1);
    b->_SetScale(v, 0);
    b->_SetRotation(v, 0);
    b->_SetPosition(v, 0);
    EXPECT_NEAR(v->GetX(), 1, 1e-9);
    EXPECT_NEAR(v->GetY(), 0, 1e-9);
}

TEST(TBodyTest, TrianglesHoldDistinctVertexCopies)
{
    TBodyPtr b = TBody::Create(2);
    b->AddPolygon({Square(2)});
    // The 2x2 square splits into two triangles; six distinct pointers, none of them the polygon's,
    // show each triangle holds its own copies.
    const auto triangles = b->getTriangles(0);
    ASSERT_EQ(triangles.size(), 2u);
    std::set<TVector*> seen;
    for (const auto& t : triangles) {
        for (const auto& v : t) seen.insert(v.get());
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& v : b->coords[0]->v) EXPECT_EQ(seen.count(v.get()), 0u);
}

TEST(TBodyTest, VectorsOfTheWrongDimensionAreRefused)
{
    TBodyPtr b = TBody::Create(2);
    TVectorPtr old = b->GetPosition();
    // A 3D vector on a 2D body returns 0 and leaves the very same position object in place.
    EXPECT_EQ(b->SetPosition(TVector::Create3v(1, 2, 3)), 0);
    EXPECT_EQ(b->GetPosition(), old);

    TPolygonPtr threeD = TPolygon::Create(3);
    // One polygon of the wrong dimension refuses the whole list, and nothing is added; a null
    // entry is not refused and still counts as a polygon.
    b->AddPolygon({Square(1), threeD});
    EXPECT_TRUE(b->coords.empty());
    b->AddPolygon({Square(1), nullptr});
    EXPECT_EQ(b->coords.size(), 2u);
}

TEST(TBodyTest, CopyIsDeep)
{
    TBodyPtr b = TBody::Create(2);
    b->AddPolygon({Square(1)});
    auto tag = std::make_shared<platform::Object>();
    b->setContent(tag);
    // The copy has its own position and vertices but shares the content object: the same tag
    // pointer comes back.
    TBodyPtr c = b->Copy();
    c->GetPosition()->MovePosition({3, 3});
    c->coords[0]->v[0]->MovePosition({1, 1});
    EXPECT_EQ(b->GetPosition()->GetX(), 0);
    EXPECT_EQ(b->coords[0]->v[0]->GetX(), 0);
    EXPECT_EQ(c->getContent(), tag);
}

TEST(TLine2DTest, IntersectionsOfSegmentsAndLines)
{
    // asLines 0 treats both lines as segments, 1 as infinite lines. s is the parameter along the
    // other line. For example, (5,-1)-(5,9) reaches y=0 a tenth of the way along, so s=0.1.
    struct Case {
        double x1, y1, x2, y2;
        int asLines;
        bool hit;
        double px, py, s;
    };
    // (0,1)-(10,2) meets y=0 only at s=-1, which is (-10,0). That is off both segments, so it is a
    // miss unless the lines are treated as infinite.
    const Case cases[] = {
        {5, -1, 5, 9, 0, true, 5, 0, 0.1},  {-5, -1, 95, 9, 0, true, 5, 0, 0.1},
        {20, -1, 20, 1, 0, false, 0, 0, 0}, {20, -1, 20, 1, 1, true, 20, 0, 0.5},
        {0, 1, 10, 2, 0, false, 0, 0, 0},   {0, 1, 10, 2, 1, true, -10, 0, -1},
        {10, 0, 10, 5, 0, true, 10, 0, 0},  // touching end point counts
    };
    TLine2DPtr base = TLine2D::Create(0, 0, 10, 0);
    for (const Case& c : cases) {
        TLine2DPtr other = TLine2D::Create(c.x1, c.y1, c.x2, c.y2);
        TVectorPtr p = base->VIntersect(other, c.asLines);
        const double s = base->IntersectAtPos(other, c.asLines);
        if (!c.hit) {
            EXPECT_EQ(p, nullptr) << c.x1 << "," << c.y1;
            // A miss gives infinity instead of a number that could pass for a parameter.
            EXPECT_EQ(s, std::numeric_limits<double>::infinity());
            continue;
        }
        ASSERT_NE(p, nullptr) << c.x1 << "," << c.y1;
        EXPECT_NEAR(p->GetX(), c.px, 1e-6);
        EXPECT_NEAR(p->GetY(), c.py, 1e-6);
        EXPECT_NEAR(s, c.s, 1e-6);
        double x = 0, y = 0;
        EXPECT_EQ(base->Intersect(other, x, y, c.asLines), 1);
        EXPECT_NEAR(x, c.px, 1e-6);
    }
}

TEST(TLine2DTest, ParallelAndCollinearLinesGiveNoPoint)
{
    TLine2DPtr base = TLine2D::Create(0, 0, 10, 0);
    for (int asLines : {0, 1}) {
        EXPECT_EQ(base->VIntersect(TLine2D::Create(0, 3, 10, 3), asLines), nullptr);
        // Overlapping collinear segments give no point in either mode, just like parallel ones.
        EXPECT_EQ(base->VIntersect(TLine2D::Create(2, 0, 8, 0), asLines), nullptr);
        EXPECT_EQ(base->IntersectAtPos(TLine2D::Create(2, 0, 8, 0), asLines),
                  std::numeric_limits<double>::infinity());
    }
}

TEST(TLine2DTest, IntersectionLeavesTheEndPointsAlone)
{
    TLine2DPtr a = TLine2D::Create(1, 1, 9, 7);
    TLine2DPtr b = TLine2D::Create(1, 7, 9, 1);
    TVectorPtr p = a->VIntersect(b, 0);
    ASSERT_NE(p, nullptr);
    // Diagonals of the box (1,1)-(9,7) cross at (5,4); the Get checks show that intersecting never
    // writes into either line's end points.
    EXPECT_NEAR(p->GetX(), 5, 1e-5);
    EXPECT_NEAR(p->GetY(), 4, 1e-5);
    double x1, y1, x2, y2;
    a->Get(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{1, 1, 9, 7}));
    b->Get(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{1, 7, 9, 1}));
}

TEST(TLine2DTest, OnLineAndProjection)
{
    TLine2DPtr l = TLine2D::Create(0, 0, 10, 0);
    // The cases treat the third argument as a distance allowance and the fourth as segment (0) or
    // whole line (1): (15,0) lies on the line but not on the segment.
    EXPECT_EQ(l->OnLine(5, 0.01, 1, 0), 1);
    EXPECT_EQ(l->OnLine(15, 0, 1, 0), 0);
    EXPECT_EQ(l->OnLine(15, 0, 1, 1), 1);
    EXPECT_EQ(l->OnLine(5, 2, 1, 0), 0);
    EXPECT_EQ(l->OnLine(0, 0, 1, 0), 1);  // on v1: found from v2
    // The projection ignores the sideways offset: x=5 on a line of length 10 gives 0.5. On the
    // vertical line, the y component is used, so 2.5 of 10 gives 0.25.
    EXPECT_DOUBLE_EQ(l->GetMultiplier(5, 3), 0.5);
    EXPECT_DOUBLE_EQ(l->GetMultiplier(-5, 0), -0.5);
    EXPECT_NEAR(TLine2D::Create(0, 0, 0, 10)->GetMultiplier(4, 2.5), 0.25, 1e-12);
    EXPECT_NEAR(l->VGetMultiplier(TVector::Create2v(7.5, -1)), 0.75, 1e-12);
}

TEST(TLine2DTest, LengthAngleAndPoints)
{
    TLine2DPtr l = TLine2D::Create(1, 1, 4, 5);
    // sqrt(3²+4²)=5. A straight-down line gives 270, so angles are in degrees counted from 0 to
    // 360.
    EXPECT_DOUBLE_EQ(l->GetLength(), 5);
    EXPECT_NEAR(TLine2D::Create(0, 0, 0, -3)->getAngle(), 270, 1e-12);
    TVectorPtr p = l->VgetPos(0.5);
    EXPECT_DOUBLE_EQ(p->GetX(), 2.5);
    EXPECT_DOUBLE_EQ(p->GetY(), 3);
}

TEST(TLine2DTest, SetGivesSharedVectorsNewCoordinates)
{
    TVectorPtr a = TVector::Create2v(0, 0);
    TVectorPtr b = TVector::Create2v(1, 1);
    // The line keeps the given vectors themselves: Set and SetX1 write through to a and b, and
    // VGet1 returns a.
    TLine2DPtr l = TLine2D::VCreate(a, b);
    l->Set(2, 3, 4, 5);
    EXPECT_EQ(a->GetX(), 2);
    EXPECT_EQ(b->GetY(), 5);
    l->SetX1(9);
    EXPECT_EQ(a->GetX(), 9);
    EXPECT_EQ(l->VGet1(), a);
}

TEST(TIntersection2dTest, RectanglesIncludeEdgesTrianglesDoNot)
{
    // Rectangles are given as corner plus size. (0,0,10,10) and (10,0,5,5) share the edge x=10,
    // which counts. The point (15,25) is exactly the far corner of (5,5,10,20).
    EXPECT_EQ(TIntersection2d::rectToRect(0, 0, 10, 10, 10, 0, 5, 5), 1);
    EXPECT_EQ(TIntersection2d::rectToRect(0, 0, 10, 10, 10.5f, 0, 5, 5), 0);
    EXPECT_EQ(TIntersection2d::pointToRect(15, 25, 5, 5, 10, 20), 1);
    EXPECT_EQ(TIntersection2d::pointToRect(15.01f, 25, 5, 5, 10, 20), 0);

    const float t[6] = {0, 0, 9, 0, 0, 9};
    // A triangle's vertex and a point on its edge both miss, while (3,3) hits in either winding. A
    // triangle whose corners lie on one line contains nothing.
    EXPECT_EQ(TIntersection2d::pointToTriangle(0, 0, t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_EQ(TIntersection2d::pointToTriangle(4, 0, t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_EQ(TIntersection2d::pointToTriangle(3, 3, t[0], t[1], t[2], t[3], t[4], t[5]), 1);
    EXPECT_EQ(TIntersection2d::pointToTriangle(3, 3, t[0], t[1], t[4], t[5], t[2], t[3]), 1);
    EXPECT_EQ(TIntersection2d::pointToTriangle(1, 1, 0, 0, 5, 5, 10, 10), 0);
}

TEST(TIntersection2dTest, Circles)
{
    // The centres are 5 apart and the radii add to 5, so touching counts; radius 3.9 leaves a gap.
    EXPECT_EQ(TIntersection2d::circleToCircle(0, 0, 1, 3, 4, 4), 1);
    EXPECT_EQ(TIntersection2d::circleToCircle(0, 0, 1, 3, 4, 3.9f), 0);
    EXPECT_EQ(TIntersection2d::pointToCircle(3, 4, 0, 0, 5), 1);
    // The nearest corner (1,1) is about 1.414 away, more than radius 1 but less than 1.5.
    EXPECT_EQ(TIntersection2d::circleToRect(0, 0, 1, 1, 1, 5, 5), 0);
    EXPECT_EQ(TIntersection2d::circleToRect(0, 0, 1.5f, 1, 1, 5, 5), 1);
    EXPECT_EQ(TIntersection2d::circleToRect(3, 3, 0.1f, 1, 1, 5, 5), 1);
    EXPECT_EQ(TIntersection2d::circleToRect(0, 3, 1, 1, 1, 5, 5), 1);
    EXPECT_EQ(TIntersection2d::circleToTriangle(20, 20, 1, 0, 0, 10, 0, 0, 10), 0);
    EXPECT_EQ(TIntersection2d::circleToTriangle(2, 2, 0.5f, 0, 0, 10, 0, 0, 10), 1);
    EXPECT_EQ(TIntersection2d::circleToTriangle(5, -0.5f, 1, 0, 0, 10, 0, 0, 10), 1);
}

TEST(TIntersection2dTest, CircleCentredOnASegmentTouchesIt)
{
    // The squared distance rounds slightly below zero for many such centres.
    int misses = 0;
    // Every centre lies on the segment from (0.1,0.3) to (7.4,3.2), so each should hit with radius
    // 0.01.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        const float cx = 0.1f + t * 7.3f;
        const float cy = 0.3f + t * 2.9f;
        if (TIntersection2d::circleToLine(cx, cy, 0.01f, 0.1f, 0.3f, 7.4f, 3.2f) == 0) ++misses;
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(TIntersection2d::circleToLine(-1, 0, 5, 0, 0, 10, 0), 0);  // projects before start
    EXPECT_EQ(TIntersection2d::circleToLine(5, 2, 1, 0, 0, 10, 0), 0);
    // The centre is 2 from the segment: radius 1 misses, while radius 2 touches and counts.
    EXPECT_EQ(TIntersection2d::circleToLine(5, 2, 2, 0, 0, 10, 0), 1);
}

TEST(TIntersection2dTest, Segments)
{
    EXPECT_EQ(TIntersection2d::lineToLine(0, 0, 10, 10, 0, 6, 10, 4), 1);
    EXPECT_EQ(TIntersection2d::lineToLine(0, 0, 10, 0, 0, 1, 10, 1), 0);
    EXPECT_EQ(TIntersection2d::lineToLine(0, 0, 10, 0, 10, 0, 10, 5), 1);
    // The lines through these segments meet at (5,5), past the first segment's end, so there is no
    // crossing.
    EXPECT_EQ(TIntersection2d::lineToLine(0, 0, 4, 4, 5, 5, 9, 0), 0);
}

}  // namespace
