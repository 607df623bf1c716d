#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one exception type for misuse errors ("Multitouch is not initiated!").
// main() prints its message on stderr and exits with -1.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
