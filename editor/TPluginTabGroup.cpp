/*
 * Each scope of a plugin page starts either as rows (Create) or as data (Read), and the first call
 * that needs rows turns data into rows: MakeRows fills the current type's rows from the data and
 * then drops it. From then on Edits builds a new ScopeEdits only when a row's shared value or the
 * type changed since the last copy. The widgets wait until the first SHOW, which calls Build.
 * Combo item i, the definition's group i and types[i] share one index throughout.
 */
#include "editor/TPluginTabGroup.h"

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "editor/TPluginType.h"
#include "editor/TTextField.h"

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
    group->serial = page->NewScopeSerial();
    // With types sized, HoldsRows is already true, so the scope is never data and SelectItem(0)
    // goes straight on to make the first type's rows.
    group->types.resize(page->app->plugin->groups.size());
    group->SelectItem(0);
    return group;
}

std::shared_ptr<TPluginTabGroup> TPluginTabGroup::Read(TPluginTab* page,
                                                       const TPluginReader& reader, int scope,
                                                       std::vector<bool>* kept)
{
    const TPluginLines& lines = reader.line;
    // The reader's lookups, with the line each finds marked.
    auto find = [&](const std::string& key) -> const std::string* {
        const std::ptrdiff_t at = lines.FindKeyLine(key, scope);
        if (at < 0) return nullptr;
        if (kept) (*kept)[static_cast<size_t>(at)] = true;
        return &lines[static_cast<size_t>(at) + 1];
    };
    const std::string* type = find("plugintyp");
    // A file without a plugintyp line is looked up as an empty type name.
    const int index = GroupIndex(*page->app->plugin, type ? *type : "");
    // types stays empty here, so the returned scope is data and HoldsRows is false.
    if (index < 0) return nullptr;
    auto group = std::make_shared<TPluginTabGroup>();
    group->tab = page;
    group->serial = page->NewScopeSerial();
    group->currentItem = index;
    auto edits = std::make_shared<ScopeEdits>();
    edits->serial = group->serial;
    edits->type = static_cast<size_t>(index);
    edits->isData = true;
    std::string& data = edits->data;
    const auto& parameters = page->app->plugin->groups[static_cast<size_t>(index)]->parameters;
    for (size_t row = 0; row < parameters.size(); ++row) {
        const TPluginParameter& parameter = *parameters[row];
        const std::string* value = find(parameter.loadName);
        // As a row reads its value: the marker is no value but the default.
        if (value && *value == TTextField::defaultMarker) value = nullptr;
        // A row that has neither a value nor an id default stores nothing. It takes its default
        // later, in MakeRows, where nothing overwrites it, or in GetName, which reads the default.
        if (value) {
            ScopeEdits::AddValue(data, row, *value);
        } else if (page->RowsOfType(index).defaults[row] == nullptr) {
            // A new id is drawn once, as the row would draw it, and kept.
            ScopeEdits::AddValue(data, row, TTextField::DefaultFor(parameter));
        }
    }
    group->edits_ = std::move(edits);
    return group;
}

void TPluginTabGroup::MakeType(int index) const
{
    const auto at = static_cast<size_t>(index);
    if (index < 0 || at >= types.size() || types[at]) return;
    // Made on first use, also from a look at the scope's rows.
    types[at] =
        TPluginType::Create(const_cast<TPluginTabGroup*>(this), tab->app->plugin->groups[at], 27);
}

void TPluginTabGroup::MakeRows() const
{
    if (HoldsRows()) return;
    // This must come first: MakeType checks the index against types.size(), which is still zero
    // while the scope is data.
    types.resize(tab->app->plugin->groups.size());
    MakeType(currentItem);
    const std::vector<TTextFieldPtr>& rows = types[static_cast<size_t>(currentItem)]->textfields;
    edits_->EachValue([&](size_t row, std::string_view value) {
        if (row < rows.size()) rows[row]->SetValue(std::string(value));
    });
    // The rows hold what the file gave: they write the same lines as the
    // data did, which copies of the page made before may go on sharing.
    edits_.reset();
}

const std::shared_ptr<const ScopeEdits>& TPluginTabGroup::Edits() const
{
    if (!HoldsRows()) return edits_;
    const auto type = static_cast<size_t>(currentItem);
    static const std::vector<TTextFieldPtr> none;
    const std::vector<TTextFieldPtr>& rows = types[type] ? types[type]->textfields : none;
    const auto same = [&] {
        // Rows are compared by the identity of their shared values, not by text. A row set again
        // to the same text with a new value object still counts as changed.
        if (!edits_ || edits_->type != type || edits_->rows.size() != rows.size()) return false;
        for (size_t row = 0; row < rows.size(); ++row)
            if (edits_->rows[row] != rows[row]->SharedValue()) return false;
        return true;
    };
    if (same()) return edits_;
    auto edits = std::make_shared<ScopeEdits>();
    edits->serial = serial;
    edits->type = type;
    edits->rows.reserve(rows.size());
    for (const TTextFieldPtr& row : rows) edits->rows.push_back(row->SharedValue());
    // The reference returned stays valid only until the next call that replaces edits_.
    edits_ = std::move(edits);
    return edits_;
}

void TPluginTabGroup::Build()
{
    using namespace platform::gui;
    Gadget* strip = tab->tabber.get();
    // The panel is a child of the tab strip and starts hidden, so SHOW controls when it is first
    // seen.
    panel = Panel::CreateHidden(strip, 0, 0, strip->ClientWidth(), strip->ClientHeight(),
                                PanelStyle::Plain);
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
    // A call to enableRemove or disableRemove made before the build is kept in removable_ and
    // applied here.
    cmdRemove->Enable(removable_);
    // The combo items are added in definition order, so a combo index is also a group index.
    for (const TPluginGroupPtr& definition : tab->app->plugin->groups)
        comboBox->AddItem(definition->groupName, nullptr);
    comboBox->Select(currentItem);
}

std::string TPluginTabGroup::GetName() const
{
    if (HoldsRows()) {
        auto type = currentPluginType();
        return type ? type->GetName() : "";
    }
    // A scope that is still data takes its name without building rows. With nameRow 2 and no row-2
    // value in the data, the name is that row's default, and an empty name gives unnamedType.
    const int nameRow = tab->RowsOfType(currentItem).nameRow;
    if (nameRow < 0) return TPluginType::noNameType;
    std::string name;
    bool given = false;
    edits_->EachValue([&](size_t row, std::string_view value) {
        if (row != static_cast<size_t>(nameRow)) return;
        name = value;
        given = true;
    });
    if (!given) name = *tab->RowsOfType(currentItem).defaults[static_cast<size_t>(nameRow)];
    return name.empty() ? TPluginType::unnamedType : name;
}

std::string TPluginTabGroup::GetTip() const
{
    if (currentItem < 0 || static_cast<size_t>(currentItem) >= tab->app->plugin->groups.size())
        return "";
    return tab->app->plugin->groups[static_cast<size_t>(currentItem)]->groupName;
}

std::shared_ptr<TPluginType> TPluginTabGroup::currentPluginType() const
{
    // Asking for the type turns a data scope into rows. updateTabber therefore calls GetName, not
    // this, for the scopes it leaves unshown.
    MakeRows();
    if (currentItem < 0 || static_cast<size_t>(currentItem) >= types.size()) return nullptr;
    return types[static_cast<size_t>(currentItem)];
}

int TPluginTabGroup::remove()
{
    // The page lets go of this scope; it lives until this call is done.
    auto self = std::static_pointer_cast<TPluginTabGroup>(shared_from_this());
    // The page refuses when only one scope and "Hinzufügen" are left, and the panel then stays.
    if (!tab->removeTab(this)) return 0;
    if (panel) panel->Free();
    return 1;
}

int TPluginTabGroup::selectPluginTypeByText(const std::string& name)
{
    // The first group with exactly this name wins when names repeat.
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

int TPluginTabGroup::SelectItem(int index)
{
    // MakeRows comes before the bounds check, because a data scope's types vector is still empty.
    MakeRows();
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
        // The chosen combo index arrives in event.data. A type first chosen here is made now, and
        // the other types keep their rows.
        MakeRows();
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
    // shown_ is set before updateTypes, so the types built in that call already find the scope
    // shown.
    shown_ = true;
    // The current type's rows are built before the panel is seen: they are
    // shown with it, in one go.
    updateTypes();
    panel->Show(true);
    return 0;
}

int TPluginTabGroup::HIDE()
{
    shown_ = false;
    if (panel) panel->Show(false);
    return 0;
}

}  // namespace orvendel
