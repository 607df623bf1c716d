/*
 * Builds polygons with a fixed vertex dimension, cuts them into fan triangles and copies them.
 * AddCoords checks the whole list before appending any of it, and Copy goes through Create and
 * AddCoords, so the copy passes the same check with the source's dimension.
 */
#include "touchkit/TPolygon.h"

TPolygonPtr TPolygon::Create(int dimension)
{
    auto p = std::make_shared<TPolygon>();
    p->_dim = dimension;
    return p;
}

int TPolygon::AddCoords(const std::vector<TVectorPtr>& list)
{
    for (const TVectorPtr& vec : list) {
        if (!vec) continue;
        const int n = vec->countExtensions();
        // The first non-null vector fixes _dim when it was 0, even if the list is then refused.
        if (_dim == 0) _dim = n;
        if (n != _dim || n < 1) return 0;
    }
    std::vector<TVectorPtr> next;
    next.reserve(v.size() + list.size());
    next.insert(next.end(), v.begin(), v.end());
    next.insert(next.end(), list.begin(), list.end());
    v = std::move(next);
    return 0;
}

std::vector<TPolygon::Triangle> TPolygon::getTriangles() const
{
    const int n = static_cast<int>(v.size());
    // Slots are counted from all entries, null ones included, but nulls are skipped below, so each
    // null leaves an empty triangle at the end; A to E give (A, B, C), (A, C, D), (A, D, E).
    if (n - 2 < 1) return {};
    std::vector<Triangle> triangles(static_cast<size_t>(n - 2));
    size_t slot = 0;
    TVectorPtr anchor;
    TVectorPtr previous;
    for (const TVectorPtr& vec : v) {
        if (!vec) continue;
        if (!anchor) {
            anchor = vec;
        } else if (!previous) {
            previous = vec;
        } else {
            triangles[slot++] = Triangle{anchor, previous, vec};
            previous = vec;
        }
    }
    return triangles;
}

TPolygonPtr TPolygon::Copy() const
{
    std::vector<TVectorPtr> copies;
    copies.reserve(v.size());
    for (const TVectorPtr& vec : v) copies.push_back(vec ? vec->Copy() : nullptr);
    auto p = Create(_dim);
    p->AddCoords(copies);
    return p;
}
