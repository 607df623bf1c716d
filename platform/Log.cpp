#include "platform/Log.h"

#include <iostream>

#include "platform/PlatformState.h"

namespace platform {
namespace {

struct LogSettings {
    LogLevel level = LogLevel::Info;

    bool operator==(const LogSettings&) const = default;
};

LogSettings& Settings()
{
    static LogSettings settings;
    return settings;
}

}  // namespace

void SetLogLevel(LogLevel level)
{
    Settings().level = level;
}
LogLevel GetLogLevel()
{
    return Settings().level;
}

void Log(LogLevel level, std::string_view message)
{
    if (level < Settings().level || level == LogLevel::Off) return;
    static const char* const names[] = {"debug", "info", "warning", "error"};
    std::cerr << names[static_cast<int>(level)] << ": " << message << '\n';
}

namespace detail {

StatePiece LogStatePiece()
{
    return WholeState("log level", Settings);
}

}  // namespace detail

}  // namespace platform
