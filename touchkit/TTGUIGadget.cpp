/*
 * Runs a tree of touch gadgets. Each gadget keeps a place relative to its parent, per-state arrays
 * of touch objects and faces, and a group that holds its children in drawing order; absolute
 * places are sums up the parent chain. Update reads the current touch object and derives down,
 * hit, released and moved flags. It calls EventFunc when any flag changed, follows a drag and then
 * moves every touch object to the gadget's absolute place. A group draws and updates its children
 * in list order, so the last is on top, and TTouchGUI wraps a root gadget that parentless gadgets
 * join.
 */
#include "touchkit/TTGUIGadget.h"

#include <algorithm>

#include "touchkit/TVector.h"

namespace {

// One copy per distinct object of the state array, placed at every index where
// the source holds that very object (so states sharing an object keep sharing).
template <class Ptr, class CopyOf, class Place>
void CopyEachDistinct(const std::vector<Ptr>& source, CopyOf copyOf, Place place)
{
    for (size_t i = 0; i < source.size(); ++i) {
        const Ptr& item = source[i];
        const auto seenBefore = source.begin() + static_cast<std::ptrdiff_t>(i);
        // Skips empty slots and any object already met at an earlier index; for {A, B, A} A is
        // copied once into slots 0 and 2 and B once into slot 1.
        if (!item || std::find(source.begin(), seenBefore, item) != seenBefore) continue;
        const Ptr copy = copyOf(item);
        // Starts at i: no earlier slot can hold the object, or it would have been skipped.
        for (size_t j = i; j < source.size(); ++j) {
            if (source[j] == item) place(copy, static_cast<int>(j));
        }
    }
}

}  // namespace

TTGUIGadgetPtr TTGUIGadget::self()
{
    // Needs this gadget to be owned by a shared_ptr already; Create and Copy use make_shared
    // before anything calls this.
    return std::static_pointer_cast<TTGUIGadget>(shared_from_this());
}

TTGUIGadgetPtr TTGUIGadget::Create(float x, float y, const TTGUIGadgetPtr& parent,
                                   const TTouchObjectPtr& touchObject, const TContentPtr& face)
{
    // The order matters: the children group exists before anything is added to it, SHOW_ is set
    // before SetTouchObject so both slots' touch objects are activated, and the parent is joined
    // last, which shows or hides the gadget to match that parent's group.
    auto g = std::make_shared<TTGUIGadget>();
    g->x = x;
    g->y = y;
    g->children = TTGUIGroup::Create();
    g->SHOW_ = 1;
    g->Enable_ = 1;
    g->SetTouchObject(touchObject, 1, 1);
    g->setContent(face, 1, 1);
    g->setParent(parent);
    return g;
}

int TTGUIGadget::SetInFront(int withParents)
{
    if (withParents != 0) {
        // Ancestors are raised first, from the top down, so each level reaches the end of its own
        // group before this gadget moves within its parent's.
        if (TTGUIGadgetPtr parent = getParent()) parent->SetInFront(withParents);
    }
    return _SetInFront();
}

int TTGUIGadget::move(float dx, float dy)
{
    x += dx;
    y += dy;
    return 0;
}

int TTGUIGadget::moveX(float dx)
{
    x += dx;
    return 0;
}

int TTGUIGadget::moveY(float dy)
{
    y += dy;
    return 0;
}

int TTGUIGadget::setMode(int value)
{
    mode = value;
    return 0;
}

int TTGUIGadget::SetPosition(float px, float py, int absolute)
{
    SetX(px, absolute);
    return SetY(py, absolute);
}

int TTGUIGadget::SetX(float value, int absolute)
{
    TTGUIGadgetPtr parent = getParent();
    // With absolute set, the parent's absolute x is taken off so GetX(1) returns value: a parent
    // at 100 and value 130 give x = 30. Without a parent, absolute has no effect.
    x = absolute != 0 && parent ? value - parent->_getabslx() : value;
    return 0;
}

int TTGUIGadget::SetY(float value, int absolute)
{
    TTGUIGadgetPtr parent = getParent();
    y = absolute != 0 && parent ? value - parent->_getabsly() : value;
    return 0;
}

int TTGUIGadget::GetPosition(float& px, float& py, int absolute) const
{
    px = GetX(absolute);
    py = GetY(absolute);
    return 0;
}

float TTGUIGadget::GetX(int absolute) const
{
    return absolute != 0 ? _getabslx() : x;
}

float TTGUIGadget::GetY(int absolute) const
{
    return absolute != 0 ? _getabsly() : y;
}

int TTGUIGadget::Draw()
{
    if (SHOW_ != 0) {
        // SHOW_ hides only this gadget's own face; the children are drawn through their group,
        // which has its own flag, and after the face, so they lie above it.
        if (TContentPtr face = getCurrentContent()) face->Draw(_getabslx(), _getabsly());
    }
    if (children) children->Draw();
    return 0;
}

int TTGUIGadget::Update()
{
    // A callback may take this gadget out of its parent, which may hold the
    // last reference to it.
    const TTGUIGadgetPtr keep = self();
    const TTouchObjectPtr t = getCurrentTouchObject();
    if (Enable_ != 0 && t) {
        const int oldDown = down;
        const int oldHit = hit;
        const int oldReleased = released;
        const int oldMoved = moved;
        float ax = _getabslx();
        float ay = _getabsly();
        // down is 1 while any touch point exists. hit is 1 only when down rises with no hit
        // pending: on a first touch, oldDown 0 and oldHit 0 give hit 1, and on the next update
        // oldDown 1 gives 0. released lasts one update after the touch ends.
        down = t->CountTouchPoints() > 0 ? 1 : 0;
        hit = down == 1 && oldDown == 0 && oldHit == 0 ? 1 : 0;
        released = down == 0 && oldDown == 1 ? 1 : 0;
        // A drag is detected from the speed of the first touch point; the touch object's own place
        // then becomes the gadget's absolute place.
        if (t->GetXSpeed(0) != 0 || t->GetYSpeed(0) != 0) {
            // The gadget follows its dragged touch object.
            moved = 1;
            ax = static_cast<float>(t->GetX());
            ay = static_cast<float>(t->GetY());
        } else {
            moved = 0;
        }
        // EventFunc runs only on updates where one of the four flags differs from the last update;
        // a steady hold gets no call after the update where hit falls back to 0.
        if (down != oldDown || hit != oldHit || released != oldReleased || moved != oldMoved) {
            event = 1;
            if (EventFunc) {
                EventFunc(this);
                // Touch objects are re-activated or deactivated after the callback, which may have
                // changed SHOW_ or the touch objects.
                _updateActiveTouchObjects();
            }
        } else {
            event = 0;
        }
        // Only a dragged gadget changes place: setting the absolute place it
        // already has would round its place relative to the parent a little
        // every update (121.6 under 460.8 drifts to 121.60025), which a saved
        // layout then shows as moved.
        if (moved != 0) SetPosition(ax, ay, 1);
        _updateTOP();
    }
    // Children are updated even when this gadget is disabled or has no touch object; only their
    // group's Enable_ stops them.
    if (children) children->Update();
    return 0;
}

int TTGUIGadget::SetTouchObject(const TTouchObjectPtr& touchObject, int state0, int state1)
{
    // The same touch object may fill both state slots; Copy then copies it once for both.
    if (state0 != 0) _addtouchobject(touchObject, 0);
    if (state1 != 0) _addtouchobject(touchObject, 1);
    return _updateActiveTouchObjects();
}

int TTGUIGadget::SetMoreTouchObjects(const TTouchObjectPtr& touchObject,
                                     const std::vector<int>& indexes)
{
    _addtouchobjects(touchObject, indexes);
    return _updateActiveTouchObjects();
}

int TTGUIGadget::setContent(const TContentPtr& face, int state0, int state1)
{
    if (state0 != 0) _addcontent(face, 0);
    if (state1 != 0) _addcontent(face, 1);
    return 0;
}

int TTGUIGadget::SetMoreContents(const TContentPtr& face, const std::vector<int>& indexes)
{
    return _addcontents(face, indexes);
}

int TTGUIGadget::addChildren(const std::vector<TTGUIGadgetPtr>& list)
{
    for (const TTGUIGadgetPtr& g : list) {
        // Each child leaves its old parent first; null entries are skipped.
        if (g) g->setParent(self());
    }
    return 0;
}

int TTGUIGadget::setParent(const TTGUIGadgetPtr& parent)
{
    // Detaching first keeps the gadget out of two groups at once; setting the same parent again
    // moves it to the end of that group, on top.
    _releaseparent();
    return _setparent(parent);
}

int TTGUIGadget::SHOW()
{
    SHOW_ = 1;
    // Only this gadget's flag and touch objects change; its children's group keeps its own flag.
    return _updateActiveTouchObjects();
}

int TTGUIGadget::HIDE()
{
    SHOW_ = 0;
    return _updateActiveTouchObjects();
}

int TTGUIGadget::Enable()
{
    Enable_ = 1;
    return _updateActiveTouchObjects();
}

int TTGUIGadget::Disable()
{
    // Touch objects stay active; Update just stops reading them while Enable_ is 0.
    Enable_ = 0;
    return 0;
}

int TTGUIGadget::showChildren()
{
    return children ? children->SHOW() : 0;
}

int TTGUIGadget::hideChildren()
{
    return children ? children->HIDE() : 0;
}

int TTGUIGadget::EnableChildren()
{
    return children ? children->Enable() : 0;
}

int TTGUIGadget::DisableChildren()
{
    return children ? children->Disable() : 0;
}

TTGUIGadgetPtr TTGUIGadget::Copy(const TTGUIGadgetPtr& parent, int withChildren,
                                 int withContents) const
{
    auto g = std::make_shared<TTGUIGadget>();
    g->x = x;
    g->y = y;
    // TTGUIGroup::Copy carries only the group's flags; the children come from CopyChilds below or
    // not at all.
    g->children = children ? children->Copy() : TTGUIGroup::Create();
    // Attached first: joining a group shows or hides the new child with its
    // siblings, and the copy is to end up shown and enabled as the source is.
    g->setParent(parent);
    g->mode = mode;
    g->down = down;
    g->hit = hit;
    g->released = released;
    g->moved = moved;
    g->event = event;
    g->State = State;
    g->SHOW_ = SHOW_;
    g->Enable_ = Enable_;

    // Touch objects are always copied, whatever withContents says; empty slots after the last
    // filled one are not recreated, and _updateActiveTouchObjects is not called for them here.
    CopyEachDistinct(
        touchobject, [](const TTouchObjectPtr& t) { return t->Copy(); },
        [&g](const TTouchObjectPtr& copy, int index) { g->_addtouchobject(copy, index); });
    if (withContents == 0) {
        // This shares the very content array when the source has one, so a face set later on
        // either gadget through _addcontent appears on both.
        g->content = content;
    } else if (content) {
        CopyEachDistinct(
            *content, [](const TContentPtr& c) { return c->Copy(); },
            [&g](const TContentPtr& copy, int index) { g->_addcontent(copy, index); });
    }
    if (withChildren != 0 && children) {
        // Each child copy joins g through its own setParent, and withChildren passes down, so the
        // whole subtree is copied.
        g->children->CopyChilds(children, g, withChildren, withContents);
    }
    return g;
}

int TTGUIGadget::remove()
{
    // keep holds this gadget alive after the parent's group drops it.
    const TTGUIGadgetPtr keep = self();
    if (TTGUIGadgetPtr parent = getParent()) parent->_removechild(keep);
    for (const TTouchObjectPtr& t : touchobject) {
        if (t) t->remove();
    }
    touchobject.clear();
    if (children) {
        // Snapshot: each child's remove takes it out of this list while it is walked.
        const std::vector<TTGUIGadgetPtr> snapshot = children->children;
        for (const TTGUIGadgetPtr& child : snapshot) {
            if (child) child->remove();
        }
    }
    return 0;
}

int TTGUIGadget::DefaultEventAction(TTGUIGadget* gadget)
{
    if (!gadget) return 0;
    // Mode 0 follows the finger, mode 1 toggles on each hit (State 0 with hit 1 becomes 1), and
    // modes 2 and 3 force 0 or 1; any other mode leaves State as it is.
    switch (gadget->mode) {
        case 0:
            gadget->State = gadget->down;
            break;
        case 1:
            if (gadget->hit == 1) gadget->State = 1 - gadget->State;
            break;
        case 2:
            gadget->State = 0;
            break;
        case 3:
            gadget->State = 1;
            break;
        default:
            break;
    }
    // The gadget and all its ancestors are then raised to the front.
    gadget->SetInFront(1);
    return 0;
}

int TTGUIGadget::_updateActiveTouchObjects()
{
    // Only SHOW_ decides; Enable_ plays no part.
    return SHOW_ != 0 ? _activateTouchObjects() : _deactivateTouchObjects();
}

int TTGUIGadget::_activateTouchObjects()
{
    for (const TTouchObjectPtr& t : touchobject) {
        if (t) t->setActive(1);
    }
    return 0;
}

int TTGUIGadget::_deactivateTouchObjects()
{
    for (const TTouchObjectPtr& t : touchobject) {
        if (t) t->setActive(0);
    }
    return 0;
}

int TTGUIGadget::_SetInFront()
{
    if (TTGUIGadgetPtr parent = getParent()) {
        // The end of the group's list is drawn last, so on top, and updated last.
        if (parent->children) parent->children->setChildInFront(self());
    }
    if (TTouchObjectPtr t = getCurrentTouchObject()) t->SetInFront();
    return 0;
}

int TTGUIGadget::_updateTOP()
{
    // Every state's touch object, current or not, is moved to the absolute place; the current one
    // is raised once more at the end, so it lies above the others.
    const float ax = _getabslx();
    const float ay = _getabsly();
    for (const TTouchObjectPtr& t : touchobject) {
        if (!t) continue;
        t->SetPosition(ax, ay);
        t->SetInFront();
    }
    if (TTouchObjectPtr t = getCurrentTouchObject()) t->SetInFront();
    return 0;
}

TTouchObjectPtr TTGUIGadget::_getTouchObjectAtIndex(int index) const
{
    // Out-of-range indexes, negative ones included, give null.
    if (index < 0 || static_cast<size_t>(index) >= touchobject.size()) return nullptr;
    return touchobject[static_cast<size_t>(index)];
}

TContentPtr TTGUIGadget::_getContentAtIndex(int index) const
{
    if (!content || index < 0 || static_cast<size_t>(index) >= content->size()) return nullptr;
    return (*content)[static_cast<size_t>(index)];
}

float TTGUIGadget::_getabslx() const
{
    float sum = x;
    // Adds each ancestor's x: root 0, parent 100 and gadget 30 give 130. Parent links must not
    // form a loop, or this never ends.
    for (TTGUIGadgetPtr p = getParent(); p; p = p->getParent()) sum += p->x;
    return sum;
}

float TTGUIGadget::_getabsly() const
{
    float sum = y;
    for (TTGUIGadgetPtr p = getParent(); p; p = p->getParent()) sum += p->y;
    return sum;
}

int TTGUIGadget::_addtouchobjects(const TTouchObjectPtr& touchObject,
                                  const std::vector<int>& indexes)
{
    for (int i : indexes) _addtouchobject(touchObject, i);
    return 0;
}

int TTGUIGadget::_addcontents(const TContentPtr& face, const std::vector<int>& indexes)
{
    for (int i : indexes) _addcontent(face, i);
    return 0;
}

int TTGUIGadget::_addtouchobject(const TTouchObjectPtr& touchObject, int index)
{
    if (index < 0) return 0;
    // Grows with empty slots: index 3 on an empty array gives four slots, 0 to 2 null.
    if (touchobject.size() <= static_cast<size_t>(index)) {
        touchobject.resize(static_cast<size_t>(index) + 1);
    }
    touchobject[static_cast<size_t>(index)] = touchObject;
    return 0;
}

int TTGUIGadget::_addcontent(const TContentPtr& face, int index)
{
    if (index < 0) return 0;
    // The array is made on first use, so a gadget that never got a face has none.
    if (!content) content = std::make_shared<ContentArray>();
    if (content->size() <= static_cast<size_t>(index)) {
        content->resize(static_cast<size_t>(index) + 1);
    }
    (*content)[static_cast<size_t>(index)] = face;
    return 0;
}

int TTGUIGadget::_setparent(const TTGUIGadgetPtr& parent)
{
    Parent = parent;
    // Joining the group re-applies its SHOW_ to all of its children, this one included.
    if (parent) parent->_addchild(self());
    return 0;
}

int TTGUIGadget::_releaseparent()
{
    if (TTGUIGadgetPtr parent = getParent()) {
        parent->_removechild(self());
        Parent.reset();
    }
    return 0;
}

int TTGUIGadget::_addchild(const TTGUIGadgetPtr& gadget)
{
    // With no children group the gadget keeps its Parent link but is not listed, so the parent
    // neither draws nor updates it.
    return children ? children->addChild(gadget) : 0;
}

int TTGUIGadget::_removechild(const TTGUIGadgetPtr& gadget)
{
    return children ? children->removeChild(gadget) : 0;
}

std::shared_ptr<TTGUIGroup> TTGUIGroup::Create()
{
    auto g = std::make_shared<TTGUIGroup>();
    g->SHOW_ = 1;
    g->Enable_ = 1;
    return g;
}

int TTGUIGroup::SortAsCircle(float radius, float start, float span)
{
    if (children.empty()) return 0;
    // The step divides the span by all entries, nulls included, but advances only on non-null
    // ones: four children over 360 from 0 sit at 0, 90, 180 and 270, relative to the owning
    // gadget.
    const float step = span / static_cast<float>(children.size());
    float a = start;
    for (const TTGUIGadgetPtr& g : children) {
        if (!g) continue;
        g->x = static_cast<float>(radius * CosDeg(a));
        g->y = static_cast<float>(radius * SinDeg(a));
        a += step;
    }
    return 0;
}

int TTGUIGroup::MoveAsCircle(float turn, float radius)
{
    for (const TTGUIGadgetPtr& g : children) {
        if (!g) continue;
        const double angle = TVector::_Get2DAngle(g->x, g->y) + turn;
        // A radius of 0 keeps each child's own distance from the origin; any other radius puts
        // every child at that distance.
        const double distance = radius != 0 ? radius : TVector::_Get2DLength(g->x, g->y);
        double nx = 0;
        double ny = 0;
        TVector::_Get2DPos(angle, distance, nx, ny);
        g->x = static_cast<float>(nx);
        g->y = static_cast<float>(ny);
    }
    return 0;
}

int TTGUIGroup::Draw()
{
    return SHOW_ != 0 ? _Draw() : 0;
}

int TTGUIGroup::Update()
{
    // The group's Enable_ gates the whole subtree below it; Enable and Disable do not pass down to
    // the children.
    return Enable_ != 0 ? _Update() : 0;
}

int TTGUIGroup::SHOW()
{
    SHOW_ = 1;
    // Calls SHOW or HIDE on every child, which changes only that child's own flag and touch
    // objects, not its children's group.
    return _updateActiveChildren();
}

int TTGUIGroup::HIDE()
{
    SHOW_ = 0;
    return _updateActiveChildren();
}

int TTGUIGroup::Enable()
{
    Enable_ = 1;
    return 0;
}

int TTGUIGroup::Disable()
{
    Enable_ = 0;
    return 0;
}

int TTGUIGroup::setChildInFront(const TTGUIGadgetPtr& gadget)
{
    // Removes every occurrence and appends one, so duplicates collapse and an unlisted gadget is
    // added.
    std::erase(children, gadget);
    children.push_back(gadget);
    return 0;
}

int TTGUIGroup::addChildFirst(const TTGUIGadgetPtr& gadget)
{
    // Listed first, so drawn first, under its siblings.
    children.insert(children.begin(), gadget);
    return _updateActiveChildren();
}

int TTGUIGroup::addChild(const TTGUIGadgetPtr& gadget)
{
    children.push_back(gadget);
    // No duplicate check; the group's SHOW_ is re-applied to every child, so a child hidden on its
    // own under a shown group is shown again when a sibling joins.
    return _updateActiveChildren();
}

int TTGUIGroup::removeChild(const TTGUIGadgetPtr& gadget)
{
    std::erase(children, gadget);
    return 0;
}

std::shared_ptr<TTGUIGroup> TTGUIGroup::Copy() const
{
    auto g = std::make_shared<TTGUIGroup>();
    g->SHOW_ = SHOW_;
    g->Enable_ = Enable_;
    return g;
}

int TTGUIGroup::CopyChilds(const std::shared_ptr<TTGUIGroup>& source,
                           const TTGUIGadgetPtr& newParent, int withChildren, int withContents)
{
    if (!source) return 0;
    // Each copy is kept only by the group of newParent that it joins inside Copy.
    const std::vector<TTGUIGadgetPtr> snapshot = source->children;
    for (const TTGUIGadgetPtr& child : snapshot) {
        if (child) child->Copy(newParent, withChildren, withContents);
    }
    return 0;
}

TTGUIGadgetPtr TTGUIGroup::getChildren(int index) const
{
    // Null outside 0 to CountChildren() - 1.
    if (index < 0 || index >= CountChildren()) return nullptr;
    return children[static_cast<size_t>(index)];
}

int TTGUIGroup::_updateActiveChildren()
{
    const std::vector<TTGUIGadgetPtr> snapshot = children;
    for (const TTGUIGadgetPtr& g : snapshot) {
        if (!g) continue;
        if (SHOW_ != 0) {
            g->SHOW();
        } else {
            g->HIDE();
        }
    }
    return 0;
}

int TTGUIGroup::_Draw()
{
    // Walk a snapshot: drawing callbacks may change the tree.
    const std::vector<TTGUIGadgetPtr> snapshot = children;
    for (const TTGUIGadgetPtr& g : snapshot) {
        if (g) g->Draw();
    }
    return 0;
}

int TTGUIGroup::_Update()
{
    // Walk a snapshot: event callbacks reorder the list (SetInFront) and add
    // or remove gadgets while it is walked.
    const std::vector<TTGUIGadgetPtr> snapshot = children;
    for (const TTGUIGadgetPtr& g : snapshot) {
        if (g) g->Update();
    }
    return 0;
}

std::shared_ptr<TTouchGUI> TTouchGUI::Create()
{
    auto gui = std::make_shared<TTouchGUI>();
    // The root has no parent, touch object or face; gadgets made without a parent join it.
    gui->root = TTGUIGadget::Create(0, 0, nullptr, nullptr, nullptr);
    return gui;
}

TTGUIGadgetPtr TTouchGUI::NewGadget(float x, float y, const TTGUIGadgetPtr& parent,
                                    const TTouchObjectPtr& touchObject, const TContentPtr& face)
{
    return TTGUIGadget::Create(x, y, parent ? parent : root, touchObject, face);
}

TTGUIGadgetPtr TTouchGUI::NewShape(float x, float y, const TObject2DPtr& shape,
                                   const TTGUIGadgetPtr& parent)
{
    // The touch object gets shape->Copy() while the face is loaded from shape itself; shape must
    // not be null.
    TTouchObjectPtr touchObject = TTouchObject::Create(1, 1, 1, 1);
    touchObject->Object2D = shape->Copy();
    return NewGadget(x, y, parent, touchObject, TC2DObject::Load(shape));
}

TTGUIGadgetPtr TTouchGUI::NewRect(float x, float y, float width, float height,
                                  const TTGUIGadgetPtr& parent)
{
    TObject2DPtr shape = TObject2D::Create();
    shape->addRect(width, height);
    return NewShape(x, y, shape, parent);
}

TTGUIGadgetPtr TTouchGUI::NewCircle(float x, float y, float radius, const TTGUIGadgetPtr& parent)
{
    TObject2DPtr shape = TObject2D::Create();
    shape->addCircle(radius);
    return NewShape(x, y, shape, parent);
}

TTGUIGadgetPtr TTouchGUI::NewRoundRect(float x, float y, float width, float height,
                                       float cornerWidth, float cornerHeight,
                                       const TTGUIGadgetPtr& parent)
{
    TObject2DPtr shape = TObject2D::Create();
    shape->addRoundRect(width, height, cornerWidth, cornerHeight);
    return NewShape(x, y, shape, parent);
}

int TTouchGUI::Draw()
{
    return root ? root->Draw() : 0;
}

int TTouchGUI::Update()
{
    return root ? root->Update() : 0;
}

int TTouchGUI::isShowed() const
{
    return root ? root->isShowed() : 0;
}

int TTouchGUI::SHOW()
{
    return root ? root->SHOW() : 0;
}

int TTouchGUI::HIDE()
{
    return root ? root->HIDE() : 0;
}

int TTouchGUI::isEnabled() const
{
    return root ? root->isEnabled() : 0;
}

int TTouchGUI::Enable()
{
    return root ? root->Enable() : 0;
}

int TTouchGUI::Disable()
{
    return root ? root->Disable() : 0;
}

std::shared_ptr<TTouchGUI> TTouchGUI::Copy() const
{
    auto gui = std::make_shared<TTouchGUI>();
    // Copies the whole tree with contents; with no root, a fresh empty one is made.
    gui->root =
        root ? root->Copy(nullptr, 1, 1) : TTGUIGadget::Create(0, 0, nullptr, nullptr, nullptr);
    return gui;
}
