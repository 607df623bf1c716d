#pragma once

#include <string>
#include <vector>

class TPluginReader;

// What the numbers under plugin keys can mean. The loaders read every value
// by the format's rules (an integer wraps to 32 bits, a level is clamped, a
// construction time made positive); a value outside its key's range (one
// table in PluginValues.cpp) is named on the terminal, once per file, with
// the value the game then uses.

// Reads the numbers of one scope of a plugin type and notes those outside
// their key's range (TPlugin::Registry().scopeValueSlips). A key with no row
// is read without a check; a missing key gives the fallback without a word.
// A value that is no finite number ("nan", "inf") takes the key's built-in
// value, the one its fallback gives.
class ScopeValues {
public:
    ScopeValues(const TPluginReader& reader, int scope, std::string plugintyp);

    using IntRule = int (*)(int);
    using DecimalRule = float (*)(float);

    // The key's value by the integer rule, then through the loader's rule.
    int Int(const std::string& key, const std::string& fallback, IntRule rule = nullptr) const;
    // The key's value by the decimal rule (single precision), then through
    // the loader's rule.
    float Decimal(const std::string& key, const std::string& fallback,
                  DecimalRule rule = nullptr) const;

private:
    const TPluginReader& reader_;
    int scope_;
    std::string plugintyp_;
};

// The one warning of the values a file's scopes hold outside their keys'
// ranges; nothing when there are none.
struct ScopeSlips {
    int scope;
    std::string id;
    std::vector<std::string> slips;
};
void TellValueSlips(const std::string& path, const std::vector<ScopeSlips>& scopes);
