#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

// A virtual X server (Xvfb) of the test's own, for programs that must run
// in a real window, on a display number drawn from 100..999 (another draw
// where one is taken), so it does not clash with the servers of others on
// the machine. Ended by its process id, at the latest with the object.
class XServer {
public:
    // With tcp, the server also listens on its TCP port (6000 + its number).
    explicit XServer(double seconds = 60, bool tcp = false) : tcp_(tcp)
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
            // As far ahead of other work as the programs it serves, where the
            // test may set that (as the superuser): a test that asks whether
            // the display answers must not find it waiting for a processor.
            setpriority(PRIO_PROCESS, 0, -20);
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
                   "1024x768x24", tcp_ ? "-listen" : "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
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

    bool tcp_ = false;
    pid_t pid_ = -1;
    std::string display_;
};

// Reads exactly size bytes within about ten seconds; false without them.
inline bool ReadAllOf(int fd, unsigned char* bytes, size_t size)
{
    for (size_t done = 0; done < size;) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0) return false;
        const ssize_t n = read(fd, bytes + done, size - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Another client of the X server that holds a grab of the whole server while
// it stands, as a screen locker or a window being dragged does: the server
// then answers no other client. It speaks the X protocol itself, on the
// server's local socket, without authorization, which the test's server
// does not ask. held() once the server has taken the grab up; the grab ends
// with the connection.
class ServerGrab {
public:
    explicit ServerGrab(const std::string& display)
    {
        const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        path.copy(address.sun_path, path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        // Little-endian, protocol 11.0, no authorization.
        const unsigned char setup[12] = {'l', 0, 11, 0};
        unsigned char head[8] = {};
        if (write(fd_, setup, sizeof setup) != sizeof setup || !ReadAllOf(fd_, head, sizeof head) ||
            head[0] != 1)
            return;
        std::vector<unsigned char> rest(size_t{4} * (head[6] | head[7] << 8));
        if (!ReadAllOf(fd_, rest.data(), rest.size())) return;
        // GrabServer, then GetInputFocus, whose reply comes once the grab is
        // in force.
        const unsigned char requests[8] = {36, 0, 1, 0, 43, 0, 1, 0};
        unsigned char reply[32] = {};
        held_ = write(fd_, requests, sizeof requests) == sizeof requests &&
                ReadAllOf(fd_, reply, sizeof reply) && reply[0] == 1;
    }
    ~ServerGrab()
    {
        if (fd_ >= 0) close(fd_);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
