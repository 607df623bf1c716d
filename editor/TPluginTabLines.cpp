// The lines a page writes, what it last read or wrote, and a save, checked
// against what the page saw of its file. Its rescue is made from a copy of
// its lines (PageEdits.cpp).
#include "editor/TPluginTab.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginTabText.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace orvendel {

using detail::HoldsBreak;
using detail::MayBeUnstorable;
using detail::ScopeText;

namespace {

// Whether two paths name one place: the same name in the same folder (told
// apart by device and inode), once links in their last part are followed;
// also where no file stands.
bool SamePlace(const std::string& a, const std::string& b)
{
    const auto split = [](const std::string& path) {
        const std::string to = platform::FollowLinks(path);
        const size_t slash = to.rfind('/');
        if (slash == std::string::npos) return std::pair<std::string, std::string>(".", to);
        return std::pair(to.substr(0, std::max<size_t>(slash, 1)), to.substr(slash + 1));
    };
    const auto [folderA, nameA] = split(a);
    const auto [folderB, nameB] = split(b);
    if (nameA != nameB) return false;
    const std::optional<platform::FileIdentity> folder = platform::IdentityOf(folderA);
    return folder && folder == platform::IdentityOf(folderB);
}

}  // namespace

platform::FileSeen TPluginTab::SeenAt(const std::string& path) const
{
    if (openedFrom.empty() || !onDisk) return {};
    const std::optional<platform::FileIdentity> there = platform::IdentityOf(path);
    const bool same =
        (there && there == platform::IdentityOf(openedFrom)) || SamePlace(path, openedFrom);
    return same ? platform::FileSeen{onDisk, onDiskDigest_} : platform::FileSeen{};
}

platform::FileChange TPluginTab::ChangeOnDisk() const
{
    if (openedFrom.empty() || !onDisk) return platform::FileChange::None;
    return platform::ChangeSince(openedFrom, {onDisk, onDiskDigest_});
}

PageLines TPluginTab::Lines() const
{
    PageLines lines;
    lines.layout = layout_;
    lines.head.reserve(headerInformations.size());
    for (const TTextFieldPtr& row : headerInformations) lines.head.push_back(row->SharedValue());
    lines.scopes.reserve(groups_.size());
    for (const TPluginTabGroupPtr& scope : groups_) lines.scopes.push_back(scope->Edits());
    return lines;
}

bool TPluginTab::EditsStand() const
{
    if (!edits_ || edits_->savedAt != saves_ || edits_->fileName != fileName ||
        edits_->openedFrom != openedFrom || edits_->plainData != (unstorableCount == 0))
        return false;
    const PageLines& lines = edits_->lines;
    if (lines.head.size() != headerInformations.size() || lines.scopes.size() != groups_.size())
        return false;
    for (size_t k = 0; k < lines.head.size(); ++k)
        if (headerInformations[k]->SharedValue() != lines.head[k]) return false;
    for (size_t k = 0; k < lines.scopes.size(); ++k)
        if (groups_[k]->Edits() != lines.scopes[k]) return false;
    return true;
}

std::shared_ptr<PageEdits> TPluginTab::MakeEdits() const
{
    auto edits = std::make_shared<PageEdits>();
    edits->lines = Lines();
    edits->fileName = fileName;
    edits->openedFrom = openedFrom;
    edits->plainData = unstorableCount == 0;
    edits->savedAt = saves_;
    edits->modified = !saved_ || !edits->lines.SameLines(*saved_);
    return edits;
}

std::shared_ptr<const PageEdits> TPluginTab::Edits() const
{
    if (!EditsStand()) edits_ = MakeEdits();
    return edits_;
}

void TPluginTab::EachFileLine(const std::function<void(std::string_view)>& line) const
{
    Lines().EachLine(line);
}

std::vector<std::string> TPluginTab::FileLines() const
{
    std::vector<std::string> lines;
    EachFileLine([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void TPluginTab::MarkSaved()
{
    ++saves_;
    saved_.reset();
    std::shared_ptr<PageEdits> edits = MakeEdits();
    edits->modified = false;
    // The lines saved and the copy made of them are one while nothing changes.
    saved_ = std::shared_ptr<const PageLines>(edits, &edits->lines);
    edits_ = std::move(edits);
}

bool TPluginTab::IsModified() const
{
    return Edits()->modified;
}

void TPluginTab::AppendFileLine(std::string& bytes, std::string_view line, bool utf8)
{
    if (utf8 || std::all_of(line.begin(), line.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        bytes += line;
    else
        bytes += platform::Utf8ToLatin1(line);
    bytes += "\r\n";
}

std::string TPluginTab::Unsaveable() const
{
    // Walked as saveIn writes the lines: after each key line its value, and
    // after each ">" the type's.
    int number = 0;
    std::string key, why;
    bool isValue = false, isType = false;
    EachFileLine([&](std::string_view text) {
        if (!why.empty()) return;
        if (!isValue) {
            if (text == ">") ++number;
            isType = text == "- plugintyp" && key == ">";
            isValue = text != ">" && text != "<";
            key = text;
            return;
        }
        isValue = false;
        if (!MayBeUnstorable(text) && !HoldsBreak(text)) return;
        const std::string wrong = TTextField::Unstorable(std::string(text));
        if (wrong.empty()) return;
        if (number == 0) {
            why =
                "Der Wert von \"" + key.substr(2) + "\" in den Plugininformationen " + wrong + ".";
            return;
        }
        const std::string where =
            ScopeText(number, groups_[static_cast<size_t>(number) - 1]->GetName());
        why = isType ? "Der Plugintyp in " + where + " " + wrong + "."
                     : "Der Wert von \"" + key.substr(2) + "\" in " + where + " " + wrong + ".";
    });
    return why;
}

int TPluginTab::saveIn(const std::string& path, const platform::FileSeen* agreed)
{
    const std::string target = path.empty() ? fileName : path;
    refusal.clear();
    saveFailure = {};
    unseen = platform::FileChange::None;
    foundInstead.reset();
    const std::string why = Unsaveable();
    if (!why.empty()) {
        refusal = "Die Datei " + target + " wurde nicht gespeichert: " + why;
        return 0;
    }
    std::string bytes;
    EachFileLine([&bytes](std::string_view line) { AppendFileLine(bytes, line, false); });
    // Written beside the old file and renamed over it: a failed save keeps it.
    // The rename would replace a file the user may not write, so that is
    // asked first. Another program's change, or a file the page never saw,
    // is replaced only once the user agreed to it.
    const platform::FileSeen expected = agreed ? *agreed : SeenAt(target);
    platform::WrittenVersions versions;
    if (!platform::MayReplace(target, &saveFailure) ||
        !platform::WriteFileAtomicOrInPlace(target, bytes, &saveFailure, &versions, &expected,
                                            TPluginReader::maxFileBytes)) {
        if (versions.unseen != platform::FileChange::None) {
            unseen = versions.unseen;
            foundInstead = versions.found;
            saveFailure = {};
            return 0;
        }
        platform::LogError("cannot save " + target + ": " + saveFailure.english);
        // A failed write in place that left the file the page knew holding
        // what it held may still have moved its times on: that is no change
        // of another program's to ask about at the next save.
        if (onDisk && versions.found == onDisk && versions.left) onDisk = versions.left;
        return 0;
    }
    fileName = target;
    // The page is now of the file it wrote: the one it was read from is
    // another page's to open.
    openedFrom = target;
    onDisk = versions.left;
    onDiskDigest_ = platform::ContentDigest(bytes);
    MarkSaved();
    app->rebuildTabber();
    app->updateTabber();
    updateTabber();
    return 1;
}

}  // namespace orvendel
