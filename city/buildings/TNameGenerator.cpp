#include "city/buildings/TNameGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Truncate.h"

namespace {

// One entry of the comma-joined text: the name before the first "(", the
// weight from the number that follows it. An entry without "(" reads its own
// start when it holds a ")", else only its first character, so a name that
// begins with a digit weighs that digit.
TNameDataPtr ParseEntry(const std::string& entry)
{
    auto data = std::make_shared<TNameData>();
    const size_t open = entry.find('(');
    data->Name = platform::Latin1ToUtf8(platform::Trim(entry.substr(0, open)));
    int weight = 0;
    if (open != std::string::npos) {
        weight = platform::TextToInt(std::string_view(entry).substr(open + 1));
    } else if (entry.find(')') != std::string::npos) {
        weight = platform::TextToInt(entry);
    } else {
        weight = platform::TextToInt(std::string_view(entry).substr(0, 1));
    }
    data->weight = std::max(weight, 1);
    return data;
}

}  // namespace

std::shared_ptr<TNameGenerator> TNameGenerator::Create(const std::vector<TNameDataPtr>& entries)
{
    auto generator = std::make_shared<TNameGenerator>();
    generator->generate(entries);
    return generator;
}

std::shared_ptr<TNameGenerator> TNameGenerator::CreateFromFile(const std::string& path)
{
    const auto in = platform::InStream::Open(path);
    if (!in) return nullptr;
    std::string bytes(static_cast<size_t>(std::clamp<int64_t>(in->Size(), 0, maxFileBytes)), '\0');
    bytes.resize(in->Read(bytes.data(), bytes.size()));
    if (in->Size() > maxFileBytes) {
        platform::LogWarning(path + " is larger than any names file needs (" +
                             platform::IntToText(in->Size()) + " bytes): only its first " +
                             platform::IntToText(maxFileBytes) +
                             " bytes are read, the rest is ignored");
    }
    auto generator = CreateFromText(bytes);
    if (!generator) return nullptr;
    int64_t weights = 0;
    for (const auto& entry : generator->source) weights += entry->weight;
    if (weights > static_cast<int64_t>(generator->names.size())) {
        platform::LogWarning(path + ": the weights add up to " + platform::IntToText(weights) +
                             ", more than the name table holds (" + platform::IntToText(maxNames) +
                             "); it is filled in file order up to \"" +
                             generator->names.back()->Name +
                             "\", and the names after it are never picked");
    }
    return generator;
}

std::shared_ptr<TNameGenerator> TNameGenerator::CreateFromText(const std::string& latin1)
{
    // Every line gets the default weight behind it; a weight of the line's
    // own comes first and wins, since only the first "(" of an entry counts.
    std::string text;
    for (const std::string& line : platform::SplitFileLines(latin1)) {
        text += line;
        text += "(1),";
    }
    if (text.empty()) return nullptr;

    std::vector<TNameDataPtr> entries;
    for (const auto& entry : platform::Split(text, ",")) entries.push_back(ParseEntry(entry));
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
