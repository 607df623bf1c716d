#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/PageEdits.h"
#include "platform/Events.h"
#include "platform/gui/Controls.h"

class TPluginReader;

namespace orvendel {

class TPluginTab;
class TPluginType;

// One scope of a plugin page: the combo box "Plugintyp:" choosing one type of
// the definition, the button "X" that removes the scope, and a page of rows
// for each type chosen. Switching the type keeps the other types' values
// while the scope lives; only the selected type is saved.
//
// A scope read from a file is data until it is first shown or asked for its
// rows: its type and the values the file gave it, nothing more. The rows
// are made then (the widgets when it is shown, a type's rows when that type
// is first chosen), so a file of many scopes opens in little more memory
// than its lines take, and nothing is built that nobody looks at.
class TPluginTabGroup : public platform::Object {
public:
    // The page; not owned.
    TPluginTab* tab = nullptr;
    // None until the scope is first shown.
    std::shared_ptr<platform::gui::Panel> panel;
    std::shared_ptr<platform::gui::Label> lblCB;
    std::shared_ptr<platform::gui::ComboBox> comboBox;
    std::shared_ptr<platform::gui::Button> cmdRemove;
    int currentItem = 0;
    // One place per group of the definition, in combo order; a type is made
    // when it is first chosen, the others are none. Empty while the scope
    // is data: asking for the current type makes its rows.
    mutable std::vector<std::shared_ptr<TPluginType>> types;

    // A new scope of the definition's first type, with its defaults.
    static std::shared_ptr<TPluginTabGroup> Create(TPluginTab* page);
    // The scope of the file as the reader holds it, as data: its type and
    // the values of the type's rows that the file gives (a row whose key it
    // lacks takes its default, an id row a new id now). None when the
    // definition has no type of that name. Each key line read (the type's
    // and the rows') is marked in kept, when given.
    static std::shared_ptr<TPluginTabGroup> Read(TPluginTab* page, const TPluginReader& reader,
                                                 int scope, std::vector<bool>* kept = nullptr);
    // The tab text: the current type's name.
    std::string GetName() const;
    int getIcon() const { return -1; }
    // The tab tooltip: the current type's group name.
    std::string GetTip() const;
    // The current type, its rows made when the scope was data.
    std::shared_ptr<TPluginType> currentPluginType() const;
    // Whether the widgets exist.
    bool IsBuilt() const { return panel != nullptr; }
    // Whether the scope holds rows rather than the data it was read as.
    bool HoldsRows() const { return !types.empty(); }
    // Asks the page to remove this scope; 1 when it did.
    int remove();
    int selectPluginTypeByText(const std::string& name);
    int updateTypes();
    // The scope as it stands (see PageEdits.h): while it is data, the data
    // itself; once it holds rows, a copy of their values, made anew only
    // where one of them or the type changed.
    const std::shared_ptr<const ScopeEdits>& Edits() const;
    int SelectItem(int index);
    int OnEvent(const platform::Event& event);
    int OnResize();
    int enableRemove();
    int disableRemove();
    bool IsRemovable() const { return removable_; }
    // Shows the scope, building its widgets the first time.
    int SHOW();
    int HIDE();
    // Whether the scope is shown or being shown: the types it shows are
    // built then, not before.
    bool IsShown() const { return shown_; }

    // Tells one scope of the page from every other it had, also from one
    // made where a removed one was.
    uint64_t serial = 0;

private:
    // Makes the type of the combo item at the index when it is not made yet.
    void MakeType(int index) const;
    // Gives a scope that is data its rows, holding the values it was read
    // with.
    void MakeRows() const;
    void Build();

    bool removable_ = true;
    bool shown_ = false;
    // While the scope is data: what the file gave it (see ScopeEdits); once
    // it holds rows, the copy of their values made last.
    mutable std::shared_ptr<const ScopeEdits> edits_;
};

using TPluginTabGroupPtr = std::shared_ptr<TPluginTabGroup>;

}  // namespace orvendel
