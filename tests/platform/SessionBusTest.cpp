#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/SessionBus.h"
#include "platform/Timer.h"

using namespace platform;
using platform::detail::SessionBusUnreachable;
namespace fs = std::filesystem;

namespace {

// A folder of its own, with files made on request; removed at the end.
struct Folder {
    fs::path root;
    explicit Folder(const std::string& name)
        : root(fs::temp_directory_path() / ("qv_bus_" + name + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Folder() { fs::remove_all(root); }
    std::string Put(const std::string& file) const
    {
        std::ofstream(root / file) << "";
        return root.string();
    }
    std::string Path() const { return root.string(); }
};

}  // namespace

TEST(SessionBusTest, UnreachableOnlyWithNoAddressNoSocketAndNoLauncher)
{
    Folder empty("empty"), runtime("runtime"), launcher("launcher");
    runtime.Put("bus");
    launcher.Put("dbus-launch");
    const std::string none = empty.Path();
    struct Case {
        const char* what;
        const char* address;
        std::string runtimeDir, fixedDir, path;
        bool unreachable;
    } cases[] = {
        {"nothing anywhere", nullptr, none, none, none + ":" + none, true},
        {"no runtime folder and no PATH", nullptr, "", none, "", true},
        {"an address, even one that fails", "unix:path=/nowhere", none, none, none, false},
        {"an empty address", "", none, none, none, false},
        {"a bus in the runtime folder", nullptr, runtime.Path(), none, none, false},
        {"the launcher in its fixed folder", nullptr, none, launcher.Path(), none, false},
        {"the launcher late on PATH", nullptr, none, none,
         none + ":" + none + ":" + launcher.Path(), false},
        {"the launcher after an empty PATH entry", nullptr, none, none, "::" + launcher.Path(),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SessionBusUnreachable(c.address, c.runtimeDir.c_str(), c.fixedDir, c.path.c_str()),
            c.unreachable)
            << c.what;
}

namespace {

volatile sig_atomic_t childrenEnded = 0;

void CountChild(int)
{
    childrenEnded = childrenEnded + 1;
}

// Ends the process with 0 when SDL's start in an environment without a
// session bus started no process and left the environment as it was.
void StartWithoutABus()
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("PATH", "/dev/null", 1);  // no folder: nothing to find on it
    // The bus library looks for its launcher only where there is a display.
    setenv("DISPLAY", ":99", 0);
    signal(SIGCHLD, CountChild);
    auto timer = Timer::Create(10);  // starts SDL's events
    if (!timer) std::_Exit(1);
    if (childrenEnded != 0) std::_Exit(2);
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) std::_Exit(3);
    std::_Exit(0);
}

}  // namespace

TEST(SessionBusTest, SdlStartsWithoutLookingForALauncherThatIsNotThere)
{
    if (fs::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "this system has a launcher";
    // In a process of its own: SDL looks for the bus at its first start only.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithoutABus(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
