#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Files.h"
#include "tests/city/PluginFixture.h"
#include "tests/platform/ProcessSignals.h"

namespace {

// Waits up to the seconds for the child; its status, or -1 when it still runs.
int WaitFor(pid_t pid, int seconds)
{
    int status = 0;
    for (int i = 0;; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (i >= seconds * 20) return -1;
        usleep(50000);
    }
}

}  // namespace

// Started from another folder with two files named relative to it (they must
// resolve there, not in the program's folder), asked to end by SIGTERM: the
// editor closes the untouched pages without a question and exits with 0.
TEST(OrvendelProcess, TerminateEndsTheEditorWithTwoFilesOpen)
{
    TempDir dir;
    const std::string text = "- title\r\nT\r\n>\r\n- plugintyp\r\ncar\r\n- name\r\nA\r\n<\r\n";
    WriteBytes(dir / "a.ini", text);
    WriteBytes(dir / "sub/b.ini", text);
    const std::string program = std::string(QV_BIN_DIR) + "/orvendel";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen("/dev/null", "w", stderr);
        execl(program.c_str(), "orvendel", "a.ini", "sub/b.ini", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The editor listens for SIGTERM once its window stands and the files are open.
    bool listening = false;
    int status = -1;
    for (int i = 0; i < 600 && !listening; ++i) {
        listening = CatchesSignal(pid, SIGTERM);
        if (!listening) {
            status = WaitFor(pid, 0);
            if (status != -1) break;
            usleep(50000);
        }
    }
    if (!listening) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the editor never came to listen (a box waiting for an answer?), status "
               << status;
    }
    kill(pid, SIGTERM);
    status = WaitFor(pid, 60);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the editor did not end (a question waiting for an answer?)";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "a.ini"), text);
}
