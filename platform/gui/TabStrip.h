#pragma once

#include <memory>
#include <string>

#include "platform/gui/Gadget.h"
#include "platform/gui/Window.h"

namespace platform::gui {

// A strip of tabs over a client area; the tabs do not own pages: each item
// carries a text, a tooltip, an icon of the strip (-1 none) and an object the
// program attaches (not owned). A tab the user selects gives EVENT_GUI_ACTION
// with its index; what the program inserts, changes, removes or selects gives
// none.
class TabStrip : public Gadget {
public:
    static std::shared_ptr<TabStrip> Create(Gadget* parent, int x, int y, int width, int height,
                                            const IconStripPtr& icons);

    int Count() const;
    // Inserts before index (clamped; -1 appends).
    void InsertItem(int index, const std::string& text, const std::string& tooltip, int icon,
                    Object* object);
    void SetItem(int index, const std::string& text, const std::string& tooltip, int icon,
                 Object* object);
    void RemoveItem(int index);
    void Select(int index);
    // The selected item, -1 without items.
    int Selected() const;

    std::string ItemText(int index) const;
    std::string ItemTooltip(int index) const;
    int ItemIcon(int index) const;
    Object* ItemObject(int index) const;
    // The first item carrying the object, -1 when none does.
    int FindItem(const Object* object) const;

private:
    void PlaceClient() override;

    IconStripPtr icons_;
    int barHeight_ = 0;
};

using TabStripPtr = std::shared_ptr<TabStrip>;

}  // namespace platform::gui
