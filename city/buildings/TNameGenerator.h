#pragma once

// The weighted name picker (TNameGenerator) and its list entries (TNameData).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

// One entry of the name list: a name and how often it stands in the table.
class TNameData : public platform::Object {
public:
    std::string Name;
    int weight = 0;  // from 1 to TNameGenerator::maxNames once read
};

using TNameDataPtr = std::shared_ptr<TNameData>;

// The weighted name picker: every entry stands `weight` times in a row in
// `names`, so a name is picked with one index computation.
class TNameGenerator : public platform::Object {
public:
    // Guards against a names file that would take minutes and gigabytes to
    // read: only its first maxFileBytes are read, and the expanded table stops
    // growing at maxNames entries (more than a whole file of names without
    // weights of their own can fill; real files hold a few hundred).
    static constexpr int64_t maxFileBytes = 1 << 20;
    static constexpr int maxNames = 1000000;

    std::vector<TNameDataPtr> names;   // expanded
    std::vector<TNameDataPtr> source;  // as read

    static std::shared_ptr<TNameGenerator> Create(const std::vector<TNameDataPtr>& entries);
    // Reads a names file (ISO 8859-1): names separated by line ends or commas,
    // an optional weight in parentheses behind a name. None when the file
    // cannot be opened or holds no text at all; why (when given) then says
    // why in words for a message ("it is a named pipe, not a regular file",
    // "it is empty"). A file larger than maxFileBytes is read up to that
    // size, a weight beyond maxNames counts as maxNames, a weight written as
    // 0 or less counts as 1, and weights that add up to more than maxNames
    // fill the table in file order until it is full; each with a warning
    // naming the file and the figures as written.
    static std::shared_ptr<TNameGenerator> CreateFromFile(const std::string& path,
                                                          std::string* why = nullptr);
    // Parses the text of a names file as CreateFromFile does (tests, and the
    // file reader itself). None for an empty text.
    static std::shared_ptr<TNameGenerator> CreateFromText(const std::string& latin1);
    // Stores the entries and expands them by weight, in order, up to maxNames.
    int generate(const std::vector<TNameDataPtr>& entries);
    // The name at trunc(f x (n - 1)) for f in [0, 1]; "" for an empty table.
    std::string pickName(float f) const;
};

using TNameGeneratorPtr = std::shared_ptr<TNameGenerator>;
