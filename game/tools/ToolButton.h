#pragma once

#include <string>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "touchkit/TContent.h"
#include "touchkit/TTGUIGadget.h"

// The round button every tool panel is made of: the hub's standard face with
// an icon (none: no icon), a tooltip and a game callback on the tool (none:
// no callback). move makes it draggable (a panel's move button). None when
// the hub lacks the face.
inline TGUIGadgetPtr AddToolButton(TGUI& gui, float x, float y, float radius,
                                   const TGUIGadgetPtr& parent, int move,
                                   const platform::ImagePtr& icon, const std::string& tooltip,
                                   TGUIGadget::GameFunc callback = nullptr,
                                   const platform::ObjectPtr& object = nullptr)
{
    TGUIGadgetPtr button = gui.AddRoundButton(x, y, radius, parent, move, 0, 0, nullptr);
    if (!button) return nullptr;
    button->setIcon(icon, tooltip);
    if (callback) button->setGameFunc(callback, object);
    return button;
}

// Puts the content on top of both faces of the gadget (a text, a drawing
// callback): each face becomes a group of the old face and the content.
inline void AddOnTopOfFaces(const TTGUIGadgetPtr& gadget, const TContentPtr& content)
{
    for (int state = 0; state < 2; ++state) {
        if (const TContentPtr face = gadget->_getContentAtIndex(state))
            gadget->_addcontent(face->SumToGroup(content), state);
    }
}

// An invisible holder under a parent: a gadget with no face and no touch
// object whose children a tool shows and hides as one.
inline TGUIGadgetPtr AddHolder(const TGUIGadgetPtr& parent)
{
    if (!parent || !parent->gadget) return nullptr;
    return TGUIGadget::Create(TTGUIGadget::Create(0, 0, parent->gadget, nullptr, nullptr), "", {});
}

// The event action of one button of a set whose one chosen member is on (a
// tech level, a tab, a speed): a hit turns it on and the others off. The set
// is its siblings with the same event action, so other buttons under the same
// parent keep their state.
inline int SelectOneOfSiblings(TTGUIGadget* gadget)
{
    if (!gadget) return 0;
    if (gadget->mode == 0 && gadget->hit != 0) {
        const TTGUIGadgetPtr parent = gadget->getParent();
        if (parent && parent->children) {
            for (const TTGUIGadgetPtr& other : parent->children->children) {
                if (other && other.get() != gadget && other->EventFunc == gadget->EventFunc)
                    other->State = 0;
            }
        }
        gadget->State = 1;
    }
    gadget->SetInFront(1);
    return 0;
}

// The event action of an on/off button: a hit flips it.
inline int ToggleOnHit(TTGUIGadget* gadget)
{
    if (!gadget) return 0;
    if (gadget->mode == 0 && gadget->hit != 0) gadget->State = 1 - gadget->State;
    gadget->SetInFront(1);
    return 0;
}
