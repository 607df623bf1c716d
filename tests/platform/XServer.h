#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

// A virtual X server (Xvfb) of the test's own, for programs that must run
// in a real window, on a display number drawn from 100..999 (another draw
// where one is taken), so it does not clash with the servers of others on
// the machine. Ended by its process id, at the latest with the object.
class XServer {
public:
    explicit XServer(double seconds = 60)
    {
        std::random_device seed;
        std::uniform_int_distribution<int> draw(100, 999);
        for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt)
            Start(draw(seed), seconds);
    }
    ~XServer() { End(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The display to give as DISPLAY, empty when the server did not start.
    const std::string& display() const { return display_; }

    // Ends the server as a crash or a closed session would, and waits for it;
    // a stopped server is let go on first, or it would never see the signal.
    void End()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // The server's process id, -1 when none started.
    pid_t pid() const { return pid_; }

    // Stops the server as a suspended remote session or a hung compositor
    // does: its clients' requests get no answer until it is resumed. True
    // once the system shows it stopped (looked for during about 5 s).
    bool Stop() { return Stop(pid_); }
    // The same for the server of that process id, from a process that did
    // not start it (a program under test that stops it at a moment of its
    // own); the server's owner resumes or ends it.
    static bool Stop(pid_t pid)
    {
        if (pid <= 0 || kill(pid, SIGSTOP) != 0) return false;
        for (int i = 0; i < 100; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The state follows the command name, which is in parentheses.
            const size_t close = line.rfind(')');
            if (close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'T')
                return true;
            usleep(50000);
        }
        return false;
    }
    void Resume()
    {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }

private:
    // The server says its display number and a newline once it accepts
    // connections; one that cannot have the number ends instead.
    void Start(int number, double seconds)
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Its notes on font paths and keymaps are not the test's output.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            // Appended, not ":" + text: GCC 12 warns wrongly on that at -O3.
            std::string display = ":";
            display += std::to_string(number);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: a server resets itself when its last client leaves
            // and refuses connections meanwhile, so a test that looks at its
            // windows through short connections would turn its program away.
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string said;
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, static_cast<int>(seconds * 1000)) > 0 &&
               read(ready[0], &c, 1) == 1 && c != '\n')
            said += c;
        close(ready[0]);
        if (c == '\n' && said == std::to_string(number))
            display_ = ":" + said;
        else
            End();
    }

    pid_t pid_ = -1;
    std::string display_;
};
