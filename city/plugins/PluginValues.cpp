#include "city/plugins/PluginValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "city/map/TLayer.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Conv.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

// What the values of one key of a plugin type can mean (low to high), and
// what the game can use at all (safeLow to safeHigh): a value outside the
// first is named and still used as the key's loading rule reads it; one
// outside the second, whose sums would overflow, takes the nearest end of it.
struct PluginKeyRange {
    std::string plugintyp;  // "picture" or "street"
    std::string key;
    double low;
    double high;
    // What the high end stands for, told with it; empty for none.
    std::string bound;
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
// No more values than these are named one by one in a file's warning.
constexpr size_t kSlipsNamed = 10;
// Values are quoted up to this many characters.
constexpr size_t kQuotedCharacters = 40;

std::vector<PluginKeyRange> BuildRanges()
{
    const double side = TLayer::maxMapSize;
    const std::string largestMap = "the side of the largest map";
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
        // Any finite speed: one not above 0 gives the loader's default.
        {"picture", "anim speed", -kNone, kNone, ""},
        {"picture", "deco anim speed", -kNone, kNone, ""},
        // Game days; the loader takes the value without its sign.
        {"picture", "construction time", 1, kNone, ""},
        // The street lists hold the levels 0 to 99; a scope of a higher one fails.
        {"street", "level", 0, 99, ""},
        {"street", "price", 0, kMostPerRoadTile, "", -kMostPerRoadTile, kMostPerRoadTile},
        {"street", "bridge price", 0, kMostPerRoadTile, "", -kMostPerRoadTile, kMostPerRoadTile},
        {"street", "max bridge length", 0, kIntHigh, ""},
        // Below 0 the cars drive backwards without end.
        {"street", "car speed", 0, kNone, ""},
        // Bytes: the loader keeps the low 8 bits (of the pollutions, at most 100).
        {"street", "near water", 0, 255, ""},
        {"street", "air pollution value", 0, 100, ""},
        {"street", "air pollution radius", 0, 100, ""},
        {"street", "noise value", 0, 100, ""},
        {"street", "noise radius", 0, 100, ""},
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

// Every plugin key whose value can be far off, with its range: one table.
const std::vector<PluginKeyRange>& PluginKeyRanges()
{
    static const std::vector<PluginKeyRange> rows = BuildRanges();
    return rows;
}

// The row of the key of a plugin type; none when its values are not checked.
const PluginKeyRange* FindPluginKeyRange(std::string_view plugintyp, std::string_view key)
{
    // Asked for every key of every scope: a file may hold thousands.
    static const std::map<std::pair<std::string, std::string>, const PluginKeyRange*> index = [] {
        std::map<std::pair<std::string, std::string>, const PluginKeyRange*> rows;
        for (const PluginKeyRange& row : PluginKeyRanges())
            rows.emplace(std::pair{row.plugintyp, row.key}, &row);
        return rows;
    }();
    const auto found = index.find(std::pair{std::string(plugintyp), std::string(key)});
    return found == index.end() ? nullptr : found->second;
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

std::string RangeText(const PluginKeyRange& row)
{
    std::string range;
    if (row.low == -kNone && row.high == kNone)
        range = "a finite number";
    else if (row.high == kNone)
        range = "at least " + NumberText(row.low);
    else
        range = "from " + NumberText(row.low) + " to " + NumberText(row.high);
    if (!row.bound.empty()) range += " (" + row.bound + ")";
    return range;
}

// Notes the value for the warning of the file being read.
void Note(const PluginKeyRange& row, const std::string& text, bool finite, double written,
          double used)
{
    std::string outcome = !finite           ? "is read as the built-in " + NumberText(used)
                          : used == written ? "is kept"
                                            : "is read as " + NumberText(used);
    TPlugin::Registry().scopeValueSlips.push_back(
        platform::Join({Quoted(row.key), " ", Quoted(text), ", which must be ",
                        finite ? RangeText(row) : "a finite number", ", ", outcome}));
}

int Apply(ScopeValues::IntRule rule, int value)
{
    return rule ? rule(value) : value;
}

float Apply(ScopeValues::DecimalRule rule, float value)
{
    return rule ? rule(value) : value;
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
    const std::string& text = reader_.line[static_cast<size_t>(at) + 1];
    const int read = platform::TextToInt(text);
    const PluginKeyRange* row = FindPluginKeyRange(plugintyp_, key);
    if (!row) return Apply(rule, read);
    // "nan" and "inf" hold no digits, so the integer rule reads 0; the
    // writer meant some number all the same.
    if (platform::ReadLeadingNumber(text).end == 0 && platform::DecimalTextLength(text) > 0 &&
        !std::isfinite(platform::TextToDouble(text))) {
        const int used = Apply(rule, platform::TextToInt(fallback));
        Note(*row, text, false, 0, used);
        return used;
    }
    // The number as it is written; one beyond 32 bits, which the rule wraps
    // to any number at all, is outside every range.
    const bool fits = platform::IntTextFits(text);
    const double written = fits ? read : platform::TextToIntSaturated(text);
    if (fits && written >= row->low && written <= row->high) return Apply(rule, read);
    // A number beyond 32 bits wraps by the rule, unless the key has bounds
    // of its own: then it is at their end.
    const bool bounded = std::isfinite(row->safeLow) || std::isfinite(row->safeHigh);
    const bool safe = !bounded || (fits && written >= row->safeLow && written <= row->safeHigh);
    const int used =
        safe ? Apply(rule, read)
             : Apply(rule, static_cast<int>(std::clamp(written, std::max(row->safeLow, kIntLow),
                                                       std::min(row->safeHigh, kIntHigh))));
    Note(*row, text, true, fits ? written : std::nan(""), used);
    return used;
}

float ScopeValues::Decimal(const std::string& key, const std::string& fallback,
                           DecimalRule rule) const
{
    const std::ptrdiff_t at = reader_.line.FindKeyLine(key, scope_);
    if (at < 0) return Apply(rule, platform::TextToFloat(fallback));
    const std::string& text = reader_.line[static_cast<size_t>(at) + 1];
    const float read = platform::TextToFloat(text);
    const PluginKeyRange* row = FindPluginKeyRange(plugintyp_, key);
    if (!row) return Apply(rule, read);
    if (!std::isfinite(read)) {
        const float used = Apply(rule, platform::TextToFloat(fallback));
        Note(*row, text, false, 0, used);
        return used;
    }
    if (read >= row->low && read <= row->high) return Apply(rule, read);
    const float used =
        Apply(rule, static_cast<float>(std::clamp<double>(read, row->safeLow, row->safeHigh)));
    Note(*row, text, true, read, used);
    return used;
}

void TellValueSlips(const std::string& path, const std::vector<ScopeSlips>& scopes)
{
    size_t total = 0;
    for (const ScopeSlips& s : scopes) total += s.slips.size();
    if (total == 0) return;
    std::string message = "Plugins: " + path + " has values outside what their keys can mean:";
    size_t named = 0;
    for (const ScopeSlips& s : scopes) {
        if (named == kSlipsNamed) break;
        message += named > 0 ? "; scope " : " scope ";
        message += platform::IntToText(s.scope) + " (\"" + s.id + "\"): ";
        for (size_t i = 0; i < s.slips.size() && named < kSlipsNamed; ++i, ++named) {
            if (i > 0) message += "; ";
            message += s.slips[i];
        }
    }
    if (total > named)
        message += "; and " + platform::IntToText(static_cast<int64_t>(total - named)) + " more";
    platform::LogWarning(message);
}
