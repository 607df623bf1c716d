#include "city/config/ConfigField.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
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

constexpr double kIntLow = std::numeric_limits<int>::min();
constexpr double kIntHigh = std::numeric_limits<int>::max();
constexpr double kNone = std::numeric_limits<double>::infinity();

// Where a zero byte ends the value line: what the file holds there and what
// of it is read.
std::string ZeroByteSlip(const ConfigFile& file, size_t line)
{
    return platform::Join({Quoted(file.Written(line)),
                           " holds a zero byte, which ends the line there: only ",
                           Quoted(file.reader->line[line]), " is read"});
}

// The value line as a slip of its number quotes it: as the file holds it.
std::string ValueShown(const ConfigFile& file, size_t line)
{
    if (!file.EndedByZero(line)) return Quoted(file.reader->line[line]);
    return ZeroByteSlip(file, line) + ", and that";
}

// The index of the value line of the key in the head; none when the key
// is missing (its value then stays as it was).
std::optional<size_t> ValueLineOf(const TPluginReader& reader, const std::string& key)
{
    const std::ptrdiff_t at = reader.line.FindKeyLine(key, 0);
    if (at < 0) return std::nullopt;
    return static_cast<size_t>(at) + 1;
}

// What a value may be, as the slips say it: integers plain, decimals "%g".
std::string BoundText(double bound, bool whole)
{
    return whole ? platform::IntToText(static_cast<int64_t>(bound))
                 : platform::FormatC("%g", bound);
}

std::string BuiltInText(const ConfigKey& k)
{
    if (const int* i = std::get_if<int>(&k.builtIn)) return platform::IntToText(*i);
    return platform::FormatC("%g", static_cast<double>(std::get<float>(k.builtIn)));
}

// Why the value line of a key cannot stand, given the value it gave (the
// built-in value is then kept); empty when it can. shown quotes the line.
std::string RangeSlip(const ConfigKey& k, const std::string& text, double value,
                      const std::string& shown)
{
    const bool decimal = std::holds_alternative<float ConfigValues::*>(k.field);
    if (!decimal && !std::holds_alternative<int ConfigValues::*>(k.field)) return {};
    // Whether the number is one the value holds as written: an integer rule
    // would wrap one beyond 32 bits to any number at all
    // ("99999999999999999999" gives 1661992959), and a decimal beyond what
    // the value holds is infinite.
    bool asWritten = false;
    const bool whole = !decimal || k.read == ConfigRead::IntegerAsDecimal;
    if (k.read == ConfigRead::Truncated) {
        const double read = std::trunc(platform::TextToDouble(text));
        asWritten = std::isfinite(read) && read >= kIntLow && read <= kIntHigh;
    } else if (whole) {
        asWritten = platform::IntTextFits(text);
        // The decimal that holds it is rounded (2147483647 becomes
        // 2147483648): the range is that of the integer read.
        if (asWritten && decimal) value = static_cast<double>(platform::TextToInt(text));
    } else {
        asWritten = std::isfinite(static_cast<float>(value));
    }
    const double low = whole ? std::max(k.low, kIntLow) : k.low;
    const double high = whole ? std::min(k.high, kIntHigh) : k.high;
    if (asWritten && value >= low && value <= high) return {};
    const std::string range =
        low == -kNone && high == kNone ? "a finite number"
        : high == kNone                ? "at least " + BoundText(low, whole)
        : low == -kNone                ? "at most " + BoundText(high, whole)
                        : "from " + BoundText(low, whole) + " to " + BoundText(high, whole);
    return platform::Join({"the value of \"", k.key, "\", ", shown, " must be ", range,
                           "; the built-in value ", BuiltInText(k), " is kept"});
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

bool ConfigFile::EndedByZero(size_t line) const
{
    return reader->line.EndedByZero(line);
}

std::string ConfigFile::Written(size_t line) const
{
    // The slips of these files name no carriage return: a line is quoted as
    // it is read, a key line "-tile\rwidth" as "-tilewidth".
    return reader->line.WrittenWithoutCarriageReturns(line);
}

size_t ConfigFile::FileLine(size_t line) const
{
    return reader->line.FileLine(line);
}

void ReadConfigKeys(const ConfigFile& file, const std::string& path,
                    std::span<const ConfigKey> keys, ConfigValues& values)
{
    const TPluginReader& reader = *file.reader;
    ConfigSlips slips;
    for (const ConfigKey& k : keys) {
        std::visit(
            [&](auto member) {
                auto& value = values.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    ReadTextField(reader, k.key, value);
                } else {
                    if constexpr (std::is_same_v<T, int>) {
                        if (k.read == ConfigRead::Truncated)
                            ReadTruncatedField(reader, k.key, value);
                        else
                            ReadIntField(reader, k.key, value);
                    } else if (k.read == ConfigRead::IntegerAsDecimal) {
                        value = static_cast<float>(platform::TextToInt(
                            reader.GetField(k.key, 0, platform::FloatToText(value))));
                    } else {
                        ReadFloatField(reader, k.key, value);
                    }
                    const std::optional<size_t> valueLine = ValueLineOf(reader, k.key);
                    if (!valueLine) return;
                    std::string slip =
                        RangeSlip(k, reader.line[*valueLine], static_cast<double>(value),
                                  ValueShown(file, *valueLine));
                    if (slip.empty()) return;
                    slips.emplace(*valueLine, std::move(slip));
                    value = std::get<T>(k.builtIn);
                }
            },
            k.field);
    }
    TellTypingSlips(file, path, FormsOf(keys), slips);
}

void NoteNotFinite(const ConfigFile& file, const std::string& key, const std::string& instead,
                   ConfigSlips& slips)
{
    const std::optional<size_t> valueLine = ValueLineOf(*file.reader, key);
    if (!valueLine) return;
    const std::string& text = file.reader->line[*valueLine];
    if (std::isfinite(platform::TextToFloat(text))) return;
    slips.emplace(*valueLine,
                  platform::Join({"the value of \"", key, "\", ", ValueShown(file, *valueLine),
                                  " must be a finite number; ", instead, " is taken"}));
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
std::string ValueSlip(const ConfigFile& file, size_t line, ValueForm form)
{
    if (file.EndedByZero(line)) return ZeroByteSlip(file, line);
    const std::string& value = file.reader->line[line];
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

// What is wrong with a key line that a key matches; empty when nothing is.
// The reader takes "-tilewidth" and "- tilewidth " for "- tilewidth", but
// the two are easily slips for something else.
std::string KeyLineSlip(const ConfigFile& file, size_t line)
{
    const std::string& text = file.reader->line[line];
    const bool dash = text.size() > 1 && text[1] != ' ';
    const bool end = text.back() == ' ' || text.back() == '\t';
    if (!dash && !end) return {};
    // A tab looks like a blank, but the reader takes it as any other character.
    std::string what = dash && text[1] == '\t' ? " has a tab, not a blank, after its \"-\""
                       : dash                  ? " has no blank after its \"-\""
                                               : "";
    if (end) what += dash ? " and ends in white space" : " ends in white space";
    return Quoted(file.Written(line)).append(what).append("; it is read as a key all the same");
}

bool IsMarker(const std::string& text)
{
    return text == ">" || text == "<";
}

}  // namespace

void TellTypingSlips(const ConfigFile& file, const std::string& path, std::span<const KeyForm> keys,
                     ConfigSlips slips)
{
    const TPluginReader& reader = *file.reader;
    // By line: a marker that ends the head as a value (whatever else its line
    // holds, that counts most), what the caller found, the slips of values,
    // then the slips of key lines.
    const size_t head = static_cast<size_t>(
        std::find_if(reader.line.begin(), reader.line.end(), IsMarker) - reader.line.begin());
    std::vector<std::u32string> lowered;
    for (const KeyForm& k : keys) lowered.push_back(TPluginLines::LowerKey(k.key));
    // Key lines in the head and the lines after them, their values.
    std::vector<size_t> keyLines;
    for (size_t i = 0; i < head; ++i) {
        const std::string& text = reader.line[i];
        if (text.empty() || text[0] != '-') continue;
        keyLines.push_back(i);
        ++i;  // its value line, which may begin with "-" too
    }
    // The head, the only part of the file that is read, ends at the first
    // marker, even where that stands as a value: the keys after it are lost.
    if (head < reader.line.size() && !keyLines.empty() && keyLines.back() + 1 == head) {
        const auto after = std::count_if(
            reader.line.begin() + static_cast<std::ptrdiff_t>(head) + 1, reader.line.end(),
            [&](const std::string& text) { return TPluginLines::MatchesAnyKey(text, lowered); });
        if (after > 0)
            slips.insert_or_assign(
                head, platform::Join({Quoted(file.Written(head)),
                                      " stands as a value and ends what is read of the "
                                      "file; the key lines after it are ignored (",
                                      platform::IntToText(after), ")"}));
    }
    for (const KeyForm& k : keys) {
        const std::optional<size_t> valueLine = ValueLineOf(reader, k.key);
        if (!valueLine) continue;
        const std::string slip = ValueSlip(file, *valueLine, k.form);
        if (!slip.empty())
            slips.emplace(*valueLine, platform::Join({"the value of \"", k.key, "\", ", slip}));
    }
    for (const size_t i : keyLines) {
        const std::string& text = reader.line[i];
        if (!TPluginLines::MatchesAnyKey(text, lowered))
            slips.emplace(i,
                          Quoted(file.Written(i)).append(" is no key of this file and is ignored"));
        else if (std::string slip = KeyLineSlip(file, i); !slip.empty())
            slips.emplace(i, std::move(slip));
    }
    if (slips.empty()) return;
    std::string message = path;
    message += ": what may be typing slips:";
    size_t named = 0;
    for (const auto& [index, slip] : slips) {
        if (named == kSlipsNamed) {
            message += "; and ";
            message += platform::IntToText(static_cast<int64_t>(slips.size() - kSlipsNamed));
            message += " more";
            break;
        }
        message += named++ > 0 ? "; line " : " line ";
        message += platform::IntToText(static_cast<int64_t>(file.FileLine(index)));
        message += ": ";
        message += slip;
    }
    platform::LogWarning(message);
}

ConfigFile ReadConfigFile(const std::string& path)
{
    const int64_t size = platform::FileSize(path);
    if (size > kMaxConfigFileBytes) {
        platform::LogWarning(path + " is not read: " + platform::IntToText(size) +
                             " bytes, more than any configuration file holds (" +
                             platform::IntToText(kMaxConfigFileBytes) + "); the defaults stay");
        return {};
    }
    std::string why;
    const std::optional<std::string> bytes =
        platform::ReadWholeFileOfAtMost(path, TPluginReader::maxFileBytes, &why);
    // A file that is simply not there keeps the defaults without a word; what
    // stands there and cannot be read (a pipe, a folder, a link to nothing) is
    // named for what it is.
    if (!bytes) {
        if (platform::Exists(path))
            platform::LogWarning(path + " is not read: " + why + "; the defaults stay");
        return {};
    }
    return {TPluginReader::FromBytes(*bytes, path)};
}
