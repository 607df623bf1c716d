// SDL's own log lines go through the programs' one writer, so that SDL, on
// any of its threads, never waits on standard error either. Their text
// stays what SDL's default output gives them ("WARN: the message"), a line
// of the terminal for each of their lines.
#include <string>

#include "platform/Log.h"
#include "platform/SystemInternal.h"

namespace platform::detail {
namespace {

void WriteSdlLine(void*, int, SDL_LogPriority priority, const char* message)
{
    static const char* const kPrefixes[SDL_NUM_LOG_PRIORITIES] = {
        nullptr, "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL"};
    const int index = static_cast<int>(priority);
    const char* prefix = index > 0 && index < SDL_NUM_LOG_PRIORITIES ? kPrefixes[index] : nullptr;
    WriteMessageLines(Stream::Error,
                      std::string(prefix ? prefix : "LOG") + ": " + (message ? message : ""),
                      priority >= SDL_LOG_PRIORITY_ERROR ? LineKind::Error : LineKind::Plain);
}

}  // namespace

void RouteSdlLog()
{
    SDL_LogSetOutputFunction(WriteSdlLine, nullptr);
}

}  // namespace platform::detail
