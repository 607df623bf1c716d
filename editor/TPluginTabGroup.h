#pragma once

#include <memory>
#include <string>
#include <vector>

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
// A scope is data until it is first shown: its type with the rows' values.
// The widgets (panel, label, combo box, button) are built then, and a type's
// rows are made when it is first chosen, so a file of many scopes opens
// without building what nobody looks at.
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
    // when it is first chosen, the others are none.
    std::vector<std::shared_ptr<TPluginType>> types;

    // A new scope of the definition's first type, with its defaults.
    static std::shared_ptr<TPluginTabGroup> Create(TPluginTab* page);
    // The scope of the file as the reader holds it, its type selected and
    // its rows read; none when the definition has no type of that name.
    static std::shared_ptr<TPluginTabGroup> Read(TPluginTab* page, const TPluginReader& reader,
                                                 int scope);
    // The tab text: the current type's name.
    std::string GetName() const;
    int getIcon() const { return -1; }
    // The tab tooltip: the current type's group name.
    std::string GetTip() const;
    std::shared_ptr<TPluginType> currentPluginType() const;
    // Whether the widgets exist.
    bool IsBuilt() const { return panel != nullptr; }
    // Asks the page to remove this scope; 1 when it did.
    int remove();
    int selectPluginTypeByText(const std::string& name);
    int updateTypes();
    int WriteToStream(std::vector<std::string>& stream) const;
    int SelectItem(int index);
    int OnEvent(const platform::Event& event);
    int OnResize();
    int enableRemove();
    int disableRemove();
    bool IsRemovable() const { return removable_; }
    // Shows the scope, building its widgets the first time.
    int SHOW();
    int HIDE();

private:
    // Makes the type of the combo item at the index when it is not made yet.
    void MakeType(int index);
    void Build();

    bool removable_ = true;
};

using TPluginTabGroupPtr = std::shared_ptr<TPluginTabGroup>;

}  // namespace orvendel
