#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/TPlugin.h"
#include "editor/TTextField.h"
#include "platform/Events.h"
#include "platform/gui/Controls.h"

namespace orvendel {

class TPluginTabGroup;

// The rows of one plugin type inside one scope: a sunken view with an inner
// panel that scrolls under a vertical scroll bar when the rows do not fit.
// The rows hold their values from the start; the view and the rows' widgets
// are built when the type is first shown in a shown scope, so a file of many
// scopes opens without building pages nobody looks at.
class TPluginType : public platform::Object {
public:
    static constexpr const char* nameFileString = "name";
    static constexpr const char* unnamedType = "<unnamed>";
    static constexpr const char* noNameType = "<not nameable>";
    static constexpr int sliderWidth = 18;

    // The scope; not owned.
    TPluginTabGroup* tab = nullptr;
    TPluginGroupPtr group;
    std::shared_ptr<platform::gui::Panel> viewPanel;
    std::shared_ptr<platform::gui::Panel> panel;
    std::vector<TTextFieldPtr> textfields;
    std::shared_ptr<platform::gui::ScrollBar> slider;
    // The row whose key read is exactly "name"; none when the type has none.
    TTextFieldPtr nameTF;

    static std::shared_ptr<TPluginType> Create(TPluginTabGroup* scope, const TPluginGroupPtr& group,
                                               int top);
    int generate(TPluginTabGroup* scope, const TPluginGroupPtr& group, int top);
    // Whether the view and the rows' widgets exist.
    bool IsBuilt() const { return viewPanel != nullptr; }
    std::string GetName() const;
    int OnEvent(const platform::Event& event);
    int OnResize();
    int SHOW();
    int HIDE();

private:
    void Build();

    int top_ = 0;
};

using TPluginTypePtr = std::shared_ptr<TPluginType>;

}  // namespace orvendel
