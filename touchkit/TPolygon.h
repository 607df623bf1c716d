#pragma once

#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TVector.h"

// An ordered outline of vertex vectors that can be cut into fan triangles. The
// polygon shares its vertex objects with whoever added them, and the triangles
// it hands out share them too.
class TPolygon : public platform::Object {
public:
    using Triangle = std::vector<TVectorPtr>;

    std::vector<TVectorPtr> v;
    // Number of coordinates every vertex must have; 0 = not fixed yet.
    int _dim = 0;
    platform::ObjectPtr content;

    // The dimension is not validated.
    static std::shared_ptr<TPolygon> Create(int dimension);

    // Appends the vectors when every one of them has _dim (>= 1) coordinates;
    // otherwise adds nothing. Missing entries are not checked but are appended.
    int AddCoords(const std::vector<TVectorPtr>& list);
    // Fan triangles (A, B, C), (A, C, D), ... sharing the vertices; empty for
    // fewer than three entries.
    std::vector<Triangle> getTriangles() const;
    // Copies of every vertex; content is not carried over.
    std::shared_ptr<TPolygon> Copy() const;
    int setContent(platform::ObjectPtr o)
    {
        content = std::move(o);
        return 0;
    }
    platform::ObjectPtr getContent() const { return content; }
};

using TPolygonPtr = std::shared_ptr<TPolygon>;
