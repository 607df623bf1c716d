#pragma once

#include <string_view>

// The one logging facility. Messages go to standard error, so standard output
// carries only what the programs are meant to print.
namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
void Log(LogLevel level, std::string_view message);
inline void LogWarning(std::string_view message)
{
    Log(LogLevel::Warning, message);
}
inline void LogError(std::string_view message)
{
    Log(LogLevel::Error, message);
}

}  // namespace platform
