#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "tests/TempPattern.h"
#include "tests/platform/QueuedTime.h"
#include "tests/platform/XServer.h"

// A program folder of its own under /tmp: a copy of the built program with
// its "cfg" and "data", removed with everything in it when the test ends.
class ProgramCopy {
public:
    ProgramCopy()
    {
        std::string pattern = TempPattern("qvgame");
        const char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
        const std::string bin = QV_BIN_DIR;
        ok_ = !path_.empty() && std::system(("cp " + bin + "/quarvale " + path_ + "/ && cp -r " +
                                             bin + "/cfg " + bin + "/data " + path_ + "/")
                                                .c_str()) == 0;
    }
    ~ProgramCopy()
    {
        if (!path_.empty()) std::system(("chmod -R u+w " + path_ + "; rm -rf " + path_).c_str());
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool ok_ = false;
};

// The game started as a child process with its output in files, as from a
// terminal: the end signals do what they do by default until the game
// handles them, and it logs when it shows its first frame of the map.
// Variables given without a value are removed from its environment; a prefix
// runs it through another program (prlimit); a descriptor given as its
// standard error or output (a pipe the test holds) takes the file's place. Another
// program may be started so too, in a folder of the test's, which then holds
// its output. Killed at the end of the test if it still runs. Waiting polls
// the process or waits for its end; nothing waits for time to pass.
class GameProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    GameProcess(const ProgramCopy& folder, const Environment& environment,
                const std::vector<std::string>& prefix = {}, int errorFd = -1, int outputFd = -1)
        : out_(folder / "stdout.txt"), err_(folder / "stderr.txt")
    {
        std::vector<std::string> args = prefix;
        args.push_back(folder / "quarvale");
        // Set first: the environment given may say otherwise.
        Environment all = {{"QUARVALE_FRAME_TIMES", "1"}};
        all.insert(all.end(), environment.begin(), environment.end());
        Start(args, "", all, errorFd, outputFd);
    }

    // The program started with the folder as its working folder, where its
    // standard output and error go to stdout.txt and stderr.txt.
    GameProcess(const std::string& program, const std::string& folder,
                const Environment& environment, const std::vector<std::string>& prefix = {})
        : out_(folder + "/stdout.txt"), err_(folder + "/stderr.txt")
    {
        std::vector<std::string> args = prefix;
        args.push_back(program);
        Start(args, folder, environment, -1, -1);
    }

    ~GameProcess()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // True once the game has ended, looking now without waiting.
    bool Ended()
    {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }

    // True once the game has ended, waiting for at most about the given
    // seconds. A span given is stopped at the end, before the game is reaped
    // (its schedstat goes with it).
    bool WaitForEnd(double seconds, QueuedSpan* span = nullptr)
    {
        if (!ended_ && pid_ > 0 && AwaitEnd(pid_, seconds)) {
            if (span) span->Stop();
            ended_ = waitpid(pid_, &status_, 0) == pid_;
        } else if (span && ended_) {
            span->Stop();
        }
        return ended_;
    }

    // True once the condition holds; false when the game ended first or it
    // did not hold within about the given seconds.
    template <class Condition>
    bool WaitFor(Condition condition, double seconds)
    {
        for (int i = 0; i <= seconds * 20; ++i) {
            if (Ended()) return false;
            if (condition()) return true;
            usleep(50000);
        }
        return false;
    }

    // True once the game has written the text to standard error (after the
    // first line that holds the other text, when one is given); false when
    // it ended first or did not get there within about the given seconds.
    bool WaitForStderr(const std::string& text, double seconds, const std::string& after = "")
    {
        return WaitForOutput(err_, text, seconds, after);
    }

    // True once the game shows its first frame of the map; false when it
    // ended first or did not get there within about the given seconds.
    bool WaitUntilPlaying(double seconds)
    {
        return WaitForOutput(err_, "first map frame", seconds);
    }

    // True once the game has written the text to its standard output; false
    // when it ended first or did not within about the given seconds.
    bool WaitForStdout(const std::string& text, double seconds)
    {
        return WaitForOutput(out_, text, seconds);
    }

    void Signal(int signal) { kill(pid_, signal); }

    // The exit code, or -1 when the game did not end by exiting.
    int ExitCode() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int TermSignal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string Stdout() const { return platform::ReadWholeFile(out_).value_or(""); }
    std::string Stderr() const { return platform::ReadWholeFile(err_).value_or(""); }

private:
    // Forks and runs the arguments, in the folder when one is given.
    void Start(std::vector<std::string> args, const std::string& folder,
               const Environment& environment, int errorFd, int outputFd)
    {
        // The output of an earlier run in the same folder is not this one's.
        std::remove(out_.c_str());
        std::remove(err_.c_str());
        pid_ = fork();
        if (pid_ != 0) return;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        int out = outputFd >= 0 ? outputFd : open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = errorFd >= 0 ? errorFd : open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || (!folder.empty() && chdir(folder.c_str()) != 0)) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    bool WaitForOutput(const std::string& file, const std::string& text, double seconds,
                       const std::string& after = "")
    {
        for (int i = 0; !ended_ && i <= seconds * 20; ++i) {
            // Looked for once more after the end: the last words count too.
            ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
            const std::string output = platform::ReadWholeFile(file).value_or("");
            const size_t from = output.find(after);
            if (from != std::string::npos && output.find(text, from) != std::string::npos)
                return true;
            if (!ended_) usleep(50000);
        }
        return false;
    }

    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The sanitizer's options the tests run with, and one more ("name=value").
inline std::string SanitizerOptionsWith(const std::string& option)
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return std::string(sanitizer ? sanitizer : "") + ":" + option;
}

// The game on a display of its own. The system's graphics libraries leave
// allocations the leak checker cannot attribute; leaks are not the point.
inline GameProcess::Environment OnDisplay(const XServer& server)
{
    return {{"DISPLAY", server.display()},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", "x11"},
            {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}};
}

// What to start a program of the folder behind so that it may start no
// thread: a limit of one process, however many its user has. Root's
// processes know no such limit: there the program runs as a user without a
// login, who is let into the folder. Nothing where the folder cannot be
// opened to that user.
inline std::vector<std::string> WithNoThreadToSpare(const ProgramCopy& folder)
{
    std::vector<std::string> limited = {"prlimit", "--nproc=1", "--"};
    if (geteuid() != 0) return limited;
    // The window toolkit of a program run as another user finds no runtime
    // folder of that user's and makes one in the temporary folder, where it
    // stays: it gets one in the program's folder.
    const std::string runtime = folder / "runtime";
    if (chmod(folder.path().c_str(), 0755) != 0 || mkdir(runtime.c_str(), 0700) != 0 ||
        chown(runtime.c_str(), 65534, 65534) != 0)
        return {};
    limited.insert(limited.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     "env", "XDG_RUNTIME_DIR=" + runtime});
    return limited;
}

// Seconds from the given moment until now.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the pipe until what was read holds the text; false when it did not
// come within the seconds. Waits on the pipe, not for time to pass.
inline bool ReadUntil(int reading, const std::string& text, double seconds, std::string& read)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (read.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{reading, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        char bytes[4096];
        const ssize_t n = ::read(reading, bytes, sizeof bytes);
        if (n <= 0) return false;
        read.append(bytes, static_cast<size_t>(n));
    }
    return true;
}

// A plugin of a kind the game does not know, which it names on standard
// output as it reads it while it loads the plugins; in its own folder at the
// marker's place it comes past every line of the start.
constexpr const char* kMarkerPlugin = "data/plugins/zz/a.ini";
constexpr const char* kUnknownPlugin = "- title\r\nT\r\n>\r\n- plugintyp\r\nunknown\r\n<\r\n";
