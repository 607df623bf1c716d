#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/PageEdits.h"
#include "editor/TTab.h"
#include "editor/TTextField.h"
#include "platform/Files.h"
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
    // Hears how far an open has come, in steps of total, between pieces of
    // its work; false stops it.
    using OpenProgress = std::function<bool(int64_t done, int64_t total)>;
    static constexpr int64_t openSteps = 1000;
    // Fills the page from a plugin file; 0 when it cannot be read
    // (loadFailure says why), -1 when keepGoing stopped it (the page is then
    // not whole, to be thrown away). The page takes the file's name only
    // when a save would write back all that was read: a file that is no
    // plugin text (content) or holds data the page cannot hold (losses)
    // leaves it unnamed, so that its first save asks for a place
    // (openingWarning then tells the user why).
    int useFile(const std::string& path, const OpenProgress& keepGoing = {});
    // Saves into the path ("" the page's own); 0 when nothing was written:
    // the file may not or could not be written (the old one stays, or is
    // put back after a failed write in place; saveFailure and standard
    // error say why), a value cannot be stored (refusal says which), or
    // what stands at the path is not what the page saw there (unseen says
    // how, foundInstead is what stands there): a save replaces only what
    // the page read or last wrote, as it was then (SeenAt), or, given
    // agreed, what the user agreed to replace. A file that a rename would
    // not keep as it is (its owner, its other names, a folder that takes no
    // new file) is written in place.
    int saveIn(const std::string& path, const platform::FileSeen* agreed = nullptr);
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
    // Each of them, in order.
    void EachFileLine(const std::function<void(std::string_view)>& line) const;
    // True when saving would write other lines than were read or last saved;
    // false for a new page nobody has touched.
    bool IsModified() const;
    // The page's lines as they stand, whether they are changed, and its
    // file (see PageEdits): the same copy while nothing of that changes.
    // Made on the main thread; any thread may read it.
    std::shared_ptr<const PageEdits> Edits() const;

    // Something of a file read that the page cannot hold, so that a save
    // would drop it.
    struct Loss {
        enum class Kind {
            Key,            // a key line no row reads
            UndefinedType,  // a scope whose type the definition lacks
            BadNesting,     // every scope: the markers are badly nested
            Text,           // a line that is no key, value or marker
            StrayMarker,    // a "<" in the head, which closes no scope
            Unstorable,     // a value a row reads, which no save can write
        };
        Kind kind = Kind::Key;
        // The scope (0 the head); for BadNesting the number of scopes.
        int scope = 0;
        // The key line, the line of text, or the name of the undefined type.
        std::string text;
        // For a key in a scope: the scope's tab text.
        std::string scopeName;
        // For a line of text, a marker or the key line of a value: its
        // number in the file, from 1.
        int line = 0;
        // For a value: the value.
        std::string value;
    };

    // Set by useFile: what a save would drop of the file, in file order,
    // the first few of them, and how many there are.
    std::vector<Loss> losses;
    size_t lossCount = 0;
    // Set by useFile: the values read that no save can write (Unstorable),
    // the first few of them, and how many there are.
    std::vector<Loss> unstorable;
    size_t unstorableCount = 0;
    // What a file read is, when it is no plugin text.
    enum class Content {
        Plugin,
        Utf16,         // UTF-16 text: nothing of it is read
        Utf32,         // UTF-32 text: nothing of it is read
        NoPluginData,  // text, but no key line and no scope marker
        ControlByte,   // a byte no plugin text holds: read as the game reads it
    };
    // Set by useFile.
    Content content = Content::Plugin;
    // Set by useFile: why the page did not take the file's name, for the
    // user; "" when it did.
    std::string openingWarning;
    // Set by useFile: the file read, also when the page did not take its
    // name; set by saveIn to the file written.
    std::string openedFrom;
    // Set by useFile when the file could not be read: why ("it is a named
    // pipe, not a regular file"; in German for the box).
    platform::Reason loadFailure;
    // Set by useFile and saveIn: the version of the file as it was read or
    // last written by the page (openedFrom), so that a save can tell a
    // change it has not seen.
    std::optional<platform::FileVersion> onDisk;
    // What the page saw at the path: the file it read or last wrote, as it
    // was then, when the path names that file (by whatever path or link) or
    // the place it stood; else that no file stood there.
    platform::FileSeen SeenAt(const std::string& path) const;
    // How the file the page read or last wrote differs from what it was
    // then; None when only its times moved (a new mode, owner or link, a
    // touch, the same bytes written anew), and for a page without a file.
    platform::FileChange ChangeOnDisk() const;
    // Set by saveIn when it refused a value: the message for the user.
    std::string refusal;
    // Set by saveIn when the file may not or could not be written: why ("x
    // is a named pipe, not a regular file"; in German for the box).
    platform::Reason saveFailure;
    // Set by saveIn when it did not replace what stands at the path because
    // the page has not seen it so: how it differs, and its version (none
    // when nothing stands there).
    platform::FileChange unseen = platform::FileChange::None;
    std::optional<platform::FileVersion> foundInstead;

    // What the rows of a type write: their key lines, the default value of
    // each row (none for an id row, whose value a scope's data holds), and
    // which row names the scope (-1 none).
    const PageLayout::Type& RowsOfType(int group) const
    {
        return layout_->types[static_cast<size_t>(group)];
    }
    // A number for a new scope of the page, never given before.
    uint64_t NewScopeSerial() { return ++scopeSerials_; }

    // Appends the line as a plugin file holds it, ending in CR LF: ISO
    // 8859-1, or UTF-8 (after a byte order mark the caller writes).
    static void AppendFileLine(std::string& bytes, std::string_view line, bool utf8);

private:
    // Why the page cannot be saved as the game reads it, or "".
    std::string Unsaveable() const;
    // The scope of the strip's item at the index; none for "Hinzufügen".
    std::shared_ptr<TPluginTabGroup> ScopeAt(int index) const;
    // Inserts the scopes' items before "Hinzufügen" together; when asked,
    // selects the last of them and updates the strip once.
    void AddScopes(const std::vector<std::shared_ptr<TPluginTabGroup>>& scopes, bool selectLast);

    // The lines the page holds now are those it read or last wrote.
    void MarkSaved();
    // The page's lines as they stand.
    PageLines Lines() const;
    // Whether edits_ still holds what the page holds.
    bool EditsStand() const;
    // A copy of the page's lines as they stand (see Edits).
    std::shared_ptr<PageEdits> MakeEdits() const;

    // The scopes, in the order of their items.
    std::vector<std::shared_ptr<TPluginTabGroup>> groups_;
    uint64_t scopeSerials_ = 0;
    std::shared_ptr<const PageLayout> layout_;
    // The lines as the page last read or wrote them, and how many times it
    // did; the copy of its lines made last.
    std::shared_ptr<const PageLines> saved_;
    uint64_t saves_ = 0;
    mutable std::shared_ptr<const PageEdits> edits_;
    // The ContentDigest of the file as the page read or last wrote it.
    uint64_t onDiskDigest_ = 0;
};

using TPluginTabPtr = std::shared_ptr<TPluginTab>;

}  // namespace orvendel
