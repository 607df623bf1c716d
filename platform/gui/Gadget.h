#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class QWidget;

// The editor's native GUI layer (Qt Widgets underneath; nothing outside
// platform/gui sees Qt). Gadgets are placed in pixels inside their parent's
// client area: the inside of a window below its toolbar, of a tab strip below
// its tabs, of a group box below its title, of a sunken panel inside its border.
//
// Events: every user action on a gadget gives one event through the hook chain
// of platform/Events.h (see Gui.h); programmatic changes give none. Events are
// queued while Qt handles its own input and dispatched afterwards, never from
// inside a Qt handler, so a gadget may be freed from its own event.
namespace platform::gui {

// Edges a gadget keeps at their distance to the same edge of its parent's
// client area when that changes size: left and right together stretch the
// gadget, right alone moves it; likewise top and bottom.
enum AnchorEdge : int {
    ANCHOR_NONE = 0,
    ANCHOR_LEFT = 1,
    ANCHOR_TOP = 2,
    ANCHOR_RIGHT = 4,
    ANCHOR_BOTTOM = 8,
    ANCHOR_ALL = 15,
};

class Gadget : public Object {
public:
    ~Gadget() override;
    Gadget(const Gadget&) = delete;
    Gadget& operator=(const Gadget&) = delete;

    // Position and size inside the parent's client area. Moving re-takes the
    // anchored distances from the new place.
    void Move(int x, int y, int width, int height);
    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The size of the area children are placed in.
    int ClientWidth() const;
    int ClientHeight() const;

    // Edges from AnchorEdge, combined; their distances are taken now.
    void SetAnchors(int edges);
    int Anchors() const { return anchors_; }

    // Shown as far as this gadget goes (a shown gadget in a hidden parent stays unseen).
    // Where that changes what a window on the screen shows, the toolkit runs
    // meanwhile (see EndOnTerminate): it may wait there for a display that
    // does not answer. So the program shows and hides only where its data
    // stands whole.
    void Show(bool shown);
    bool IsShown() const { return shown_; }
    void Enable(bool enabled);
    bool IsEnabled() const { return enabled_; }

    // The gadget's text (label, field, button, window title, panel title) and
    // tooltip, UTF-8. A tooltip's CR LF shows as a line break.
    virtual void SetText(const std::string& text);
    virtual std::string Text() const;
    void SetTooltip(const std::string& tooltip);
    std::string Tooltip() const { return tooltip_; }

    // Frees the native gadget and its children; every later call does nothing.
    // Also done when the last reference goes. Freeing what a window on the
    // screen shows lets the toolkit run as Show does: the program frees only
    // what its data no longer reaches.
    void Free();
    bool IsFreed() const;

    Gadget* Parent() const { return parent_; }

    // The native widgets, for tests that drive them like a user.
    QWidget* widget() const;
    QWidget* clientWidget() const;

protected:
    Gadget() = default;
    // Places the new gadget's widgets; outer holds everything, client receives
    // children (the same widget for gadgets without a frame of their own).
    void Attach(Gadget* parent, QWidget* outer, QWidget* client, int x, int y, int width,
                int height);
    // Sizes the client widget inside the outer one; containers with a frame,
    // a bar or a title override it.
    virtual void PlaceClient();
    // The parent area's widget, for gadgets whose widget needs a parent on creation.
    static QWidget* ParentWidget(Gadget* parent);
    // Queues an event of this gadget.
    void Post(int id, int data = 0, int x = 0, int y = 0, const std::string& text = "");
    // Called by containers whose client area changed: anchored children follow.
    void LayoutChildren();
    // Called once the native widget is gone or about to go (freed, or gone
    // with its parent's); for what a gadget keeps of it.
    virtual void WidgetGone() {}
    // Outer and client size set by the layer itself (a window from Qt's resize).
    void TakeSize(int width, int height);

    struct Native;
    std::unique_ptr<Native> native_;

private:
    void ApplyGeometry();
    void TakeDistances();
    void Detach();

    Gadget* parent_ = nullptr;
    std::vector<Gadget*> children_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int anchors_ = ANCHOR_NONE;
    // Distances of the anchored edges to the parent's client edges.
    int right_ = 0, bottom_ = 0;
    bool shown_ = true;
    bool enabled_ = true;
    std::string tooltip_;
};

using GadgetPtr = std::shared_ptr<Gadget>;

}  // namespace platform::gui
