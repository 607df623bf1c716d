#pragma once

#include <string>

#include "platform/Object.h"

// Reads the options file folder + "/options.cfg" into the configuration
// values; a file that cannot be read changes nothing. A resolution below 1
// keeps the value it had.
class TSettings : public platform::Object {
public:
    static int ReadIn(const std::string& folder);
};
