// The page's widgets: its header rows, the tab strip of its scopes and
// "Hinzufügen". Reading a file into the page is in TPluginTabOpen.cpp, the
// lines it writes (saves and rescues) in TPluginTabLines.cpp.
#include "editor/TPluginTab.h"

#include <algorithm>
#include <string_view>

#include "editor/TApplet.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginType.h"
#include "platform/Files.h"

namespace orvendel {
namespace {

constexpr const char* kAddItem = "Hinzufügen";

}  // namespace

std::string TPluginTab::GetName() const
{
    if (fileName.empty()) return emptyFilename;
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string TPluginTab::getTip() const
{
    // The whole path: two files of one name in different folders have tabs
    // of the same text.
    const auto whole = [](const std::string& path) {
        return path.empty() || path[0] == '/' ? path : platform::CurrentDir() + "/" + path;
    };
    if (!fileName.empty()) return "Speicherpfad: " + whole(fileName);
    if (!openedFrom.empty())
        return "Dies ist eine ungespeicherte Plugindatei, gelesen aus: " + whole(openedFrom);
    return "Dies ist eine ungespeicherte Plugindatei, kein Pfad vorhanden";
}

std::array<int, 6> TPluginTab::getToolbarConfig() const
{
    return {1, 1, fileName.empty() ? 0 : 1, 1, 1, 1};
}

int TPluginTab::OnEvent(const platform::Event& event)
{
    if (event.id == platform::EVENT_GUI_ACTION && event.source == tabber.get()) {
        currentItem = event.data;
    } else {
        // The header rows have buttons too (a generated id, a file).
        for (const TTextFieldPtr& row : headerInformations) row->OnEvent(event);
        if (auto scope = CurrentTabGroup()) scope->OnEvent(event);
    }
    updateTabber();
    return 0;
}

int TPluginTab::OnResize()
{
    if (auto scope = CurrentTabGroup()) scope->OnResize();
    return 0;
}

std::shared_ptr<TPluginTab> TPluginTab::Create(TApplet* application)
{
    auto page = std::make_shared<TPluginTab>();
    page->allocPanel(application);
    page->generate();
    // What a new page holds is no edit yet.
    page->MarkSaved();
    return page;
}

int TPluginTab::generate()
{
    using namespace platform::gui;
    // The definition does not change: what the rows of each type write
    // is known once.
    layout_ = PageLayout::Of(app->plugin);
    const int step = fieldHeight + fieldSpace;
    const int width = panel->ClientWidth();
    const int height = panel->ClientHeight();
    const int rows = static_cast<int>(app->plugin->parameters.size());
    const int boxHeight = 2 + step * rows + fieldHeight;
    headerBox = Panel::Create(panel.get(), 2, 2, width - 4, boxHeight, PanelStyle::Titled,
                              "Plugininformationen");
    for (int i = 0; i < rows; ++i)
        headerInformations.push_back(TTextField::Create(
            2, 2 + step * i, fieldLabelWidth, headerBox->ClientWidth() - 4, fieldHeight,
            headerBox.get(), app->plugin->parameters[static_cast<size_t>(i)]));
    headerBox->SetAnchors(ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
    const int top = headerBox->Y() + headerBox->Height() + 2;
    tabber = TabStrip::Create(panel.get(), 2, top, width - 4, height - top - 2, app->iconStrip);
    tabber->SetAnchors(ANCHOR_ALL);
    // "Hinzufügen" adds a scope when chosen: a key held to go through the
    // scopes must not add one after another.
    tabber->SetLastItemActs(true);
    addTab();
    return 0;
}

int TPluginTab::addAddTab()
{
    tabber->InsertItem(0, kAddItem, "", -1, nullptr);
    return 0;
}

std::shared_ptr<TPluginTabGroup> TPluginTab::addTab()
{
    auto scope = TPluginTabGroup::Create(this);
    AddScopes({scope}, true);
    return scope;
}

void TPluginTab::AddScopes(const std::vector<TPluginTabGroupPtr>& scopes, bool selectLast)
{
    if (scopes.empty()) return;
    if (tabber->Count() == 0) addAddTab();
    std::vector<platform::gui::TabStrip::Item> items;
    for (const TPluginTabGroupPtr& scope : scopes) {
        groups_.push_back(scope);
        items.push_back({scope->GetName(), scope->GetTip(), scope->getIcon(), scope.get()});
    }
    tabber->InsertItems(tabber->Count() - 1, items);
    if (!selectLast) return;
    SelectItem(tabber->Count() - 2);
    updateTabber();
}

std::shared_ptr<TPluginTabGroup> TPluginTab::ScopeAt(int index) const
{
    platform::Object* attached = tabber->ItemObject(index);
    if (!attached) return nullptr;
    // The scopes stand in the strip in the order they were added, so the
    // item's own place finds its scope at once.
    const auto at = static_cast<size_t>(index);
    if (at < groups_.size() && groups_[at].get() == attached) return groups_[at];
    for (const TPluginTabGroupPtr& scope : groups_)
        if (scope.get() == attached) return scope;
    return nullptr;
}

std::shared_ptr<TPluginTabGroup> TPluginTab::CurrentTabGroup() const
{
    return ScopeAt(currentItem);
}

std::vector<std::shared_ptr<TPluginTabGroup>> TPluginTab::getTabGroups() const
{
    std::vector<TPluginTabGroupPtr> scopes;
    for (int i = 0; i < tabber->Count(); ++i) scopes.push_back(ScopeAt(i));
    return scopes;
}

int TPluginTab::removeTab(TPluginTabGroup* group)
{
    if (tabber->Count() <= 2) return 0;
    const int index = tabber->FindItem(group);
    if (index < 0) return 0;
    tabber->RemoveItem(index);
    std::erase_if(groups_, [group](const TPluginTabGroupPtr& g) { return g.get() == group; });
    SelectItem(std::max(index - 1, 0));
    updateTabber();
    return 1;
}

int TPluginTab::updateTabber()
{
    auto current = CurrentTabGroup();
    // Choosing "Hinzufügen" adds a scope.
    if (!current) current = addTab();
    const bool removable = tabber->Count() > 2;
    for (int i = 0; i < tabber->Count(); ++i) {
        TPluginTabGroupPtr scope = ScopeAt(i);
        if (!scope) continue;
        if (scope != current) scope->HIDE();
        removable ? scope->enableRemove() : scope->disableRemove();
        // A scope that is data holds what it was read with: its tab is as
        // it was made.
        if (!scope->HoldsRows() && scope != current) continue;
        tabber->SetItem(i, scope->GetName(), scope->GetTip(), scope->getIcon(), scope.get());
    }
    current->SHOW();
    current->OnResize();
    return 0;
}

int TPluginTab::SelectItem(int index)
{
    if (index < 0) return 0;
    tabber->Select(index);
    currentItem = index;
    return 0;
}

}  // namespace orvendel
