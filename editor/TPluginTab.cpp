#include "editor/TPluginTab.h"

#include <algorithm>

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginType.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace orvendel {
namespace {

constexpr const char* kAddItem = "Hinzufügen";

std::string ScopeText(int number, const std::string& name)
{
    return "Bereich " + platform::IntToText(number) + " (" + name + ")";
}

// True for a file with text but neither a key line nor a scope marker: no
// plugin at all (a picture opened by mistake, say).
bool HoldsNoPluginData(const TPluginReader& reader)
{
    bool text = false;
    for (const std::string& line : reader.line) {
        if (line.empty()) continue;
        if (line[0] == '-' || line == ">" || line == "<") return false;
        text = true;
    }
    return text;
}

}  // namespace

std::string TPluginTab::GetName() const
{
    if (fileName.empty()) return emptyFilename;
    const size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string TPluginTab::getTip() const
{
    if (fileName.empty()) return "Dies ist eine ungespeicherte Plugindatei, kein Pfad vorhanden";
    return "Speicherpfad: " + fileName;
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
    page->savedLines_ = page->FileLines();
    return page;
}

int TPluginTab::generate()
{
    using namespace platform::gui;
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
    addTab();
    return 0;
}

int TPluginTab::useFile(const std::string& path)
{
    auto reader = TPluginReader::read(path);
    if (!reader) return 0;
    for (const TTextFieldPtr& row : headerInformations) row->fromReader(*reader, 0);
    lostScopes.clear();
    auto first = CurrentTabGroup();
    const int scopes = reader->CountScopes();
    // Every scope is built and read before the tabs go in, all at once: the
    // strip then sets and lays out its tabs once, not once per scope. It is
    // hidden meanwhile: each gadget shown inside a shown one queues a layout
    // request, and the toolkit looks through all queued events for each.
    std::vector<TPluginTabGroupPtr> read;
    tabber->Show(false);
    for (int k = 1; k <= scopes; ++k) {
        auto scope = TPluginTabGroup::Create(this);
        if (!scope->ReadIn(*reader, k))
            lostScopes.push_back(
                ScopeText(k, "Plugintyp \"" + reader->GetPluginTyp(k) + "\" ist nicht definiert"));
        read.push_back(scope);
    }
    // The page's own empty scope goes below, which selects and shows the
    // file's first; the last read is not shown on the way.
    AddScopes(read, !first);
    tabber->Show(true);
    if (scopes < 0) {
        const auto opened = std::count(reader->line.begin(), reader->line.end(), ">");
        if (opened > 0)
            lostScopes.push_back(
                "alle " + platform::IntToText(opened) +
                " Bereiche (die Zeilen \">\" und \"<\" sind falsch verschachtelt)");
    }
    // The page's own empty scope goes unless the file has none.
    if (first) first->remove();
    // A file that is no plugin is not the page's file: saving asks for a
    // place, so the first save does not replace it unasked.
    noPluginData = HoldsNoPluginData(*reader);
    fileName = noPluginData ? "" : path;
    savedLines_ = FileLines();
    return 1;
}

std::vector<std::string> TPluginTab::FileLines() const
{
    std::vector<std::string> lines;
    for (const TTextFieldPtr& row : headerInformations) row->WriteToStream(lines);
    for (const TPluginTabGroupPtr& scope : getTabGroups())
        if (scope) scope->WriteToStream(lines);
    return lines;
}

bool TPluginTab::IsModified() const
{
    return FileLines() != savedLines_;
}

std::string TPluginTab::RescueBytes(bool* asUtf8) const
{
    const std::vector<std::string> lines = FileLines();
    *asUtf8 = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        const std::u32string codes = platform::DecodeUtf8(line);
        return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return c > 0xFF; });
    });
    std::string bytes = *asUtf8 ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines)
        bytes += (*asUtf8 ? line : platform::Utf8ToLatin1(line)) + "\r\n";
    return bytes;
}

std::string TPluginTab::Unsaveable() const
{
    for (const TTextFieldPtr& row : headerInformations) {
        const std::string why = TTextField::Unstorable(row->getValue());
        if (!why.empty())
            return "Der Wert von \"" + row->param->saveName + "\" in den Plugininformationen " +
                   why + ".";
    }
    int number = 0;
    for (const TPluginTabGroupPtr& scope : getTabGroups()) {
        if (!scope) continue;
        ++number;
        auto type = scope->currentPluginType();
        if (!type) continue;
        const std::string where = ScopeText(number, scope->GetName());
        std::string why = TTextField::Unstorable(type->group->groupName);
        if (!why.empty()) return "Der Plugintyp in " + where + " " + why + ".";
        for (const TTextFieldPtr& row : type->textfields) {
            why = TTextField::Unstorable(row->getValue());
            if (!why.empty())
                return "Der Wert von \"" + row->param->saveName + "\" in " + where + " " + why +
                       ".";
        }
    }
    return "";
}

int TPluginTab::saveIn(const std::string& path)
{
    const std::string target = path.empty() ? fileName : path;
    refusal.clear();
    const std::string why = Unsaveable();
    if (!why.empty()) {
        refusal = "Die Datei " + target + " wurde nicht gespeichert: " + why;
        return 0;
    }
    const std::vector<std::string> lines = FileLines();
    std::string bytes;
    for (const std::string& line : lines) bytes += platform::Utf8ToLatin1(line) + "\r\n";
    // Written beside the old file and renamed over it: a failed save keeps it.
    // The rename would replace a file the user may not write, so that is
    // asked first.
    std::string reason;
    if (!platform::MayReplace(target, &reason) ||
        !platform::WriteFileAtomic(target, bytes, &reason)) {
        platform::LogError("cannot save " + target + ": " + reason);
        return 0;
    }
    fileName = target;
    savedLines_ = lines;
    app->rebuildTabber();
    app->updateTabber();
    updateTabber();
    return 1;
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
