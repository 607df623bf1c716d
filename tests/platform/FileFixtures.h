#pragma once

#include <grp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/TempPattern.h"

// Folders and files that the file layer's tests make and look at.

// A new folder under /tmp, "" where none can be made.
inline std::string MakeTempDir()
{
    std::string tmpl = TempPattern("qvtest");
    char* d = mkdtemp(tmpl.data());
    return d ? d : "";
}

inline void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}

// The names of a folder's hidden entries: temporaries left over.
inline std::vector<std::string> HiddenNames(const std::string& dir)
{
    std::vector<std::string> hidden;
    for (const std::string& name : platform::ReadDir(dir).value_or(std::vector<std::string>{}))
        if (name[0] == '.') hidden.push_back(name);
    return hidden;
}

inline ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Makes this process (a test's child) the user and the group of that
// number, with no other groups: false where it cannot.
inline bool BecomeUser(uid_t id)
{
    return setgroups(0, nullptr) == 0 && setresgid(id, id, id) == 0 && setresuid(id, id, id) == 0;
}

// The bytes this process has read so far, through any call that reads
// (its rchar); -1 where the system does not count them.
inline int64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// The number of a process that has ended.
inline pid_t EndedProcess()
{
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A socket bound to the path, so that one stands there; -1 when none can be.
inline int BoundSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

namespace platform {
// A version as a failure shows it.
inline void PrintTo(const FileVersion& v, std::ostream* out)
{
    *out << "{" << v.identity.device << ":" << v.identity.inode << ", " << v.size << " bytes, m "
         << v.modifiedSeconds << "." << v.modifiedNanoseconds << ", c " << v.changedSeconds << "."
         << v.changedNanoseconds << "}";
}
}  // namespace platform
