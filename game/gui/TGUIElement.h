#pragma once

#include <memory>

#include "game/gui/TGUIGadget.h"
#include "platform/Object.h"

// The base of every tool of the interface: a panel of gadgets under one main
// gadget. Showing gives it a short wobble, hiding throws a copy of it off the
// screen; its visibility survives a hide-all. The class functions have the
// shape of gadget game functions, so a button can show, hide or toggle a tool.
// A subclass's generate makes the main gadget; it may replace SHOW and HIDE,
// which every other way of showing and hiding goes through, and the placing,
// showing, hiding and toggling operations.
class TGUIElement : public platform::Object {
public:
    std::shared_ptr<TGUIGadget> _mainGadget;
    // The visibility HideALL saw, for ShowAll.
    int _showed = 0;

    // Takes the main gadget out of the interface, with the wrappers of every
    // gadget below it.
    virtual int Destroy();
    int HideALL();
    int ShowAll();
    // Only a shown tool hides; its copy flies off.
    virtual int HIDE();
    // Shows the tool and its children in front and starts the wobble (also
    // when it was shown already).
    virtual int SHOW();
    // Hides the tool through its own HIDE but without the flying copy: for
    // a tool that starts hidden.
    int hideAtOnce();
    int setVisible(int visible);
    int isVisible() const;
    // Cut to whole pixels. A tool whose stored place is not its main
    // gadget's (a pointer's hotspot, a picture's corner) replaces these six.
    virtual int SetPosition(float x, float y);
    virtual int SetX(float value);
    virtual int SetY(float value);
    virtual int GetPosition(float& x, float& y) const;
    virtual float GetX() const;
    virtual float GetY() const;
    // A tool may add to these three (the build tool ends the map's mode when
    // it hides, the inspector forgets its building).
    virtual int showTool();
    virtual int hideTool();
    virtual int changeState();
    // Each does nothing and returns 0 for an object that is not a tool.
    static int _showTool(platform::Object* object);
    static int _hideTool(platform::Object* object);
    static int _changeState(platform::Object* object);
    static int _isVisible(platform::Object* object);
    // Places the gadget's children side by side on an arc of radius
    // innerRadius + childRadius around it, centred on angle for align 0.5
    // (0 starts the arc there, 1 ends it there), so that neighbouring children
    // of radius childRadius just touch.
    static int sortChildrenAsCircle(const std::shared_ptr<TGUIGadget>& gadget, float innerRadius,
                                    float childRadius, float angle, float align, int wholePixels);

protected:
    // Set while hideAtOnce runs.
    bool hidingAtOnce_ = false;
    // The main gadget's node of the touch gadget tree, or none.
    TTGUIGadgetPtr node() const { return _mainGadget ? _mainGadget->gadget : nullptr; }
};

using TGUIElementPtr = std::shared_ptr<TGUIElement>;
