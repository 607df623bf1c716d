#include "city/config/ConfigField.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include "city/config/TConfig.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

void ReadIntField(const TPluginReader& reader, const std::string& key, int& value, int scope)
{
    value = platform::TextToInt(reader.GetField(key, scope, platform::IntToText(value)));
}

void ReadFloatField(const TPluginReader& reader, const std::string& key, float& value, int scope)
{
    value = platform::TextToFloat(reader.GetField(key, scope, platform::FloatToText(value)));
}

void ReadTruncatedField(const TPluginReader& reader, const std::string& key, int& value, int scope)
{
    value = TruncateToInt(
        platform::TextToDouble(reader.GetField(key, scope, platform::IntToText(value))));
}

void ReadTextField(const TPluginReader& reader, const std::string& key, std::string& value,
                   int scope)
{
    value = reader.GetField(key, scope, value);
}

namespace {

// What a value may be, as the warning says it: integers plain, decimals "%g".
std::string BoundText(double bound, bool integer)
{
    return integer ? platform::IntToText(static_cast<int>(bound)) : platform::FormatC("%g", bound);
}

template <class T>
void KeepInRange(const std::string& path, const ConfigKey& k, T& value)
{
    if (!k.bounded() || (value >= k.low && value <= k.high)) return;
    const T builtIn = std::get<T>(k.builtIn);
    const bool integer = std::is_same_v<T, int>;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const std::string range = k.high == kNone   ? "at least " + BoundText(k.low, integer)
                              : k.low == -kNone ? "at most " + BoundText(k.high, integer)
                                                : "from " + BoundText(k.low, integer) + " to " +
                                                      BoundText(k.high, integer);
    platform::LogWarning(path + ": \"" + k.key + "\" must be " + range + ", keeping " +
                         BoundText(builtIn, integer));
    value = builtIn;
}

}  // namespace

void SetBuiltIn(std::span<const ConfigKey> keys, ConfigValues& values)
{
    for (const ConfigKey& k : keys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(values.*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    values.*member = std::get<const char*>(k.builtIn);
                else
                    values.*member = std::get<T>(k.builtIn);
            },
            k.field);
    }
}

void ReadConfigKeys(const TPluginReader& reader, const std::string& path,
                    std::span<const ConfigKey> keys, ConfigValues& values)
{
    TellTypingSlips(reader, path, FormsOf(keys));
    for (const ConfigKey& k : keys) {
        std::visit(
            [&](auto member) {
                auto& value = values.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int>) {
                    if (k.read == ConfigRead::Truncated)
                        ReadTruncatedField(reader, k.key, value);
                    else
                        ReadIntField(reader, k.key, value);
                    KeepInRange(path, k, value);
                } else if constexpr (std::is_same_v<T, float>) {
                    if (k.read == ConfigRead::IntegerAsDecimal)
                        value = static_cast<float>(platform::TextToInt(
                            reader.GetField(k.key, 0, platform::FloatToText(value))));
                    else
                        ReadFloatField(reader, k.key, value);
                    KeepInRange(path, k, value);
                } else {
                    ReadTextField(reader, k.key, value);
                }
            },
            k.field);
    }
}

std::vector<KeyForm> FormsOf(std::span<const ConfigKey> keys)
{
    std::vector<KeyForm> forms;
    for (const ConfigKey& k : keys) {
        ValueForm form = ValueForm::Text;
        if (std::holds_alternative<int ConfigValues::*>(k.field))
            form = k.read == ConfigRead::Truncated ? ValueForm::Decimal : ValueForm::Integer;
        else if (std::holds_alternative<float ConfigValues::*>(k.field))
            form = k.read == ConfigRead::IntegerAsDecimal ? ValueForm::IntegerWithFraction
                                                          : ValueForm::Decimal;
        forms.push_back({k.key, form});
    }
    return forms;
}

namespace {

// No more slips than these are named one by one; a file full of them
// (another file put in the place of this one) is told in a line still.
constexpr size_t kSlipsNamed = 10;
// Values are quoted up to this many characters.
constexpr size_t kQuotedCharacters = 40;

std::string Quoted(const std::string& text)
{
    if (platform::Utf8Length(text) <= kQuotedCharacters) return platform::Join({"\"", text, "\""});
    return platform::Join({"\"", platform::Utf8Mid(text, 0, kQuotedCharacters), "...\""});
}

// How many characters of the value the key's rule reads as its number; 0
// when no number starts it.
size_t NumberLength(const std::string& value, ValueForm form)
{
    if (form == ValueForm::Decimal) return platform::DecimalTextLength(value);
    size_t end = platform::ReadLeadingNumber(value).end;
    if (form == ValueForm::IntegerWithFraction && end > 0 && end < value.size() &&
        value[end] == '.') {
        ++end;
        while (end < value.size() && value[end] >= '0' && value[end] <= '9') ++end;
    }
    return end;
}

// What is wrong with the value line of a key; empty when nothing is.
std::string ValueSlip(const std::string& value, ValueForm form)
{
    if (form == ValueForm::Text) return {};
    if (platform::Trim(value).empty()) return {};
    size_t length = NumberLength(value, form);
    if (length == 0) return Quoted(value).append(" holds no number and is read as 0");
    if (platform::Trim(std::string_view(value).substr(length)).empty()) return {};
    // The integer rule stops at the point: of "59.94x", "59" is read.
    if (form == ValueForm::IntegerWithFraction) length = platform::ReadLeadingNumber(value).end;
    return platform::Join({Quoted(value), " has characters after its number; only ",
                           Quoted(platform::Trim(std::string_view(value).substr(0, length))),
                           " is read"});
}

}  // namespace

void TellTypingSlips(const TPluginReader& reader, const std::string& path,
                     std::span<const KeyForm> keys)
{
    // By line: the slips of values, then the key lines no key matches.
    std::map<size_t, std::string> slips;
    for (const KeyForm& k : keys) {
        const std::ptrdiff_t at = reader.line.FindKeyLine(k.key, 0);
        if (at < 0) continue;
        const size_t valueLine = static_cast<size_t>(at) + 1;
        const std::string slip = ValueSlip(reader.line[valueLine], k.form);
        if (!slip.empty())
            slips.emplace(valueLine, platform::Join({"the value of \"", k.key, "\", ", slip}));
    }
    std::vector<std::u32string> lowered;
    for (const KeyForm& k : keys) lowered.push_back(TPluginLines::LowerKey(k.key));
    // The head, the only part of the file that is read, ends at the first
    // marker, even where that stands as a value.
    const size_t head = static_cast<size_t>(
        std::find_if(reader.line.begin(), reader.line.end(),
                     [](const std::string& text) { return text == ">" || text == "<"; }) -
        reader.line.begin());
    for (size_t i = 0; i < head; ++i) {
        const std::string& text = reader.line[i];
        if (text.empty() || text[0] != '-') continue;
        if (!TPluginLines::MatchesAnyKey(text, lowered))
            slips.emplace(i, Quoted(text).append(" is no key of this file and is ignored"));
        ++i;  // its value line, which may begin with "-" too
    }
    if (slips.empty()) return;
    std::string message = path;
    message += ": what may be typing slips, read as they stand:";
    size_t named = 0;
    for (const auto& [index, slip] : slips) {
        if (named == kSlipsNamed) {
            message += "; and ";
            message += platform::IntToText(static_cast<int64_t>(slips.size() - kSlipsNamed));
            message += " more";
            break;
        }
        message += named++ > 0 ? "; line " : " line ";
        message += platform::IntToText(static_cast<int64_t>(index + 1));
        message += ": ";
        message += slip;
    }
    platform::LogWarning(message);
}

std::shared_ptr<TPluginReader> ReadConfigFile(const std::string& path)
{
    const int64_t size = platform::FileSize(path);
    if (size > kMaxConfigFileBytes) {
        platform::LogWarning(path + " is not read: " + platform::IntToText(size) +
                             " bytes, more than any configuration file holds (" +
                             platform::IntToText(kMaxConfigFileBytes) + "); the defaults stay");
        return nullptr;
    }
    std::string why;
    auto reader = TPluginReader::read(path, false, &why);
    // A file that is simply not there keeps the defaults without a word; what
    // stands there and cannot be read (a pipe, a folder, a link to nothing) is
    // named for what it is.
    if (!reader && platform::Exists(path))
        platform::LogWarning(path + " is not read: " + why + "; the defaults stay");
    return reader;
}
