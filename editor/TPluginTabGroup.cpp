#include "editor/TPluginTabGroup.h"

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "editor/TPluginType.h"

namespace orvendel {
namespace {

// The index of the definition's first group of the name (compared exactly),
// or -1.
int GroupIndex(const TPlugin& definition, const std::string& name)
{
    for (size_t i = 0; i < definition.groups.size(); ++i)
        if (definition.groups[i]->groupName == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::shared_ptr<TPluginTabGroup> TPluginTabGroup::Create(TPluginTab* page)
{
    auto group = std::make_shared<TPluginTabGroup>();
    group->tab = page;
    group->types.resize(page->app->plugin->groups.size());
    group->SelectItem(0);
    return group;
}

std::shared_ptr<TPluginTabGroup> TPluginTabGroup::Read(TPluginTab* page,
                                                       const TPluginReader& reader, int scope)
{
    const int index = GroupIndex(*page->app->plugin, reader.GetPluginTyp(scope));
    if (index < 0) return nullptr;
    auto group = std::make_shared<TPluginTabGroup>();
    group->tab = page;
    group->types.resize(page->app->plugin->groups.size());
    group->SelectItem(index);
    for (const TTextFieldPtr& row : group->currentPluginType()->textfields)
        row->fromReader(reader, scope);
    return group;
}

void TPluginTabGroup::MakeType(int index)
{
    const auto at = static_cast<size_t>(index);
    if (index < 0 || at >= types.size() || types[at]) return;
    types[at] = TPluginType::Create(this, tab->app->plugin->groups[at], 27);
}

void TPluginTabGroup::Build()
{
    using namespace platform::gui;
    Gadget* strip = tab->tabber.get();
    panel =
        Panel::Create(strip, 0, 0, strip->ClientWidth(), strip->ClientHeight(), PanelStyle::Plain);
    panel->SetAnchors(ANCHOR_ALL);
    const int width = panel->ClientWidth();
    lblCB = Label::Create(panel.get(), 2, 2, 100, 20, "Plugintyp:");
    lblCB->SetAnchors(ANCHOR_LEFT | ANCHOR_TOP);
    comboBox = ComboBox::Create(panel.get(), 102, 2, width - 126, 20);
    comboBox->SetAnchors(ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
    comboBox->SetTooltip(
        "Der Plugintyp gibt die Art des Plugins der der dazugehörigen Parameter an");
    cmdRemove =
        Button::Create(panel.get(), comboBox->X() + comboBox->Width(), comboBox->Y(), 20, 20, "X");
    cmdRemove->SetAnchors(ANCHOR_RIGHT | ANCHOR_TOP);
    cmdRemove->SetTooltip("Entfernen");
    cmdRemove->Enable(removable_);
    for (const TPluginGroupPtr& definition : tab->app->plugin->groups)
        comboBox->AddItem(definition->groupName, nullptr);
    comboBox->Select(currentItem);
}

std::string TPluginTabGroup::GetName() const
{
    auto type = currentPluginType();
    return type ? type->GetName() : "";
}

std::string TPluginTabGroup::GetTip() const
{
    auto type = currentPluginType();
    return type ? type->group->groupName : "";
}

std::shared_ptr<TPluginType> TPluginTabGroup::currentPluginType() const
{
    if (currentItem < 0 || static_cast<size_t>(currentItem) >= types.size()) return nullptr;
    return types[static_cast<size_t>(currentItem)];
}

int TPluginTabGroup::remove()
{
    // The page lets go of this scope; it lives until this call is done.
    auto self = std::static_pointer_cast<TPluginTabGroup>(shared_from_this());
    if (!tab->removeTab(this)) return 0;
    if (panel) panel->Free();
    return 1;
}

int TPluginTabGroup::selectPluginTypeByText(const std::string& name)
{
    const int index = GroupIndex(*tab->app->plugin, name);
    if (index < 0) return 0;
    SelectItem(index);
    return 1;
}

int TPluginTabGroup::updateTypes()
{
    auto current = currentPluginType();
    for (const TPluginTypePtr& type : types)
        if (type && type != current) type->HIDE();
    if (current) {
        current->SHOW();
        current->OnResize();
    }
    return 0;
}

int TPluginTabGroup::WriteToStream(std::vector<std::string>& stream) const
{
    auto type = currentPluginType();
    stream.push_back(">");
    stream.push_back("- plugintyp");
    stream.push_back(type ? type->group->groupName : "");
    if (type)
        for (const TTextFieldPtr& row : type->textfields) row->WriteToStream(stream);
    stream.push_back("<");
    return 0;
}

int TPluginTabGroup::SelectItem(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= types.size()) return 0;
    MakeType(index);
    if (comboBox) comboBox->Select(index);
    currentItem = index;
    updateTypes();
    return 0;
}

int TPluginTabGroup::OnEvent(const platform::Event& event)
{
    if (comboBox && event.id == platform::EVENT_GUI_ACTION && event.source == comboBox.get()) {
        MakeType(event.data);
        currentItem = event.data;
        updateTypes();
    } else if (cmdRemove && event.id == platform::EVENT_GUI_ACTION &&
               event.source == cmdRemove.get()) {
        remove();
    } else if (auto type = currentPluginType()) {
        type->OnEvent(event);
    }
    return 0;
}

int TPluginTabGroup::OnResize()
{
    if (auto type = currentPluginType()) type->OnResize();
    return 0;
}

int TPluginTabGroup::enableRemove()
{
    removable_ = true;
    if (cmdRemove) cmdRemove->Enable(true);
    return 0;
}

int TPluginTabGroup::disableRemove()
{
    removable_ = false;
    if (cmdRemove) cmdRemove->Enable(false);
    return 0;
}

int TPluginTabGroup::SHOW()
{
    if (!panel) Build();
    panel->Show(true);
    updateTypes();
    return 0;
}

int TPluginTabGroup::HIDE()
{
    if (panel) panel->Show(false);
    return 0;
}

}  // namespace orvendel
