#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Truncate.h"

class TPluginReader;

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
// A size used as a divisor must stay positive: a value below 1 is put back to
// before, with a warning naming the file and the key.
void KeepPositive(const std::string& path, const char* key, int& value, int before);

// No configuration or layout file comes near this size; a larger one is not
// read (reading and looking up keys in it took the better part of a minute).
constexpr int64_t kMaxConfigFileBytes = 1 << 20;

// Reads a configuration or layout file. None when it is missing or cannot be
// read, and, with a warning, when it is larger than kMaxConfigFileBytes: the
// values then keep their defaults.
std::shared_ptr<TPluginReader> ReadConfigFile(const std::string& path);
