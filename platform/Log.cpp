#include "platform/Log.h"

#include <iostream>

namespace platform {
namespace {
LogLevel currentLevel = LogLevel::Info;
}

void SetLogLevel(LogLevel level)
{
    currentLevel = level;
}
LogLevel GetLogLevel()
{
    return currentLevel;
}

void Log(LogLevel level, std::string_view message)
{
    if (level < currentLevel || level == LogLevel::Off) return;
    static const char* const names[] = {"debug", "info", "warning", "error"};
    std::cerr << names[static_cast<int>(level)] << ": " << message << '\n';
}

}  // namespace platform
