#pragma once

// The touch gadget tree: gadgets (TTGUIGadget), groups of them (TTGUIGroup)
// and the tree's root (TTouchGUI).

#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TContent.h"
#include "touchkit/TTouchObject.h"

class TTGUIGroup;

// A node of the touch gadget tree: a position relative to its parent, a face
// (content) and a hit area (touch object) per state, a mode that decides how
// touches change the state, one-update edge flags and a callback that runs
// whenever one of them changes.
class TTGUIGadget : public platform::Object {
public:
    using EventFunction = int (*)(TTGUIGadget* gadget);
    using ContentArray = std::vector<TContentPtr>;

    // Relative to the parent's position.
    float x = 0;
    float y = 0;
    std::shared_ptr<TTGUIGroup> children;
    // Not owned: the parent's group owns this gadget.
    std::weak_ptr<TTGUIGadget> Parent;
    // -1 never, 0 momentary, 1 toggle, 2 fixed 0, 3 fixed 1.
    int mode = 0;
    int down = 0;
    int hit = 0;
    int released = 0;
    int moved = 0;
    int event = 0;
    int State = 0;
    int SHOW_ = 0;
    int Enable_ = 0;
    // Hit area per state index; entries not set are none.
    std::vector<TTouchObjectPtr> touchobject;
    // Face per state index. A copy made without contents shares this very array.
    std::shared_ptr<ContentArray> content = std::make_shared<ContentArray>();
    EventFunction EventFunc = DefaultEventAction;

    static std::shared_ptr<TTGUIGadget> Create(float x, float y,
                                               const std::shared_ptr<TTGUIGadget>& parent,
                                               const TTouchObjectPtr& touchObject,
                                               const TContentPtr& face);
    // With parents set, the ancestors come to the front first, up to the root.
    int SetInFront(int withParents);
    int move(float dx, float dy);
    int moveX(float dx);
    int moveY(float dy);
    int setMode(int value);
    int getMode() const { return mode; }
    int SetPosition(float px, float py, int absolute);
    // Absolute: the gadget lands on the value on the screen.
    int SetX(float value, int absolute);
    int SetY(float value, int absolute);
    int GetPosition(float& px, float& py, int absolute) const;
    // The current face at the absolute position (when shown), then the children.
    int Draw();
    int Update();
    TTouchObjectPtr getState0TouchObject() const { return _getTouchObjectAtIndex(0); }
    TTouchObjectPtr getState1TouchObject() const { return _getTouchObjectAtIndex(1); }
    TContentPtr getState0Content() const { return _getContentAtIndex(0); }
    TContentPtr getState1Content() const { return _getContentAtIndex(1); }
    TTouchObjectPtr getCurrentTouchObject() const { return _getTouchObjectAtIndex(State); }
    TContentPtr getCurrentContent() const { return _getContentAtIndex(State); }
    float GetX(int absolute) const;
    float GetY(int absolute) const;
    int SetTouchObject(const TTouchObjectPtr& touchObject, int state0, int state1);
    int SetMoreTouchObjects(const TTouchObjectPtr& touchObject, const std::vector<int>& indexes);
    int setContent(const TContentPtr& face, int state0, int state1);
    int SetMoreContents(const TContentPtr& face, const std::vector<int>& indexes);
    int addChildren(const std::vector<std::shared_ptr<TTGUIGadget>>& list);
    int setParent(const std::shared_ptr<TTGUIGadget>& parent);
    std::shared_ptr<TTGUIGadget> getParent() const { return Parent.lock(); }
    int isShowed() const { return SHOW_; }
    int isEnabled() const { return Enable_; }
    // Only the gadget's own face and touch objects; children are not touched.
    int SHOW();
    int HIDE();
    int Enable();
    // Stops the gadget's own update; its touch objects stay as they are.
    int Disable();
    int showChildren();
    int hideChildren();
    int EnableChildren();
    int DisableChildren();
    std::shared_ptr<TTGUIGadget> Copy(const std::shared_ptr<TTGUIGadget>& parent, int withChildren,
                                      int withContents) const;
    // Leaves the parent's group and the touch z-order, with every child.
    int remove();
    static int DefaultEventAction(TTGUIGadget* gadget);
    int _updateActiveTouchObjects();
    int _activateTouchObjects();
    int _deactivateTouchObjects();
    int _SetInFront();
    int _updateTOP();
    TTouchObjectPtr _getTouchObjectAtIndex(int index) const;
    TContentPtr _getContentAtIndex(int index) const;
    float _getabslx() const;
    float _getabsly() const;
    int _addtouchobjects(const TTouchObjectPtr& touchObject, const std::vector<int>& indexes);
    int _addcontents(const TContentPtr& face, const std::vector<int>& indexes);
    int _addtouchobject(const TTouchObjectPtr& touchObject, int index);
    int _addcontent(const TContentPtr& face, int index);
    int _setparent(const std::shared_ptr<TTGUIGadget>& parent);
    int _releaseparent();
    int _addchild(const std::shared_ptr<TTGUIGadget>& gadget);
    int _removechild(const std::shared_ptr<TTGUIGadget>& gadget);

private:
    std::shared_ptr<TTGUIGadget> self();
};

using TTGUIGadgetPtr = std::shared_ptr<TTGUIGadget>;

// The children of a gadget, in drawing and update order.
class TTGUIGroup : public platform::Object {
public:
    std::vector<TTGUIGadgetPtr> children;
    int SHOW_ = 0;
    int Enable_ = 0;

    static std::shared_ptr<TTGUIGroup> Create();
    // Places the children on a circle about the parent, span / count degrees apart.
    int SortAsCircle(float radius, float start, float span);
    // Turns every child about the parent; radius 0 keeps each one's distance.
    int MoveAsCircle(float turn, float radius);
    int Draw();
    int Update();
    int isShowed() const { return SHOW_; }
    int isEnabled() const { return Enable_; }
    int SHOW();
    int HIDE();
    // The children's own flags stay as they are.
    int Enable();
    int Disable();
    // Moves the gadget to the end (adds it when it is not in the list).
    int setChildInFront(const TTGUIGadgetPtr& gadget);
    int addChildFirst(const TTGUIGadgetPtr& gadget);
    int addChild(const TTGUIGadgetPtr& gadget);
    // Every occurrence.
    int removeChild(const TTGUIGadgetPtr& gadget);
    // An empty group with the same flags.
    std::shared_ptr<TTGUIGroup> Copy() const;
    int CopyChilds(const std::shared_ptr<TTGUIGroup>& source, const TTGUIGadgetPtr& newParent,
                   int withChildren, int withContents);
    TTGUIGadgetPtr getChildren(int index) const;
    int CountChildren() const { return static_cast<int>(children.size()); }
    int _updateActiveChildren();
    int _Draw();
    int _Update();
};

// The root of a gadget tree and its factories.
class TTouchGUI : public platform::Object {
public:
    TTGUIGadgetPtr root;

    static std::shared_ptr<TTouchGUI> Create();
    // The root is the parent when parent is none.
    TTGUIGadgetPtr NewGadget(float x, float y, const TTGUIGadgetPtr& parent,
                             const TTouchObjectPtr& touchObject, const TContentPtr& face);
    // Shape gadgets: a touch object that may move, scale and turn (an overlap
    // object) and a shape content that draws the same outline.
    TTGUIGadgetPtr NewRect(float x, float y, float width, float height,
                           const TTGUIGadgetPtr& parent);
    TTGUIGadgetPtr NewCircle(float x, float y, float radius, const TTGUIGadgetPtr& parent);
    TTGUIGadgetPtr NewRoundRect(float x, float y, float width, float height, float cornerWidth,
                                float cornerHeight, const TTGUIGadgetPtr& parent);
    int Draw();
    int Update();
    int isShowed() const;
    int SHOW();
    int HIDE();
    int isEnabled() const;
    int Enable();
    int Disable();
    std::shared_ptr<TTouchGUI> Copy() const;

private:
    TTGUIGadgetPtr NewShape(float x, float y, const TObject2DPtr& shape,
                            const TTGUIGadgetPtr& parent);
};
