#include "city/plugins/PluginValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "city/buildings/TSmoke.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Conv.h"
#include "platform/Log.h"
#include "platform/Pixmap.h"
#include "platform/Text.h"

namespace {

// What the values of one key of a plugin type can mean (low to high), and
// what the game can use at all (safeLow to safeHigh, for decimals): a value
// outside the first is named and still used as the key's loading rule reads
// it; one outside the second, whose sums would overflow, takes the nearest
// end of it. An integer beyond 32 bits takes the nearest end of the first.
struct PluginKeyRange {
    std::string plugintyp;  // "picture", "street" or "car"
    std::string key;
    double low;
    double high;
    // What the ends stand for, told with them; empty for none.
    std::string bound;
    // What becomes of a value outside the range that the loader keeps as it
    // is; "is kept" when empty.
    std::string kept = {};
    double safeLow = -std::numeric_limits<double>::infinity();
    double safeHigh = std::numeric_limits<double>::infinity();
};

constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr double kIntHigh = std::numeric_limits<int>::max();
constexpr double kIntLow = std::numeric_limits<int>::min();
// The most residents, workers or cars of one building: with one building on
// every tile of the largest map, the city's sum of them still fits an int.
constexpr double kMostPeoplePerBuilding =
    std::numeric_limits<int>::max() / (TLayer::maxMapSize * TLayer::maxMapSize);
// A road line runs across at most the side of the largest map, and its cost
// is summed in an int: a tile may cost this much at most.
constexpr double kMostPerRoadTile = std::numeric_limits<int>::max() / TLayer::maxMapSize;
// Each frame of a strip is at least one pixel wide, and no image the game
// loads has more pixels than this.
constexpr double kMostFrames = static_cast<double>(platform::kMaxImagePixels);
// Values are quoted up to this many characters.
constexpr size_t kQuotedCharacters = 40;

std::vector<PluginKeyRange> BuildRanges()
{
    const double side = TLayer::maxMapSize;
    const std::string largestMap = "the side of the largest map";
    const std::string largestImage = "the pixels of the largest image";
    std::vector<PluginKeyRange> rows = {
        // Five tech levels; the loader clamps any other.
        {"picture", "techlevel", 1, 5, ""},
        // A price or upkeep below 0 pays the player.
        {"picture", "price", 0, kIntHigh, ""},
        {"picture", "alimony", 0, kIntHigh, ""},
        // Pixels above the footprint; below it the symbols sink into the ground.
        {"picture", "height", 0, kIntHigh, ""},
        {"picture", "population", 0, kMostPeoplePerBuilding, ""},
        {"picture", "max. cars", 0, kMostPeoplePerBuilding, ""},
        // Frames side by side in one image: below 1 the loader takes one
        // (0, the empty value, means just that), and each is a pixel wide at
        // least. A decoration of 0 frames is none.
        {"picture", "anim frames", 0, kMostFrames, largestImage},
        {"picture", "deco anim frames", 0, kMostFrames, largestImage},
        {"picture", "deco frames", 0, kMostFrames, largestImage},
        // Any finite speed: one not above 0 gives the loader's default.
        {"picture", "anim speed", -kNone, kNone, ""},
        {"picture", "deco anim speed", -kNone, kNone, ""},
        // The game keeps these and reads them nowhere; they stand for what
        // the influence keys "airpollution value" and "airpollution radius"
        // give, a byte, and a radius of tiles, which ends with the map.
        {"picture", "airpollution", 0, 255, ""},
        {"picture", "waterpollution", 0, 255, ""},
        {"picture", "radius pollution", 0, side, largestMap},
        // The number of a smoke image, 0 to 99; -1 (and any number below 0)
        // for none.
        {"picture", "smoke handler id", -1, TSmoke::ImageCount - 1, "", "gives no smoke"},
        // Where the puffs start, from the building's corner: on its first
        // picture (the range is the picture's, see ScopeValues::OwnRange).
        {"picture", "smoke handler x", -kNone, kNone, "on its first picture"},
        {"picture", "smoke handler y", -kNone, kNone, "on its first picture"},
        // How fast puffs rise; below 0 they sink into the building.
        {"picture", "smoke handler geschw", 0, kIntHigh, ""},
        // Yes (1) or no (0).
        {"picture", "no road needed", 0, 1, ""},
        // Game days; the loader takes the value without its sign.
        {"picture", "construction time", 1, kNone, ""},
        // The street lists hold the levels 0 to 99; a scope of a higher one fails.
        {"street", "level", 0, 99, ""},
        {"street", "price", 0, kMostPerRoadTile, "", "", -kMostPerRoadTile, kMostPerRoadTile},
        {"street", "bridge price", 0, kMostPerRoadTile, "", "", -kMostPerRoadTile,
         kMostPerRoadTile},
        {"street", "max bridge length", 0, kIntHigh, ""},
        // Below 0 the cars drive backwards without end.
        {"street", "car speed", 0, kNone, ""},
        // Bytes: the loader keeps the low 8 bits (of the pollutions, at most
        // 100); a bridge lifts the cars by its height in pixels.
        {"street", "near water", 0, 255, ""},
        {"street", "air pollution value", 0, 100, ""},
        {"street", "air pollution radius", 0, 100, ""},
        {"street", "noise value", 0, 100, ""},
        {"street", "noise radius", 0, 100, ""},
        {"street", "bridge heights", 0, 255, ""},
        // Six tech levels a car can drive for; the loader leaves out others.
        {"car", "levels", 1, 6, "", "is ignored"},
    };
    // A footprint below one tile or larger than the largest map is never placed.
    for (const char* axis : {"Size-x", "Size-y"}) {
        for (int k = 1; k <= 4; ++k)
            rows.push_back({"picture", axis + platform::IntToText(k), 1, side, largestMap});
    }
    // Bytes, as the influence container keeps them.
    for (const char* stem : Influences::influenceNames) {
        for (const char* suffix :
             {TInfluenceContainer::infValueSuffix, TInfluenceContainer::infRadiusSuffix,
              TInfluenceContainer::infNeededSuffix}) {
            rows.push_back({"picture",
                            std::string(stem) + TInfluenceContainer::infPlaceholder + suffix, 0,
                            255, ""});
        }
    }
    return rows;
}

// Every numeric plugin key with its range: one table.
const std::vector<PluginKeyRange>& PluginKeyRanges()
{
    static const std::vector<PluginKeyRange> rows = BuildRanges();
    return rows;
}

// The row of the key of a plugin type; for a key without one (a text), any
// finite number.
const PluginKeyRange& RowOf(std::string_view plugintyp, std::string_view key)
{
    static const PluginKeyRange any{"", "", -kNone, kNone, ""};
    // Asked for every key of every scope: a file may hold thousands.
    static const std::map<std::pair<std::string, std::string>, const PluginKeyRange*> index = [] {
        std::map<std::pair<std::string, std::string>, const PluginKeyRange*> rows;
        for (const PluginKeyRange& row : PluginKeyRanges())
            rows.emplace(std::pair{row.plugintyp, row.key}, &row);
        return rows;
    }();
    const auto found = index.find(std::pair{std::string(plugintyp), std::string(key)});
    return found == index.end() ? any : *found->second;
}

std::string Quoted(const std::string& text)
{
    if (platform::Utf8Length(text) <= kQuotedCharacters) return platform::Join({"\"", text, "\""});
    return platform::Join({"\"", platform::Utf8Mid(text, 0, kQuotedCharacters), "...\""});
}

std::string NumberText(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return platform::IntToText(static_cast<int64_t>(value));
    return platform::FormatC("%g", value);
}

std::string RangeText(const PluginKeyRange& row, double low, double high)
{
    std::string range;
    if (low == -kNone && high == kNone)
        range = "a finite number";
    else if (high == kNone)
        range = "at least " + NumberText(low);
    else
        range = "from " + NumberText(low) + " to " + NumberText(high);
    if (!row.bound.empty()) range += " (" + row.bound + ")";
    return range;
}

// What becomes of a value outside its range. A number written with "$" or
// "%" stands for a bit pattern ("$FFFFFFFF" for -1): what it is read as is
// told before what becomes of it.
std::string Outcome(const PluginKeyRange& row, bool kept, double used, bool writtenAsBits)
{
    if (!kept) return "is read as " + NumberText(used);
    const std::string outcome = row.kept.empty() ? "is kept" : row.kept;
    return writtenAsBits ? "is read as " + NumberText(used) + " and " + outcome : outcome;
}

// The words on one value (or one item of a list), made one slip: what is
// wrong with its line, with the form of its number and with its range, each
// going on from what the one before left to be read. The value is quoted as
// the file holds it, and only when something is wrong.
class SlipWords {
public:
    // The value line of the key.
    SlipWords(const std::string& key, const TPluginLines& lines, size_t line)
        : key_(key), lines_(lines), line_(line)
    {
    }
    // The item (counted from 1) of the list on the value line of the key.
    SlipWords(const std::string& key, const TPluginLines& lines, size_t line, size_t item,
              const std::string& itemText)
        : key_(key), lines_(lines), line_(line), item_(item), itemText_(&itemText)
    {
    }

    // What the value holds: "holds a zero byte, ...".
    void Add(const std::string& part)
    {
        text_ += text_.empty() ? Subject() + " " + part : ", and that " + part;
    }
    // What the value must be and what becomes of it: "which must be ...".
    void AddRange(const std::string& which)
    {
        text_ += text_.empty() ? Subject() + ", " + which : ", and that, " + which;
    }
    // Notes the slip for the warning of the file being read; nothing when
    // nothing is wrong.
    void Note() const
    {
        if (text_.empty()) return;
        TPluginRegistry& registry = TPlugin::Registry();
        if (registry.scopeValueSlips.size() < registry.scopeValueSlipsRoom)
            registry.scopeValueSlips.push_back(text_);
        else
            ++registry.scopeValueSlipsCounted;
    }

private:
    std::string Subject() const
    {
        if (item_ == 0) return platform::Join({Quoted(key_), " ", Quoted(lines_.Written(line_))});
        return platform::Join({Quoted(key_), " item ",
                               platform::IntToText(static_cast<int64_t>(item_)), " ",
                               Quoted(*itemText_)});
    }

    const std::string& key_;
    const TPluginLines& lines_;
    size_t line_;
    size_t item_ = 0;
    const std::string* itemText_ = nullptr;
    std::string text_;
};

// A zero byte ends the line, and what follows it is read as a line of its
// own: only the part before it is the value.
void NoteZeroByte(const TPluginLines& lines, size_t line, SlipWords& words)
{
    if (lines.EndedByZero(line))
        words.Add("holds a zero byte, which ends the line there: only " + Quoted(lines[line]) +
                  " is read");
}

// A carriage return inside a line is dropped from it: the value is what
// stands around it.
void NoteCarriageReturn(const TPluginLines& lines, size_t line, SlipWords& words)
{
    if (lines.HoldsCarriageReturn(line))
        words.Add("holds a carriage return, which is dropped: " + Quoted(lines[line]) + " is read");
}

// What the file says of the value line: a zero byte or a carriage return in it.
void NoteLine(const TPluginLines& lines, size_t line, SlipWords& words)
{
    NoteCarriageReturn(lines, line, words);
    NoteZeroByte(lines, line, words);
}

// Whether the text holds nothing but blanks (spaces and tabs): a control
// character such as ESC is no blank, and is named as any other character.
bool OnlyBlanks(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The number of a value is read from its start, up to length characters; the
// rest is ignored. Blanks around it and an empty value are no slips. Before
// it the reading skips a vertical tab or a form feed as well, which is named
// as a character after it is.
void NoteForm(const std::string& text, size_t length, SlipWords& words)
{
    if (OnlyBlanks(text)) return;
    if (length == 0) {
        words.Add("holds no number and is read as 0");
        return;
    }
    const std::string_view value(text);
    const bool before = !OnlyBlanks(value.substr(0, value.find_first_not_of(" \t\n\r\v\f")));
    const bool after = !OnlyBlanks(value.substr(length));
    if (!before && !after) return;
    const char* where = !before ? "after" : after ? "before and after" : "before";
    words.Add(platform::Join({"has characters ", where, " its number; only ",
                              Quoted(platform::Trim(value.substr(0, length))), " is read"}));
}

int Apply(ScopeValues::IntRule rule, int value)
{
    return rule ? rule(value) : value;
}

float Apply(ScopeValues::DecimalRule rule, float value)
{
    return rule ? rule(value) : value;
}

// One number by the integer rule, from low to high, noting what is wrong
// with it; builtIn is what the key gives without a value.
int ReadInt(const PluginKeyRange& row, double low, double high, const std::string& text,
            int builtIn, ScopeValues::IntRule rule, SlipWords& words)
{
    const platform::LeadingNumber number = platform::ReadLeadingNumber(text);
    // "nan" and "inf" hold no digits, so the integer rule reads 0; the
    // writer meant some number all the same.
    if (number.end == 0 && platform::DecimalTextLength(text) > 0 &&
        !std::isfinite(platform::TextToDouble(text))) {
        NoteForm(text, platform::DecimalTextLength(text), words);
        const int used = Apply(rule, builtIn);
        words.AddRange("which must be a finite number, is read as the built-in " +
                       NumberText(used));
        return used;
    }
    NoteForm(text, number.end, words);
    const int read = platform::TextToInt(text);
    // A number beyond 32 bits, which the rule would wrap to any number at
    // all, is outside every range and takes its nearest end.
    const bool fits = platform::IntTextFits(text);
    if (fits && read >= low && read <= high) return Apply(rule, read);
    const int used = fits ? Apply(rule, read)
                          : Apply(rule, static_cast<int>(std::clamp<double>(
                                            platform::TextToIntSaturated(text),
                                            std::max(low, kIntLow), std::min(high, kIntHigh))));
    words.AddRange("which must be " + RangeText(row, low, high) + ", " +
                   Outcome(row, fits && used == read, used, number.base != 10));
    return used;
}

}  // namespace

ScopeValues::ScopeValues(const TPluginReader& reader, int scope, std::string plugintyp)
    : reader_(reader), scope_(scope), plugintyp_(std::move(plugintyp))
{
}

int ScopeValues::Int(const std::string& key, const std::string& fallback, IntRule rule) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    if (at < 0) return Apply(rule, platform::TextToInt(fallback));
    const size_t line = static_cast<size_t>(at) + 1;
    SlipWords words(key, reader_.line, line);
    NoteLine(reader_.line, line, words);
    const PluginKeyRange& row = RowOf(plugintyp_, key);
    const int used = ReadInt(row, row.low, row.high, reader_.line[line],
                             platform::TextToInt(fallback), rule, words);
    words.Note();
    return used;
}

float ScopeValues::Decimal(const std::string& key, const std::string& fallback,
                           DecimalRule rule) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    if (at < 0) return Apply(rule, platform::TextToFloat(fallback));
    const size_t line = static_cast<size_t>(at) + 1;
    const std::string& text = reader_.line[line];
    SlipWords words(key, reader_.line, line);
    NoteLine(reader_.line, line, words);
    NoteForm(text, platform::DecimalTextLength(text), words);
    const PluginKeyRange& row = RowOf(plugintyp_, key);
    const float read = platform::TextToFloat(text);
    float used = Apply(rule, read);
    if (!std::isfinite(read)) {
        used = Apply(rule, platform::TextToFloat(fallback));
        words.AddRange("which must be a finite number, is read as the built-in " +
                       NumberText(used));
    } else if (read < row.low || read > row.high) {
        used = Apply(rule, static_cast<float>(std::clamp<double>(read, row.safeLow, row.safeHigh)));
        words.AddRange("which must be " + RangeText(row, row.low, row.high) + ", " +
                       Outcome(row, used == read, used, false));
    }
    words.Note();
    return used;
}

std::vector<int> ScopeValues::IntList(const std::string& key, const std::string& fallback,
                                      int emptyItem, IntRule rule, const OwnRange* own) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    const size_t line = static_cast<size_t>(at) + 1;
    const std::vector<std::string> items =
        platform::Split(at < 0 ? fallback : reader_.line[line], TPlugin::seperator);
    std::vector<int> list;
    if (at < 0) {
        for (const std::string& item : items)
            list.push_back(item.empty() ? emptyItem : Apply(rule, platform::TextToInt(item)));
        return list;
    }
    const PluginKeyRange& row = RowOf(plugintyp_, key);
    const double low = own ? own->low : row.low;
    const double high = own ? own->high : row.high;
    SlipWords whole(key, reader_.line, line);
    NoteLine(reader_.line, line, whole);
    // A list of one number is named as a value of its own.
    if (items.size() == 1) {
        list.push_back(items[0].empty()
                           ? emptyItem
                           : ReadInt(row, low, high, items[0], emptyItem, rule, whole));
        whole.Note();
        return list;
    }
    whole.Note();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].empty()) {
            list.push_back(emptyItem);
            continue;
        }
        SlipWords words(key, reader_.line, line, i + 1, items[i]);
        list.push_back(ReadInt(row, low, high, items[i], emptyItem, rule, words));
        words.Note();
    }
    return list;
}

std::string ScopeValues::Text(const std::string& key, const std::string& fallback) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    if (at < 0) return fallback;
    const size_t line = static_cast<size_t>(at) + 1;
    SlipWords words(key, reader_.line, line);
    NoteLine(reader_.line, line, words);
    words.Note();
    return reader_.line[line];
}

std::string ScopeValues::NumberAsWritten(const std::string& key, int read) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    if (at < 0) return platform::IntToText(read);
    const std::string& text = reader_.line[static_cast<size_t>(at) + 1];
    if (platform::IntTextFits(text)) return platform::IntToText(read);
    return platform::Trim(std::string_view(text).substr(0, platform::ReadLeadingNumber(text).end));
}

void TellValueSlips(const std::string& path, const std::vector<ScopeSlips>& scopes)
{
    size_t total = 0;
    for (const ScopeSlips& s : scopes) total += s.slips.size() + s.counted;
    if (total == 0) return;
    std::string message = "Plugins: " + path + " has values that look like slips:";
    size_t named = 0;
    for (const ScopeSlips& s : scopes) {
        if (named == kSlipsNamed) break;
        message += named > 0 ? "; " : " ";
        message += s.scope == 0 ? "the head: "
                                : "scope " + platform::IntToText(s.scope) + " (\"" + s.id + "\"): ";
        for (size_t i = 0; i < s.slips.size() && named < kSlipsNamed; ++i, ++named) {
            if (i > 0) message += "; ";
            message += s.slips[i];
        }
    }
    if (total > named)
        message += "; and " + platform::IntToText(static_cast<int64_t>(total - named)) + " more";
    platform::LogWarning(message);
}
