#pragma once

#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TObject2D.h"
#include "touchkit/TTouchPoint.h"

// A shape on the screen that fingers can grab: one finger drags it, two pinch
// it larger or smaller and turn it, and when let go it can glide on with
// inertia. Every touch object sits in one class-wide list whose order is the
// z-order (the last entry is the topmost); the class-level Update advances
// them all once per frame and hands each new touch point to the object under it.
class TTouchObject : public platform::Object {
public:
    // Movement, turn and scale factor of the last update; inertia continues them.
    float xchange = 0;
    float ychange = 0;
    float rotationchange = 0;
    float xscalechange = 1;
    float yscalechange = 1;
    TObject2DPtr Object2D = TObject2D::Create();
    // The points the object holds, in the order it took them; entry 0 leads.
    std::vector<TTouchPointPtr> TouchPoint;
    // Whether touches may move, scale, turn the object.
    int move = 0;
    int Scale = 0;
    int rotation = 0;
    float MinScale = 0.5f;
    float MaxScale = 2.0f;
    // 1: gets first pick of touches under it even below other objects.
    int overlap = 0;
    float inertia = 0;
    // Negative: no limit.
    int maxtouchpoints = -1;
    // 0: takes no new points and is not found by position.
    int bActive = 1;

    // Back to front.
    struct ClassState {
        std::vector<std::shared_ptr<TTouchObject>> touchObjects;
        float defaultInertia = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    int setActive(int active);
    int IsActive() const { return bActive; }
    // A new object in front of all others.
    static std::shared_ptr<TTouchObject> Create(int move, int scale, int rotation, int overlap);
    static int SetDefaultInertia(float inertia);
    // Every object lets go of its points (the points themselves are untouched).
    static int StopAllMovements();
    // The per-frame step with the frame's points; the game passes delta 1.
    static int Update(const std::vector<TTouchPointPtr>& points, float delta);
    // The topmost hit overlap object, else the topmost hit other object, else none.
    static std::shared_ptr<TTouchObject> getTouchObjectAtPos(float x, float y);
    int remove();
    // Adds a centred rectangle grown by border on every side; its corners.
    std::vector<float> addRect(float width, float height, float border);
    std::vector<float> addCircle(float radius);
    std::vector<float> addRoundRect(float width, float height, float cornerWidth,
                                    float cornerHeight);
    // Factor 0 means the permission flag.
    float GetXSpeed(int factor) const;
    float GetYSpeed(int factor) const;
    float GetRotationSpeed(int factor) const;
    // The scale factor when scaling counts, else 1.
    float GetXScaleSpeed(int factor) const;
    float GetYScaleSpeed(int factor) const;
    int SetMinScale(float value);
    float GetMinScale() const { return MinScale; }
    int SetMaxScale(float value);
    float GetMaxScale() const { return MaxScale; }
    int ActivateMove();
    int DeactivateMove();
    int MoveActive() const { return move; }
    int ActivateScale();
    int DeactivateScale();
    int ScaleActive() const { return Scale; }
    int ActivateRotation();
    int DeactivateRotation();
    int RotationActive() const { return rotation; }
    TPolygonPtr AddTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
    TPolygonPtr AddPolygon(const std::vector<float>& xy);
    std::vector<std::vector<float>> getTriangles(int flag) const;
    std::vector<TPolygonPtr> GetPolygons() const;
    std::vector<float> GetPolygon(int flag) const;
    int SetPosition(double x, double y);
    int Translate(double dx, double dy);
    int GetPosition(double& x, double& y) const;
    double GetX() const;
    double GetY() const;
    // Direct calls are not clamped.
    int SetScale(double sx, double sy);
    int GetScale(double& sx, double& sy) const;
    int SetRotation(double angle);
    int Turn(double delta);
    double GetRotation() const;
    // A new object in front with a copy of the shape and the same settings; no points.
    std::shared_ptr<TTouchObject> Copy() const;
    int SetInFront();
    int SetInBack();
    // The owner (gadget or tool) using the object; not owned.
    int setContent(const platform::ObjectPtr& o)
    {
        content = o;
        return 0;
    }
    platform::ObjectPtr getContent() const { return content.lock(); }
    std::vector<TTouchPointPtr>& GetTouchPoints() { return TouchPoint; }
    int CountTouchPoints() const { return static_cast<int>(TouchPoint.size()); }
    int SetInertia(float value);
    float GetInertia() const { return inertia; }
    int StopInertia();
    // Lets go of all touch points.
    int Stop();
    int OnMove(int factor) const;
    int _Update(float delta);
    int _MoveInertia(float delta);
    int _RotationInertia(float delta);
    int _ScaleInertia(float delta);
    // Scales the shape, then clamps each factor to MaxScale, then MinScale.
    int _Scale(float fx, float fy);
    // 1 when taken (the object comes to the front), 0 when the limit refuses.
    int _RegTouchPoint(const TTouchPointPtr& point);
    // Ends the given point (if any), then keeps only the active points.
    int _RemoveTouchPoint(const TTouchPointPtr& point);

private:
    std::weak_ptr<platform::Object> content;
    std::shared_ptr<TTouchObject> self();
};

inline TTouchObject::ClassState& TTouchObject::State()
{
    static ClassState state;
    return state;
}

using TTouchObjectPtr = std::shared_ptr<TTouchObject>;
