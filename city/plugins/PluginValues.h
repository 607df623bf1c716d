#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TPluginReader;

// What the values under plugin keys can mean. The loaders read every value
// of a scope through one ScopeValues, by the format's rules (a level is
// clamped, a byte keeps its low 8 bits, a construction time is made
// positive); what looks like a slip is named on the terminal, once per file,
// with what the game then uses: a zero byte, which ends a value there;
// characters after a number, or no number at all; a number outside its key's
// range (one table in PluginValues.cpp), quoted as written.

// Reads the values of one scope of a plugin type and notes what looks like a
// slip (TPlugin::Registry().scopeValueSlips). A missing key gives the
// fallback without a word, and so does an empty value (0). A number beyond
// 32 bits, which the integer rule would wrap to any number at all, takes the
// nearest end of its key's range; a value that is no finite number ("nan",
// "inf") takes the key's built-in value, the one its fallback gives.
class ScopeValues {
public:
    ScopeValues(const TPluginReader& reader, int scope, std::string plugintyp);

    using IntRule = int (*)(int);
    using DecimalRule = float (*)(float);
    // A key's range where it is the plugin's own, not the table's: a place
    // on its picture.
    struct OwnRange {
        double low;
        double high;
    };

    // The key's value by the integer rule, then through the loader's rule.
    int Int(const std::string& key, const std::string& fallback, IntRule rule = nullptr) const;
    // The key's value by the decimal rule (single precision), then through
    // the loader's rule.
    float Decimal(const std::string& key, const std::string& fallback,
                  DecimalRule rule = nullptr) const;
    // Each item of the key's ";" list by the integer rule, then through the
    // loader's rule; an empty item gives emptyItem (without a word).
    std::vector<int> IntList(const std::string& key, const std::string& fallback, int emptyItem,
                             IntRule rule = nullptr, const OwnRange* own = nullptr) const;
    // The key's value as text.
    std::string Text(const std::string& key, const std::string& fallback) const;
    // The number of the key's value as a message names it: as it is written
    // where the value read is not that number (beyond 32 bits), else read.
    std::string NumberAsWritten(const std::string& key, int read) const;

private:
    const TPluginReader& reader_;
    int scope_;
    std::string plugintyp_;
};

// No more values than these are named one by one in a file's warning.
constexpr size_t kSlipsNamed = 10;

// The one warning of the values of a file that look like slips, by scope (0
// for the head); nothing when there are none. Past the ones named, a scope's
// slips are only counted.
struct ScopeSlips {
    int scope;
    std::string id;
    std::vector<std::string> slips;
    size_t counted = 0;
};
void TellValueSlips(const std::string& path, const std::vector<ScopeSlips>& scopes);
