#include "city/buildings/TNameGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Truncate.h"

namespace {

// An entry's weight: the one that counts (from 1 to the table's bound), and
// the one written, for the warnings; none when it lies beyond 64 bits.
// belowOne is set for a weight written as 0 or less, which counts as 1.
struct EntryWeight {
    int counted = 1;
    std::optional<int64_t> figure = 1;
    bool belowOne = false;
};

// The weight the number at the start of the text gives. It is read whole,
// not wrapped to 32 bits: a weight past the integers would otherwise come out
// as any number at all ("99999999999999999999" as 1661992959), and the
// warning about the table's bound would name a wrong sum.
EntryWeight WeightOf(std::string_view text)
{
    const platform::LeadingNumber n = platform::ReadLeadingNumber(text);
    EntryWeight weight;
    if (n.end == 0) return weight;
    if (n.negative || (n.value == 0 && !n.overflow)) {
        weight.belowOne = true;
        if (n.overflow || n.value > static_cast<uint64_t>(INT64_MAX) + 1)
            weight.figure.reset();
        else
            weight.figure = static_cast<int64_t>(~n.value + 1);
        return weight;
    }
    if (n.overflow || n.value > static_cast<uint64_t>(INT64_MAX))
        weight.figure.reset();
    else
        weight.figure = static_cast<int64_t>(n.value);
    weight.counted = static_cast<int>(
        std::min<uint64_t>(n.overflow ? UINT64_MAX : n.value, TNameGenerator::maxNames));
    return weight;
}

// One entry of the comma-joined text: the name before the first "(", the
// weight from the number that follows it. An entry without "(" reads its own
// start when it holds a ")", else only its first character, so a name that
// begins with a digit weighs that digit.
TNameDataPtr ParseEntry(const std::string& entry, EntryWeight& weight)
{
    auto data = std::make_shared<TNameData>();
    const size_t open = entry.find('(');
    data->Name = platform::Latin1ToUtf8(platform::Trim(entry.substr(0, open)));
    if (open != std::string::npos) {
        weight = WeightOf(std::string_view(entry).substr(open + 1));
    } else if (entry.find(')') != std::string::npos) {
        weight = WeightOf(entry);
    } else {
        // Not written as a weight: a name that starts with "0" or "-" is no
        // slip.
        weight = WeightOf(std::string_view(entry).substr(0, 1));
        if (weight.belowOne) weight = EntryWeight{};
    }
    data->weight = weight.counted;
    return data;
}

// The entries of a names file's text and their weights as written; no
// entries for an empty text.
std::vector<TNameDataPtr> ParseNames(const std::string& latin1, std::vector<EntryWeight>& weights)
{
    // Every line gets the default weight behind it; a weight of the line's
    // own comes first and wins, since only the first "(" of an entry counts.
    std::string text;
    for (const std::string& line : platform::SplitFileLines(latin1)) {
        text += line;
        text += "(1),";
    }
    std::vector<TNameDataPtr> entries;
    if (text.empty()) return entries;
    for (const auto& entry : platform::Split(text, ",")) {
        weights.emplace_back();
        entries.push_back(ParseEntry(entry, weights.back()));
    }
    return entries;
}

// A weight or a sum of weights for a warning; none when it is beyond 64
// bits (below them, for a weight below 1).
std::string FigureText(std::optional<int64_t> figure, bool belowOne = false)
{
    if (figure) return platform::IntToText(*figure);
    return belowOne ? "a negative number too large for 64 bits" : "a number too large for 64 bits";
}

// One warning for the weights that count as something else than written: the
// first such entry with its figure, or how many there are and the first.
void TellWeights(const std::string& path, const std::vector<TNameDataPtr>& entries,
                 const std::vector<EntryWeight>& weights, bool (*counts)(const EntryWeight&),
                 const std::string& what, const std::string& countsAs)
{
    size_t many = 0;
    size_t first = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        if (counts(weights[i]) && many++ == 0) first = i;
    if (many == 0) return;
    const std::string named = "\"" + entries[first]->Name + "\" (" +
                              FigureText(weights[first].figure, weights[first].belowOne) + ")";
    if (many == 1)
        platform::LogWarning(path + ": the weight of " + named + " is " + what + "; it counts as " +
                             countsAs);
    else
        platform::LogWarning(path + ": " + platform::IntToText(static_cast<int64_t>(many)) +
                             " weights are " + what + " and count as " + countsAs +
                             ", the first that of " + named);
}

}  // namespace

std::shared_ptr<TNameGenerator> TNameGenerator::Create(const std::vector<TNameDataPtr>& entries)
{
    auto generator = std::make_shared<TNameGenerator>();
    generator->generate(entries);
    return generator;
}

std::shared_ptr<TNameGenerator> TNameGenerator::CreateFromFile(const std::string& path,
                                                               std::string* why)
{
    const auto in = platform::InStream::Open(path);
    if (!in) {
        if (why) *why = platform::WhyNotOpened(path);
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(std::clamp<int64_t>(in->Size(), 0, maxFileBytes)), '\0');
    bytes.resize(in->Read(bytes.data(), bytes.size()));
    if (in->Size() > maxFileBytes) {
        platform::LogWarning(path + " is larger than any names file needs (" +
                             platform::IntToText(in->Size()) + " bytes): only its first " +
                             platform::IntToText(maxFileBytes) +
                             " bytes are read, the rest is ignored");
    }
    std::vector<EntryWeight> weights;
    const std::vector<TNameDataPtr> entries = ParseNames(bytes, weights);
    if (entries.empty()) {
        if (why) *why = "it is empty";
        return nullptr;
    }
    auto generator = Create(entries);
    std::optional<int64_t> total = 0;
    for (const EntryWeight& weight : weights) {
        // A weight below 1 counts as 1; the sum is of the weights as they count.
        const std::optional<int64_t> figure = weight.belowOne ? 1 : weight.figure;
        if (total && (!figure || __builtin_add_overflow(*total, *figure, &*total))) total.reset();
    }
    const std::string bound = platform::IntToText(maxNames);
    TellWeights(
        path, entries, weights,
        [](const EntryWeight& w) { return !w.belowOne && (!w.figure || *w.figure > maxNames); },
        "more than the name table holds (" + bound + ")", bound);
    TellWeights(
        path, entries, weights, [](const EntryWeight& w) { return w.belowOne; }, "below 1", "1");
    if (!total || *total > static_cast<int64_t>(generator->names.size())) {
        platform::LogWarning(path + ": the weights add up to " + FigureText(total) +
                             ", more than the name table holds (" + platform::IntToText(maxNames) +
                             "); it is filled in file order up to \"" +
                             generator->names.back()->Name +
                             "\", and the names after it are never picked");
    }
    return generator;
}

std::shared_ptr<TNameGenerator> TNameGenerator::CreateFromText(const std::string& latin1)
{
    std::vector<EntryWeight> weights;
    const std::vector<TNameDataPtr> entries = ParseNames(latin1, weights);
    if (entries.empty()) return nullptr;
    return Create(entries);
}

int TNameGenerator::generate(const std::vector<TNameDataPtr>& entries)
{
    source = entries;
    names.clear();
    for (const auto& entry : source) {
        if (!entry) continue;
        const int room = maxNames - static_cast<int>(names.size());
        const int count = std::clamp(entry->weight, 0, room);
        names.insert(names.end(), static_cast<size_t>(count), entry);
    }
    return 1;
}

std::string TNameGenerator::pickName(float f) const
{
    if (names.empty()) return "";
    const int last = static_cast<int>(names.size()) - 1;
    // The random draw may come out marginally above 1; the index must not.
    const int index =
        std::clamp(TruncateToInt(static_cast<double>(f * static_cast<float>(last))), 0, last);
    return names[static_cast<size_t>(index)]->Name;
}
