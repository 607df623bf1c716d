/*
 * Tests TVector, an n-dimensional coordinate array behind a shared pointer, and TPolygon, a list
 * of such vectors that triangulates as a fan. The vector tests cover angles in degrees, length
 * arithmetic, array ownership and error reporting. They also check that calls with a mismatched
 * length, an empty array or a zero vector leave the coordinates unchanged rather than producing
 * NaN or partial results. The polygon tests cover the dimension rule, null entries and deep
 * copying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "touchkit/TPolygon.h"
#include "touchkit/TVector.h"

namespace {

// Copies the shared backing array out so comparisons see the values at the time of the call.
std::vector<double> Coords(const TVectorPtr& v)
{
    return *v->Get();
}

TEST(TVectorTest, AnglesOfUnitDirectionsStayInRange)
{
    struct Case {
        double a, b, angle;
    };
    // _Get2DAngle gives degrees counter-clockwise from the positive first axis, within [0, 360).
    const Case cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, 1, 45}};
    for (const Case& c : cases) {
        EXPECT_NEAR(TVector::_Get2DAngle(c.a, c.b), c.angle, 1e-12) << c.a << "," << c.b;
    }
    // A slightly negative second coordinate gives just under 360, never a negative angle.
    const double justBelow = TVector::_Get2DAngle(1, -0.000001);
    EXPECT_LT(justBelow, 360.0);
    EXPECT_GT(justBelow, 359.999);
    // A tiny negative angle rounds to 360 when shifted; it must wrap to 0.
    const double tiny = TVector::_Get2DAngle(1, -1e-300);
    EXPECT_GE(tiny, 0.0);
    EXPECT_LT(tiny, 360.0);
}

TEST(TVectorTest, LengthAndScaling)
{
    // In a 3-4-5 triangle, setLength(10) keeps the direction and gives (6, 8); halving gives
    // length 5, and dividing by 5 gives 1.
    TVectorPtr v = TVector::Create2v(3, 4);
    EXPECT_DOUBLE_EQ(v->GetLength(), 5);
    v->setLength(10);
    EXPECT_NEAR(v->GetX(), 6, 1e-12);
    EXPECT_NEAR(v->GetY(), 8, 1e-12);
    v->multiplyScalar(0.5);
    EXPECT_NEAR(v->GetLength(), 5, 1e-12);
    v->divideScalar(5);
    EXPECT_NEAR(v->GetLength(), 1, 1e-12);

    TVectorPtr w = TVector::Create2v(1, 2);
    // OneScale multiplies one coordinate: index 0 times 3 turns 1 into 3.
    w->OneScale(0, 3);
    EXPECT_EQ(Coords(w), (std::vector<double>{3, 2}));
    w->Scale({2, 2, 2});  // wrong length: nothing
    EXPECT_EQ(Coords(w), (std::vector<double>{3, 2}));
}

TEST(TVectorTest, ZeroVectorKeepsZeroLengthInsteadOfNaN)
{
    TVectorPtr v = TVector::Create2v(0, 0);
    v->setLength(10);
    v->ChangeLength(2);
    v->multiplyScalar(3);
    // Dividing by zero also leaves the zeros in place.
    v->divideScalar(0);
    EXPECT_EQ(Coords(v), (std::vector<double>{0, 0}));
}

TEST(TVectorTest, EmptyArraysMakeNoVector)
{
    // Empty input yields nullptr rather than an empty vector, and CreateClearOne(n) gives n zeros.
    EXPECT_EQ(TVector::Create(TVector::Array{}), nullptr);
    EXPECT_EQ(TVector::CreateF({}), nullptr);
    EXPECT_EQ(TVector::CreateClearOne(0), nullptr);
    EXPECT_EQ(Coords(TVector::CreateClearOne(3)), (std::vector<double>{0, 0, 0}));
    TVectorPtr v = TVector::Create2v(1, 2);
    v->Set(TVector::Array{});
    EXPECT_EQ(Coords(v), (std::vector<double>{1, 2}));
}

TEST(TVectorTest, CreateAdoptsTheCallersArrayAndCopyDoesNot)
{
    auto array = std::make_shared<TVector::Array>(TVector::Array{1, 2});
    // Create keeps the caller's array itself, so writes through the caller's pointer show in v.
    // Copy duplicates the array but shares the content object.
    TVectorPtr v = TVector::Create(array);
    (*array)[0] = 5;
    EXPECT_EQ(v->GetX(), 5);
    EXPECT_EQ(v->Get(), array);

    auto tag = std::make_shared<platform::Object>();
    v->setContent(tag);
    TVectorPtr copy = v->Copy();
    (*array)[0] = 7;
    EXPECT_EQ(copy->GetX(), 5);
    EXPECT_EQ(copy->getContent(), tag);
}

TEST(TVectorTest, AddExtensionAtEitherEndAndRejectsOtherPositions)
{
    TVectorPtr v = TVector::Create2v(1, 2);
    v->AddExtension(7, TVector::av_AddFirst);
    EXPECT_EQ(Coords(v), (std::vector<double>{7, 1, 2}));
    TVectorPtr w = TVector::Create2v(1, 2);
    w->AddExtension(7, TVector::av_AddLast);
    EXPECT_EQ(Coords(w), (std::vector<double>{1, 2, 7}));

    try {
        // Only av_AddFirst and av_AddLast are accepted; any other position throws with this exact
        // message and leaves the coordinates unchanged.
        w->AddExtension(9, 2);
        FAIL() << "no error raised";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid avPos value 2!");
    }
    EXPECT_THROW(w->AddExtension(9, -1), platform::RuntimeError);
    EXPECT_EQ(Coords(w), (std::vector<double>{1, 2, 7}));
}

TEST(TVectorTest, RemovingTheLastCoordinateLeavesAnEmptyVector)
{
    TVectorPtr v = TVector::Create1v(4);
    // Index 1 is past the end of a one-element vector.
    v->removeExtension(1);  // out of range: nothing
    EXPECT_EQ(v->countExtensions(), 1);
    v->removeExtension(0);
    EXPECT_EQ(v->countExtensions(), 0);
    EXPECT_EQ(v->GetLength(), 0);
    // An emptied vector has length 0, and copying it yields nullptr.
    EXPECT_EQ(v->Copy(), nullptr);
}

TEST(TVectorTest, EqualityIsByValueAndLength)
{
    TVectorPtr a = TVector::Create2v(1, 2);
    EXPECT_EQ(a->isEqual(a), 1);
    EXPECT_EQ(a->isEqual(TVector::Create2v(1, 2)), 1);
    // Matching values are not enough: (1, 2) and (1, 2, 0) differ in length and compare unequal.
    EXPECT_EQ(a->isEqual(TVector::Create3v(1, 2, 0)), 0);
    EXPECT_EQ(a->isEqual(TVector::Create2v(1, 3)), 0);
}

TEST(TVectorTest, CombiningVectorsOfDifferentLengthDoesNothing)
{
    // Traced: (6, 8) plus (1, 1) is (7, 9), minus (2, 2) is (5, 7), times (2, 3) is (10, 21),
    // divided by (5, 3) is (2, 7).
    TVectorPtr a = TVector::Create2v(6, 8);
    a->add(TVector::Create2v(1, 1));
    a->sub(TVector::Create2v(2, 2));
    a->Multiply(TVector::Create2v(2, 3));
    a->Divide(TVector::Create2v(5, 3));
    EXPECT_EQ(Coords(a), (std::vector<double>{2, 7}));
    // Operands with 3 or 1 values do not fit a 2D vector and are ignored.
    a->add(TVector::Create3v(1, 1, 1));
    a->substract(TVector::Create1v(1));
    a->MovePosition({1, 1, 1});
    EXPECT_EQ(Coords(a), (std::vector<double>{2, 7}));
    // (2, 7) moved by (1, -1) gives (3, 6), and the two single-coordinate calls that follow leave
    // it there.
    a->MovePosition({1, -1});
    a->SetOnePosition(5, 1);
    a->MoveOnePosition(-1, 1);
    EXPECT_EQ(Coords(a), (std::vector<double>{3, 6}));
}

TEST(TVectorTest, PlaneAnglesOfAThreeDimensionalVector)
{
    // One angle per coordinate pair, in the order (0,1), (0,2), (1,2); _CountAngles(n) is
    // n(n-1)/2, so 4 dimensions give 6 and 1 gives 0.
    TVectorPtr v = TVector::Create3v(1, 2, 3);
    EXPECT_EQ(v->CountAngles(), 3);
    const std::vector<double> angles = v->getAngles();
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_DOUBLE_EQ(angles[0], TVector::_Get2DAngle(1, 2));
    EXPECT_DOUBLE_EQ(angles[1], TVector::_Get2DAngle(1, 3));
    EXPECT_DOUBLE_EQ(angles[2], TVector::_Get2DAngle(2, 3));
    EXPECT_EQ(TVector::Create2v(1, 1)->getAngles(), (std::vector<double>{45}));
    EXPECT_EQ(TVector::_CountAngles(1), 0);
    EXPECT_EQ(TVector::_CountAngles(4), 6);
}

TEST(TVectorTest, SetAngleKeepsPlanarLengthAndOtherCoordinates)
{
    TVectorPtr v = TVector::Create2v(2, 0);
    // SetAngle turns one coordinate pair to the given angle and keeps that pair's planar length:
    // (2, 0) at 90 degrees becomes (0, 2).
    v->SetAngle(0, 90);
    EXPECT_NEAR(v->GetX(), 0, 1e-12);
    EXPECT_NEAR(v->GetY(), 2, 1e-12);

    TVectorPtr zero = TVector::Create2v(0, 0);
    // A zero vector has no direction, so it stays zero and its angle reads 0.
    zero->SetAngle(0, 90);
    EXPECT_EQ(Coords(zero), (std::vector<double>{0, 0}));
    EXPECT_EQ(zero->getAngle(0), 0);

    TVectorPtr w = TVector::Create3v(3, 4, 9);
    // Pair 0 of (3, 4, 9) has planar length 5, so angle 0 gives (5, 0) and z stays 9; there is no
    // pair 3 among three angles.
    w->SetAngle(0, 0);
    EXPECT_NEAR(w->GetX(), 5, 1e-12);
    EXPECT_NEAR(w->GetY(), 0, 1e-12);
    EXPECT_EQ(w->GetZ(), 9);
    w->SetAngle(3, 10);  // no such pair: nothing
    EXPECT_NEAR(w->GetX(), 5, 1e-12);
}

TEST(TVectorTest, MoveAngleRotatesAboutTheOrigin)
{
    TVectorPtr v = TVector::Create2v(10, 0);
    // MoveAngle adds to the current angle: (10, 0) turned by 30 degrees is (10 cos 30°, 5), and
    // MoveAngles({-30}) turns it back.
    v->MoveAngle(0, 30);
    EXPECT_NEAR(v->GetX(), 10 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(v->GetY(), 5, 1e-9);
    v->MoveAngles({-30});
    EXPECT_NEAR(v->GetX(), 10, 1e-9);
    EXPECT_NEAR(v->GetY(), 0, 1e-9);
    // A 2D vector has exactly one angle, so lists of two are ignored; SetAngles({180}) then points
    // it to (-10, 0).
    v->MoveAngles({1, 2});  // wrong count: nothing
    v->SetAngles({1, 2});
    EXPECT_NEAR(v->GetX(), 10, 1e-9);
    v->SetAngles({180});
    EXPECT_NEAR(v->GetX(), -10, 1e-9);
}

TEST(TVectorTest, TwoDimensionalHelpers)
{
    double x = 0, y = 0;
    // _Get2DPos gives the point at an angle in degrees and a length: 90 and 3 give (0, 3).
    TVector::_Get2DPos(90, 3, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
    EXPECT_DOUBLE_EQ(TVector::_Get2DLength(3, 4), 5);
}

TEST(TVectorTest, EnumeratorYieldsSeventeenDigitTexts)
{
    TVectorPtr v = TVector::Create2v(1.5, 2);
    auto e = v->ObjectEnumerator();
    std::vector<std::string> texts;
    while (e->HasNext()) texts.push_back(e->NextObject());
    // Each coordinate is written with 16 digits after the point.
    EXPECT_EQ(texts, (std::vector<std::string>{"1.5000000000000000", "2.0000000000000000"}));
}

TEST(TVectorTest, GetFConvertsToSinglePrecision)
{
    TVectorPtr v = TVector::Create2v(0.1, 2);
    // GetF narrows each coordinate to float; CreateF widens floats back to double.
    EXPECT_EQ(v->GetF(), (std::vector<float>{0.1f, 2.0f}));
    EXPECT_EQ(Coords(TVector::CreateF({0.5f, 1.5f})), (std::vector<double>{0.5, 1.5}));
}

TEST(TPolygonTest, FanTriangulationSharesTheVertices)
{
    TVectorPtr a = TVector::Create2v(0, 0), b = TVector::Create2v(1, 0),
               c = TVector::Create2v(1, 1), d = TVector::Create2v(0, 1);
    // The fan pivots on the first vertex, giving (a, b, c) and (a, c, d) built from the same
    // vector pointers; two vertices give no triangle.
    TPolygonPtr p = TPolygon::Create(2);
    p->AddCoords({a, b, c, d});
    const auto triangles = p->getTriangles();
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0], (TPolygon::Triangle{a, b, c}));
    EXPECT_EQ(triangles[1], (TPolygon::Triangle{a, c, d}));

    TPolygonPtr two = TPolygon::Create(2);
    two->AddCoords({a, b});
    EXPECT_TRUE(two->getTriangles().empty());
}

TEST(TPolygonTest, MissingEntriesAreSkippedAndLeaveEmptySlots)
{
    TVectorPtr a = TVector::Create2v(0, 0), b = TVector::Create2v(1, 0),
               c = TVector::Create2v(1, 1), d = TVector::Create2v(0, 1);
    TPolygonPtr p = TPolygon::Create(0);
    // Create(0) takes the dimension 2 from the first vector. The null entry keeps its slot in v,
    // so five entries give three triangle slots, and the fan skips the null entry, leaving the
    // last slot empty.
    p->AddCoords({a, nullptr, b, c, d});
    EXPECT_EQ(p->_dim, 2);
    ASSERT_EQ(p->v.size(), 5u);
    const auto triangles = p->getTriangles();
    ASSERT_EQ(triangles.size(), 3u);
    EXPECT_EQ(triangles[0], (TPolygon::Triangle{a, b, c}));
    EXPECT_EQ(triangles[1], (TPolygon::Triangle{a, c, d}));
    EXPECT_TRUE(triangles[2].empty());
}

TEST(TPolygonTest, MixedDimensionsAreRejectedWhole)
{
    TPolygonPtr p = TPolygon::Create(0);
    // A 3D vector among 2D ones rejects the whole call, though _dim was already set to 2 from the
    // first vector; a later 3D addition is rejected as well.
    p->AddCoords({TVector::Create2v(0, 0), TVector::Create3v(1, 0, 0)});
    EXPECT_TRUE(p->v.empty());
    EXPECT_EQ(p->_dim, 2);  // fixed during the walk
    p->AddCoords({TVector::Create2v(0, 0), TVector::Create2v(1, 0)});
    EXPECT_EQ(p->v.size(), 2u);
    p->AddCoords({TVector::Create3v(0, 0, 0)});
    EXPECT_EQ(p->v.size(), 2u);
}

TEST(TPolygonTest, CopyMakesNewVertices)
{
    TPolygonPtr p = TPolygon::Create(2);
    p->AddCoords({TVector::Create2v(0, 0), TVector::Create2v(4, 0), TVector::Create2v(0, 4)});
    p->setContent(std::make_shared<platform::Object>());
    // Copy makes new vertex vectors, so moving one leaves the original unchanged; _dim is kept but
    // the content object is not carried over.
    TPolygonPtr copy = p->Copy();
    ASSERT_EQ(copy->v.size(), 3u);
    copy->v[1]->MovePosition({10, 10});
    EXPECT_EQ(p->v[1]->GetX(), 4);
    EXPECT_EQ(copy->v[1]->GetX(), 14);
    EXPECT_EQ(copy->getContent(), nullptr);
    EXPECT_EQ(copy->_dim, 2);
}

}  // namespace
