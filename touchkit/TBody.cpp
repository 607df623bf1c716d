/*
 * Holds polygons in local coordinates together with a position, a scale and a rotation vector, and
 * maps points from local to world by scaling, rotating and then translating. The dimension is
 * fixed by Create, or, while it is still 0, by the first polygon or vector that is added.
 * GetPolygons and getTriangles hand out copies, which are optionally run through Transform, so the
 * stored vertices never change. appendShape and hasShape both walk the same number stream through
 * visitShape, so a caller can tell whether the geometry has changed. Copy duplicates the polygons
 * and the three vectors but shares content.
 */
#include "touchkit/TBody.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// For dimension 3 this gives position (0, 0, 0), scale (1, 1, 1) and rotation (1, 0, 0).
TBodyPtr TBody::Create(int dimension)
{
    if (dimension <= 0) return nullptr;
    auto b = std::make_shared<TBody>();
    b->_dim = dimension;
    b->move = _GetDefaultVector(dimension, 1, 0);
    b->Scale = _GetDefaultVector(dimension, 0, 1);
    b->Rotation = _GetDefaultVector(dimension, 0, 0);
    return b;
}

// Null entries pass the check and are appended as they are. The first non-null polygon fixes a
// dimension of 0, and that stays in place even when a later polygon fails. The method returns 0
// whether or not anything was added.
int TBody::AddPolygon(const std::vector<TPolygonPtr>& list)
{
    for (const TPolygonPtr& p : list) {
        if (!p) continue;
        if (_dim == 0) _dim = p->_dim;
        if (p->_dim != _dim || p->_dim <= 0) return 0;
    }
    // The new list is built separately and moved in, so coords changes only after every polygon
    // has passed.
    std::vector<TPolygonPtr> next;
    next.reserve(coords.size() + list.size());
    next.insert(next.end(), coords.begin(), coords.end());
    next.insert(next.end(), list.begin(), list.end());
    coords = std::move(next);
    return 0;
}

// A body still at dimension 0 takes the vector's own length as its dimension. The pointer is
// stored rather than copied, so later edits by the caller also move the body.
int TBody::adopt(TVectorPtr& field, const TVectorPtr& v)
{
    if (!v) return 0;
    const int n = v->countExtensions();
    if (_dim != 0 && n != _dim) return 0;
    if (_dim == 0) _dim = n;
    field = v;
    return 1;
}

int TBody::SetPosition(const TVectorPtr& v)
{
    return adopt(move, v);
}

int TBody::SetScale(const TVectorPtr& v)
{
    return adopt(Scale, v);
}

int TBody::SetRotation(const TVectorPtr& v)
{
    return adopt(Rotation, v);
}

// Changes v in place. Leaving rotation aside, with scale (2, 2) and position (1, 0) the point (1,
// 1) becomes (2, 2) and then (3, 2).
void TBody::Transform(const TVectorPtr& v) const
{
    _SetScale(v, 0);
    _SetRotation(v, 0);
    _SetPosition(v, 0);
}

// Null polygons stay as nulls, so indices match coords. Only the copies are transformed, never the
// stored vertices.
std::vector<TPolygonPtr> TBody::GetPolygons(int transformed) const
{
    std::vector<TPolygonPtr> result;
    result.reserve(coords.size());
    for (const TPolygonPtr& p : coords) {
        if (!p) {
            result.push_back(nullptr);
            continue;
        }
        TPolygonPtr copy = p->Copy();
        if (transformed != 0) {
            for (const TVectorPtr& vertex : copy->v) {
                if (vertex) Transform(vertex);
            }
        }
        result.push_back(std::move(copy));
    }
    return result;
}

std::vector<TPolygon::Triangle> TBody::getTriangles(int transformed) const
{
    std::vector<TPolygon::Triangle> result;
    for (const TPolygonPtr& p : coords) {
        if (!p) continue;
        // Each vertex is replaced by a fresh copy before it is transformed. This leaves the stored
        // polygon untouched, and a vertex object shared by two fan triangles is not moved twice.
        for (TPolygon::Triangle& tri : p->getTriangles()) {
            for (TVectorPtr& vertex : tri) {
                if (!vertex) continue;
                vertex = vertex->Copy();
                if (vertex && transformed != 0) Transform(vertex);
            }
            result.push_back(std::move(tri));
        }
    }
    return result;
}

template <typename Visit>
bool TBody::visitShape(Visit&& visit) const
{
    // Counts come before what they count and -1 stands for a missing
    // object, so two different bodies never give the same numbers.
    const auto vector = [&visit](const TVectorPtr& v) {
        // A missing vector, or a vector with no coordinate list, contributes the single number -1.
        if (!v || !v->coords) return visit(-1.0);
        if (!visit(static_cast<double>(v->coords->size()))) return false;
        for (const double c : *v->coords)
            if (!visit(c)) return false;
        return true;
    };
    // For a 2-D body with one triangle and default vectors the stream is 2, 1, 3, then three
    // vertices of 2 plus two coordinates each, then 2, 0, 0; 2, 1, 1; 2, 1, 0: 21 numbers in all.
    if (!visit(static_cast<double>(_dim)) || !visit(static_cast<double>(coords.size())))
        return false;
    for (const TPolygonPtr& p : coords) {
        if (!p) {
            if (!visit(-1.0)) return false;
            continue;
        }
        if (!visit(static_cast<double>(p->v.size()))) return false;
        for (const TVectorPtr& vertex : p->v)
            if (!vector(vertex)) return false;
    }
    return vector(move) && vector(Scale) && vector(Rotation);
}

// Appends to out without clearing it first.
void TBody::appendShape(std::vector<double>& out) const
{
    visitShape([&out](double d) {
        out.push_back(d);
        return true;
    });
}

bool TBody::hasShape(const std::vector<double>& shape) const
{
    size_t at = 0;
    const bool same = visitShape([&](double d) {
        // The comparison is bit for bit: NaN matches itself, while 0.0 and -0.0 differ. The check
        // at == shape.size() stops the walk when the given list is shorter than this body's
        // stream.
        if (at == shape.size() || std::bit_cast<uint64_t>(d) != std::bit_cast<uint64_t>(shape[at]))
            return false;
        ++at;
        return true;
    });
    // at == shape.size() rejects a given list that is longer than this body's stream.
    return same && at == shape.size();
}

TBodyPtr TBody::Copy() const
{
    // A body of dimension 0 gives no copy.
    auto b = Create(_dim);
    if (!b) return nullptr;
    std::vector<TPolygonPtr> polys;
    polys.reserve(coords.size());
    for (const TPolygonPtr& p : coords) polys.push_back(p ? p->Copy() : nullptr);
    b->coords = std::move(polys);
    b->move = move ? move->Copy() : nullptr;
    b->Scale = Scale ? Scale->Copy() : nullptr;
    b->Rotation = Rotation ? Rotation->Copy() : nullptr;
    // content is shared with the original, not copied.
    b->content = content;
    return b;
}

// noLeadingOne != 0 makes the first entry 0, else 1; trailingOnes != 0 makes the other entries 1,
// else 0.
TVectorPtr TBody::_GetDefaultVector(int n, int noLeadingOne, int trailingOnes)
{
    if (n <= 0) return nullptr;
    TVector::Array values(static_cast<size_t>(n), trailingOnes != 0 ? 1.0 : 0.0);
    values[0] = noLeadingOne != 0 ? 0.0 : 1.0;
    return TVector::Create(std::move(values));
}

int TBody::_SetScale(const TVectorPtr& v, int inverse) const
{
    if (!v || !Scale) return 0;
    // Only the leading entries that all three vectors have are scaled. The inverse divides, so a
    // zero scale entry yields an infinity or NaN in that coordinate.
    const int n = std::min({_dim, v->countExtensions(), Scale->countExtensions()});
    for (int i = 0; i < n; ++i) {
        const double s = (*Scale->coords)[static_cast<size_t>(i)];
        double& c = (*v->coords)[static_cast<size_t>(i)];
        c = inverse != 0 ? c / s : c * s;
    }
    return 0;
}

int TBody::_SetRotation(const TVectorPtr& v, int inverse) const
{
    if (!v || !Rotation) return 0;
    std::vector<double> angles = Rotation->getAngles();
    // The inverse step rotates by the negated angles.
    if (inverse != 0) {
        for (double& a : angles) a = -a;
    }
    v->MoveAngles(angles);
    return 0;
}

int TBody::_SetPosition(const TVectorPtr& v, int inverse) const
{
    if (!v || !move) return 0;
    // The inverse step subtracts the position; the forward step adds it.
    if (inverse != 0) {
        v->sub(move);
    } else {
        v->add(move);
    }
    return 0;
}
