#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "tests/city/PluginFixture.h"
#include "tests/platform/ProcessSignals.h"

namespace {

// The editor started as a child process in the folder with the files named,
// on the toolkit's offscreen platform, its standard error discarded; killed
// at the end of the test if it still runs. Waiting polls the process;
// nothing waits for time to pass.
class EditorProcess {
public:
    // Each pair of environment sets a variable after the offscreen
    // platform is set (an empty value unsets it); standard error goes to
    // errorFile when one is named.
    EditorProcess(const std::string& folder, std::vector<std::string> files,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::string& errorFile = "")
    {
        std::string program = std::string(QV_BIN_DIR) + "/orvendel";
        std::vector<char*> argv{program.data()};
        for (std::string& file : files) argv.push_back(file.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::signal(SIGTERM, SIG_DFL);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const auto& [name, value] : environment)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        std::freopen(errorFile.empty() ? "/dev/null" : errorFile.c_str(), "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~EditorProcess()
    {
        if (pid_ > 0 && status_ == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // True once the editor stands: it handles SIGTERM (from the start on)
    // and waits in its event loop, its window standing and the files open,
    // or a box or dialog of theirs, for three looks in a row; false when it
    // ended first or did not get there within about the given seconds.
    bool WaitUntilListening(double seconds)
    {
        unsigned long long ticks = 0;
        for (int i = 0, idle = 0; i <= seconds * 20; ++i) {
            if (Ended()) return false;
            idle = CatchesSignal(pid_, SIGTERM) && WaitsIdle(pid_, ticks) ? idle + 1 : 0;
            if (idle == 3) return true;
            usleep(50000);
        }
        return false;
    }

    // True once the editor has ended, looking for at most about the given seconds.
    bool WaitForEnd(double seconds)
    {
        for (int i = 0; !Ended() && i <= seconds * 20; ++i) usleep(50000);
        return status_ != -1;
    }

    void Signal(int signal) { kill(pid_, signal); }

    // The exit code, or -1 when the editor did not end by exiting.
    int ExitCode() const { return status_ != -1 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    bool Ended()
    {
        int status = 0;
        if (status_ == -1 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_ != -1;
    }

    pid_t pid_ = -1;
    int status_ = -1;
};

const std::string kPlugin = "- title\r\nT\r\n>\r\n- plugintyp\r\ncar\r\n- name\r\nA\r\n<\r\n";

}  // namespace

// Started from another folder with two files named relative to it (they must
// resolve there, not in the program's folder), asked to end by SIGTERM: the
// editor closes the untouched pages without a question and exits with 0.
TEST(OrvendelProcess, TerminateEndsTheEditorWithTwoFilesOpen)
{
    TempDir dir;
    WriteBytes(dir / "a.ini", kPlugin);
    WriteBytes(dir / "sub/b.ini", kPlugin);
    EditorProcess editor(dir.path(), {"a.ini", "sub/b.ini"});
    ASSERT_TRUE(editor.started());
    ASSERT_TRUE(editor.WaitUntilListening(30))
        << "the editor never came to listen (a box waiting for an answer?)";
    editor.Signal(SIGTERM);
    ASSERT_TRUE(editor.WaitForEnd(60)) << "the editor did not end (a question waiting?)";
    EXPECT_EQ(editor.ExitCode(), 0);
    EXPECT_EQ(*platform::ReadWholeFile(dir / "a.ini"), kPlugin);
}

// A dialog open when the signal comes does not hold the editor: it ends
// while the dialog stands, nobody answers it, and no file is written. The
// dialogs here are those that opening the named files shows before any
// input: the file dialog of "Öffnen" for an empty name, and the boxes for a
// file with a scope the editor cannot show and for one that cannot be
// loaded.
TEST(OrvendelProcess, TerminateEndsTheEditorWhileADialogIsOpen)
{
    struct Case {
        const char* dialog;
        std::string argument;
    };
    const Case cases[] = {
        {"file dialog", ""},
        {"box: scopes lost", "lost.ini"},
        {"box: cannot be loaded", "missing.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        TempDir dir;
        const std::string lost = "- title\r\nT\r\n>\r\n- plugintyp\r\nunknown\r\n<\r\n";
        WriteBytes(dir / "lost.ini", lost);
        EditorProcess editor(dir.path(), {c.argument});
        ASSERT_TRUE(editor.started());
        ASSERT_TRUE(editor.WaitUntilListening(30))
            << "the dialog waits for an answer before the editor listens";
        editor.Signal(SIGTERM);
        ASSERT_TRUE(editor.WaitForEnd(30)) << "the editor waits for the dialog";
        EXPECT_EQ(editor.ExitCode(), 0);
        EXPECT_EQ(*platform::ReadWholeFile(dir / "lost.ini"), lost);
        EXPECT_EQ(platform::ReadDir(dir.path()), std::vector<std::string>{"lost.ini"});
    }
}

// Without a window system to work on, the editor says so and ends with code
// 1, as a failure to start; before, the toolkit aborted it (code 134 from a
// shell, "Aborted", a core file) after advising to reinstall it.
TEST(OrvendelProcess, NoWindowSystemEndsTheEditorWithCodeOne)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const Case cases[] = {
        {"no display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
        {"no such platform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "a.ini", kPlugin);
        EditorProcess editor(dir.path(), {"a.ini"}, c.environment, dir / "errors.txt");
        ASSERT_TRUE(editor.started());
        ASSERT_TRUE(editor.WaitForEnd(60)) << "the editor did not end";
        EXPECT_EQ(editor.ExitCode(), 1);
        const std::string errors = *platform::ReadWholeFile(dir / "errors.txt");
        EXPECT_NE(errors.find("the window system cannot be used, so the program ends\n"),
                  std::string::npos)
            << errors;
        // The toolkit's reason, several lines long, shows as lines.
        EXPECT_EQ(errors.find("\\x0a"), std::string::npos) << errors;
        EXPECT_EQ(*platform::ReadWholeFile(dir / "a.ini"), kPlugin);
    }
}

// A file named on the command line and the toolkit's platform named in the
// environment, both with terminal control bytes in their names: standard
// error names them with those bytes escaped, and holds none of them.
TEST(OrvendelProcess, ControlBytesInWhatItNamesReachStandardErrorEscaped)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string shown;
        int code;
    };
    const Case cases[] = {
        {"a file name", "\x1b]0;PWNED\x07\x1b[2J.ini", {}, "\\x1b]0;PWNED\\x07\\x1b[2J.ini", 0},
        {"the toolkit's platform",
         "a.ini",
         {{"QT_QPA_PLATFORM", "no\x1b[31msuch"}},
         "no\\x1b[31msuch",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "a.ini", kPlugin);
        EditorProcess editor(dir.path(), {c.file}, c.environment, dir / "errors.txt");
        ASSERT_TRUE(editor.started());
        if (c.code == 0) {
            ASSERT_TRUE(editor.WaitUntilListening(30)) << "the editor never came to listen";
            editor.Signal(SIGTERM);
        }
        ASSERT_TRUE(editor.WaitForEnd(60)) << "the editor did not end";
        EXPECT_EQ(editor.ExitCode(), c.code);
        const std::string errors = *platform::ReadWholeFile(dir / "errors.txt");
        EXPECT_NE(errors.find(c.shown), std::string::npos) << errors;
        for (char byte : errors)
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20)
                << static_cast<int>(byte) << " in " << errors;
    }
}
