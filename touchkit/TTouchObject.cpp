/*
 * Carries out touch objects: the class-wide list in State() is the z-order, and Create and Copy
 * append to it, so new objects start in front. Each frame the class-level Update first advances
 * every object through _Update, which drags, pinches and turns it from its held points or lets it
 * glide on with inertia, then hands each new, unclaimed point to an object under it. Taking a
 * point brings an object to the front, and _Update ends by dropping held points whose contact has
 * ended. Shape, position, scale and rotation calls forward to Object2D.
 */
#include "touchkit/TTouchObject.h"

#include <algorithm>
#include <cmath>

#include "touchkit/TVector.h"

namespace {

// Narrows the double coordinates from TObject2D's shape makers to float for callers.
std::vector<float> ToFloats(const std::vector<double>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

}  // namespace

std::shared_ptr<TTouchObject> TTouchObject::self()
{
    return std::static_pointer_cast<TTouchObject>(shared_from_this());
}

int TTouchObject::setActive(int active)
{
    // Negative values become 0 and values above 1 become 1, so 5 turns into 1 and -3 into 0.
    bActive = std::clamp(active, 0, 1);
    return 0;
}

TTouchObjectPtr TTouchObject::Create(int move, int scale, int rotation, int overlap)
{
    auto o = std::make_shared<TTouchObject>();
    o->move = move;
    o->Scale = scale;
    o->rotation = rotation;
    o->MinScale = 0.5f;
    o->MaxScale = 2.0f;
    o->overlap = overlap;
    // Inertia is read from the class-wide default at creation, so a later SetDefaultInertia leaves
    // existing objects as they are.
    o->inertia = State().defaultInertia;
    State().touchObjects.push_back(o);
    return o;
}

int TTouchObject::SetDefaultInertia(float value)
{
    State().defaultInertia = value;
    return 0;
}

int TTouchObject::StopAllMovements()
{
    for (const TTouchObjectPtr& o : State().touchObjects) {
        // With no points held, the next _Update takes the inertia branch, so an object glides on
        // with its last change rather than stopping dead.
        if (o) o->TouchPoint.clear();
    }
    return 0;
}

int TTouchObject::Update(const std::vector<TTouchPointPtr>& points, float delta)
{
    // A copy: objects removed or reordered during the pass are harmless, and
    // objects created during it wait for the next frame.
    const std::vector<TTouchObjectPtr> objects = State().touchObjects;
    // Every object advances before any new point is assigned, so a point handed out this frame
    // first moves its object in the next frame.
    for (const TTouchObjectPtr& o : objects) {
        if (o) o->_Update(delta);
    }
    for (const TTouchPointPtr& p : points) {
        // A new point that has already ended was pressed and released between
        // two frames (a touchpad tap-to-click): it is handed out all the same,
        // so its object holds it for one update and the press is not lost.
        if (!p || p->FlagNew() == 0 || p->getContent()) continue;
        std::vector<TTouchObjectPtr> candidates;
        TTouchObjectPtr fallback;
        // The z-order is copied again for each point because a point taken earlier in this loop
        // reorders the list through SetInFront.
        const std::vector<TTouchObjectPtr> zOrder = State().touchObjects;
        for (const TTouchObjectPtr& o : zOrder) {
            if (!o || o->bActive == 0 || !o->Object2D) continue;
            if (o->Object2D->InBody(p->x, p->y, 1) == 0) continue;
            if (o->overlap != 0) {
                candidates.push_back(o);
            } else {
                // Later entries overwrite earlier ones, so fallback ends as the frontmost hit
                // object without overlap, while candidates collect back to front.
                fallback = o;
            }
        }
        bool taken = false;
        // Candidates are tried from the front; one whose maxtouchpoints limit is full returns 0
        // and the next one back is tried. With A behind B, both hit and B full, A takes the point.
        for (auto it = candidates.rbegin(); it != candidates.rend() && !taken; ++it) {
            taken = (*it)->_RegTouchPoint(p) != 0;
        }
        // Objects without overlap get the point only when no overlap object took it; if the
        // fallback also refuses, the point stays unassigned.
        if (!taken && fallback) fallback->_RegTouchPoint(p);
    }
    return 0;
}

TTouchObjectPtr TTouchObject::getTouchObjectAtPos(float x, float y)
{
    TTouchObjectPtr topOverlap;
    TTouchObjectPtr topOther;
    for (const TTouchObjectPtr& o : State().touchObjects) {
        if (!o || o->bActive == 0 || !o->Object2D) continue;
        if (o->Object2D->InBody(x, y, 1) == 0) continue;
        if (o->overlap != 0) {
            topOverlap = o;
        } else {
            topOther = o;
        }
    }
    // The same pick Update makes, except that touch point limits are not checked here.
    return topOverlap ? topOverlap : topOther;
}

int TTouchObject::remove()
{
    // Erases every entry that points to this object; the object keeps the points it holds.
    std::erase_if(State().touchObjects,
                  [this](const TTouchObjectPtr& o) { return o.get() == this; });
    return 0;
}

std::vector<float> TTouchObject::addRect(float width, float height, float border)
{
    // The border is added on both sides: width 100 with border 5 gives a rectangle 110 wide.
    const std::vector<double> xy =
        TObject2D::CreateRect(width + 2.0 * border, height + 2.0 * border);
    Object2D->AddPolygon(xy);
    return ToFloats(xy);
}

std::vector<float> TTouchObject::addCircle(float radius)
{
    const std::vector<double> xy = TObject2D::CreateCircle(radius);
    Object2D->AddPolygon(xy);
    return ToFloats(xy);
}

std::vector<float> TTouchObject::addRoundRect(float width, float height, float cornerWidth,
                                              float cornerHeight)
{
    const std::vector<double> xy =
        TObject2D::CreateRoundRect(width, height, cornerWidth, cornerHeight);
    Object2D->AddPolygon(xy);
    return ToFloats(xy);
}

float TTouchObject::GetXSpeed(int factor) const
{
    // A non-zero factor overrides the move flag; with factor 0 and move 0 the result is 0. With
    // xchange 3 and move 1 it is 3.
    return xchange * static_cast<float>(factor != 0 ? factor : move);
}

float TTouchObject::GetYSpeed(int factor) const
{
    return ychange * static_cast<float>(factor != 0 ? factor : move);
}

float TTouchObject::GetRotationSpeed(int factor) const
{
    return rotationchange * static_cast<float>(factor != 0 ? factor : rotation);
}

float TTouchObject::GetXScaleSpeed(int factor) const
{
    const float f = static_cast<float>(factor != 0 ? factor : Scale);
    // Blends the factor toward 1: with xscalechange 1.2, f 1 gives 1.2 and f 0 gives 1.
    return xscalechange * f + 1 - f;
}

float TTouchObject::GetYScaleSpeed(int factor) const
{
    const float f = static_cast<float>(factor != 0 ? factor : Scale);
    return yscalechange * f + 1 - f;
}

int TTouchObject::SetMinScale(float value)
{
    MinScale = value;
    return 0;
}

int TTouchObject::SetMaxScale(float value)
{
    MaxScale = value;
    return 0;
}

int TTouchObject::ActivateMove()
{
    move = 1;
    return 0;
}
int TTouchObject::DeactivateMove()
{
    move = 0;
    return 0;
}
int TTouchObject::ActivateScale()
{
    Scale = 1;
    return 0;
}
int TTouchObject::DeactivateScale()
{
    Scale = 0;
    return 0;
}
int TTouchObject::ActivateRotation()
{
    rotation = 1;
    return 0;
}
int TTouchObject::DeactivateRotation()
{
    rotation = 0;
    return 0;
}

TPolygonPtr TTouchObject::AddTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return Object2D->AddTriangle(x1, y1, x2, y2, x3, y3);
}

TPolygonPtr TTouchObject::AddPolygon(const std::vector<float>& xy)
{
    return Object2D->AddPolygonF(xy);
}

std::vector<std::vector<float>> TTouchObject::getTriangles(int flag) const
{
    return Object2D->getXYTrianglesF(flag);
}

std::vector<TPolygonPtr> TTouchObject::GetPolygons() const
{
    return Object2D->GetPolygons(1);
}

std::vector<float> TTouchObject::GetPolygon(int flag) const
{
    std::vector<float> xy;
    // Flattens every triangle into x, y pairs and skips null vertices, so two full triangles give
    // 12 floats.
    for (const TPolygon::Triangle& t : Object2D->getTriangles(flag)) {
        for (const TVectorPtr& v : t) {
            if (!v) continue;
            xy.push_back(static_cast<float>(v->GetX()));
            xy.push_back(static_cast<float>(v->GetY()));
        }
    }
    return xy;
}

int TTouchObject::SetPosition(double x, double y)
{
    return Object2D->SetPosition(x, y);
}

int TTouchObject::Translate(double dx, double dy)
{
    return Object2D->move(dx, dy);
}

int TTouchObject::GetPosition(double& x, double& y) const
{
    return Object2D->GetPosition(x, y);
}

double TTouchObject::GetX() const
{
    return Object2D->GetX();
}

double TTouchObject::GetY() const
{
    return Object2D->GetY();
}

int TTouchObject::SetScale(double sx, double sy)
{
    return Object2D->SetScale(sx, sy);
}

int TTouchObject::GetScale(double& sx, double& sy) const
{
    return Object2D->GetScale(sx, sy);
}

int TTouchObject::SetRotation(double angle)
{
    return Object2D->SetRotation(angle);
}

int TTouchObject::Turn(double delta)
{
    return Object2D->Turn(delta);
}

double TTouchObject::GetRotation() const
{
    return Object2D->GetRotation();
}

TTouchObjectPtr TTouchObject::Copy() const
{
    // Create places the copy in front and gives it the default inertia, which is then overwritten
    // below; held points are not copied.
    TTouchObjectPtr c = Create(move, Scale, rotation, overlap);
    c->Object2D = Object2D->Copy();
    c->MinScale = MinScale;
    c->MaxScale = MaxScale;
    c->xchange = xchange;
    c->ychange = ychange;
    c->rotationchange = rotationchange;
    c->xscalechange = xscalechange;
    c->yscalechange = yscalechange;
    c->inertia = inertia;
    c->maxtouchpoints = maxtouchpoints;
    // Both objects now point to the same owner.
    c->content = content;
    c->bActive = bActive;
    return c;
}

// Only objects in the list are reordered: a removed object stays out of it.
int TTouchObject::SetInFront()
{
    TTouchObjectPtr me = self();
    // std::erase returns the number removed; 0 means the object is not in the list, and nothing is
    // added.
    if (std::erase(State().touchObjects, me) == 0) return 0;
    State().touchObjects.push_back(me);
    return 0;
}

int TTouchObject::SetInBack()
{
    TTouchObjectPtr me = self();
    if (std::erase(State().touchObjects, me) == 0) return 0;
    State().touchObjects.insert(State().touchObjects.begin(), me);
    return 0;
}

int TTouchObject::SetInertia(float value)
{
    inertia = value;
    return 0;
}

int TTouchObject::StopInertia()
{
    xchange = ychange = rotationchange = 0;
    xscalechange = yscalechange = 1;
    return 0;
}

int TTouchObject::Stop()
{
    TouchPoint.clear();
    return 0;
}

int TTouchObject::OnMove(int factor) const
{
    // 1 as soon as any speed differs from its neutral value (0 for motion, 1 for scale) under the
    // given factor.
    return GetXSpeed(factor) != 0 || GetYSpeed(factor) != 0 || GetRotationSpeed(factor) != 0 ||
                   GetXScaleSpeed(factor) != 1 || GetYScaleSpeed(factor) != 1
               ? 1
               : 0;
}

int TTouchObject::_Update(float delta)
{
    if (TouchPoint.empty()) {
        if (inertia != 0) {
            _MoveInertia(delta);
            _RotationInertia(delta);
            _ScaleInertia(delta);
        } else {
            StopInertia();
        }
    } else if (TouchPoint[0]) {
        const TTouchPoint& p0 = *TouchPoint[0];
        // Only the leading point drives the drag: its movement since the previous frame.
        const float dx = p0.x - p0.lastx;
        const float dy = p0.y - p0.lasty;
        if (move != 0) Object2D->move(dx, dy);
        xchange = dx;
        ychange = dy;

        if (TouchPoint.size() >= 2 && TouchPoint[1]) {
            const TTouchPoint& p1 = *TouchPoint[1];
            TVectorPtr a = TVector::Create2v(p1.lastx - p0.lastx, p1.lasty - p0.lasty);
            TVectorPtr b = TVector::Create2v(p1.x - p0.x, p1.y - p0.y);
            const double lengthA = a->GetLength();
            const double lengthB = b->GetLength();
            // When the fingers were on the same spot last frame lengthA is 0, and the resulting
            // infinity or NaN is caught by the isfinite test.
            double ratio = lengthB / lengthA;
            // Fingers closer than 10 pixels never scale.
            if (!std::isfinite(ratio) || lengthB < 10) ratio = 1;
            const double turn = b->getAngle(0) - a->getAngle(0);

            double ox = 0;
            double oy = 0;
            // Converts the point (0, 0) with XYToCoords; its offset from the leading finger's last
            // position is the arm that gets scaled and turned.
            Object2D->XYToCoords(ox, oy, 1, 1, 1);
            const double cx = ox - p0.lastx;
            const double cy = oy - p0.lasty;
            // Scale and turn about the leading finger instead of the shape's own origin.
            TVectorPtr c = TVector::Create2v(cx, cy);
            // Scaling and turning the arm, then taking its difference ex, ey, keeps the finger as
            // the fixed point. With the origin 10 px right of the finger and ratio 2, the arm
            // grows to 20, so ex is 10 and the origin shifts 10 further right.
            c->ChangeLength(ratio);
            c->MoveAngle(0, turn);
            const double ex = c->GetX() - cx;
            const double ey = c->GetY() - cy;

            if (Scale != 0) _Scale(static_cast<float>(ratio), static_cast<float>(ratio));
            if (rotation != 0) Object2D->Turn(turn);
            // The correction is applied only when moving is allowed; otherwise the shape scales
            // and turns about its own origin.
            if (move != 0) Object2D->move(ex, ey);
            xscalechange = yscalechange = static_cast<float>(ratio);
            rotationchange = static_cast<float>(turn);
            // The recorded change includes the correction, so inertia carries on the combined
            // motion.
            xchange = static_cast<float>(dx + ex);
            ychange = static_cast<float>(dy + ey);
        }
    }
    // With null, no point is ended here: only held points whose Active is already 0 are dropped,
    // after they have moved the object one last time.
    _RemoveTouchPoint(nullptr);
    return 0;
}

int TTouchObject::_MoveInertia(float delta)
{
    // inertia to the power of delta: with inertia 0.9 the changes shrink by 10% per frame at delta
    // 1, and to 0.81 at delta 2.
    const float k = std::pow(inertia, delta);
    xchange *= k;
    ychange *= k;
    if (move != 0) Translate(xchange, ychange);
    return 0;
}

int TTouchObject::_RotationInertia(float delta)
{
    const float k = std::pow(inertia, delta);
    rotationchange *= k;
    if (rotation != 0) Turn(rotationchange);
    return 0;
}

int TTouchObject::_ScaleInertia(float delta)
{
    const float k = std::pow(inertia, delta);
    // The distance from 1 decays: a scale change of 1.2 with k 0.9 becomes 1.18.
    xscalechange = (xscalechange - 1) * k + 1;
    yscalechange = (yscalechange - 1) * k + 1;
    if (Scale != 0) _Scale(xscalechange, yscalechange);
    return 0;
}

int TTouchObject::_Scale(float fx, float fy)
{
    double sx = 1;
    double sy = 1;
    Object2D->GetScale(sx, sy);
    sx *= fx;
    sy *= fy;
    // MinScale wins when the bounds cross.
    sx = std::max(std::min(sx, static_cast<double>(MaxScale)), static_cast<double>(MinScale));
    sy = std::max(std::min(sy, static_cast<double>(MaxScale)), static_cast<double>(MinScale));
    Object2D->SetScale(sx, sy);
    return 0;
}

int TTouchObject::_RegTouchPoint(const TTouchPointPtr& point)
{
    // A limit of 0 refuses every point; with a limit of 2 and two points held, a third is refused.
    if (maxtouchpoints >= 0 && static_cast<int>(TouchPoint.size()) >= maxtouchpoints) return 0;
    // Since _RemoveTouchPoint registers the kept points again, every object still holding points
    // moves to the front each frame, in the order the objects are updated.
    SetInFront();
    TouchPoint.push_back(point);
    return 1;
}

int TTouchObject::_RemoveTouchPoint(const TTouchPointPtr& point)
{
    if (point) point->Active = 0;
    // The active points are registered again in their old order, so entry 0 stays the leader; the
    // limit check runs again, so a lowered maxtouchpoints drops the extra points.
    const std::vector<TTouchPointPtr> old = std::move(TouchPoint);
    TouchPoint.clear();
    for (const TTouchPointPtr& p : old) {
        if (p && p->Active != 0) _RegTouchPoint(p);
    }
    return 0;
}
