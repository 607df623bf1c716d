/*
 * Static overlap tests between pairs of 2D shapes, each answering 1 or 0. Some tests first reject
 * by a bounding box: circleToRect, circleToTriangle, pointToTriangle and lineToLine. They then
 * combine the basic tests. circleToTriangle checks the vertices, then the centre inside the
 * triangle, then each edge through circleToLine. circleToLine only sees centres that project
 * inside an edge, so the vertex checks cover the ends.
 */
#include "touchkit/TIntersection2d.h"

#include <algorithm>
#include <cmath>

int TIntersection2d::circleToCircle(float x1, float y1, float r1, float x2, float y2, float r2)
{
    // Squared distances are compared, so no square root is needed; circles that only touch count
    // as overlapping.
    return (y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2) <= (r1 + r2) * (r1 + r2) ? 1 : 0;
}

int TIntersection2d::circleToTriangle(float cx, float cy, float r, float x1, float y1, float x2,
                                      float y2, float x3, float y3)
{
    const float minX = std::min({x1, x2, x3});
    const float minY = std::min({y1, y2, y3});
    const float maxX = std::max({x1, x2, x3});
    const float maxY = std::max({y1, y2, y3});
    if (circleToRect(cx, cy, r, minX, minY, maxX - minX, maxY - minY) == 0) return 0;
    if (pointToCircle(x1, y1, cx, cy, r) != 0) return 1;
    if (pointToCircle(x2, y2, cx, cy, r) != 0) return 1;
    if (pointToCircle(x3, y3, cx, cy, r) != 0) return 1;
    if (_pointToTriangle(cx, cy, x1, y1, x2, y2, x3, y3) != 0) return 1;
    if (circleToLine(cx, cy, r, x1, y1, x2, y2) != 0) return 1;
    if (circleToLine(cx, cy, r, x2, y2, x3, y3) != 0) return 1;
    if (circleToLine(cx, cy, r, x3, y3, x1, y1) != 0) return 1;
    return 0;
}

int TIntersection2d::circleToRect(float cx, float cy, float r, float rx, float ry, float w, float h)
{
    // The box grown by r on each side rejects far centres. After that, the circle overlaps if its
    // centre is inside, if a corner is within r, or if the centre lies in the rectangle stretched
    // by r horizontally or vertically. Example: rectangle (0, 0, 10, 10) with r 2 and centre
    // (11.5, 11.5) passes the grown box. But the nearest corner is about 2.12 away and neither
    // band holds the centre, so the result is 0.
    if (pointToRect(cx, cy, rx - r, ry - r, w + 2 * r, h + 2 * r) == 0) return 0;
    if (pointToRect(cx, cy, rx, ry, w, h) != 0) return 1;
    if (pointToCircle(rx, ry, cx, cy, r) != 0) return 1;
    if (pointToCircle(rx + w, ry, cx, cy, r) != 0) return 1;
    if (pointToCircle(rx, ry + h, cx, cy, r) != 0) return 1;
    if (pointToCircle(rx + w, ry + h, cx, cy, r) != 0) return 1;
    if (pointToRect(cx, cy, rx - r, ry, w + 2 * r, h) != 0) return 1;
    return pointToRect(cx, cy, rx, ry - r, w, h + 2 * r);
}

int TIntersection2d::pointToRect(float px, float py, float rx, float ry, float w, float h)
{
    return px >= rx && py >= ry && px <= rx + w && py <= ry + h ? 1 : 0;
}

int TIntersection2d::pointToCircle(float px, float py, float cx, float cy, float r)
{
    return (py - cy) * (py - cy) + (px - cx) * (px - cx) <= r * r ? 1 : 0;
}

int TIntersection2d::pointToTriangle(float px, float py, float x1, float y1, float x2, float y2,
                                     float x3, float y3)
{
    const float minX = std::min({x1, x2, x3});
    const float minY = std::min({y1, y2, y3});
    const float maxX = std::max({x1, x2, x3});
    const float maxY = std::max({y1, y2, y3});
    if (pointToRect(px, py, minX, minY, maxX - minX, maxY - minY) == 0) return 0;
    return _pointToTriangle(px, py, x1, y1, x2, y2, x3, y3);
}

int TIntersection2d::_pointToTriangle(float px, float py, float x1, float y1, float x2, float y2,
                                      float x3, float y3)
{
    const float d = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
    // A triangle of zero area contains no point.
    if (d == 0) return 0;
    const float u = ((x2 - px) * (y3 - py) - (x3 - px) * (y2 - py)) / d;
    const float v = ((x3 - px) * (y1 - py) - (x1 - px) * (y3 - py)) / d;
    // The barycentric weights u, v and 1 - u - v must all be strictly positive. Example: triangle
    // (0,0), (1,0), (0,1) and point (0.25, 0.25) give d 1, u 0.5, v 0.25 and a remainder of 0.25,
    // so 1.
    return u > 0 && v > 0 && 1 - u - v > 0 ? 1 : 0;
}

int TIntersection2d::circleToLine(float cx, float cy, float r, float x1, float y1, float x2,
                                  float y2)
{
    const float px = cx - x1;
    const float py = cy - y1;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dot = px * dx + py * dy;
    if (dot <= 0) return 0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // proj is the distance along the segment from (x1, y1) to the foot of the perpendicular, and
    // square is the squared distance from the centre to that foot. Example: segment (0,0)-(4,0),
    // centre (2,1), r 1 gives dot 8, length 4, proj 2 and square 1, so 1.
    const float proj = dot / length;
    if (proj >= length) return 0;
    // A centre on the segment can give a slightly negative square by rounding.
    const float square = std::max(px * px + py * py - proj * proj, 0.0f);
    return std::sqrt(square) <= r ? 1 : 0;
}

int TIntersection2d::rectToRect(float x1, float y1, float w1, float h1, float x2, float y2,
                                float w2, float h2)
{
    return x1 <= x2 + w2 && y1 <= y2 + h2 && x1 + w1 >= x2 && y1 + h1 >= y2 ? 1 : 0;
}

int TIntersection2d::lineToLine(float x1, float y1, float x2, float y2, float x3, float y3,
                                float x4, float y4)
{
    if (rectToRect(std::min(x1, x2), std::min(y1, y2), std::fabs(x1 - x2), std::fabs(y1 - y2),
                   std::min(x3, x4), std::min(y3, y4), std::fabs(x3 - x4),
                   std::fabs(y3 - y4)) == 0) {
        return 0;
    }
    const float den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    // Parallel segments, collinear overlapping ones included, give 0.
    if (den == 0) return 0;
    const float ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
    const float ub = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / den;
    // ua and ub are the crossing's parameters along each segment. Example: (0,0)-(2,2) and
    // (0,2)-(2,0) give den -8 and ua = ub = 0.5, a crossing at (1, 1).
    return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1 ? 1 : 0;
}
