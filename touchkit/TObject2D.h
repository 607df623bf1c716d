#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TBody.h"
#include "touchkit/TPolygon.h"

// The toolkit's 2D shape: a body of dimension 2 holding polygons in local
// coordinates, with a position, a scale, a rotation and a movable local origin.
// Local to world: scale about the local origin, turn about it, add the
// position. Arguments called `transformed` select world (not 0) or local (0)
// coordinates. The triangles of the last query in either kind of
// coordinates are kept with the numbers they were made of, and made anew only
// when the shape, the position, the scale or the rotation has changed since:
// a shape standing still is hit-tested every frame without being
// triangulated again.
class TObject2D : public platform::Object {
public:
    using XYTriangle = std::vector<double>;  // x1, y1, x2, y2, x3, y3
    using XYTriangleF = std::vector<float>;

    TBodyPtr body;
    platform::ObjectPtr content;
    double _ox = 0;
    double _oy = 0;

    static std::shared_ptr<TObject2D> Create();

    int Collide(const std::shared_ptr<TObject2D>& other, int dots, int lines,
                int transformed) const;
    int CollideIsPossible(const std::shared_ptr<TObject2D>& other, int transformed) const;
    int CollideWithObjectDots(const std::shared_ptr<TObject2D>& other, int transformed) const;
    int CollideWithObjectLines(const std::shared_ptr<TObject2D>& other, int transformed) const;
    std::vector<TPolygonPtr> GetPolygons(int transformed) const;
    std::vector<TPolygon::Triangle> getTriangles(int transformed) const;
    int GetOrigin(double& x, double& y) const;
    // Moves the pivot: the vertices shift by (-dx, -dy); the position stays.
    int SetOrigin(double dx, double dy);
    int SetDefaultOrigin();
    double GetX() const;
    double GetY() const;
    int SetX(double x);
    int SetY(double y);
    std::vector<XYTriangle> getXYTriangles(int transformed) const;
    std::vector<XYTriangleF> getXYTrianglesF(int transformed) const;
    int getExtentF(float& minX, float& minY, float& maxX, float& maxY, int transformed) const;
    // The bounding rectangle of all triangle corners; 0 and the outputs
    // untouched when there is no triangle.
    int getExtent(double& minX, double& minY, double& maxX, double& maxY, int transformed) const;
    int CountTriangles() const;
    // The caller keeps index below CountTriangles.
    int getTriangle(int index, double& x1, double& y1, double& x2, double& y2, double& x3,
                    double& y3, int transformed) const;
    // One vertex per pair of numbers; a trailing odd number is ignored.
    TPolygonPtr AddPolygon(const std::vector<double>& xy);
    TPolygonPtr AddPolygonF(const std::vector<float>& xy);
    TPolygonPtr AddTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
    TPolygonPtr addRect(double width, double height);
    TPolygonPtr addCircle(double radius);
    // Adds ring segments k = 0, step, 2 step, ... (a step below 1 counts as 1);
    // the result has a slot per segment, empty where nothing was added.
    std::vector<TPolygonPtr> addRing(double outer, float inner, double start, double end, int step);
    TPolygonPtr addRoundRect(double width, double height, double rx, double ry);
    static std::vector<double> CreateRect(double width, double height);
    static std::vector<double> CreateCircle(double radius);
    static std::vector<std::vector<double>> CreateRing(double outer, float inner, double start,
                                                       double end);
    // ry = -1 means ry = rx.
    static std::vector<double> CreateRoundRect(double width, double height, float rx, float ry);
    int GetPosition(double& x, double& y) const;
    int SetPosition(double x, double y);
    int move(double dx, double dy);
    int GetScale(double& sx, double& sy) const;
    int SetScale(double sx, double sy);
    int Scale(double fx, double fy);
    // In [0, 360).
    double GetRotation() const;
    int SetRotation(double angle);
    int Turn(double delta);
    int setContent(platform::ObjectPtr o)
    {
        content = std::move(o);
        return 0;
    }
    platform::ObjectPtr getContent() const { return content; }
    // Strictly inside a triangle, or on an edge two of its triangles share
    // (the inside of the shape); its outline and corners are outside.
    int InBody(double x, double y, int transformed) const;
    std::shared_ptr<TObject2D> Copy() const;
    int XYToCoords(double& x, double& y, int position, int scale, int rotation) const;
    int CoordsToXY(double& x, double& y, int position, int scale, int rotation) const;
    int XYToCoordsF(float& x, float& y, int position, int scale, int rotation) const;
    int CoordsToXYF(float& x, float& y, int position, int scale, int rotation) const;

    static int _InTriangle(double px, double py, double x1, double y1, double x2, double y2,
                           double x3, double y3, double unused = 0);
    // The angle between two undirected directions.
    static double _AngleDif(double a, double b);
    // Strict: rectangles that only touch do not overlap.
    static int _RectsOverlap(double x1, double y1, double w1, double h1, double x2, double y2,
                             double w2, double h2);
    static int _InRect(double px, double py, double rx, double ry, double w, double h);

private:
    // 1 when a corner of one of other's triangles lies in this shape.
    int dotsInside(const TObject2D& other, int transformed) const;
    struct KeptTriangles {
        bool made = false;
        std::vector<double> shape;  // what TBody::appendShape gave for them
        std::vector<XYTriangle> triangles;
        bool boxed = false;          // box holds every point InBody may find inside
        std::array<float, 4> box{};  // min x, min y, max x, max y
    };
    // getXYTriangles as it stands, made anew only when the body's numbers
    // differ from those the kept triangles were made of.
    const KeptTriangles& keptTriangles(int transformed) const;

    // [0] local, [1] world coordinates.
    mutable std::array<KeptTriangles, 2> kept_;
};

using TObject2DPtr = std::shared_ptr<TObject2D>;
