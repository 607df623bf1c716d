// The lines a page writes, what it last read or wrote, and the two ways they
// leave it: a save, checked against what the page saw of its file, and a
// rescue, which must read back as it was written.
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
using detail::HoldsWide;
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

std::vector<std::string> TPluginTab::HeaderLines() const
{
    std::vector<std::string> lines;
    for (const TTextFieldPtr& row : headerInformations) row->WriteToStream(lines);
    return lines;
}

void TPluginTab::EachFileLine(const std::function<void(std::string_view)>& line) const
{
    for (const std::string& text : HeaderLines()) line(text);
    for (const TPluginTabGroupPtr& scope : groups_) scope->EachLine(line);
}

std::vector<std::string> TPluginTab::FileLines() const
{
    std::vector<std::string> lines;
    EachFileLine([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void TPluginTab::MarkSaved()
{
    savedHeader_ = HeaderLines();
    savedScopes_.clear();
    savedScopes_.reserve(groups_.size());
    for (const TPluginTabGroupPtr& scope : groups_) {
        savedScopes_.push_back(scope->serial);
        if (!scope->HoldsRows()) continue;
        scope->savedLines.clear();
        scope->WriteToStream(scope->savedLines);
    }
}

bool TPluginTab::IsModified() const
{
    if (HeaderLines() != savedHeader_ || groups_.size() != savedScopes_.size()) return true;
    std::vector<std::string> lines;
    for (size_t k = 0; k < groups_.size(); ++k) {
        const TPluginTabGroup& scope = *groups_[k];
        if (scope.serial != savedScopes_[k]) return true;
        if (!scope.HoldsRows()) continue;
        lines.clear();
        scope.WriteToStream(lines);
        if (lines != scope.savedLines) return true;
    }
    return false;
}

namespace {

// The lines of a page as its rescue writes them, one after another: a value
// that would not read back as it is (see TPluginTab::Rescue) mended, and
// each value so mended named in mended, when given.
class Mender {
public:
    explicit Mender(std::vector<std::string>* mended) : mended_(mended) {}

    // The line as the rescue writes it; it stands until the next.
    std::string_view operator()(std::string_view text)
    {
        // The lines are those saveIn writes: a key line "- " + key before
        // each value, and the scopes' markers, which stand where a key line
        // would. The key lines stand while the lines are walked.
        if (!isValue_) {
            if (text == ">") ++scope_;
            isValue_ = text != ">" && text != "<";
            if (isValue_) key_ = text;
            return text;
        }
        isValue_ = false;
        const bool breaks = HoldsBreak(text);
        if (!breaks && text != ">" && text != "<") return text;
        value_.clear();
        for (size_t k = 0; k < text.size(); ++k) {
            // CR LF is one line break.
            if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
            value_ += text[k] == '\r' || text[k] == '\n' || text[k] == '\0' ? ' ' : text[k];
        }
        const bool marker = value_ == ">" || value_ == "<";
        if (mended_) {
            const std::string of = platform::Join(
                {"\"", key_.substr(2), "\" in ",
                 scope_ == 0 ? std::string("the head") : "scope " + platform::IntToText(scope_)});
            if (breaks) mended_->push_back("the line breaks in the value of " + of + " are blanks");
            if (marker)
                mended_->push_back("the value \"" + value_ + "\" of " + of + " is \"" + value_ +
                                   " \"");
        }
        if (marker) value_ += ' ';
        return value_;
    }
    // A scope whose lines are not walked.
    void Pass() { ++scope_; }

private:
    std::vector<std::string>* mended_;
    int scope_ = 0;
    std::string_view key_;
    bool isValue_ = false;
    std::string value_;
};

}  // namespace

void TPluginTab::AppendFileLine(std::string& bytes, std::string_view line, bool utf8)
{
    if (utf8 || std::all_of(line.begin(), line.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        bytes += line;
    else
        bytes += platform::Utf8ToLatin1(line);
    bytes += "\r\n";
}

TPluginTab::Rescue TPluginTab::RescueCopy() const
{
    // A page near the bound holds millions of lines, and its rescue has
    // part of a second: the lines of the scopes that are still data are
    // written straight from their data, without a look at each. Those need
    // neither mending nor UTF-8 unless a value read does (it was named at
    // opening: unstorable).
    const bool plainData = unstorableCount == 0;
    // Whether a line holds a character ISO 8859-1 lacks decides how all are
    // written: they are looked at once before.
    Rescue rescue;
    {
        Mender mend(&rescue.mended);
        auto look = [&](std::string_view text) {
            rescue.utf8 = HoldsWide(mend(text)) || rescue.utf8;
        };
        for (const std::string& text : HeaderLines()) look(text);
        for (const TPluginTabGroupPtr& scope : groups_) {
            if (plainData && !scope->HoldsRows())
                mend.Pass();
            else
                scope->EachLine(look, true);
        }
    }
    // The bytes themselves are made as they are written, a piece at a time:
    // a copy of all of a page near the bound would take as long again (each
    // first touch of a page of memory costs more than the copying).
    rescue.bytes = [this, plainData,
                    utf8 = rescue.utf8](const std::function<void(std::string_view)>& piece) {
        constexpr size_t kPiece = size_t{1} << 20;
        std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
        Mender mend(nullptr);
        auto add = [&](std::string_view text) { AppendFileLine(bytes, mend(text), utf8); };
        for (const std::string& text : HeaderLines()) add(text);
        for (const TPluginTabGroupPtr& scope : groups_) {
            if (plainData && scope->AppendGivenLines(bytes, utf8))
                mend.Pass();
            else
                scope->EachLine(add, true);
            if (bytes.size() < kPiece) continue;
            piece(bytes);
            bytes.clear();
        }
        piece(bytes);
    };
    return rescue;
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
