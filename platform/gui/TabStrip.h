#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
// together with one layout. For the same reason the bar of a strip of more
// than barTabs items holds a window of that many around the selected one,
// and besides it the selected item and the last one (a program may use that
// one to add items: it must be at hand). The window moves along when a tab
// near either end of it is selected, and when the user scrolls the bar by
// its buttons near either end of it, and what was in view stays in view.
// So every item can be reached without selecting others, and the work of a
// change does not grow with the number of items.
//
// A strip of many items is crossed quickly, as desktops do it: a scroll
// button held down scrolls faster the longer it is held, and so does the
// wheel over the bar, turned on and on (a turn where all tabs are in view
// goes on to the parent). Ctrl+PgDn and Ctrl+PgUp, wherever the keyboard
// focus is inside the strip, select the next and the previous item, as
// the user's choice: from the last to the first and back when the key is
// pressed, not while it repeats.
class TabStrip : public Gadget {
public:
    struct Item {
        std::string text;
        std::string tooltip;
        int icon = -1;
        Object* object = nullptr;
    };
    static constexpr int barTabs = 64;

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
    // The first item of the bar's window, and how many tabs the bar holds:
    // all items, or barTabs of them and the selected and the last item.
    int FirstInBar() const { return first_; }
    int InBar() const;
    // The item the bar's tab shows, -1 for none.
    int ItemInBar(int tab) const;
    // Makes the last item one that does something when chosen (a program
    // adds items by it), not one to look at: the keys pass it by.
    void SetLastItemActs(bool acts) { lastItemActs_ = acts; }
    // How many tabs a scroll button held down for the time (in
    // milliseconds) scrolls at each repeat, and the wheel at each notch
    // when turned on for that long: one at first, then ever more, up to a
    // sixteenth of the items.
    int StepAfter(int64_t heldMillis) const;

private:
    class Changing;

    void PlaceClient() override;
    // The bar's tabs, each as shown_ holds what it shows.
    void InsertTab(int tab, const Item& item);
    void RemoveTab(int tab);
    void SetTab(int tab, const Item& item);
    // Makes the bar hold the window of items from first (moved inside the
    // items), and outside it the selected item and the last; selects the
    // selected item's tab.
    void Hold(int first, int selected);
    // The bar's tab of the item, -1 when the bar holds none.
    int TabOf(int item) const;
    int WindowSize() const;
    bool InWindow(int item) const { return item >= first_ && item < first_ + WindowSize(); }
    // Selects the item in the bar, moving the window to it when it is not
    // in it.
    void ShowSelected(int selected);
    // Moves the window along when the selected item is outside it or near
    // either end of it and more items lie beyond; keepView: the items in
    // view stay where they are.
    void KeepSelectedInside(bool keepView);
    // Whether items lie beyond the window towards the end (forward) or the
    // start of the items.
    bool MoreBeyond(bool forward) const;
    // Whether the bar's last (forward) or first tab is all in view.
    bool AtEnd(bool forward) const;
    // After the user clicked the bar's scroll button where the bar stood at
    // that end of its tabs: moves the window along by half, the items in
    // view staying where they are, and scrolls by a tab.
    void MoveOn(bool forward);
    // The first and the last of the bar's tabs in view, -1 for none.
    std::pair<int, int> TabsInView() const;
    // Scrolls the bar by its buttons until the item's tab is the first in
    // view (none: where it is), then by thenClicks more tabs (negative: back).
    void ScrollTo(int item, int thenClicks);
    // The first of the window's items when it holds the item in the middle.
    int FirstAround(int item) const;
    // Scrolls the bar's view by that many tabs (negative: back), moving the
    // window along where the view goes past it; selects nothing.
    void ScrollBy(int tabs);
    // The first of the window's items in the bar's view, -1 for none.
    int FirstWindowItemInView() const;
    // A turn of the wheel over the bar by that many notches (negative:
    // towards the user); false where the bar does not take it.
    bool Wheel(int notches);
    // Ctrl+PgDn (forward) or Ctrl+PgUp; repeated while the key is held.
    void SelectNext(bool forward, bool repeated);

    IconStripPtr icons_;
    int barHeight_ = 0;
    std::vector<Item> items_;
    // What each of the bar's tabs shows, and the item it shows (rising).
    std::vector<Item> shown_;
    std::vector<int> held_;
    // The first item of the window the bar holds.
    int first_ = 0;
    // True while the strip scrolls the bar itself.
    bool scrolling_ = false;
    // Whether the bar stood at the end of its tabs towards which a scroll
    // button now held down scrolls.
    bool atEnd_ = false;
    // Changes of the bar's tabs that lay it out, counted.
    int tabChanges_ = 0;
    bool lastItemActs_ = false;
    // When the scroll button now held down was pressed, and when the turns
    // of the wheel that follow one another began and when the last came
    // (MillisecsLong); -1 for none.
    int64_t heldSince_ = -1;
    int64_t wheelSince_ = -1;
    int64_t wheelLast_ = -1;
};

using TabStripPtr = std::shared_ptr<TabStrip>;

}  // namespace platform::gui
