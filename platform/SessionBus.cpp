#include "platform/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform::detail {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Where the bus library looks for its launcher before it searches PATH.
constexpr const char* kLauncherDir = "/usr/bin";

bool Exists(const std::string& file)
{
    struct stat st {};
    return stat(file.c_str(), &st) == 0;
}

}  // namespace

bool SessionBusUnreachable(const char* address, const char* runtimeDir, const std::string& fixedDir,
                           const char* path)
{
    if (address) return false;
    // Whatever lies there (the library checks it is a socket of this user):
    // only where nothing does is the outcome certain.
    if (runtimeDir && *runtimeDir && Exists(std::string(runtimeDir) + "/bus")) return false;
    if (Exists(fixedDir + "/dbus-launch")) return false;
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        size_t end = rest.find(':');
        std::string_view dir = rest.substr(0, end);
        // An empty entry is the working folder.
        if (Exists((dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch"))
            return false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

SessionBusLookupSkip::SessionBusLookupSkip(bool sdlIdle)
{
    if (!sdlIdle) return;
    if (!SessionBusUnreachable(std::getenv(kAddressVariable), std::getenv("XDG_RUNTIME_DIR"),
                               kLauncherDir, std::getenv("PATH")))
        return;
    // A socket below a file cannot exist: the connection fails without a look.
    set_ = setenv(kAddressVariable, "unix:path=/dev/null/no-session-bus", 1) == 0;
}

SessionBusLookupSkip::~SessionBusLookupSkip()
{
    if (set_) unsetenv(kAddressVariable);
}

}  // namespace platform::detail
