#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Gadget.h"
#include "platform/gui/Window.h"

namespace platform::gui {

// A strip of tabs over a client area; the tabs do not own pages: each item
// carries a text, a tooltip, an icon of the strip (-1 none) and an object the
// program attaches (not owned). A tab the user selects, by a click or by the
// keyboard (a wheel turn selects none), gives EVENT_GUI_ACTION with its
// index; what the program inserts, changes, removes or selects gives none.
//
// The bar lays out all its tabs again on every change of an item, so a
// change that changes nothing is not passed on, and many items are inserted
// together with one layout. For the same reason the bar holds at most
// barTabs tabs: a strip of more items shows that many around the selected
// one, and selecting a tab near either end of them moves them along, so the
// work of a change does not grow with the number of items.
class TabStrip : public Gadget {
public:
    struct Item {
        std::string text;
        std::string tooltip;
        int icon = -1;
        Object* object = nullptr;
    };
    static constexpr int barTabs = 512;

    static std::shared_ptr<TabStrip> Create(Gadget* parent, int x, int y, int width, int height,
                                            const IconStripPtr& icons);

    int Count() const;
    // Inserts before index (clamped; -1 appends).
    void InsertItem(int index, const std::string& text, const std::string& tooltip, int icon,
                    Object* object);
    // Inserts the items in their order before index (clamped; -1 appends),
    // laying the bar out once.
    void InsertItems(int index, const std::vector<Item>& items);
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
    // How many tabs the bar has measured for its layouts so far: a bar lays
    // out all its tabs on every change of an item.
    int MeasuredTabs() const;
    // The item of the bar's first tab, and how many the bar holds: all
    // items, or barTabs of them around the selected one.
    int FirstInBar() const { return first_; }
    int InBar() const;

private:
    class Changing;

    void PlaceClient() override;
    // The bar's tabs, each as shown_ holds what it shows.
    void InsertTab(int tab, const Item& item);
    void RemoveTab(int tab);
    void SetTab(int tab, const Item& item);
    // Makes the bar show the items from the index on, as many as it holds.
    void FillBar(int first);
    // Selects the item in the bar, moving the bar's items to it when it is
    // not among them.
    void ShowSelected(int selected);
    // Moves the bar's items along when the selected one is near either end
    // of them and more items lie beyond.
    void KeepSelectedInside();
    // The first of the bar's items when it holds the item in the middle.
    int FirstAround(int item) const;

    IconStripPtr icons_;
    int barHeight_ = 0;
    std::vector<Item> items_;
    // What each of the bar's tabs shows; they show the items from first_ on.
    std::vector<Item> shown_;
    int first_ = 0;
    // Changes of the bar's tabs that lay it out, counted.
    int tabChanges_ = 0;
};

using TabStripPtr = std::shared_ptr<TabStrip>;

}  // namespace platform::gui
