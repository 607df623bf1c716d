#pragma once

#include <memory>

#include "platform/Object.h"
#include "touchkit/TVector.h"

// A segment between two 2D points, with its length, direction, points along
// it, projections onto it and intersections with other segments or lines.
// VCreate and the V setters adopt the caller's vectors; no point computation
// changes them.
class TLine2D : public platform::Object {
public:
    TVectorPtr v1;
    TVectorPtr v2;

    static std::shared_ptr<TLine2D> Create(double x1, double y1, double x2, double y2);
    static std::shared_ptr<TLine2D> VCreate(TVectorPtr a, TVectorPtr b);

    int Get(double& x1, double& y1, double& x2, double& y2) const;
    int Vget(TVectorPtr& a, TVectorPtr& b) const;
    // New coordinate arrays for the existing vectors; sharers see the change.
    int Set(double x1, double y1, double x2, double y2);
    int VSet(TVectorPtr a, TVectorPtr b);
    int SetX1(double value);
    int SetY1(double value);
    int SetX2(double value);
    int SetY2(double value);
    double GetX1() const;
    double GetY1() const;
    double GetX2() const;
    double GetY2() const;
    int VSet1(TVectorPtr a);
    int VSet2(TVectorPtr b);
    TVectorPtr VGet1() const { return v1; }
    TVectorPtr VGet2() const { return v2; }

    double GetLength() const;
    // v1 + t (v2 - v1).
    int getPos(double t, double& x, double& y) const;
    TVectorPtr VgetPos(double t) const;
    // Direction of v2 - v1 in [0, 360).
    double getAngle() const;
    // 1 and the point when the segments (or, with asLines, the lines) cross;
    // parallel and collinear lines never give a point.
    int Intersect(const std::shared_ptr<TLine2D>& other, double& x, double& y, int asLines) const;
    std::shared_ptr<TVector> VIntersect(const std::shared_ptr<TLine2D>& other, int asLines) const;
    // The crossing's parameter along other (0 at its v1, 1 at its v2), or +infinity.
    double IntersectAtPos(const std::shared_ptr<TLine2D>& other, int asLines) const;
    // Point on the segment (or line) within an angular tolerance in degrees.
    int OnLine(double x, double y, double tolerance, int asLine) const;
    int VOnLine(const TVectorPtr& p, double tolerance, int asLine) const;
    // Parameter of the projection of (x, y): 0 at v1, 1 at v2.
    double GetMultiplier(double x, double y) const;
    double VGetMultiplier(const TVectorPtr& p) const;

private:
    // Runs the intersection; false when there is none, else s and the world point.
    bool intersect(const TLine2D& other, int asLines, double& s) const;
    bool aligned(double x, double y, const TVectorPtr& from, double tolerance, int asLine) const;
};

using TLine2DPtr = std::shared_ptr<TLine2D>;
