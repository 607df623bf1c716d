#pragma once

#include "platform/Object.h"

// Overlap tests of points, circles, axis-aligned rectangles, triangles and
// segments, all in single precision; each returns 1 (overlap) or 0.
// Rectangles are (x, y, width, height) with (x, y) the smallest corner.
// Rectangle tests include their edges; the point-in-triangle test does not.
class TIntersection2d : public platform::Object {
public:
    static int circleToCircle(float x1, float y1, float r1, float x2, float y2, float r2);
    static int circleToTriangle(float cx, float cy, float r, float x1, float y1, float x2, float y2,
                                float x3, float y3);
    static int circleToRect(float cx, float cy, float r, float rx, float ry, float w, float h);
    static int pointToRect(float px, float py, float rx, float ry, float w, float h);
    static int pointToCircle(float px, float py, float cx, float cy, float r);
    static int pointToTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3,
                               float y3);
    static int _pointToTriangle(float px, float py, float x1, float y1, float x2, float y2,
                                float x3, float y3);
    // Only a centre that projects strictly inside the segment can touch it.
    static int circleToLine(float cx, float cy, float r, float x1, float y1, float x2, float y2);
    static int rectToRect(float x1, float y1, float w1, float h1, float x2, float y2, float w2,
                          float h2);
    static int lineToLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4);
};
