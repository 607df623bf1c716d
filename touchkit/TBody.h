#pragma once

#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TPolygon.h"
#include "touchkit/TVector.h"

// A set of polygons in local coordinates with a position, a scale and a
// rotation, each held as a vector. Local to world: scale, then rotate, then
// translate. The setters adopt the caller's vector; the getters hand out the
// live one.
class TBody : public platform::Object {
public:
    std::vector<TPolygonPtr> coords;
    TVectorPtr move;
    TVectorPtr Scale;
    // A direction vector whose pair angles are the rotation angles.
    TVectorPtr Rotation;
    platform::ObjectPtr content;
    int _dim = 0;

    // Position zeros, scale ones, rotation (1, 0, ...); none for dimension <= 0.
    static std::shared_ptr<TBody> Create(int dimension);

    // Appends the polygons when each has the body's dimension (>= 1); else adds nothing.
    int AddPolygon(const std::vector<TPolygonPtr>& list);
    // 1 and adopted when the vector fits the dimension; else 0 and no change.
    int SetPosition(const TVectorPtr& v);
    int SetScale(const TVectorPtr& v);
    int SetRotation(const TVectorPtr& v);
    TVectorPtr GetPosition() const { return move; }
    TVectorPtr GetScale() const { return Scale; }
    TVectorPtr GetRotation() const { return Rotation; }
    // Copies of the polygons, in world coordinates when transformed != 0.
    std::vector<TPolygonPtr> GetPolygons(int transformed) const;
    // All fan triangles of all polygons; every triangle holds its own vertex copies.
    std::vector<TPolygon::Triangle> getTriangles(int transformed) const;
    int setContent(platform::ObjectPtr o)
    {
        content = std::move(o);
        return 0;
    }
    platform::ObjectPtr getContent() const { return content; }
    // Copies of the polygons and the three vectors, same content; none for dimension 0.
    std::shared_ptr<TBody> Copy() const;

    static TVectorPtr _GetDefaultVector(int n, int noLeadingOne, int trailingOnes);
    int _SetScale(const TVectorPtr& v, int inverse) const;
    int _SetRotation(const TVectorPtr& v, int inverse) const;
    int _SetPosition(const TVectorPtr& v, int inverse) const;

    // Appends every number its triangles are made of (the dimension, the
    // polygons' vertices, the position, the scale and the rotation, with
    // their counts): bodies that append the same numbers have the same
    // triangles, so a shape standing still can keep the ones it has.
    void appendShape(std::vector<double>& out) const;
    // Whether appendShape would append exactly these numbers (bit for bit,
    // so a coordinate that is no number matches itself); builds nothing.
    bool hasShape(const std::vector<double>& shape) const;

    // Local to world: the three steps in order.
    void Transform(const TVectorPtr& v) const;

private:
    int adopt(TVectorPtr& field, const TVectorPtr& v);
    // Hands every number of the shape to visit in order, while it returns true.
    template <typename Visit>
    bool visitShape(Visit&& visit) const;
};

using TBodyPtr = std::shared_ptr<TBody>;
