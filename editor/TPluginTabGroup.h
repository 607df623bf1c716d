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
// for every type. Switching the type keeps the other types' values while the
// scope lives; only the selected type is saved.
class TPluginTabGroup : public platform::Object {
public:
    // The page; not owned.
    TPluginTab* tab = nullptr;
    std::shared_ptr<platform::gui::Panel> panel;
    std::shared_ptr<platform::gui::Label> lblCB;
    std::shared_ptr<platform::gui::ComboBox> comboBox;
    std::shared_ptr<platform::gui::Button> cmdRemove;
    int currentItem = 0;
    // One per group of the definition, in combo order.
    std::vector<std::shared_ptr<TPluginType>> types;

    static std::shared_ptr<TPluginTabGroup> Create(TPluginTab* page);
    int generate(TPluginTab* page);
    // The tab text: the current type's name.
    std::string GetName() const;
    int getIcon() const { return -1; }
    // The tab tooltip: the current type's group name.
    std::string GetTip() const;
    std::shared_ptr<TPluginType> currentPluginType() const;
    // Asks the page to remove this scope; 1 when it did.
    int remove();
    int selectPluginTypeByText(const std::string& name);
    int updateTypes();
    // Selects the scope's type and reads its rows; 0 when the definition
    // has no type of that name (the scope then keeps the first type's defaults).
    int ReadIn(const TPluginReader& reader, int scope);
    int WriteToStream(std::vector<std::string>& stream) const;
    int SelectItem(int index);
    int OnEvent(const platform::Event& event);
    int OnResize();
    int enableRemove();
    int disableRemove();
    int SHOW();
    int HIDE();
};

using TPluginTabGroupPtr = std::shared_ptr<TPluginTabGroup>;

}  // namespace orvendel
