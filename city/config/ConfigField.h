#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/Truncate.h"

class TPluginReader;
struct ConfigValues;

// Reading one configuration key (the files keep every key in scope 0). The
// value's current contents, as text, are the default, so a missing key keeps
// the value exactly; a key with an empty value line gives 0.

// Integer rule: white space, sign, "$" hexadecimal, "%" binary.
void ReadIntField(const TPluginReader& reader, const std::string& key, int& value, int scope = 0);
// Decimal rule (atof); the default is the value printed "%#.9g".
void ReadFloatField(const TPluginReader& reader, const std::string& key, float& value,
                    int scope = 0);
// Decimal rule, then truncated toward zero ("6.8" gives 6).
void ReadTruncatedField(const TPluginReader& reader, const std::string& key, int& value,
                        int scope = 0);
// The value line itself.
void ReadTextField(const TPluginReader& reader, const std::string& key, std::string& value,
                   int scope = 0);
// How the value line of a key becomes its value.
enum class ConfigRead {
    // By the value's type: integers with the integer rule, decimals with the
    // decimal rule, texts as the line itself.
    Plain,
    // An integer read with the decimal rule, then truncated toward zero.
    Truncated,
    // A decimal whose default is written as a decimal ("60.0000000") but read
    // back with the integer rule ("59.94" gives 59).
    IntegerAsDecimal,
};

// One key of a configuration file: the value it sets, the value's built-in
// contents, how it is read and, for a number that can break something when
// it is far off, the range it must lie in. Every number must also be one its
// value holds as written: an integer within 32 bits (the rule would wrap it),
// a decimal finite. A value read outside its range is a slip: it is named
// (TellTypingSlips) and the built-in value is kept.
struct ConfigKey {
    using Field =
        std::variant<int ConfigValues::*, float ConfigValues::*, std::string ConfigValues::*>;
    using Value = std::variant<int, float, const char*>;

    const char* key;
    Field field;
    Value builtIn;
    ConfigRead read = ConfigRead::Plain;
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

// Whether every built-in value has its field's type (the table is checked
// when it is compiled).
constexpr bool BuiltInsMatch(std::span<const ConfigKey> keys)
{
    for (const ConfigKey& k : keys) {
        const size_t want = k.field.index();  // int, float, text in both variants
        if (k.builtIn.index() != want) return false;
        if (k.read == ConfigRead::Truncated && want != 0) return false;
        if (k.read == ConfigRead::IntegerAsDecimal && want != 1) return false;
    }
    return true;
}

// A configuration or layout file as read. A zero byte ends a line, and what
// follows it is read as a line of its own; where one does, the slips quote
// the line as the file holds it and give its number in the file.
struct ConfigFile {
    std::shared_ptr<TPluginReader> reader;

    // Whether a zero byte ends the line (of the reader, by index).
    bool EndedByZero(size_t line) const;
    // The line with the zero bytes that end it and what follows them; a
    // carriage return inside a line is dropped from it there too, as the
    // reading drops it.
    std::string Written(size_t line) const;
    // The number of the file's line (from 1) that holds it.
    size_t FileLine(size_t line) const;
};

// Sets every value of the table to its built-in contents.
void SetBuiltIn(std::span<const ConfigKey> keys, ConfigValues& values);
// Reads every key of the table from scope 0, in the table's order; path
// names the file in the one warning of its slips (TellTypingSlips), numbers
// outside their range among them.
void ReadConfigKeys(const ConfigFile& file, const std::string& path,
                    std::span<const ConfigKey> keys, ConfigValues& values);

// What a key's value line must hold to be read as it stands.
enum class ValueForm {
    // A number by the integer rule.
    Integer,
    // A number by the decimal rule.
    Decimal,
    // A number by the integer rule, a decimal fraction after it allowed: the
    // reading stops at the point, and "59.94" gives 59 on purpose.
    IntegerWithFraction,
    // Any text.
    Text,
};
struct KeyForm {
    std::string key;
    ValueForm form;
};
// The forms of the values of a key table.
std::vector<KeyForm> FormsOf(std::span<const ConfigKey> keys);
// Slips found in a file, by the index of their line: what is wrong there.
using ConfigSlips = std::map<size_t, std::string>;
// Names on standard error, in one warning naming the file and each line, what
// looks like a typing slip in the file's head: a value of a key that holds
// characters after its number ("128O") or no number at all, or a zero byte
// (which ends the value there), a key line that matches none of the keys
// ("- Resolution vertikal"), a key line that matches one but has no blank
// after its "-" or one at its end, and a marker (">" or "<") standing as a
// value, which ends the head with keys still after it. The values are read
// as the rules give all the same; blanks after a number and an empty value
// are no slips. Value lines are not taken for key lines. The slips the
// caller found (numbers outside their range) are named with them, before any
// other of their line but a marker.
void TellTypingSlips(const ConfigFile& file, const std::string& path, std::span<const KeyForm> keys,
                     ConfigSlips slips = {});

// Notes among slips a decimal value of key that is no finite number ("nan",
// "inf", "1e39"), which the caller replaces by the value named by instead.
void NoteNotFinite(const ConfigFile& file, const std::string& key, const std::string& instead,
                   ConfigSlips& slips);

// No configuration or layout file comes near this size; a larger one is not
// read (reading and looking up keys in it took the better part of a minute).
constexpr int64_t kMaxConfigFileBytes = 1 << 20;

// Reads a configuration or layout file. No reader when it is missing, and,
// with a warning that says why, when what stands there cannot be read (a
// named pipe, a folder, a device, a link to nothing) or is larger than
// kMaxConfigFileBytes: the values then keep their defaults.
ConfigFile ReadConfigFile(const std::string& path);
