#include "editor/TPluginTabGroup.h"

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "editor/TPluginType.h"

namespace orvendel {

std::shared_ptr<TPluginTabGroup> TPluginTabGroup::Create(TPluginTab* page)
{
    auto group = std::make_shared<TPluginTabGroup>();
    group->generate(page);
    return group;
}

int TPluginTabGroup::generate(TPluginTab* page)
{
    using namespace platform::gui;
    tab = page;
    Gadget* strip = page->tabber.get();
    panel =
        Panel::Create(strip, 0, 0, strip->ClientWidth(), strip->ClientHeight(), PanelStyle::Plain);
    panel->SetAnchors(ANCHOR_ALL);
    // Hidden until its tab is selected: the rows of its types are built then.
    panel->Show(false);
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
    for (const TPluginGroupPtr& definition : page->app->plugin->groups) {
        auto type = TPluginType::Create(this, definition, 27);
        types.push_back(type);
        comboBox->AddItem(definition->groupName, type.get());
    }
    SelectItem(0);
    return 0;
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
    platform::Object* attached = comboBox->ItemObject(currentItem);
    for (const TPluginTypePtr& type : types)
        if (type.get() == attached) return type;
    return nullptr;
}

int TPluginTabGroup::remove()
{
    // The page lets go of this scope; it lives until this call is done.
    auto self = std::static_pointer_cast<TPluginTabGroup>(shared_from_this());
    if (!tab->removeTab(this)) return 0;
    panel->Free();
    return 1;
}

int TPluginTabGroup::selectPluginTypeByText(const std::string& name)
{
    for (int i = 0; i < comboBox->Count(); ++i)
        if (comboBox->ItemText(i) == name) {
            SelectItem(i);
            return 1;
        }
    return 0;
}

int TPluginTabGroup::updateTypes()
{
    auto current = currentPluginType();
    for (const TPluginTypePtr& type : types)
        if (type != current) type->HIDE();
    if (current) {
        current->SHOW();
        current->OnResize();
    }
    return 0;
}

int TPluginTabGroup::ReadIn(const TPluginReader& reader, int scope)
{
    if (!selectPluginTypeByText(reader.GetPluginTyp(scope))) return 0;
    for (const TTextFieldPtr& row : currentPluginType()->textfields) row->fromReader(reader, scope);
    return 1;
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
    if (index < 0) return 0;
    comboBox->Select(index);
    currentItem = index;
    updateTypes();
    return 0;
}

int TPluginTabGroup::OnEvent(const platform::Event& event)
{
    if (event.id == platform::EVENT_GUI_ACTION && event.source == comboBox.get()) {
        currentItem = event.data;
        updateTypes();
    } else if (event.id == platform::EVENT_GUI_ACTION && event.source == cmdRemove.get()) {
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
    cmdRemove->Enable(true);
    return 0;
}

int TPluginTabGroup::disableRemove()
{
    cmdRemove->Enable(false);
    return 0;
}

int TPluginTabGroup::SHOW()
{
    panel->Show(true);
    if (auto type = currentPluginType()) type->SHOW();
    return 0;
}

int TPluginTabGroup::HIDE()
{
    panel->Show(false);
    return 0;
}

}  // namespace orvendel
