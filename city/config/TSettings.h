#pragma once

#include <span>
#include <string>

#include "city/config/ConfigField.h"

#include "platform/Object.h"

// Reads the options file folder + "/options.cfg" into the configuration
// values; a file that cannot be read changes nothing. A resolution outside 1
// to 16384 keeps the built-in value, with a warning, and so does a number its
// value cannot hold (an integer beyond 32 bits).
class TSettings : public platform::Object {
public:
    static int ReadIn(const std::string& folder);
    // The keys of the file, in reading order.
    static std::span<const ConfigKey> Keys();
};
