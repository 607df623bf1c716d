#include "platform/gui/DisplayProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/Clock.h"

namespace platform::gui {
namespace {

// Where the local servers listen, the display's number after it.
constexpr std::string_view kSocketFolder = "/tmp/.X11-unix/X";
constexpr int kFirstPort = 6000;

// A connection's setup: little-endian, protocol 11.0, no authorization.
constexpr unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Starts a connection to the address without waiting; the socket, or -1.
int ConnectTo(int family, const sockaddr* address, socklen_t size, bool* pending)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, address, size) == 0) return fd;
    if (errno == EINPROGRESS) {
        *pending = true;
        return fd;
    }
    close(fd);
    return -1;
}

// A local server's socket: the file, or the abstract name of that path that
// a server in another mount namespace (a container's) still offers.
int ConnectLocal(const std::string& path)
{
    for (const bool abstract : {false, true}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t start = abstract ? 1 : 0;
        if (path.size() + start >= sizeof address.sun_path) return -1;
        path.copy(address.sun_path + start, path.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                                 path.size() + (abstract ? 0 : 1));
        bool pending = false;
        const int fd =
            ConnectTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), size, &pending);
        if (fd >= 0) return fd;
    }
    return -1;
}

}  // namespace

DisplayProbe::DisplayProbe(const std::string& display)
{
    // [host]:number[.screen], the host a path for a server that names its
    // socket itself.
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        known_ = false;
        return;
    }
    std::string host = display.substr(0, colon);
    if (host.rfind("unix/", 0) == 0) host.erase(0, 5);
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.size() > 5 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        known_ = false;
        return;
    }
    bool pending = false;
    if (host.empty() || host == "unix") {
        fd_ = ConnectLocal(std::string(kSocketFolder) + number);
    } else if (host[0] == '/') {
        fd_ = ConnectLocal(host + ":" + number);
    } else {
        // A host only by its address, or this one by its name: looking a
        // name up may wait on the network for as long as it likes.
        if (host == "localhost") host = "127.0.0.1";
        const int port = kFirstPort + std::stoi(number);
        sockaddr_in v4{};
        sockaddr_in6 v6{};
        const std::string bare = host.size() > 2 && host.front() == '[' && host.back() == ']'
                                     ? host.substr(1, host.size() - 2)
                                     : host;
        if (inet_pton(AF_INET, bare.c_str(), &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            v4.sin_port = htons(static_cast<uint16_t>(port));
            fd_ = ConnectTo(AF_INET, reinterpret_cast<const sockaddr*>(&v4), sizeof v4, &pending);
        } else if (inet_pton(AF_INET6, bare.c_str(), &v6.sin6_addr) == 1) {
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(static_cast<uint16_t>(port));
            fd_ = ConnectTo(AF_INET6, reinterpret_cast<const sockaddr*>(&v6), sizeof v6, &pending);
        } else {
            known_ = false;
            return;
        }
    }
    if (fd_ >= 0 && !pending)
        sent_ = send(fd_, kSetup, sizeof kSetup, MSG_NOSIGNAL) == sizeof kSetup;
}

DisplayProbe::~DisplayProbe()
{
    if (fd_ >= 0) close(fd_);
}

DisplayProbe::Answer DisplayProbe::Answered(int64_t until)
{
    if (!known_) return Answer::Unknown;
    if (fd_ < 0) return Answer::No;
    const auto wait = [&](short events) {
        for (;;) {
            pollfd look{fd_, events, 0};
            const int64_t left = std::max<int64_t>(0, until - MonotonicMillis());
            const int n = poll(&look, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            return n > 0 && (look.revents & events) != 0;
        }
    };
    if (!sent_) {
        int error = 0;
        socklen_t size = sizeof error;
        if (!wait(POLLOUT) || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
            error != 0)
            return Answer::No;
        if (send(fd_, kSetup, sizeof kSetup, MSG_NOSIGNAL) != sizeof kSetup) return Answer::No;
        sent_ = true;
    }
    // Any byte is an answer: a refusal for want of authorization too.
    unsigned char byte = 0;
    return wait(POLLIN) && recv(fd_, &byte, 1, MSG_DONTWAIT) == 1 ? Answer::Yes : Answer::No;
}

}  // namespace platform::gui
