/*
 * Segment operations over two shared TVector endpoints. Coordinates are read through Coord, so a
 * missing vector or coordinate reads as 0 rather than failing. All intersections share the private
 * intersect. intersect moves to a frame with v1 at the origin and this segment along the x axis,
 * and returns the crossing's parameter along the other line. VIntersect, Intersect and
 * IntersectAtPos only present that parameter in different forms. OnLine is built on aligned, which
 * tests direction first and then GetMultiplier.
 */
#include "touchkit/TLine2D.h"

#include <cmath>
#include <limits>

namespace {

double Coord(const TVectorPtr& v, int i)
{
    // The index is bounded by countExtensions, so a 2D read of a shorter vector gives 0.
    return v && i < v->countExtensions() ? (*v->coords)[static_cast<size_t>(i)] : 0.0;
}

TVectorPtr Diff(const TVectorPtr& a, const TVectorPtr& b)
{
    return TVector::Create2v(Coord(a, 0) - Coord(b, 0), Coord(a, 1) - Coord(b, 1));
}

}  // namespace

TLine2DPtr TLine2D::Create(double x1, double y1, double x2, double y2)
{
    // Two new vectors are made, so the new line shares no point with anything.
    return VCreate(TVector::Create2v(x1, y1), TVector::Create2v(x2, y2));
}

TLine2DPtr TLine2D::VCreate(TVectorPtr a, TVectorPtr b)
{
    auto line = std::make_shared<TLine2D>();
    line->v1 = std::move(a);
    line->v2 = std::move(b);
    return line;
}

int TLine2D::Get(double& x1, double& y1, double& x2, double& y2) const
{
    x1 = GetX1();
    y1 = GetY1();
    x2 = GetX2();
    y2 = GetY2();
    return 0;
}

int TLine2D::Vget(TVectorPtr& a, TVectorPtr& b) const
{
    a = v1;
    b = v2;
    return 0;
}

int TLine2D::Set(double x1, double y1, double x2, double y2)
{
    // A missing endpoint is created first, so the positions below have a vector to go into.
    if (!v1) v1 = std::make_shared<TVector>();
    if (!v2) v2 = std::make_shared<TVector>();
    v1->SetPosition(TVector::Array{x1, y1});
    v2->SetPosition(TVector::Array{x2, y2});
    return 0;
}

int TLine2D::VSet(TVectorPtr a, TVectorPtr b)
{
    v1 = std::move(a);
    v2 = std::move(b);
    return 0;
}

int TLine2D::SetX1(double value)
{
    // Without a vector the call does nothing and still returns 0.
    if (v1) v1->SetOnePosition(0, value);
    return 0;
}
int TLine2D::SetY1(double value)
{
    if (v1) v1->SetOnePosition(1, value);
    return 0;
}
int TLine2D::SetX2(double value)
{
    if (v2) v2->SetOnePosition(0, value);
    return 0;
}
int TLine2D::SetY2(double value)
{
    if (v2) v2->SetOnePosition(1, value);
    return 0;
}
double TLine2D::GetX1() const
{
    return Coord(v1, 0);
}
double TLine2D::GetY1() const
{
    return Coord(v1, 1);
}
double TLine2D::GetX2() const
{
    return Coord(v2, 0);
}
double TLine2D::GetY2() const
{
    return Coord(v2, 1);
}

int TLine2D::VSet1(TVectorPtr a)
{
    v1 = std::move(a);
    return 0;
}

int TLine2D::VSet2(TVectorPtr b)
{
    v2 = std::move(b);
    return 0;
}

double TLine2D::GetLength() const
{
    // The difference is a temporary vector, so the endpoints are untouched.
    return Diff(v1, v2)->GetLength();
}

int TLine2D::getPos(double t, double& x, double& y) const
{
    // A t outside 0..1 extrapolates beyond the ends: t 2 on (0,0)-(1,0) gives (2, 0).
    x = GetX1() + t * (GetX2() - GetX1());
    y = GetY1() + t * (GetY2() - GetY1());
    return 0;
}

TVectorPtr TLine2D::VgetPos(double t) const
{
    double x = 0;
    double y = 0;
    getPos(t, x, y);
    return TVector::Create2v(x, y);
}

double TLine2D::getAngle() const
{
    return TVector::_Get2DAngle(GetX2() - GetX1(), GetY2() - GetY1());
}

bool TLine2D::intersect(const TLine2D& other, int asLines, double& s) const
{
    // b, c and d are fresh difference vectors, so turning them below leaves the endpoints
    // unchanged.
    TVectorPtr b = Diff(v2, v1);
    TVectorPtr c = Diff(other.v1, v1);
    TVectorPtr d = Diff(other.v2, v1);
    // Parallel or collinear lines have no single crossing; decided before the
    // turn below, whose rounding would make them meet far away instead.
    const double ex = d->GetX() - c->GetX();
    const double ey = d->GetY() - c->GetY();
    const double cross = b->GetX() * ey - b->GetY() * ex;
    // The cross product is compared relative to both lengths, so the test does not depend on the
    // lines' scale.
    if (std::fabs(cross) <= 1e-12 * b->GetLength() * std::hypot(ex, ey)) return false;
    // Turn the frame so that this line lies on the x axis from 0 to |b|.
    const float rho = static_cast<float>(-b->getAngle(0));
    b->SetAngle(0, 0);
    c->MoveAngle(0, rho);
    d->MoveAngle(0, rho);
    const double cy = c->GetY();
    const double dy = d->GetY();
    // For segments, both ends of other on one side of the x axis means no crossing. This also
    // keeps s within 0..1, so only the x range of this segment is left to test.
    if (asLines == 0 && ((cy > 0 && dy > 0) || (cy < 0 && dy < 0))) return false;
    if (dy - cy == 0) return false;
    // s is where other crosses the x axis. Example: this (0,0)-(4,0) and other (1,-1)-(1,3) give
    // cy -1, dy 3 and s 0.25. The crossing x is 1, inside 0..4, so the result is true and
    // VIntersect gives (1, 0).
    s = (0 - cy) / (dy - cy);
    TVectorPtr crossing = VCreate(c, d)->VgetPos(s);
    if (asLines != 0) return true;
    const double x = crossing->GetX();
    return x >= 0 && x <= b->GetX();
}

TVectorPtr TLine2D::VIntersect(const TLine2DPtr& other, int asLines) const
{
    double s = 0;
    if (!other || !intersect(*other, asLines, s)) return nullptr;
    // The point is taken on other, in world coordinates, at s.
    return other->VgetPos(s);
}

int TLine2D::Intersect(const TLine2DPtr& other, double& x, double& y, int asLines) const
{
    TVectorPtr p = VIntersect(other, asLines);
    if (!p) return 0;
    x = p->GetX();
    y = p->GetY();
    return 1;
}

double TLine2D::IntersectAtPos(const TLine2DPtr& other, int asLines) const
{
    double s = 0;
    // No crossing, or a null line, reads as +infinity, so callers can compare parameters without a
    // separate flag.
    if (!other || !intersect(*other, asLines, s)) return std::numeric_limits<double>::infinity();
    return s;
}

bool TLine2D::aligned(double x, double y, const TVectorPtr& from, double tolerance,
                      int asLine) const
{
    // The direction is folded to [0, 180), so phi may match it along alpha or along alpha + 180.
    // Example: line (0,0)-(2,2) has alpha 45, and point (-1,-1) seen from v1 has phi 225, which
    // matches 45 + 180. As a segment, its multiplier is -0.5, so the result is false.
    const double alpha = std::fmod(getAngle(), 180.0);
    const double phi = TVector::_Get2DAngle(x - Coord(from, 0), y - Coord(from, 1));
    if (std::fabs(phi - alpha) > tolerance && std::fabs(phi - alpha - 180.0) > tolerance) {
        return false;
    }
    if (asLine != 0) return true;
    const double m = GetMultiplier(x, y);
    return m >= 0 && m <= 1;
}

int TLine2D::OnLine(double x, double y, double tolerance, int asLine) const
{
    // From v2 as well: a point lying on v1 has no direction from v1 (it reads 0).
    if (aligned(x, y, v1, tolerance, asLine)) return 1;
    if (aligned(x, y, v2, tolerance, asLine)) return 1;
    return 0;
}

int TLine2D::VOnLine(const TVectorPtr& p, double tolerance, int asLine) const
{
    return OnLine(Coord(p, 0), Coord(p, 1), tolerance, asLine);
}

double TLine2D::GetMultiplier(double x, double y) const
{
    TVectorPtr d = Diff(v2, v1);
    TVectorPtr p = TVector::Create2v(x - GetX1(), y - GetY1());
    // Turning the offset by minus the direction puts the segment on the x axis, so x over length
    // is the parameter. Example: line (0,0)-(4,0) and point (1,5) give x 1 and length 4, so 0.25.
    p->MoveAngle(0, -d->getAngle(0));
    return p->GetX() / d->GetLength();
}

double TLine2D::VGetMultiplier(const TVectorPtr& p) const
{
    return GetMultiplier(Coord(p, 0), Coord(p, 1));
}
