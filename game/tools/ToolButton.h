#pragma once

#include <string>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Image.h"
#include "platform/Object.h"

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

// An invisible holder under a parent: a gadget with no face and no touch
// object whose children a tool shows and hides as one.
inline TGUIGadgetPtr AddHolder(const TGUIGadgetPtr& parent)
{
    if (!parent || !parent->gadget) return nullptr;
    return TGUIGadget::Create(TTGUIGadget::Create(0, 0, parent->gadget, nullptr, nullptr), "", {});
}
