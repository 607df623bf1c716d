#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/TTab.h"
#include "editor/TTextField.h"
#include "platform/gui/TabStrip.h"

namespace orvendel {

class TPluginTabGroup;

// The page of one plugin file: its header rows in the box
// "Plugininformationen" and below them a tab strip with one tab per scope and
// the last tab "Hinzufügen", which adds a scope. Reads a file with the game's
// reader and saves it in the same format.
class TPluginTab : public TTab {
public:
    static constexpr const char* emptyFilename = "<unknown>";
    static constexpr int fieldHeight = 20;
    static constexpr int fieldSpace = 5;
    static constexpr int fieldLabelWidth = 100;

    std::vector<TTextFieldPtr> headerInformations;
    std::shared_ptr<platform::gui::TabStrip> tabber;
    // The path read from or last saved to; "" for a page never saved.
    std::string fileName;
    int currentItem = 0;
    std::shared_ptr<platform::gui::Panel> headerBox;

    int getIcon() const override { return 7; }
    std::string GetName() const override;
    std::string getTip() const override;
    std::array<int, 6> getToolbarConfig() const override;
    int OnEvent(const platform::Event& event) override;
    int OnResize() override;

    static std::shared_ptr<TPluginTab> Create(TApplet* application);
    int generate();
    // Fills the page from a plugin file; 0 when it cannot be read. Scopes
    // whose values the page cannot hold are named in lostScopes; a file
    // without plugin data leaves the page unnamed (noPluginData).
    int useFile(const std::string& path);
    // Saves into the path ("" the page's own); 0 when nothing was written:
    // the file may not or could not be written (the old one stays; standard
    // error says why) or a value cannot be stored (refusal says which).
    int saveIn(const std::string& path);
    int addAddTab();
    std::shared_ptr<TPluginTabGroup> addTab();
    // The selected scope; none while "Hinzufügen" is selected.
    std::shared_ptr<TPluginTabGroup> CurrentTabGroup() const;
    // The scope of every item in order, none for "Hinzufügen".
    std::vector<std::shared_ptr<TPluginTabGroup>> getTabGroups() const;
    // Refused (0) for the last scope.
    int removeTab(TPluginTabGroup* group);
    int updateTabber();
    int SelectItem(int index);

    // The lines saveIn writes, UTF-8.
    std::vector<std::string> FileLines() const;
    // True when saving would write other lines than were read or last saved;
    // false for a new page nobody has touched.
    bool IsModified() const;
    // The bytes saveIn would write, also for values it refuses: ISO 8859-1
    // with CR LF, or, when a value holds a character ISO 8859-1 lacks, UTF-8
    // after a byte order mark (asUtf8 then set), which the reader takes as
    // UTF-8. For a copy of the edits that must not be lost.
    std::string RescueBytes(bool* asUtf8) const;

    // Set by useFile: the scopes whose values saving would lose.
    std::vector<std::string> lostScopes;
    // Set by useFile: the file holds no plugin data, and the page took no
    // file name from it.
    bool noPluginData = false;
    // Set by saveIn when it refused a value: the message for the user.
    std::string refusal;

private:
    // Why the page cannot be saved as the game reads it, or "".
    std::string Unsaveable() const;
    // The scope of the strip's item at the index; none for "Hinzufügen".
    std::shared_ptr<TPluginTabGroup> ScopeAt(int index) const;
    // Inserts the scopes' items before "Hinzufügen" together; when asked,
    // selects the last of them and updates the strip once.
    void AddScopes(const std::vector<std::shared_ptr<TPluginTabGroup>>& scopes, bool selectLast);

    std::vector<std::shared_ptr<TPluginTabGroup>> groups_;
    std::vector<std::string> savedLines_;
};

using TPluginTabPtr = std::shared_ptr<TPluginTab>;

}  // namespace orvendel
