#include "editor/TPluginTab.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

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

// A line of nothing but blanks and tabs: a save that drops it loses nothing.
bool IsBlank(const std::string& line)
{
    return platform::Trim(line).empty();
}

// True for a file with text but neither a key line nor a scope marker: no
// plugin at all (a picture opened by mistake, say).
bool HoldsNoPluginData(const TPluginReader& reader)
{
    bool text = false;
    for (const std::string& line : reader.line) {
        if (IsBlank(line)) continue;
        if (line[0] == '-' || line == ">" || line == "<") return false;
        text = true;
    }
    return text;
}

// The offset of the first byte that no plugin text holds (a control
// character other than tab, carriage return and line feed), or npos. Any
// other binary file holds lines beginning with "-" or made of ">" alone by
// chance, and would pass for a plugin.
size_t FirstControlByte(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F) return i;
    }
    return std::string_view::npos;
}

// True for UTF-16 text, which holds control bytes (its zero high or low
// bytes) that make it no plugin text: a byte order mark, or a zero at every
// other byte of its start and none between.
bool IsUtf16(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    const size_t start = std::min<size_t>(bytes.size(), 256) & ~size_t{1};
    if (start < 4) return false;
    for (size_t zero : {0u, 1u}) {
        bool alternating = true;
        for (size_t i = 0; i < start && alternating; ++i)
            alternating = (bytes[i] == '\0') == (i % 2 == zero);
        if (alternating) return true;
    }
    return false;
}

using Loss = TPluginTab::Loss;

// What a save would drop of the file the page has just read: every key line
// that no saved row reads (the reader's first matching line for the row's
// key in the scope), the scopes of types the definition lacks (none in
// scopes: the page holds no such scope) and, when the markers are badly
// nested, every scope; and every line of text that is no key, value or
// marker (a comment), and a "<" before the first scope, which closes none.
// The save writes none of them back. The lines are walked as the reader
// pairs them: a key line, then its value, which is no key line even when it
// begins with "-". Blank lines are not named: dropping them loses nothing.
// keepGoing hears how far the look has come (scopes, then lines) and may
// stop it: nothing then.
std::optional<std::vector<Loss>> Losses(const TPluginReader& reader,
                                        const std::vector<TTextFieldPtr>& header,
                                        const std::vector<TPluginTabGroupPtr>& scopes,
                                        const std::function<bool(size_t, size_t)>& keepGoing)
{
    const TPluginLines& lines = reader.line;
    std::vector<bool> kept(lines.size(), false);
    auto keep = [&](const std::string& key, int scope) {
        const std::ptrdiff_t at = lines.FindKeyLine(key, scope);
        if (at >= 0) kept[static_cast<size_t>(at)] = true;
    };
    const size_t work = scopes.size() + lines.size();
    for (const TTextFieldPtr& row : header) keep(row->param->loadName, 0);
    for (size_t k = 0; k < scopes.size(); ++k) {
        if (k % 64 == 0 && !keepGoing(k, work)) return std::nullopt;
        if (!scopes[k]) continue;
        const int scope = static_cast<int>(k) + 1;
        keep("plugintyp", scope);
        for (const TTextFieldPtr& row : scopes[k]->currentPluginType()->textfields)
            keep(row->param->loadName, scope);
    }
    const bool broken = lines.CountScopes() < 0;
    const auto opened = static_cast<int>(std::count(lines.begin(), lines.end(), ">"));
    std::vector<Loss> losses;
    int scope = 0;
    bool value = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % 4096 == 0 && !keepGoing(scopes.size() + i, work)) return std::nullopt;
        const std::string& text = lines[i];
        if (text == ">") {
            ++scope;
            value = false;
            if (broken && scope == 1)
                losses.push_back({Loss::Kind::BadNesting, opened, "", "", 0});
            else if (!broken && !scopes[static_cast<size_t>(scope) - 1])
                losses.push_back(
                    {Loss::Kind::UndefinedType, scope, reader.GetPluginTyp(scope), "", 0});
            continue;
        }
        if (value || (text == "<" && scope > 0)) {
            value = false;
            continue;
        }
        // A scope named as a whole is not named line by line.
        const bool named = scope > 0 && (broken || !scopes[static_cast<size_t>(scope) - 1]);
        if (text.empty() || text[0] != '-') {
            if (!named && !IsBlank(text))
                losses.push_back({text == "<" ? Loss::Kind::StrayMarker : Loss::Kind::Text, scope,
                                  text, "", static_cast<int>(i) + 1});
            continue;
        }
        value = true;
        if (named) continue;
        if (!kept[i])
            losses.push_back({Loss::Kind::Key, scope, text,
                              scope > 0 ? scopes[static_cast<size_t>(scope) - 1]->GetName() : "",
                              0});
    }
    return losses;
}

// A box and a log line list this many losses, each text cut to this many
// characters: a key of 64 KB or thousands of keys must not make a box
// taller than the screen.
constexpr size_t kListedLosses = 10;
constexpr size_t kShownCharacters = 60;

// A text of the file as a message shows it: a tab made visible, a long text
// cut short.
std::string Shown(const std::string& text, const char* tab)
{
    std::u32string codes = platform::DecodeUtf8(text);
    const bool cut = codes.size() > kShownCharacters;
    if (cut) codes.resize(kShownCharacters);
    std::string shown;
    for (char32_t c : codes) shown += c == U'\t' ? std::string(tab) : platform::CodePointToUtf8(c);
    return cut ? shown + "…" : shown;
}

std::string LossForUser(const Loss& loss)
{
    using platform::Join;
    const std::string scope = Join({"Bereich ", platform::IntToText(loss.scope)});
    switch (loss.kind) {
        case Loss::Kind::Key:
            if (loss.scope == 0)
                return Join({"\"", Shown(loss.text, "[Tab]"), "\" in den Plugininformationen"});
            return Join({"\"", Shown(loss.text, "[Tab]"), "\" in ", scope, " (",
                         Shown(loss.scopeName, "[Tab]"), ")"});
        case Loss::Kind::UndefinedType:
            return Join(
                {scope, " (Plugintyp \"", Shown(loss.text, "[Tab]"), "\" ist nicht definiert)"});
        case Loss::Kind::BadNesting:
            return Join({loss.scope == 1
                             ? std::string("Bereich 1")
                             : Join({"alle ", platform::IntToText(loss.scope), " Bereiche"}),
                         " (die Zeilen \">\" und \"<\" sind falsch verschachtelt)"});
        case Loss::Kind::Text:
            return Join(
                {"\"", Shown(loss.text, "[Tab]"), "\" in Zeile ", platform::IntToText(loss.line)});
        case Loss::Kind::StrayMarker:
            return Join(
                {"\"<\" in Zeile ", platform::IntToText(loss.line), " (schließt keinen Bereich)"});
    }
    return "";
}

std::string LossForLog(const Loss& loss)
{
    using platform::Join;
    const std::string scope = Join({"scope ", platform::IntToText(loss.scope)});
    switch (loss.kind) {
        case Loss::Kind::Key:
            return Join({"key line \"", Shown(loss.text, "\\t"), "\" in ",
                         loss.scope == 0 ? std::string("the head") : scope});
        case Loss::Kind::UndefinedType:
            return Join({scope, " (plugin type \"", Shown(loss.text, "\\t"), "\" is not defined)"});
        case Loss::Kind::BadNesting:
            return Join({"all ", platform::IntToText(loss.scope),
                         " scopes (\">\" and \"<\" are badly nested)"});
        case Loss::Kind::Text:
            return Join({"text \"", Shown(loss.text, "\\t"), "\" on line ",
                         platform::IntToText(loss.line)});
        case Loss::Kind::StrayMarker:
            return Join({"\"<\" on line ", platform::IntToText(loss.line), " (closes no scope)"});
    }
    return "";
}

// The first losses, at most kListedLosses of them, each as the text gives
// it between before and after; then, when some were left out, their number
// between moreBefore and moreAfter.
std::string ListOf(const std::vector<Loss>& losses, std::string (*text)(const Loss&),
                   const char* before, const char* after, const char* moreBefore,
                   const char* moreAfter)
{
    std::string list;
    for (size_t i = 0; i < losses.size() && i < kListedLosses; ++i)
        list += before + text(losses[i]) + after;
    if (losses.size() > kListedLosses)
        list += moreBefore +
                platform::IntToText(static_cast<int64_t>(losses.size() - kListedLosses)) +
                moreAfter;
    return list;
}

const char* const kOpenedUnnamedLog =
    "opened as a new unsaved plugin, so that no save replaces the file unasked";
const char* const kOpenedUnnamedBox =
    "Orvendel öffnet sie deshalb als neues, ungespeichertes Plugin: \"Speichern unter...\" "
    "fragt nach einem Speicherort, damit die Datei nicht versehentlich überschrieben wird.";

// Why a page does not take the name of the file it read: the box for the
// user (German) and the line for the terminal.
struct OpeningWarning {
    std::string box;
    std::string log;
};

OpeningWarning Warning(const std::string& path, TPluginTab::Content content, std::string_view bytes,
                       size_t control, const std::vector<Loss>& losses)
{
    using Content = TPluginTab::Content;
    const std::string lossesBox =
        ListOf(losses, LossForUser, "\r\n• ", "", "\r\n… und ", " weitere");
    const std::string lossesLog =
        losses.empty()
            ? ""
            : "a save would drop " + ListOf(losses, LossForLog, "", "; ", "and ", " more; ");
    switch (content) {
        case Content::Utf16:
            return {"Die Datei " + path +
                        " ist UTF-16-Text. Plugindateien sind ISO 8859-1 oder UTF-8, daher liest "
                        "weder Orvendel noch das Spiel etwas aus ihr; die Seite zeigt nichts "
                        "davon. Orvendel öffnet sie als neues, ungespeichertes Plugin, damit sie "
                        "nicht versehentlich überschrieben wird.",
                    path +
                        ": is UTF-16 text, which neither the editor nor the game reads (plugin "
                        "files are ISO 8859-1 or UTF-8); nothing of it is shown; " +
                        kOpenedUnnamedLog};
        case Content::NoPluginData:
            return {"Die Datei " + path +
                        " enthält keine Plugindaten. Orvendel öffnet sie als neues, "
                        "ungespeichertes Plugin, damit sie nicht versehentlich überschrieben "
                        "wird.",
                    path +
                        ": holds no plugin data (it has text, but no key line and no scope "
                        "marker); " +
                        kOpenedUnnamedLog};
        case Content::ControlByte: {
            const std::string offset = platform::IntToText(static_cast<int64_t>(control));
            const std::string byte =
                platform::FormatC("0x%02X", static_cast<unsigned char>(bytes[control]));
            return {"Die Datei " + path +
                        " enthält ein Steuerzeichen, das in keinem Plugintext steht: Byte " +
                        offset + " ist " + byte +
                        ". Die Seite zeigt, was das Spiel aus ihr liest." +
                        (losses.empty() ? "" : "\r\nBeim Speichern ginge verloren:" + lossesBox) +
                        "\r\n" + kOpenedUnnamedBox,
                    path + ": byte " + offset + " is " + byte +
                        ", a control character that no plugin text holds; " + lossesLog +
                        kOpenedUnnamedLog};
        }
        case Content::Plugin:
            break;
    }
    if (losses.empty()) return {};
    return {"Die Datei " + path +
                " enthält Daten, die Orvendel nicht darstellen kann; beim Speichern gingen sie "
                "verloren:" +
                lossesBox + "\r\n" + kOpenedUnnamedBox,
            path + ": " + lossesLog + kOpenedUnnamedLog};
}

// The lines as a plugin file holds them, each ending in CR LF: ISO 8859-1,
// or UTF-8 after a byte order mark.
std::string FileBytes(const std::vector<std::string>& lines, bool utf8)
{
    std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines) {
        bytes += utf8 ? line : platform::Utf8ToLatin1(line);
        bytes += "\r\n";
    }
    return bytes;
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

std::string TPluginTab::ChangedOnDisk() const
{
    if (fileName.empty() || !onDisk) return "";
    const std::optional<platform::FileVersion> now = platform::VersionOf(fileName);
    if (!now) return "ist nicht mehr da (gelöscht oder umbenannt)";
    if (now->identity != onDisk->identity) return "wurde durch eine andere Datei ersetzt";
    if (*now == *onDisk) return "";
    // A chmod, chown or new link moves only the time of the file's last
    // change on, and so does a copy that keeps the old modification time
    // ("cp -p"): the bytes tell the first from the last.
    platform::FileVersion timesKept = *now;
    timesKept.changedSeconds = onDisk->changedSeconds;
    timesKept.changedNanoseconds = onDisk->changedNanoseconds;
    if (timesKept == *onDisk) {
        const std::optional<std::string> bytes =
            platform::ReadWholeFileOfAtMost(fileName, TPluginReader::maxFileBytes);
        if (bytes && std::hash<std::string_view>{}(*bytes) == onDiskDigest_) return "";
    }
    return "wurde geändert";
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
    // "Hinzufügen" adds a scope when chosen: a key held to go through the
    // scopes must not add one after another.
    tabber->SetLastItemActs(true);
    addTab();
    return 0;
}

int TPluginTab::useFile(const std::string& path, const OpenProgress& keepGoing)
{
    // Between its pieces the work says how far it has come, in steps of
    // openSteps: the reading of the lines, the scopes, the look for what a
    // save would drop, the lines a save would write. No piece takes long:
    // the toolkit runs between them, and an end signal is taken up there.
    constexpr int64_t kLinesDone = openSteps * 3 / 10, kScopesDone = openSteps * 8 / 10,
                      kLossesDone = openSteps * 9 / 10;
    auto going = [&keepGoing](int64_t step) { return !keepGoing || keepGoing(step, openSteps); };
    constexpr int kScopesAtOnce = 4096;
    // The bytes are read once: they tell whether the file is text at all,
    // and the reader is built from them. A file larger than any plugin is
    // refused as the game refuses it, before it is read.
    loadFailure.clear();
    // The page's own empty scope is not shown while the file is read: it
    // goes once the file's scopes are in. The scopes show again however the
    // reading ends.
    tabber->Show(false);
    struct ShowAgain {
        platform::gui::TabStrip& strip;
        ~ShowAgain() { strip.Show(true); }
    } showAgain{*tabber};
    platform::FileVersion version;
    const std::optional<std::string> bytes =
        platform::ReadWholeFileOfAtMost(path, TPluginReader::maxFileBytes, &loadFailure, &version);
    if (!bytes) {
        platform::LogWarning("cannot open " + path + ": " + loadFailure);
        return 0;
    }
    // UTF-16 read byte by byte gives scopes without types and keys: the
    // page shows none of it rather than make scopes up.
    size_t control = std::string_view::npos;
    constexpr size_t kBytesAtOnce = 1 << 20;
    for (size_t at = 0; at < bytes->size() && control == std::string_view::npos;
         at += kBytesAtOnce) {
        if (!going(0)) return -1;
        control = FirstControlByte(std::string_view(*bytes).substr(at, kBytesAtOnce));
        if (control != std::string_view::npos) control += at;
    }
    const bool utf16 = control != std::string_view::npos && IsUtf16(*bytes);
    auto reader = TPluginReader::FromBytesStepwise(
        utf16 ? std::string_view() : *bytes, path, [&](size_t done, size_t total) {
            return going(kLinesDone * static_cast<int64_t>(done) / static_cast<int64_t>(total));
        });
    if (!reader) return -1;
    for (const TTextFieldPtr& row : headerInformations) row->fromReader(*reader, 0);
    auto first = CurrentTabGroup();
    const int scopes = reader->CountScopes();
    // Every scope is read before the tabs go in, all at once: the strip then
    // sets and lays out its tabs once, not once per scope. A scope is data
    // until it is first shown: nothing of it is built here.
    // A scope of a type the definition lacks is not shown as one of another
    // type: the page holds no such scope (read keeps none for it), and the
    // box names it as lost.
    std::vector<TPluginTabGroupPtr> read;
    std::vector<TPluginTabGroupPtr> shown;
    for (int k = 1; k <= scopes; ++k) {
        if (k % 64 == 0 && !going(kLinesDone + (kScopesDone - kLinesDone) * k / scopes)) return -1;
        read.push_back(TPluginTabGroup::Read(this, *reader, k));
        if (read.back()) shown.push_back(read.back());
    }
    // The page's own empty scope goes below, which selects and shows the
    // file's first; the last read is not shown on the way.
    for (size_t at = 0; at < shown.size(); at += kScopesAtOnce) {
        if (!going(kScopesDone)) return -1;
        const auto end =
            shown.begin() + static_cast<std::ptrdiff_t>(std::min(shown.size(), at + kScopesAtOnce));
        AddScopes({shown.begin() + static_cast<std::ptrdiff_t>(at), end}, false);
    }
    tabber->Show(true);
    if (!first && !shown.empty()) {
        SelectItem(tabber->Count() - 2);
        updateTabber();
    }
    if (!going(kScopesDone)) return -1;
    // The page's own empty scope goes unless the file has none.
    if (first) first->remove();
    if (!going(kScopesDone)) return -1;

    // A page takes the file's name only when a save writes back all it read:
    // otherwise its first save asks for a place, and the file is replaced
    // only when the user, told why, chooses it there.
    content = utf16                               ? Content::Utf16
              : HoldsNoPluginData(*reader)        ? Content::NoPluginData
              : control != std::string_view::npos ? Content::ControlByte
                                                  : Content::Plugin;
    losses.clear();
    if (content == Content::Plugin || content == Content::ControlByte) {
        auto found = Losses(*reader, headerInformations, read, [&](size_t done, size_t total) {
            return going(kScopesDone + (kLossesDone - kScopesDone) * static_cast<int64_t>(done) /
                                           static_cast<int64_t>(total));
        });
        if (!found) return -1;
        losses = std::move(*found);
    }
    const OpeningWarning warning = Warning(path, content, *bytes, control, losses);
    openingWarning = warning.box;
    if (!warning.log.empty()) platform::LogWarning(warning.log);
    // The lines the page now writes are those it holds unchanged.
    auto lines = FileLinesStepwise([&](size_t done, size_t total) {
        return going(kLossesDone + (openSteps - kLossesDone) * static_cast<int64_t>(done) /
                                       static_cast<int64_t>(total));
    });
    if (!lines) return -1;
    fileName = openingWarning.empty() ? path : "";
    openedFrom = path;
    onDisk = version;
    onDiskDigest_ = std::hash<std::string_view>{}(*bytes);
    savedLines_ = std::move(*lines);
    return 1;
}

std::vector<std::string> TPluginTab::FileLines() const
{
    return *FileLinesStepwise({});
}

std::optional<std::vector<std::string>> TPluginTab::FileLinesStepwise(
    const std::function<bool(size_t done, size_t total)>& keepGoing) const
{
    std::vector<std::string> lines;
    for (const TTextFieldPtr& row : headerInformations) row->WriteToStream(lines);
    const std::vector<TPluginTabGroupPtr> scopes = getTabGroups();
    for (size_t k = 0; k < scopes.size(); ++k) {
        if (keepGoing && k % 256 == 0 && !keepGoing(k, scopes.size())) return std::nullopt;
        const size_t before = lines.size();
        if (scopes[k]) scopes[k]->WriteToStream(lines);
        // Room for as many lines again for each scope: the lines of
        // thousands of scopes are not moved again and again as they grow.
        if (k == 0) lines.reserve(lines.size() + (lines.size() - before) * (scopes.size() - 1));
    }
    return lines;
}

bool TPluginTab::IsModified() const
{
    return FileLines() != savedLines_;
}

TPluginTab::Rescue TPluginTab::RescueCopy() const
{
    Rescue rescue;
    std::vector<std::string> lines = FileLines();
    // The lines are those saveIn writes: a key line "- " + key before each
    // value, and the scopes' markers, which stand where a key line would.
    int scope = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == ">") ++scope;
        if (lines[i] == ">" || lines[i] == "<") continue;
        const std::string of = platform::Join(
            {"\"", std::string_view(lines[i]).substr(2), "\" in ",
             scope == 0 ? std::string("the head") : "scope " + platform::IntToText(scope)});
        std::string& value = lines[++i];
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            std::string whole;
            for (size_t k = 0; k < value.size(); ++k) {
                // CR LF is one line break.
                if (value[k] == '\r' && k + 1 < value.size() && value[k + 1] == '\n') continue;
                const bool breaks = value[k] == '\r' || value[k] == '\n' || value[k] == '\0';
                whole += breaks ? ' ' : value[k];
            }
            value = whole;
            rescue.mended.push_back("the line breaks in the value of " + of + " are blanks");
        }
        if (value == ">" || value == "<") {
            rescue.mended.push_back("the value \"" + value + "\" of " + of + " is \"" + value +
                                    " \"");
            value += ' ';
        }
    }
    rescue.utf8 = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        const std::u32string codes = platform::DecodeUtf8(line);
        return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return c > 0xFF; });
    });
    rescue.bytes = FileBytes(lines, rescue.utf8);
    return rescue;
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
    saveFailure.clear();
    const std::string why = Unsaveable();
    if (!why.empty()) {
        refusal = "Die Datei " + target + " wurde nicht gespeichert: " + why;
        return 0;
    }
    const std::vector<std::string> lines = FileLines();
    const std::string bytes = FileBytes(lines, false);
    // Written beside the old file and renamed over it: a failed save keeps it.
    // The rename would replace a file the user may not write, so that is
    // asked first. Where the folder takes no new file, the file the user
    // may write is written in place.
    std::string reason;
    platform::WrittenVersions versions;
    if (!platform::MayReplace(target, &reason) ||
        !platform::WriteFileAtomicOrInPlace(target, bytes, &reason, &versions)) {
        platform::LogError("cannot save " + target + ": " + reason);
        saveFailure = reason;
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
    onDiskDigest_ = std::hash<std::string_view>{}(bytes);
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
