// Reading a file into a page: what it is, what a save would drop or refuse
// of it, what opening it takes in memory, and the rows and scopes it fills.
#include "editor/TPluginTab.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "city/plugins/reader/TPluginReader.h"
#include "city/plugins/reader/TPluginReadingCost.h"
#include "editor/TApplet.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginTabText.h"
#include "editor/TPluginType.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/Text.h"

namespace orvendel {

using detail::MayBeUnstorable;

namespace {

// A line of nothing but blanks and tabs: a save that drops it loses nothing.
bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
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

// The offset of the first byte from `from` on, before `to`, that no plugin
// text holds (a control character other than tab, carriage return and line
// feed, or, in a file that has line feeds, a carriage return inside a line:
// those that stand right before the line feed, a zero byte or the end of
// the bytes end the line, as CR CR LF does), or npos; the bytes before
// `from` hold none. Any other binary file holds lines beginning with "-" or
// made of ">" alone by chance, and would pass for a plugin. A carriage
// return inside a value is dropped as the file is read, so a save would
// write the value anew.
size_t FirstControlByte(std::string_view bytes, size_t from, size_t to, bool crEndsLines)
{
    for (size_t i = from; i < to; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // A run of carriage returns is decided at its first, which before
        // `from` was one of a line's end: each byte is looked at once.
        if (byte == '\r' && !crEndsLines && (i == 0 || bytes[i - 1] != '\r') &&
            platform::CarriageReturnInsideLine(bytes, i))
            return i;
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F) return i;
    }
    return std::string_view::npos;
}

using Loss = TPluginTab::Loss;

// A box and a log line list this many losses, each text cut to this many
// characters: a key of 64 KB or thousands of keys must not make a box
// taller than the screen. The page keeps no more of them either: a file of
// a million comment lines would take more memory for its losses than for
// all it holds.
constexpr size_t kListedLosses = 10;
constexpr size_t kShownCharacters = 60;

// The start of a text as far as a message shows it, and one character
// more, which tells that it was cut. Kept whole, the names of a file of
// lines of megabytes took ten times their size.
void CutForShowing(std::string& text)
{
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 &&
            characters++ == kShownCharacters + 1) {
            text.resize(at);
            text.shrink_to_fit();
            return;
        }
    }
}

// The first kListedLosses of what was found, and how many there were.
struct Listed {
    std::vector<Loss> first;
    size_t count = 0;
    template <class Make>
    void Add(Make&& make)
    {
        if (count++ >= kListedLosses) return;
        first.push_back(make());
        CutForShowing(first.back().text);
        CutForShowing(first.back().scopeName);
    }
};

// What the page cannot give back of the file it has just read. Dropped by
// a save: every key line that no row of the page reads (kept marks those
// read: the reader's first matching line for the row's key in the scope),
// the scopes of types the definition lacks (none in scopes: the page holds
// no such scope) and, when the markers are badly nested, every scope; and
// every line of text that is no key, value or marker (a comment), and a "<"
// before the first scope, which closes none. Refused by a save: a value a
// row reads that no plugin file can hold (unstorable). The lines are walked
// as the reader pairs them: a key line, then its value, which is no key
// line even when it begins with "-". Blank lines are not named: dropping
// them loses nothing. keepGoing hears how far the look has come and may
// stop it: nothing then.
struct Found {
    Listed losses;
    Listed unstorable;
};
std::optional<Found> Losses(const TPluginReader& reader, const std::vector<bool>& kept,
                            const std::vector<TPluginTabGroupPtr>& scopes,
                            const std::function<bool(size_t, size_t)>& keepGoing)
{
    const TPluginLines& lines = reader.line;
    const bool broken = lines.CountScopes() < 0;
    const auto opened = static_cast<int>(std::count(lines.begin(), lines.end(), ">"));
    auto nameOf = [&](int scope) {
        return scope > 0 ? scopes[static_cast<size_t>(scope) - 1]->GetName() : "";
    };
    Found found;
    int scope = 0;
    bool value = false, keptKey = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % 4096 == 0 && !keepGoing(i, lines.size())) return std::nullopt;
        const std::string& text = lines[i];
        // The value a row reads, a scope marker too where it stands after
        // the key line.
        if (value && keptKey && MayBeUnstorable(text) && !TTextField::Unstorable(text).empty())
            found.unstorable.Add([&] {
                return Loss{Loss::Kind::Unstorable, scope, lines[i - 1], nameOf(scope),
                            static_cast<int>(i),    text};
            });
        if (text == ">") {
            ++scope;
            value = false;
            if (broken && scope == 1)
                found.losses.Add(
                    [&] { return Loss{Loss::Kind::BadNesting, opened, "", "", 0, ""}; });
            else if (!broken && !scopes[static_cast<size_t>(scope) - 1])
                found.losses.Add([&] {
                    return Loss{
                        Loss::Kind::UndefinedType, scope, reader.GetPluginTyp(scope), "", 0, ""};
                });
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
                found.losses.Add([&] {
                    return Loss{text == "<" ? Loss::Kind::StrayMarker : Loss::Kind::Text,
                                scope,
                                text,
                                "",
                                static_cast<int>(i) + 1,
                                ""};
                });
            continue;
        }
        value = true;
        keptKey = !named && kept[i];
        if (named) continue;
        if (!kept[i])
            found.losses.Add(
                [&] { return Loss{Loss::Kind::Key, scope, text, nameOf(scope), 0, ""}; });
    }
    return found;
}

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
        case Loss::Kind::Unstorable:
            return Join({"\"", Shown(loss.text, "[Tab]"), "\" in ",
                         loss.scope == 0 ? std::string("den Plugininformationen")
                                         : Join({scope, " (", Shown(loss.scopeName, "[Tab]"), ")"}),
                         ": der Wert ", TTextField::Unstorable(loss.value)});
    }
    return "";
}

// Why no save can write the value, in words for the terminal.
std::string UnstorableForLog(const std::string& value)
{
    if (value == ">" || value == "<")
        return "is \"" + value + "\", which the game reads as a scope marker";
    for (char32_t c : platform::DecodeUtf8(value))
        if (c > 0xFF)
            return "holds \"" + platform::CodePointToUtf8(c) + "\", which ISO 8859-1 lacks";
    return "";
}

// What a save would drop, for the terminal, where the writer shows a tab by
// its code, as it shows every control character.
std::string LossForLog(const Loss& loss)
{
    using platform::Join;
    const std::string scope = Join({"scope ", platform::IntToText(loss.scope)});
    switch (loss.kind) {
        case Loss::Kind::Key:
            return Join({"key line \"", Shown(loss.text, "\t"), "\" in ",
                         loss.scope == 0 ? std::string("the head") : scope});
        case Loss::Kind::UndefinedType:
            return Join({scope, " (plugin type \"", Shown(loss.text, "\t"), "\" is not defined)"});
        case Loss::Kind::BadNesting:
            return Join({"all ", platform::IntToText(loss.scope),
                         " scopes (\">\" and \"<\" are badly nested)"});
        case Loss::Kind::Text:
            return Join(
                {"text \"", Shown(loss.text, "\t"), "\" on line ", platform::IntToText(loss.line)});
        case Loss::Kind::StrayMarker:
            return Join({"\"<\" on line ", platform::IntToText(loss.line), " (closes no scope)"});
        case Loss::Kind::Unstorable:
            return Join({"the value of key line \"", Shown(loss.text, "\t"), "\" in ",
                         loss.scope == 0 ? std::string("the head") : scope, " (it ",
                         UnstorableForLog(loss.value), ")"});
    }
    return "";
}

// The first losses, each as the text gives it between before and after;
// then, when some were left out, their number between moreBefore and
// moreAfter.
std::string ListOf(const Listed& losses, std::string (*text)(const Loss&), const char* before,
                   const char* after, const char* moreBefore, const char* moreAfter)
{
    std::string list;
    for (const Loss& loss : losses.first) list += before + text(loss) + after;
    if (losses.count > losses.first.size())
        list += moreBefore +
                platform::IntToText(static_cast<int64_t>(losses.count - losses.first.size())) +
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

OpeningWarning Warning(const std::string& path, TPluginTab::Content content, size_t control,
                       char controlByte, const Found& found)
{
    using Content = TPluginTab::Content;
    const std::string lossesBox =
        ListOf(found.losses, LossForUser, "\r\n• ", "", "\r\n… und ", " weitere");
    const std::string unstorableBox =
        ListOf(found.unstorable, LossForUser, "\r\n• ", "", "\r\n… und ", " weitere");
    const std::string lossesLog =
        (found.unstorable.count == 0
             ? ""
             : "a save cannot write " +
                   ListOf(found.unstorable, LossForLog, "", "; ", "and ", " more; ")) +
        (found.losses.count == 0 ? ""
                                 : "a save would drop " + ListOf(found.losses, LossForLog, "", "; ",
                                                                 "and ", " more; "));
    const char* const kUnstorable =
        "Werte, die keine Plugindatei speichern kann; gespeichert wird erst, wenn sie geändert "
        "sind:";
    switch (content) {
        case Content::Utf16:
        case Content::Utf32: {
            const std::string name = content == Content::Utf16 ? "UTF-16" : "UTF-32";
            return {"Die Datei " + path + " ist " + name +
                        "-Text. Plugindateien sind ISO 8859-1 oder UTF-8, daher liest "
                        "weder Orvendel noch das Spiel etwas aus ihr; die Seite zeigt nichts "
                        "davon. Orvendel öffnet sie als neues, ungespeichertes Plugin, damit sie "
                        "nicht versehentlich überschrieben wird.",
                    path + ": is " + name +
                        " text, which neither the editor nor the game reads (plugin "
                        "files are ISO 8859-1 or UTF-8); nothing of it is shown; " +
                        kOpenedUnnamedLog};
        }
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
                platform::FormatC("0x%02X", static_cast<unsigned char>(controlByte));
            return {
                "Die Datei " + path +
                    " enthält ein Steuerzeichen, das in keinem Plugintext steht: Byte " + offset +
                    " ist " + byte + ". Die Seite zeigt, was das Spiel aus ihr liest." +
                    (found.unstorable.count == 0
                         ? ""
                         : std::string("\r\nSie enthält ") + kUnstorable + unstorableBox) +
                    (found.losses.count == 0 ? ""
                                             : "\r\nBeim Speichern ginge verloren:" + lossesBox) +
                    "\r\n" + kOpenedUnnamedBox,
                path + ": byte " + offset + " is " + byte +
                    ", a control character that no plugin text holds; " + lossesLog +
                    kOpenedUnnamedLog};
        }
        case Content::Plugin:
            break;
    }
    if (found.losses.count == 0 && found.unstorable.count == 0) return {};
    std::string box = "Die Datei " + path;
    if (found.unstorable.count > 0) box += std::string(" enthält ") + kUnstorable + unstorableBox;
    if (found.losses.count > 0)
        box += (found.unstorable.count > 0
                    ? "\r\nSie enthält außerdem Daten, die Orvendel nicht darstellen kann; beim "
                      "Speichern gingen sie verloren:"
                    : " enthält Daten, die Orvendel nicht darstellen kann; beim Speichern gingen "
                      "sie verloren:") +
               lossesBox;
    return {box + "\r\n" + kOpenedUnnamedBox, path + ": " + lossesLog + kOpenedUnnamedLog};
}

// What opening a file's bytes takes in memory at most, in bytes, at the
// three moments that take the most. While its lines are read: the bytes,
// the lines and their index. While its scopes are read: the lines and the
// scopes' data. While the tabs come and the first scope is shown: the
// scopes, their tabs and the widgets that show values (the lines have gone,
// but what they held in small blocks may not have gone back yet). The
// longest values stand for those the widgets show, each character of a line
// edit or a tab taking its text laid out.
class OpeningCost {
public:
    OpeningCost(std::string_view bytes, const TPluginTab& page)
        : reading_(bytes, ShownValues(page)), scopeData_(ScopeDataWithoutValues(page))
    {
    }
    // Counts the lines that end in the bytes up to there.
    void Count(size_t to) { reading_.CountUpTo(to); }
    int64_t Bytes() const
    {
        using platform::gui::TabStrip;
        using Cost = TPluginReadingCost;
        constexpr int64_t kBlock = Cost::Block(0);
        // The scopes read: each with a type its object and its data, which
        // has room for up to twice what it holds (its new ids and the
        // values the file gives it); each its place in the list of those
        // read, and in the copies of the page's lines: those saved, the
        // one made last, and one being made.
        const int64_t typed = reading_.TypedScopes();
        constexpr int64_t kInCopies = 3 * static_cast<int64_t>(sizeof(std::shared_ptr<void>));
        const int64_t scopes = (Cost::Block(sizeof(TPluginTabGroup) + 2 * sizeof(void*)) +
                                Cost::Block(sizeof(ScopeEdits) + 2 * sizeof(void*)) +
                                2 * scopeData_ + kBlock + kInCopies) *
                                   typed +
                               2 * reading_.ValueBytes() +
                               static_cast<int64_t>(sizeof(TPluginTabGroupPtr)) * reading_.Scopes();
        // Their tabs: each its place in the lists of the page and of the
        // strip, which are there twice while they grow, and its name, a
        // value, copied once on the way.
        const int64_t tabs =
            (2 * static_cast<int64_t>(sizeof(TabStrip::Item) + sizeof(TPluginTabGroupPtr)) +
             2 * kBlock) *
                typed +
            2 * reading_.ValueBytes();
        // What a save would drop or refuse: ten values at most, whole, each
        // character up to two bytes in UTF-8; and a value looked at as code
        // points, four bytes each.
        const int64_t found = (2 + 4) * reading_.LongestValues();
        // The shown scope's widgets, and each character a line edit or a tab
        // shows: its text in the toolkit's form and as laid out.
        constexpr int64_t kShownScope = int64_t{4} << 20, kPerShownCharacter = 128;
        const int64_t shown = kShownScope + kPerShownCharacter * reading_.LongestValues();
        const int64_t whileScopes = reading_.ListBytes() + reading_.TextAndIndexBytes() + scopes +
                                    reading_.Lines() / 8 + found;
        const int64_t whileTabs = reading_.TextAndIndexBytes() + scopes + tabs + found + shown;
        // The window goes on drawing while a file opens, and a box shows
        // how far it has come.
        constexpr int64_t kWindow = int64_t{16} << 20;
        return kWindow + std::max({reading_.ReadingBytes(), whileScopes, whileTabs});
    }

private:
    // The values widgets show when the file is open: the head's, the shown
    // scope's, the names on the tabs; and the ten a save refuses.
    static size_t ShownValues(const TPluginTab& page)
    {
        size_t rows = 0;
        for (const TPluginGroupPtr& group : page.app->plugin->groups)
            rows = std::max(rows, group->parameters.size());
        return std::max(
            page.headerInformations.size() + rows + platform::gui::TabStrip::barTabs + 2,
            kListedLosses);
    }
    // The most a scope's data holds without a value from the file: the new
    // ids its rows draw.
    static int64_t ScopeDataWithoutValues(const TPluginTab& page)
    {
        int64_t most = 0;
        for (size_t group = 0; group < page.app->plugin->groups.size(); ++group) {
            int64_t data = 0;
            for (const std::string* given : page.RowsOfType(static_cast<int>(group)).defaults)
                data += given ? 0 : 3 + static_cast<int64_t>(TTextField::idLength);
            most = std::max(most, data);
        }
        return most;
    }

    TPluginReadingCost reading_;
    int64_t scopeData_;
};

}  // namespace

int TPluginTab::useFile(const std::string& path, const OpenProgress& keepGoing)
{
    // Between its pieces the work says how far it has come, in steps of
    // openSteps: the reading of the lines, the scopes, the look for what a
    // save would drop, the tabs. No piece takes long: the toolkit runs
    // between them, and an end signal is taken up there.
    constexpr int64_t kLinesDone = openSteps * 4 / 10, kScopesDone = openSteps * 7 / 10,
                      kLossesDone = openSteps * 8 / 10;
    auto going = [&keepGoing](int64_t step) { return !keepGoing || keepGoing(step, openSteps); };
    constexpr size_t kScopesAtOnce = 4096;
    // The bytes are read once: they tell whether the file is text at all,
    // and the reader is built from them. A file larger than any plugin is
    // refused as the game refuses it, before it is read.
    loadFailure = {};
    // The page's own empty scope is not shown while the file is read: it
    // goes once the file's scopes are in. The scopes show again however the
    // reading ends.
    tabber->Show(false);
    struct ShowAgain {
        platform::gui::TabStrip& strip;
        ~ShowAgain() { strip.Show(true); }
    } showAgain{*tabber};
    platform::FileVersion version;
    std::optional<std::string> bytes =
        platform::ReadWholeFileOfAtMost(path, TPluginReader::maxFileBytes, &loadFailure, &version);
    if (!bytes) {
        platform::LogWarning("cannot open " + path + ": " + loadFailure.english);
        return 0;
    }
    // One look over the bytes, a piece at a time: the first byte no plugin
    // text holds, and what opening them would take. UTF-16 and UTF-32 read
    // byte by byte give scopes without types and keys: the page shows none
    // of it rather than make scopes up.
    size_t control = std::string_view::npos;
    OpeningCost cost(*bytes, *this);
    constexpr size_t kBytesAtOnce = 1 << 20;
    // As the reader takes them: without any line feed, each carriage return
    // ends a line.
    const bool crEndsLines = bytes->find('\n') == std::string::npos;
    for (size_t at = 0; at < bytes->size(); at += kBytesAtOnce) {
        if (!going(0)) return -1;
        const size_t to = std::min(bytes->size(), at + kBytesAtOnce);
        if (control == std::string_view::npos)
            control = FirstControlByte(*bytes, at, to, crEndsLines);
        cost.Count(to);
    }
    const platform::WideText wide =
        control == std::string_view::npos ? platform::WideText::None : platform::WideTextOf(*bytes);
    const bool readable = wide == platform::WideText::None;
    // A file near the bound of many small scopes takes many times its size
    // once open: one that would take more than is free is refused now, not
    // once the memory has run short.
    if (const int64_t free = platform::FreeMemoryBytes();
        readable && free >= 0 && cost.Bytes() > free) {
        const std::string needed = platform::IntToText((cost.Bytes() + (1 << 20) - 1) >> 20);
        const std::string left = platform::IntToText(free >> 20);
        loadFailure = {"opening it would take about " + needed + " MiB of memory, and " + left +
                           " MiB are free",
                       "Zum Öffnen bräuchte Orvendel etwa " + needed +
                           " MiB Arbeitsspeicher, frei sind nur " + left + " MiB"};
        platform::LogWarning("cannot open " + path + ": " + loadFailure.english);
        return 0;
    }
    auto reader = TPluginReader::FromBytesStepwise(
        readable ? std::string_view(*bytes) : std::string_view(), path,
        [&](size_t done, size_t total) {
            return going(kLinesDone * static_cast<int64_t>(done) / static_cast<int64_t>(total));
        });
    if (!reader) return -1;
    // The page needs no more of the bytes than their digest (to tell a
    // change another program makes) and the byte no plugin text holds: they
    // go before the scopes are made.
    const uint64_t digest = platform::ContentDigest(*bytes);
    const char controlByte = control == std::string_view::npos ? '\0' : (*bytes)[control];
    std::string().swap(*bytes);
    const TPluginLines& lines = reader->line;
    // The key lines a row reads; a save writes them back.
    std::vector<bool> kept(lines.size(), false);
    for (const TTextFieldPtr& row : headerInformations) {
        const std::ptrdiff_t at = lines.FindKeyLine(row->param->loadName, 0);
        if (at >= 0) kept[static_cast<size_t>(at)] = true;
        row->fromReader(*reader, 0);
    }
    auto first = CurrentTabGroup();
    const int scopes = reader->CountScopes();
    // Every scope is read before the tabs go in, all at once: the strip then
    // sets and lays out its tabs once, not once per scope. A scope is data
    // until it is first shown: nothing of it is built here.
    // A scope of a type the definition lacks is not shown as one of another
    // type: the page holds no such scope (read keeps none for it), and the
    // box names it as lost.
    std::vector<TPluginTabGroupPtr> read;
    read.reserve(static_cast<size_t>(std::max(scopes, 0)));
    for (int k = 1; k <= scopes; ++k) {
        if (k % 64 == 0 && !going(kLinesDone + (kScopesDone - kLinesDone) * k / scopes)) return -1;
        read.push_back(TPluginTabGroup::Read(this, *reader, k, &kept));
    }

    // A page takes the file's name only when a save writes back all it read:
    // otherwise its first save asks for a place, and the file is replaced
    // only when the user, told why, chooses it there.
    content = wide == platform::WideText::Utf16   ? Content::Utf16
              : wide == platform::WideText::Utf32 ? Content::Utf32
              : HoldsNoPluginData(*reader)        ? Content::NoPluginData
              : control != std::string_view::npos ? Content::ControlByte
                                                  : Content::Plugin;
    Found found;
    if (content == Content::Plugin || content == Content::ControlByte) {
        auto looked = Losses(*reader, kept, read, [&](size_t done, size_t total) {
            return going(kScopesDone + (kLossesDone - kScopesDone) * static_cast<int64_t>(done) /
                                           static_cast<int64_t>(total));
        });
        if (!looked) return -1;
        found = std::move(*looked);
    }
    // The lines are all read: they go before the tabs come, which take
    // about as much memory again for a file of many small scopes.
    reader.reset();
    std::vector<bool>().swap(kept);

    // The page's own empty scope goes below, which selects and shows the
    // file's first; the last read is not shown on the way.
    size_t added = 0;
    for (size_t at = 0; at < read.size();) {
        if (!going(kLossesDone + (openSteps - kLossesDone) * static_cast<int64_t>(at) /
                                     static_cast<int64_t>(read.size())))
            return -1;
        std::vector<TPluginTabGroupPtr> some;
        for (; at < read.size() && some.size() < kScopesAtOnce; ++at)
            if (read[at]) some.push_back(std::move(read[at]));
        added += some.size();
        AddScopes(some, false);
    }
    read.clear();
    tabber->Show(true);
    if (!first && added > 0) {
        SelectItem(tabber->Count() - 2);
        updateTabber();
    }
    if (!going(openSteps)) return -1;
    // The page's own empty scope goes unless the file has none.
    if (first) first->remove();
    if (!going(openSteps)) return -1;

    losses = found.losses.first;
    lossCount = found.losses.count;
    unstorable = found.unstorable.first;
    unstorableCount = found.unstorable.count;
    const OpeningWarning warning = Warning(path, content, control, controlByte, found);
    openingWarning = warning.box;
    if (!warning.log.empty()) platform::LogWarning(warning.log);
    fileName = openingWarning.empty() ? path : "";
    openedFrom = path;
    onDisk = version;
    onDiskDigest_ = digest;
    // The lines the page now writes are those it holds unchanged.
    MarkSaved();
    return 1;
}

}  // namespace orvendel
