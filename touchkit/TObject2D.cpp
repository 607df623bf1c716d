/*
 * TObject2D pairs a transform held in its body (move, Scale, Rotation) with shape building and
 * collision tests. Coordinate lists from the Create* helpers become polygons through AddPolygon.
 * Collide tests in stages: CollideIsPossible compares bounding boxes, dotsInside tests the corners
 * of one object with InBody on the other, and CollideWithObjectLines intersects every pair of
 * triangle edges. Triangle corners are cached in kept_, one slot for untransformed and one for
 * transformed coordinates. A slot is rebuilt when body->hasShape rejects the shape snapshot taken
 * at its last build, and it also holds a widened float box that InBody uses to reject points
 * early.
 */
#include "touchkit/TObject2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "touchkit/TIntersection2d.h"
#include "touchkit/TLine2D.h"

TObject2DPtr TObject2D::Create()
{
    // Every object starts with a body of its own; Copy relies on this and replaces it only when
    // the source has a body.
    auto o = std::make_shared<TObject2D>();
    o->body = TBody::Create(2);
    return o;
}

// Returns 0 for a null or identical other. Corners are tested both ways because a small object can
// lie wholly inside a larger one with no edges crossing. The line test then catches overlaps where
// no corner of either lies in the other, such as two crossing bars.
int TObject2D::Collide(const TObject2DPtr& other, int dots, int lines, int transformed) const
{
    if (!other || other.get() == this) return 0;
    if (CollideIsPossible(other, transformed) == 0) return 0;
    if (dots != 0) {
        if (dotsInside(*other, transformed) != 0) return 1;
        if (other->dotsInside(*this, transformed) != 0) return 1;
    }
    if (lines != 0 && CollideWithObjectLines(other, transformed) != 0) return 1;
    return 0;
}

// Returns 0 when either object has no corners. _RectsOverlap uses strict comparisons, so boxes
// that only touch do not count: a spanning x 0..10 and b spanning 10..20 gives 0+10 > 10, which is
// false.
int TObject2D::CollideIsPossible(const TObject2DPtr& other, int transformed) const
{
    if (!other) return 0;
    double ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0;
    double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    if (getExtent(ax1, ay1, ax2, ay2, transformed) == 0) return 0;
    if (other->getExtent(bx1, by1, bx2, by2, transformed) == 0) return 0;
    return _RectsOverlap(ax1, ay1, ax2 - ax1, ay2 - ay1, bx1, by1, bx2 - bx1, by2 - by1);
}

int TObject2D::CollideWithObjectDots(const TObject2DPtr& other, int transformed) const
{
    return other ? dotsInside(*other, transformed) : 0;
}

// Each corner of other is tested once per triangle it belongs to, so a corner shared by several
// triangles is tested several times.
int TObject2D::dotsInside(const TObject2D& other, int transformed) const
{
    for (const XYTriangle& t : other.getXYTriangles(transformed)) {
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
            if (InBody(t[i], t[i + 1], transformed) != 0) return 1;
        }
    }
    return 0;
}

namespace {

// A triangle with fewer than three corners yields no edges and so never hits in the line test;
// only its first three corners are used.
std::vector<TLine2DPtr> Edges(const TPolygon::Triangle& t)
{
    if (t.size() < 3) return {};
    return {TLine2D::VCreate(t[0], t[1]), TLine2D::VCreate(t[1], t[2]),
            TLine2D::VCreate(t[2], t[0])};
}

}  // namespace

// Compares all nine edge pairs of every triangle pair, so the cost grows with the product of both
// objects' triangle counts, and the first crossing returns 1.
int TObject2D::CollideWithObjectLines(const TObject2DPtr& other, int transformed) const
{
    if (!other) return 0;
    const std::vector<TPolygon::Triangle> theirs = other->getTriangles(transformed);
    const std::vector<TPolygon::Triangle> mine = getTriangles(transformed);
    for (const TPolygon::Triangle& a : theirs) {
        const std::vector<TLine2DPtr> aEdges = Edges(a);
        for (const TPolygon::Triangle& b : mine) {
            const std::vector<TLine2DPtr> bEdges = Edges(b);
            for (const TLine2DPtr& ea : aEdges) {
                for (const TLine2DPtr& eb : bEdges) {
                    double x = 0, y = 0;
                    if (ea->Intersect(eb, x, y, 0) != 0) return 1;
                }
            }
        }
    }
    return 0;
}

std::vector<TPolygonPtr> TObject2D::GetPolygons(int transformed) const
{
    return body ? body->GetPolygons(transformed) : std::vector<TPolygonPtr>{};
}

std::vector<TPolygon::Triangle> TObject2D::getTriangles(int transformed) const
{
    return body ? body->getTriangles(transformed) : std::vector<TPolygon::Triangle>{};
}

int TObject2D::GetOrigin(double& x, double& y) const
{
    x = _ox;
    y = _oy;
    return 0;
}

// The offset accumulates in _ox/_oy while every vertex moves the opposite way. Example: origin
// (0,0) with vertex (5,5), then SetOrigin(2,0) gives _ox 2 and vertex (3,5). Null polygons and
// vertices are skipped.
int TObject2D::SetOrigin(double dx, double dy)
{
    _ox += dx;
    _oy += dy;
    if (!body) return 0;
    for (const TPolygonPtr& p : body->coords) {
        if (!p) continue;
        for (const TVectorPtr& vertex : p->v) {
            if (!vertex) continue;
            vertex->MoveOnePosition(0, -dx);
            vertex->MoveOnePosition(1, -dy);
        }
    }
    return 0;
}

int TObject2D::SetDefaultOrigin()
{
    // Passing the negated total offset returns _ox/_oy to zero and shifts all vertices back by the
    // same amount.
    return SetOrigin(-_ox, -_oy);
}

double TObject2D::GetX() const
{
    return body && body->move ? body->move->GetX() : 0.0;
}

double TObject2D::GetY() const
{
    return body && body->move ? body->move->GetY() : 0.0;
}

int TObject2D::SetX(double x)
{
    if (body && body->move) body->move->SetOnePosition(0, x);
    return 0;
}

int TObject2D::SetY(double y)
{
    if (body && body->move) body->move->SetOnePosition(1, y);
    return 0;
}

std::vector<TObject2D::XYTriangle> TObject2D::getXYTriangles(int transformed) const
{
    return keptTriangles(transformed).triangles;
}

// Any nonzero transformed selects slot 1. On a rebuild the shape snapshot is taken first, then
// each triangle is flattened to x,y pairs, with a null vertex read as 0,0.
const TObject2D::KeptTriangles& TObject2D::keptTriangles(int transformed) const
{
    KeptTriangles& kept = kept_[transformed != 0 ? 1 : 0];
    if (kept.made && (body ? body->hasShape(kept.shape) : kept.shape.empty())) return kept;
    kept.shape.clear();
    if (body) body->appendShape(kept.shape);
    kept.triangles.clear();
    for (const TPolygon::Triangle& t : getTriangles(transformed)) {
        XYTriangle xy;
        xy.reserve(6);
        for (const TVectorPtr& vertex : t) {
            xy.push_back(vertex ? vertex->GetX() : 0.0);
            xy.push_back(vertex ? vertex->GetY() : 0.0);
        }
        kept.triangles.push_back(std::move(xy));
    }
    // The box every corner lies in, as the hit test sees the corners (in
    // single precision), widened well beyond the tolerance with which it
    // finds a point on an edge; none when a corner is no finite number.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool finite = true;
    for (const XYTriangle& t : kept.triangles) {
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
            const float x = static_cast<float>(t[i]);
            const float y = static_cast<float>(t[i + 1]);
            finite = finite && std::isfinite(x) && std::isfinite(y);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // With no corners minX stays at +infinity, above maxX, so boxed is false and InBody tests
    // every triangle.
    kept.boxed = finite && minX <= maxX;
    if (kept.boxed) {
        // Margin example: an extent of 100 by 50 gives 0.01*150+1 = 2.5, so the box grows by 2.5
        // on every side.
        const float margin = 0.01f * ((maxX - minX) + (maxY - minY)) + 1.0f;
        kept.box = {minX - margin, minY - margin, maxX + margin, maxY + margin};
    }
    kept.made = true;
    return kept;
}

std::vector<TObject2D::XYTriangleF> TObject2D::getXYTrianglesF(int transformed) const
{
    std::vector<XYTriangleF> result;
    for (const XYTriangle& t : keptTriangles(transformed).triangles) {
        result.emplace_back(t.begin(), t.end());
    }
    return result;
}

// When there are no corners the outputs are left untouched and 0 is returned.
int TObject2D::getExtentF(float& minX, float& minY, float& maxX, float& maxY, int transformed) const
{
    double x1 = minX, y1 = minY, x2 = maxX, y2 = maxY;
    const int found = getExtent(x1, y1, x2, y2, transformed);
    if (found == 0) return 0;
    minX = static_cast<float>(x1);
    minY = static_cast<float>(y1);
    maxX = static_cast<float>(x2);
    maxY = static_cast<float>(y2);
    return 1;
}

int TObject2D::getExtent(double& minX, double& minY, double& maxX, double& maxY,
                         int transformed) const
{
    const std::vector<XYTriangle>& triangles = keptTriangles(transformed).triangles;
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The first corner seeds both min and max. Example: the triangle (1,2),(3,0),(2,5) gives min
    // 1,0 and max 3,5.
    for (const XYTriangle& t : triangles) {
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
            if (!any) {
                x1 = x2 = t[i];
                y1 = y2 = t[i + 1];
                any = true;
                continue;
            }
            x1 = std::min(x1, t[i]);
            x2 = std::max(x2, t[i]);
            y1 = std::min(y1, t[i + 1]);
            y2 = std::max(y2, t[i + 1]);
        }
    }
    if (!any) return 0;
    minX = x1;
    minY = y1;
    maxX = x2;
    maxY = y2;
    return 1;
}

int TObject2D::CountTriangles() const
{
    // Always counts the transformed triangles.
    return static_cast<int>(getTriangles(1).size());
}

int TObject2D::getTriangle(int index, double& x1, double& y1, double& x2, double& y2, double& x3,
                           double& y3, int transformed) const
{
    const std::vector<XYTriangle>& triangles = keptTriangles(transformed).triangles;
    // The outputs are left untouched for an index outside 0..count-1 or a triangle with fewer than
    // three corners.
    if (index < 0 || index >= static_cast<int>(triangles.size())) return 0;
    const XYTriangle& t = triangles[static_cast<size_t>(index)];
    if (t.size() < 6) return 0;
    x1 = t[0];
    y1 = t[1];
    x2 = t[2];
    y2 = t[3];
    x3 = t[4];
    y3 = t[5];
    return 0;
}

TPolygonPtr TObject2D::AddPolygon(const std::vector<double>& xy)
{
    TPolygonPtr polygon = TPolygon::Create(2);
    std::vector<TVectorPtr> vertices;
    // Values are read in pairs, so a trailing odd value is ignored. Without a body the polygon is
    // still built and returned but is not added anywhere.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        vertices.push_back(TVector::Create2v(xy[i], xy[i + 1]));
    }
    polygon->AddCoords(vertices);
    if (body) body->AddPolygon({polygon});
    return polygon;
}

TPolygonPtr TObject2D::AddPolygonF(const std::vector<float>& xy)
{
    return AddPolygon(std::vector<double>(xy.begin(), xy.end()));
}

TPolygonPtr TObject2D::AddTriangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return AddPolygon({x1, y1, x2, y2, x3, y3});
}

TPolygonPtr TObject2D::addRect(double width, double height)
{
    return AddPolygon(CreateRect(width, height));
}

TPolygonPtr TObject2D::addCircle(double radius)
{
    return AddPolygon(CreateCircle(radius));
}

std::vector<TPolygonPtr> TObject2D::addRing(double outer, float inner, double start, double end,
                                            int step)
{
    // A step below 1 would never advance.
    step = std::max(step, 1);
    const std::vector<std::vector<double>> segments = CreateRing(outer, inner, start, end);
    std::vector<TPolygonPtr> result(segments.size());
    // Segments whose index is not a multiple of step are skipped and stay null in result. Example:
    // six segments with step 2 set entries 0, 2 and 4, leaving 1, 3 and 5 null.
    for (size_t k = 0; k < segments.size(); k += static_cast<size_t>(step)) {
        result[k] = AddPolygon(segments[k]);
    }
    return result;
}

TPolygonPtr TObject2D::addRoundRect(double width, double height, double rx, double ry)
{
    return AddPolygon(
        CreateRoundRect(width, height, static_cast<float>(rx), static_cast<float>(ry)));
}

std::vector<double> TObject2D::CreateRect(double width, double height)
{
    // The rectangle is centred on 0,0, with corners in the order (-w,-h), (w,-h), (w,h), (-w,h).
    // Example: 4 by 2 gives -2,-1, 2,-1, 2,1, -2,1.
    const double w = width / 2;
    const double h = height / 2;
    return {-w, -h, w, -h, w, h, -w, h};
}

std::vector<double> TObject2D::CreateCircle(double radius)
{
    // Fewer than three segments make no area, and none would divide by zero.
    const int n = std::max(static_cast<int>(radius * 0.25 + 12), 3);
    // n+1 points are produced, the last at 360 degrees so it repeats the first. Example: radius 40
    // gives n = 10+12 = 22 segments of about 16.36 degrees.
    std::vector<double> xy(static_cast<size_t>(2 * n + 2), 0.0);
    const double step = 360.0 / n;
    double angle = 0;
    for (int i = 0; i <= n && angle <= 360.0; ++i, angle += step) {
        xy[static_cast<size_t>(2 * i)] = radius * CosDeg(angle);
        xy[static_cast<size_t>(2 * i + 1)] = radius * SinDeg(angle);
    }
    return xy;
}

std::vector<std::vector<double>> TObject2D::CreateRing(double outer, float inner, double start,
                                                       double end)
{
    while (end < start) end += 360.0;
    const double span = end - start;
    // The segment count is derived from the inner radius. Example: inner 40 over a 90 degree span
    // gives (10+12)*90/360 = 5.5, truncated to 5 segments of 18 degrees.
    const int n = std::max(static_cast<int>((inner * 0.25 + 12) * span / 360.0), 0);
    std::vector<std::vector<double>> slots(static_cast<size_t>(n) + 1);
    // With no segment count (also when end equals start) one segment spans the whole range.
    const double step = n > 0 ? span / n : span;
    double a = start;
    for (size_t k = 0; k < slots.size(); ++k) {
        const double b = n > 0 ? std::min(a + step, end) : end;
        // Each segment is a quad: outer at a, inner at a, inner at b, outer at b.
        slots[k] = {outer * CosDeg(a), outer * SinDeg(a), inner * CosDeg(a), inner * SinDeg(a),
                    inner * CosDeg(b), inner * SinDeg(b), outer * CosDeg(b), outer * SinDeg(b)};
        a = b;
        if (b >= end) break;
    }
    return slots;
}

std::vector<double> TObject2D::CreateRoundRect(double width, double height, float rx, float ry)
{
    // An ry of -1 means the same radius as rx.
    if (ry == -1) ry = rx;
    const float product = rx * ry;
    // n is the point count per corner. Example: rx = ry = 10 gives sqrt(100)*0.5 = 5 points at 0,
    // 22.5, 45, 67.5 and 90 degrees. A product of zero or less gives n 0 and an empty list.
    int n = product > 0 ? static_cast<int>(std::sqrt(product) * 0.5f) : 0;
    // One point per corner has no arc to spread over (90 / 0); two give its ends.
    if (n == 1) n = 2;
    std::vector<double> xy(static_cast<size_t>(8 * n), 0.0);
    const double w = width / 2;
    const double h = height / 2;
    for (int i = 0; i < n; ++i) {
        const float t = 90.0f * static_cast<float>(i) / static_cast<float>(n - 1);
        // The four corners fill consecutive blocks of 2n values in the order top right, bottom
        // right, bottom left, top left, so the outline runs around the shape in one direction.
        const size_t tr = static_cast<size_t>(2 * i);
        const size_t br = static_cast<size_t>(2 * (n + i));
        const size_t bl = static_cast<size_t>(2 * (2 * n + i));
        const size_t tl = static_cast<size_t>(2 * (3 * n + i));
        xy[tr] = w - rx + rx * CosDeg(t - 90.0);
        xy[tr + 1] = -h + ry + ry * SinDeg(t - 90.0);
        xy[br] = w - rx + rx * CosDeg(t);
        xy[br + 1] = h - ry + ry * SinDeg(t);
        xy[bl] = -w + rx + rx * CosDeg(t + 90.0);
        xy[bl + 1] = h - ry + ry * SinDeg(t + 90.0);
        xy[tl] = -w + rx + rx * CosDeg(t + 180.0);
        xy[tl + 1] = -h + ry + ry * SinDeg(t - 180.0);
    }
    return xy;
}

int TObject2D::GetPosition(double& x, double& y) const
{
    x = GetX();
    y = GetY();
    return 0;
}

int TObject2D::SetPosition(double x, double y)
{
    SetX(x);
    SetY(y);
    return 0;
}

int TObject2D::move(double dx, double dy)
{
    // Moves relative to the current position, unlike SetPosition, which sets both axes absolutely.
    if (body && body->move) body->move->MovePosition({dx, dy});
    return 0;
}

int TObject2D::GetScale(double& sx, double& sy) const
{
    // With no body or Scale the outputs are left untouched.
    if (!body || !body->Scale) return 0;
    sx = body->Scale->GetX();
    sy = body->Scale->GetY();
    return 0;
}

int TObject2D::SetScale(double sx, double sy)
{
    if (!body || !body->Scale) return 0;
    body->Scale->SetOnePosition(0, sx);
    body->Scale->SetOnePosition(1, sy);
    return 0;
}

int TObject2D::Scale(double fx, double fy)
{
    if (body && body->Scale) body->Scale->Scale({fx, fy});
    return 0;
}

double TObject2D::GetRotation() const
{
    return body && body->Rotation ? body->Rotation->getAngle(0) : 0.0;
}

int TObject2D::SetRotation(double angle)
{
    if (body && body->Rotation) body->Rotation->SetAngle(0, angle);
    return 0;
}

int TObject2D::Turn(double delta)
{
    if (body && body->Rotation) body->Rotation->MoveAngle(0, delta);
    return 0;
}

namespace {

// An edge of a triangle as its two ends in single precision, the smaller end
// first, so the edge two triangles share compares equal.
using EdgeKey = std::array<float, 4>;

EdgeKey MakeEdgeKey(float ax, float ay, float bx, float by)
{
    // Ends are ordered lexicographically by x, then y. Example: (3,1)-(2,5) becomes (2,5)-(3,1),
    // so both triangles sharing that edge build the same key.
    if (std::tie(bx, by) < std::tie(ax, ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return {ax, ay, bx, by};
}

// On the line through a and b (up to the rounding of the triangle test's
// single precision: a diagonal through the point may miss it by a hair) and
// strictly between them.
bool OnOpenSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const double pax = static_cast<double>(ax) - px;
    const double pay = static_cast<double>(ay) - py;
    const double pbx = static_cast<double>(bx) - px;
    const double pby = static_cast<double>(by) - py;
    // The dot product of the vectors to the two ends is negative only when they point away from
    // each other, which puts p strictly between a and b; at an end or beyond one the product is
    // zero or more.
    if (pax * pbx + pay * pby >= 0) return false;
    const double cross = pax * pby - pbx * pay;
    // The cross product equals |pa|*|pb|*sin of the angle between the vectors, so this allows a
    // bend of about 1e-4 radians away from a straight line.
    return std::fabs(cross) <= 1e-4 * std::hypot(pax, pay) * std::hypot(pbx, pby);
}

}  // namespace

int TObject2D::InBody(double x, double y, int transformed) const
{
    // The point is narrowed to float to match the precision _InTriangle uses.
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    // Edges with the point on them, one entry per triangle: an edge seen
    // twice lies inside the shape, between two of its triangles.
    const KeptTriangles& kept = keptTriangles(transformed);
    // Nothing inside a triangle or on an edge lies outside the box.
    if (kept.boxed &&
        !(px >= kept.box[0] && py >= kept.box[1] && px <= kept.box[2] && py <= kept.box[3]))
        return 0;
    std::vector<EdgeKey> edgesUnderPoint;
    for (const XYTriangle& t : kept.triangles) {
        if (t.size() < 6) continue;
        if (_InTriangle(x, y, t[0], t[1], t[2], t[3], t[4], t[5]) != 0) return 1;
        float v[6];
        for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(t[static_cast<size_t>(i)]);
        // A triangle without area covers nothing, not even an edge.
        if ((v[2] - v[0]) * (v[5] - v[1]) - (v[4] - v[0]) * (v[3] - v[1]) == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = 2 * k;
            const int b = 2 * ((k + 1) % 3);
            if (!OnOpenSegment(px, py, v[a], v[a + 1], v[b], v[b + 1])) continue;
            const EdgeKey key = MakeEdgeKey(v[a], v[a + 1], v[b], v[b + 1]);
            // A second triangle with the same edge under the point means the point sits on an
            // inner shared edge. Example: a square split along its diagonal, with the centre point
            // missed by the triangle test in both halves, records the diagonal twice and returns
            // 1. A point lying only on an outer edge returns 0 unless the triangle test accepted
            // it.
            if (std::find(edgesUnderPoint.begin(), edgesUnderPoint.end(), key) !=
                edgesUnderPoint.end())
                return 1;
            edgesUnderPoint.push_back(key);
        }
    }
    return 0;
}

TObject2DPtr TObject2D::Copy() const
{
    TObject2DPtr copy = Create();
    // body gets its own Copy while content is assigned as is. Without a source body the copy keeps
    // the fresh body made by Create.
    if (body) copy->body = body->Copy();
    copy->_ox = _ox;
    copy->_oy = _oy;
    copy->content = content;
    return copy;
}

int TObject2D::XYToCoords(double& x, double& y, int position, int scale, int rotation) const
{
    if (!body) return 0;
    TVectorPtr v = TVector::Create2v(x, y);
    // Scale, rotation and position are applied in that order with flag 0. CoordsToXY applies them
    // with flag 1 in the reverse order: position, rotation, scale.
    if (scale != 0) body->_SetScale(v, 0);
    if (rotation != 0) body->_SetRotation(v, 0);
    if (position != 0) body->_SetPosition(v, 0);
    x = v->GetX();
    y = v->GetY();
    return 0;
}

int TObject2D::CoordsToXY(double& x, double& y, int position, int scale, int rotation) const
{
    if (!body) return 0;
    TVectorPtr v = TVector::Create2v(x, y);
    if (position != 0) body->_SetPosition(v, 1);
    if (rotation != 0) body->_SetRotation(v, 1);
    if (scale != 0) body->_SetScale(v, 1);
    x = v->GetX();
    y = v->GetY();
    return 0;
}

int TObject2D::XYToCoordsF(float& x, float& y, int position, int scale, int rotation) const
{
    double dx = x, dy = y;
    XYToCoords(dx, dy, position, scale, rotation);
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
    return 0;
}

int TObject2D::CoordsToXYF(float& x, float& y, int position, int scale, int rotation) const
{
    double dx = x, dy = y;
    CoordsToXY(dx, dy, position, scale, rotation);
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
    return 0;
}

int TObject2D::_InTriangle(double px, double py, double x1, double y1, double x2, double y2,
                           double x3, double y3, double)
{
    // The final parameter is ignored, and all inputs are narrowed to float before the test.
    return TIntersection2d::pointToTriangle(static_cast<float>(px), static_cast<float>(py),
                                            static_cast<float>(x1), static_cast<float>(y1),
                                            static_cast<float>(x2), static_cast<float>(y2),
                                            static_cast<float>(x3), static_cast<float>(y3));
}

double TObject2D::_AngleDif(double a, double b)
{
    // Both angles are reduced modulo 180, so opposite directions count as the same line, and the
    // result lies in 0..90. Example: 170 and 10 give e = 160, returning 20.
    const double e = std::fabs(std::fmod(a, 180.0) - std::fmod(b, 180.0));
    return std::min(e, 180.0 - e);
}

int TObject2D::_RectsOverlap(double x1, double y1, double w1, double h1, double x2, double y2,
                             double w2, double h2)
{
    // Uses strict comparisons, so edges that merely touch do not overlap.
    return x1 + w1 > x2 && y1 + h1 > y2 && x2 + w2 > x1 && y2 + h2 > y1 ? 1 : 0;
}

int TObject2D::_InRect(double px, double py, double rx, double ry, double w, double h)
{
    // Inclusive on all four sides, so a point on the border counts as inside.
    return px >= rx && px <= rx + w && py >= ry && py <= ry + h ? 1 : 0;
}
