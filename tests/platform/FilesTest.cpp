#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/ExtendedAttributes.h"
#include "tests/platform/FileFixtures.h"
#include "tests/platform/FileSizeLimit.h"

using namespace platform;

namespace platform {
// A version as a failure shows it.
void PrintTo(const FileVersion& v, std::ostream* out)
{
    *out << "{" << v.identity.device << ":" << v.identity.inode << ", " << v.size << " bytes, m "
         << v.modifiedSeconds << "." << v.modifiedNanoseconds << ", c " << v.changedSeconds << "."
         << v.changedNanoseconds << "}";
}
}  // namespace platform

namespace {
// A socket bound to the path, so that one stands there; -1 when none can be.
int BoundSocket(const std::string& path)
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
}  // namespace

TEST(Files, DirectoryListingIsSortedCaseInsensitiveThenBytewise)
{
    std::string dir = MakeTempDir();
    for (const char* n : {"b.ini", "A.ini", "a.ini", "_x", "C"}) Touch(dir + "/" + n);
    auto list = ReadDir(dir);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"_x", "A.ini", "a.ini", "b.ini", "C"}));
    EXPECT_EQ(FileType(dir), FILETYPE_DIR);
    EXPECT_EQ(FileType(dir + "/C"), FILETYPE_FILE);
    EXPECT_EQ(FileType(dir + "/none"), FILETYPE_NONE);
    EXPECT_FALSE(ReadDir(dir + "/none"));
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, AtomicWriteLeavesOldFileWhenFolderIsMissing)
{
    std::string dir = MakeTempDir();
    std::string path = dir + "/f.bin";
    ASSERT_TRUE(WriteFileAtomic(path, std::string("\0\1\2", 3)));
    EXPECT_EQ(*ReadWholeFile(path), std::string("\0\1\2", 3));
    EXPECT_FALSE(WriteFileAtomic(dir + "/missing/f.bin", "x"));
    EXPECT_EQ(FileType(dir + "/missing"), FILETYPE_NONE);
    auto list = ReadDir(dir);
    EXPECT_EQ(list->size(), 1u);  // no temporary file left behind
    std::system(("rm -rf " + dir).c_str());
}

// What reading a whole file gives: the bytes for a file, nothing for what is
// none or cannot be read. Files of the system stand for the ones whose size
// changes while they are read: /proc's name no size but hold bytes (a file
// that grew), /sys's name a page but hold a line (one that shrank).
TEST(Files, ReadWholeFileGivesTheBytesOrNothing)
{
    std::string dir = MakeTempDir();
    std::string big(200003, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
    ASSERT_TRUE(WriteFileAtomic(dir + "/big.bin", big));
    ASSERT_TRUE(WriteFileAtomic(dir + "/empty", ""));
    ASSERT_TRUE(WriteFileAtomic(dir + "/page.bin", std::string(4096, 'p')));
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("big.bin", (dir + "/link").c_str()), 0);
    ASSERT_EQ(symlink("gone", (dir + "/dangling").c_str()), 0);
    const struct {
        std::string path;
        std::optional<std::string> bytes;
    } cases[] = {
        {dir + "/big.bin", big},
        {dir + "/link", big},
        {dir + "/page.bin", std::string(4096, 'p')},
        {dir + "/empty", std::string()},
        {dir + "/none", std::nullopt},
        {dir + "/dangling", std::nullopt},
        {dir + "/folder", std::nullopt},
        {dir + "/pipe", std::nullopt},  // and no wait for a writer
        {"", std::nullopt},
        {"/dev/zero", std::nullopt},
        // Reading address 0 of the process's memory fails after a good open.
        {"/proc/self/mem", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWholeFile(c.path), c.bytes) << c.path;

    auto status = ReadWholeFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_EQ(FileSize("/proc/self/status"), 0);
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);  // lines well past the first read
    // Longer than one spare read: the growth goes on to the end.
    auto maps = ReadWholeFile("/proc/self/maps");
    ASSERT_TRUE(maps);
    EXPECT_GT(maps->size(), 4096u);
    EXPECT_EQ(maps->back(), '\n');

    const std::string cpus = "/sys/devices/system/cpu/online";
    if (FileType(cpus) == FILETYPE_FILE && FileSize(cpus) > 0) {
        std::ifstream in(cpus, std::ios::binary);
        std::string expected((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        ASSERT_LT(expected.size(), static_cast<size_t>(FileSize(cpus)));
        EXPECT_EQ(ReadWholeFile(cpus), expected);
    }
    std::system(("rm -rf " + dir).c_str());
}

// A file past the bound is refused by its size, before a byte of it is read
// (no read shows in an inotify watch), with the reason; so is what is no
// regular file. A file up to the bound reads whole.
TEST(Files, BoundedReadRefusesALargerFileUnread)
{
    const std::string dir = MakeTempDir();
    constexpr int64_t kMost = 4096;
    ASSERT_TRUE(WriteFileAtomic(dir + "/fits", std::string(kMost, 'f')));
    ASSERT_TRUE(WriteFileAtomic(dir + "/over", std::string(kMost + 1, 'o')));
    ASSERT_TRUE(WriteFileAtomic(dir + "/empty", ""));
    // A gigabyte that takes no room on the disk.
    const int sparse = open((dir + "/gigabyte").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(sparse, 0);
    ASSERT_EQ(ftruncate(sparse, int64_t{1} << 30), 0);
    close(sparse);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const char* name : {"over", "gigabyte"})
        ASSERT_GE(inotify_add_watch(watch, (dir + "/" + name).c_str(), IN_ACCESS), 0);

    const struct {
        const char* name;
        std::optional<std::string> bytes;
        std::string why;
    } cases[] = {
        {"fits", std::string(kMost, 'f'), ""},
        {"empty", std::string(), ""},
        {"over", std::nullopt, "it holds 4097 bytes, more than the 4096 that are read at most"},
        {"gigabyte", std::nullopt,
         "it holds 1073741824 bytes, more than the 4096 that are read at most"},
        {"folder", std::nullopt, "it is a folder, not a regular file"},
        {"pipe", std::nullopt, "it is a named pipe, not a regular file"},
        {"missing", std::nullopt, "it does not exist"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ReadWholeFileOfAtMost(dir + "/" + c.name, kMost, &why), c.bytes) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "a refused file was read";
    close(watch);
    // A file that grows past the bound while it is read: the system's own
    // files name no size and grow as they are read.
    std::string why;
    EXPECT_EQ(ReadWholeFileOfAtMost("/proc/self/maps", 16, &why), std::nullopt);
    EXPECT_EQ(why, "it grew past the 16 bytes that are read at most while it was read");
    EXPECT_TRUE(ReadWholeFileOfAtMost("/proc/self/maps", int64_t{1} << 30));
    std::system(("rm -rf " + dir).c_str());
}

// Whether check holds for a file of mode 0 in a new folder, looked at by a
// child without the superuser's rights when the test runs as the superuser.
bool HoldsForAFileThisUserMayNotRead(const std::function<bool(const std::string&)>& check)
{
    const std::string dir = MakeTempDir();
    const std::string secret = dir + "/secret";
    const bool made = chmod(dir.c_str(), 0755) == 0 && WriteFileAtomic(secret, "kept") &&
                      chmod(secret.c_str(), 0) == 0;
    const ChildOutcome outcome = RunInChild([&](std::string&) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        return check(secret) ? 0 : 1;
    });
    std::system(("rm -rf " + dir).c_str());
    return made && outcome.exited && outcome.code == 0;
}

// A file this user may not read gives nothing.
TEST(Files, ReadWholeFileOfAnUnreadableFileGivesNothing)
{
    EXPECT_TRUE(HoldsForAFileThisUserMayNotRead(
        [](const std::string& path) { return !ReadWholeFile(path); }));
}

// Each kind of thing that can stand where a file is expected is named for
// what it is; only a regular file (also behind a link) reads as fine.
TEST(Files, WhyNotReadableNamesWhatStandsThere)
{
    const std::string dir = MakeTempDir();
    Touch(dir + "/file");
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("file", (dir + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink("pipe", (dir + "/to-pipe").c_str()), 0);
    ASSERT_EQ(symlink("gone", (dir + "/dangling").c_str()), 0);
    const int sock = BoundSocket(dir + "/socket");
    ASSERT_GE(sock, 0);
    // A private device node, where this user may make one.
    const bool device = mknod((dir + "/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"file", ""},
        {"to-file", ""},
        {"folder", "it is a folder, not a regular file"},
        {"pipe", "it is a named pipe, not a regular file"},
        {"to-pipe", "it is a named pipe, not a regular file"},
        {"socket", "it is a socket, not a regular file"},
        {"missing", "it does not exist"},
        {"dangling", "it is a link to " + dir + "/gone, which does not exist"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhyNotReadable(dir + "/" + c.name), c.why) << c.name;
        // A reader that failed on a file readable by now says only that.
        EXPECT_EQ(WhyNotOpened(dir + "/" + c.name), c.why.empty() ? "it cannot be opened" : c.why)
            << c.name;
    }
    if (device) {
        EXPECT_EQ(WhyNotReadable(dir + "/device"), "it is a device, not a regular file");
    }
    EXPECT_EQ(WhyNotReadable(""), "it does not exist");
    close(sock);
    std::system(("rm -rf " + dir).c_str());
}

// A file this user may not read says so.
TEST(Files, WhyNotReadableNamesAFileThisUserMayNotRead)
{
    EXPECT_TRUE(HoldsForAFileThisUserMayNotRead([](const std::string& path) {
        return WhyNotReadable(path) == "it cannot be read: Permission denied";
    }));
}

namespace {

// Whether the process waits in the open system call now: its system call
// number as /proc shows it while it blocks there.
bool WaitsInOpen(pid_t pid)
{
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_openat;
}

// Polls until the child has ended or the deadline has passed; its status, or
// -1 when it is still running (it is then killed).
int WaitForChild(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        poll(nullptr, 0, 5);
    }
    return status;
}

}  // namespace

// A named pipe where a file was expected, with a writer waiting on it: the
// readers refuse it without opening it, so the writer goes on waiting and
// does not die of SIGPIPE once its open is released by a reader that left.
TEST(Files, ReadersRefuseANamedPipeWithoutOpeningIt)
{
    const std::string dir = MakeTempDir();
    const std::string pipe = dir + "/quarvale.cfg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);

    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd < 0) _exit(2);
        _exit(write(fd, "first", 5) == 5 ? 0 : 3);
    }
    if (!SystemCallVisible(writer)) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        std::system(("rm -rf " + dir).c_str());
        GTEST_SKIP() << "this system does not show a process's system call in /proc";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!WaitsInOpen(writer) && std::chrono::steady_clock::now() < deadline) poll(nullptr, 0, 1);
    ASSERT_TRUE(WaitsInOpen(writer));

    EXPECT_EQ(ReadWholeFile(pipe), std::nullopt);
    EXPECT_FALSE(InStream::Open(pipe));

    // Nobody opened the pipe: no open was reported, and the writer still waits.
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_TRUE(WaitsInOpen(writer));
    // The first reader to open the pipe gets what the writer was waiting to write.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    pollfd ready{reader, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 10000), 1);
    char token[8] = {};
    EXPECT_EQ(read(reader, token, sizeof token), 5);
    EXPECT_STREQ(token, "first");
    close(reader);
    const int status = WaitForChild(writer, std::chrono::seconds(10));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(watch);
    std::system(("rm -rf " + dir).c_str());
}

namespace {
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

TEST(Files, AtomicWriteReplacesWhatALinkNamesAndKeepsItsMode)
{
    std::string dir = MakeTempDir();
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/cfg").c_str(), 0755), 0);
    Touch(dir + "/real/layout.cfg", "old");
    ASSERT_EQ(chmod((dir + "/real/layout.cfg").c_str(), 0444), 0);
    // A relative link to a relative link to the file.
    ASSERT_EQ(symlink("../real/layout.cfg", (dir + "/real/../cfg/inner").c_str()), 0);
    ASSERT_EQ(symlink("inner", (dir + "/cfg/gadgets.cfg").c_str()), 0);

    ASSERT_TRUE(WriteFileAtomic(dir + "/cfg/gadgets.cfg", "new"));
    EXPECT_TRUE(IsSymbolicLink(dir + "/cfg/gadgets.cfg"));
    EXPECT_TRUE(IsSymbolicLink(dir + "/cfg/inner"));
    EXPECT_EQ(ReadWholeFile(dir + "/real/layout.cfg"), "new");
    EXPECT_EQ(ModeOf(dir + "/real/layout.cfg"), 0444u);
    EXPECT_EQ(ReadDir(dir + "/real")->size(), 1u);
    EXPECT_EQ(ReadDir(dir + "/cfg")->size(), 2u);

    // A link whose file does not exist yet makes that file.
    ASSERT_EQ(symlink("../real/fresh.cfg", (dir + "/cfg/fresh.cfg").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(dir + "/cfg/fresh.cfg", "made"));
    EXPECT_TRUE(IsSymbolicLink(dir + "/cfg/fresh.cfg"));
    EXPECT_EQ(ReadWholeFile(dir + "/real/fresh.cfg"), "made");

    // A plain file keeps its mode too.
    Touch(dir + "/plain.cfg");
    ASSERT_EQ(chmod((dir + "/plain.cfg").c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(dir + "/plain.cfg", "y"));
    EXPECT_EQ(ModeOf(dir + "/plain.cfg"), 0640u);
    std::system(("rm -rf " + dir).c_str());
}

// A file only its owner may read is not open to others while it is
// replaced: the temporary that takes its place holds a part of the new
// content, and only its owner may read it, until it has the file's own
// permissions. A file size limit ends the writer in the middle of the
// content (its signal, as by default), so that what it leaves is looked at
// as it was while the content was being written; a whole write then keeps
// the file private.
TEST(Files, APrivateFilesNewContentIsNeverOpenToOthers)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/private.ini";
    Touch(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    constexpr rlim_t kPart = 64 << 10;
    const ChildOutcome killed = RunInChild([&](std::string&) {
        umask(022);
        const struct rlimit noCore = {0, 0};
        const struct rlimit part = {kPart, kPart};
        signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_FSIZE, &part) != 0) return 2;
        WriteFileAtomic(path, std::string(8 << 20, 'n'));
        return 1;
    });
    ASSERT_EQ(killed.signal, SIGXFSZ) << "ended with " << killed.code;
    std::vector<std::string> left = ReadDir(dir).value_or(std::vector<std::string>{});
    std::erase(left, "private.ini");
    ASSERT_EQ(left.size(), 1u);
    struct stat temporary {};
    ASSERT_EQ(lstat((dir + "/" + left[0]).c_str(), &temporary), 0) << left[0];
    EXPECT_EQ(temporary.st_size, static_cast<off_t>(kPart));
    EXPECT_EQ(temporary.st_mode & 077, 0u) << std::oct << (temporary.st_mode & 07777);
    EXPECT_EQ(ReadWholeFile(path), "old");

    const mode_t mask = umask(022);
    EXPECT_TRUE(WriteFileAtomic(path, std::string(8 << 20, 'n')));
    umask(mask);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(FileSize(path), 8 << 20);
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, AtomicWriteSaysWhyItFailed)
{
    std::string dir = MakeTempDir();
    std::string why;
    EXPECT_FALSE(WriteFileAtomic(dir + "/missing/f.cfg", "x", &why));
    EXPECT_NE(why.find(dir + "/missing"), std::string::npos) << why;
    ASSERT_EQ(mkdir((dir + "/f.cfg").c_str(), 0755), 0);
    EXPECT_FALSE(WriteFileAtomic(dir + "/f.cfg", "x", &why));
    EXPECT_NE(why.find("is a folder"), std::string::npos) << why;
    EXPECT_EQ(ReadDir(dir)->size(), 1u);
    std::system(("rm -rf " + dir).c_str());
}

namespace {

// What stands at a path, links not followed: its type, device number and,
// for a link, where it leads.
struct Standing {
    mode_t type = 0;
    dev_t device = 0;
    std::string leadsTo;
    bool operator==(const Standing&) const = default;
};

Standing StandingAt(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return {st.st_mode & S_IFMT, st.st_rdev, n > 0 ? std::string(buf, static_cast<size_t>(n)) : ""};
}

}  // namespace

// A device, a named pipe, a socket or a folder where the file would go, or
// where a link leads, is refused and named, and stays as it was: no file is
// renamed over it, and no temporary is left beside it.
TEST(Files, AtomicWriteReplacesNothingButARegularFile)
{
    const std::string dir = MakeTempDir();
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    const int sock = BoundSocket(dir + "/socket");
    ASSERT_GE(sock, 0);
    // A private node of the null device, where this user may make one.
    const bool device = mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const char* to : {"pipe", "folder", "socket", "null"})
        ASSERT_EQ(symlink(to, (dir + "/to-" + to).c_str()), 0);
    ASSERT_EQ(symlink("to-pipe", (dir + "/to-to-pipe").c_str()), 0);
    ASSERT_EQ(symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir + "/loop-b").c_str()), 0);

    const std::string pipe = "is a named pipe, not a regular file";
    const struct {
        std::string name;
        std::string why;
        bool needsDevice;
    } cases[] = {
        {"pipe", dir + "/pipe " + pipe, false},
        {"folder", dir + "/folder is a folder, not a regular file", false},
        {"socket", dir + "/socket is a socket, not a regular file", false},
        {"null", dir + "/null is a device, not a regular file", true},
        {"to-pipe", dir + "/to-pipe is a link to " + dir + "/pipe, which " + pipe, false},
        {"to-to-pipe", dir + "/to-to-pipe is a link to " + dir + "/pipe, which " + pipe, false},
        {"to-folder",
         dir + "/to-folder is a link to " + dir + "/folder, which is a folder, not a regular file",
         false},
        {"to-socket",
         dir + "/to-socket is a link to " + dir + "/socket, which is a socket, not a regular file",
         false},
        {"to-null",
         dir + "/to-null is a link to " + dir + "/null, which is a device, not a regular file",
         true},
        {"loop-a", dir + "/loop-a is a link that leads round in a circle", false},
    };
    const std::vector<std::string> names = *ReadDir(dir);
    std::vector<Standing> before;
    for (const std::string& name : names) before.push_back(StandingAt(dir + "/" + name));
    for (const auto& c : cases) {
        if (c.needsDevice && !device) continue;
        std::string why;
        EXPECT_FALSE(WriteFileAtomic(dir + "/" + c.name, "written", &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    ASSERT_EQ(*ReadDir(dir), names);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(StandingAt(dir + "/" + names[i]) == before[i]) << names[i];
    if (device) {
        EXPECT_EQ(StandingAt(dir + "/null").device, makedev(1, 3));
    }
    close(sock);
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, MayReplaceWhatThisUserMayWriteAndNothingWriteProtected)
{
    std::string dir = MakeTempDir();
    Touch(dir + "/open.ini");
    Touch(dir + "/locked.ini");
    ASSERT_EQ(chmod((dir + "/locked.ini").c_str(), 0444), 0);
    ASSERT_EQ(symlink("locked.ini", (dir + "/link.ini").c_str()), 0);
    const struct {
        std::string name;
        bool may;
        std::string why;
    } cases[] = {
        {"open.ini", true, ""},
        {"new.ini", true, ""},
        {"locked.ini", false, "it is write-protected (mode 0444)"},
        {"link.ini", false, "it is write-protected (mode 0444)"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(MayReplace(dir + "/" + c.name, &why), c.may) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    std::system(("rm -rf " + dir).c_str());
}

// A file of someone else that only its owner may write, seen by a user
// without the superuser's rights (a child that gives them up when the test
// runs as the superuser).
TEST(Files, MayNotReplaceAnotherUsersFile)
{
    const ChildOutcome outcome = RunInChild([](std::string& why) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        return MayReplace("/etc/passwd", &why) ? 1 : 0;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 0) << outcome.report;
    EXPECT_EQ(outcome.report, "this user may not write it: Permission denied");
}

// A new file goes only where nothing stands, a link to nothing included:
// what stands there, and where a link points, stays as it was.
TEST(Files, NewFileIsMadeOnlyWhereNothingStands)
{
    std::string dir = MakeTempDir();
    Touch(dir + "/old.save", "old");
    ASSERT_EQ(symlink("nowhere", (dir + "/dangling.save").c_str()), 0);
    ASSERT_EQ(symlink("old.save", (dir + "/link.save").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/folder.save").c_str(), 0755), 0);
    const struct {
        std::string name;
        NewFileResult result;
    } cases[] = {
        {"new.save", NewFileResult::Written},    {"old.save", NewFileResult::Taken},
        {"dangling.save", NewFileResult::Taken}, {"link.save", NewFileResult::Taken},
        {"folder.save", NewFileResult::Taken},   {"missing/x.save", NewFileResult::Failed},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(WriteNewFile(dir + "/" + c.name, std::string("a\0b\r\n", 5), &why), c.result)
            << c.name;
        if (c.result == NewFileResult::Failed) {
            EXPECT_EQ(why, dir + "/" + c.name + " cannot be made: No such file or directory");
        }
    }
    EXPECT_EQ(*ReadWholeFile(dir + "/new.save"), std::string("a\0b\r\n", 5));
    struct stat made {};
    ASSERT_EQ(stat((dir + "/new.save").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    EXPECT_EQ(*ReadWholeFile(dir + "/old.save"), "old");
    EXPECT_FALSE(Exists(dir + "/nowhere"));
    std::system(("rm -rf " + dir).c_str());
}

namespace {

// A system call made to fail with an error, as where a file system or the
// kernel lacks it, or (kKill) to kill the process, as a kill at that moment
// would; with flags, only where its fourth argument is those.
struct Refusal {
    long call;
    int error;
    std::optional<uint32_t> flags;
};
constexpr int kKill = -1;

// Installs a seccomp filter on this process (a test's child) that refuses
// the calls so; false where none can be installed.
bool RefuseSystemCalls(const std::vector<Refusal>& refusals)
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    const uint32_t arch = AUDIT_ARCH_X86_64;
#else
    const uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
    // The low half of the fourth argument, on these little-endian machines.
    const uint32_t fourth = offsetof(seccomp_data, args) + 3 * sizeof(uint64_t);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const Refusal& r : refusals) {
        const auto call = static_cast<uint32_t>(r.call);
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (r.flags) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fourth));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *r.flags, 0, 1));
        } else {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
        }
        filter.push_back(BPF_STMT(
            BPF_RET | BPF_K,
            r.error == kKill
                ? SECCOMP_RET_KILL_PROCESS
                : SECCOMP_RET_ERRNO | (static_cast<uint32_t>(r.error) & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    (void)refusals;
    return false;
#endif
}

// Refusals of both calls that make a hard link.
std::vector<Refusal> NoLinks(int error)
{
    std::vector<Refusal> refused = {{SYS_linkat, error, std::nullopt}};
#ifdef SYS_link
    refused.push_back({SYS_link, error, std::nullopt});
#endif
    return refused;
}
}  // namespace

// On FAT and exFAT no hard link can be made, on some network and FUSE mounts
// no rename that refuses to replace: a new file is still made whole there,
// and still never replaces or follows what stands at its name. A filter in
// a child refuses the calls as such a file system does. The look at the
// name before the write is refused too ("nothing there"), so that the
// naming itself must see what stands there; real errors stay errors.
TEST(Files, NewFileIsMadeWholeAlsoWhereTheFileSystemLacksAWayToNameIt)
{
    const std::vector<Refusal> noRename = {{SYS_renameat2, EINVAL, std::nullopt}};
    const auto both = [](std::vector<Refusal> a, const std::vector<Refusal>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        std::string what;
        std::vector<Refusal> refused;
        // What every write gives, "%s" standing for the file's name; empty:
        // the new file is written, and every name in use is taken.
        std::string fails;
    } cases[] = {
        {"no hard links", NoLinks(EPERM), ""},
        {"no rename without replacing", noRename, ""},
        // The system call filters of older container runtimes.
        {"a filter refusing the rename", {{SYS_renameat2, EPERM, std::nullopt}}, ""},
        {"a filter refusing the rename, on FAT",
         both({{SYS_renameat2, EPERM, std::nullopt}}, NoLinks(EPERM)), ""},
        {"neither", both(noRename, NoLinks(EPERM)), ""},
        {"a FUSE mount without links", both(noRename, NoLinks(EOPNOTSUPP)), ""},
        {"a kernel without either call",
         both({{SYS_renameat2, ENOSYS, std::nullopt}}, NoLinks(ENOSYS)), ""},
        {"renaming fails",
         {{SYS_renameat2, EIO, std::nullopt}},
         "Failed: %s cannot be made: Input/output error"},
        {"linking fails", both(noRename, NoLinks(EACCES)),
         "Failed: %s cannot be made: Permission denied"},
    };
    const std::string bytes("a\0b\r\n", 5);
    const auto line = [](const std::string& name, std::string outcome) {
        if (const size_t at = outcome.find("%s"); at != std::string::npos)
            outcome.replace(at, 2, name);
        return name + " " + outcome + "\n";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fresh = c.fails.empty() ? "Written" : c.fails;
        const std::string taken = c.fails.empty() ? "Taken" : c.fails;
        const std::string dir = MakeTempDir();
        Touch(dir + "/old.save", "old");
        ASSERT_EQ(symlink("nowhere", (dir + "/dangling.save").c_str()), 0);
        ASSERT_EQ(mkdir((dir + "/folder.save").c_str(), 0755), 0);
        std::vector<Refusal> refused = c.refused;
        refused.push_back({SYS_newfstatat, ENOENT, AT_SYMLINK_NOFOLLOW});
#ifdef SYS_lstat
        refused.push_back({SYS_lstat, ENOENT, std::nullopt});
#endif
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            if (chdir(dir.c_str()) != 0) return 2;
            if (!RefuseSystemCalls(refused)) return 3;
            // Each way of naming must see what stands at the name itself.
            struct stat st;
            if (lstat("old.save", &st) == 0 || errno != ENOENT) return 4;
            for (const char* name : {"new.save", "old.save", "dangling.save", "folder.save"}) {
                std::string why;
                const NewFileResult result = WriteNewFile(name, bytes, &why);
                report += std::string(name) + " " +
                          (result == NewFileResult::Written ? "Written"
                           : result == NewFileResult::Taken ? "Taken"
                                                            : "Failed: " + why) +
                          "\n";
            }
            return 0;
        });
        ASSERT_TRUE(outcome.exited);
        if (outcome.code == 3) GTEST_SKIP() << "no seccomp filter can be installed here";
        ASSERT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.report, line("new.save", fresh) + line("old.save", taken) +
                                      line("dangling.save", taken) + line("folder.save", taken));
        if (c.fails.empty()) {
            EXPECT_EQ(ReadWholeFile(dir + "/new.save"), bytes);
            EXPECT_EQ(ModeOf(dir + "/new.save"), 0600u);
        } else {
            EXPECT_FALSE(Exists(dir + "/new.save"));
        }
        EXPECT_EQ(ReadWholeFile(dir + "/old.save"), "old");
        EXPECT_TRUE(IsSymbolicLink(dir + "/dangling.save"));
        EXPECT_FALSE(Exists(dir + "/nowhere"));
        EXPECT_EQ(FileType(dir + "/folder.save"), FILETYPE_DIR);
        EXPECT_EQ(ReadDir(dir + "/folder.save"), std::vector<std::string>{});
        EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
        std::system(("rm -rf " + dir).c_str());
    }
}

// A file's name cut to a limit keeps its extension: the stem is cut, at the
// end of a whole character.
TEST(Files, CutFileNameCutsTheStemAndKeepsTheExtension)
{
    const std::string l247(247, 'l');
    std::string umlauts = "x";
    for (int i = 0; i < 10; ++i) umlauts += "ä";
    const struct {
        std::string name;
        size_t most;
        std::string cut;
    } cases[] = {
        {"a.ini", 5, "a.ini"},
        {l247 + ".ini", 250, std::string(246, 'l') + ".ini"},
        {"abcdef.tar.gz", 11, "abcdef.t.gz"},
        // "x" and 10 x "ä": 21 bytes; the stem fits 7 of them, 3 whole "ä".
        {umlauts + ".ini", 11, umlauts.substr(0, 7) + ".ini"},
        // No extension, a hidden file's dot, or an extension with no room
        // for a stem: cut at the end.
        {"abcdefgh", 5, "abcde"},
        {".abcdefgh", 5, ".abcd"},
        {"a.bcdefgh", 5, "a.bcd"},
        {umlauts, 6, umlauts.substr(0, 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutFileName(c.name, c.most), c.cut) << c.name << " " << c.most;
        EXPECT_LE(CutFileName(c.name, c.most).size(), c.most) << c.name;
    }
}

// A file whose name has 245 to 255 bytes could not be saved over: the
// temporary ".name.tmp<pid>" passed the 255 bytes a folder takes ("File
// name too long"). Its name is cut to fit now, and no temporary is left.
TEST(Files, AFileWithANameUpToTheLimitIsWrittenOver)
{
    const std::string dir = MakeTempDir();
    for (size_t length : {244u, 245u, 250u, 255u}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::string path = dir + "/" + std::string(length - 4, 'n') + ".ini";
        Touch(path, "old");
        std::string why;
        EXPECT_TRUE(WriteFileAtomic(path, "new", &why)) << why;
        EXPECT_TRUE(WriteFileAtomicOrInPlace(path, "newer", &why)) << why;
        EXPECT_EQ(ReadWholeFile(path), "newer");
        EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
        unlink(path.c_str());
    }
    std::system(("rm -rf " + dir).c_str());
}

// What a write says it found and left is what stood and stands at the path,
// so that a caller that remembers it takes neither its own write nor the
// file it replaced for another program's change. The rename that gives the
// file its name moves the time of its last change on: what is left is
// taken after it.
TEST(Files, TheVersionsAWriteGivesAreThoseAtThePath)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/p.ini";
    for (const bool inPlace : {false, true}) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(inPlace ? "or in place" : "atomic") +
                         (replacing ? ", replacing" : ", new"));
            if (!replacing) unlink(path.c_str());
            const std::optional<FileVersion> before = VersionOf(path);
            WrittenVersions versions;
            std::string why;
            ASSERT_TRUE(inPlace ? WriteFileAtomicOrInPlace(path, "new", &why, &versions)
                                : WriteFileAtomic(path, "new", &why, &versions))
                << why;
            EXPECT_EQ(versions.found, before);
            EXPECT_EQ(versions.left, VersionOf(path));
        }
    }
    std::system(("rm -rf " + dir).c_str());
}

namespace {

// A folder of the superuser that nobody else may add a file to, holding
// files of the user "nobody", and a child that is that user. The body gets
// the folder's path.
struct ReadOnlyFolder {
    std::string top = MakeTempDir();
    std::string folder = top + "/shared";
    static constexpr uid_t kNobody = 65534;

    ReadOnlyFolder() { EXPECT_EQ(chmod(top.c_str(), 0755), 0); }
    ~ReadOnlyFolder() { std::system(("chmod -R u+w " + top + "; rm -rf " + top).c_str()); }

    // A file of nobody's in the folder, with the mode.
    void File(const std::string& name, const std::string& bytes, mode_t mode, uid_t owner = kNobody)
    {
        mkdir(folder.c_str(), 0755);
        Touch(folder + "/" + name, bytes);
        EXPECT_EQ(chown((folder + "/" + name).c_str(), owner, owner), 0);
        EXPECT_EQ(chmod((folder + "/" + name).c_str(), mode), 0);
    }
    // Runs the body as nobody once the folder takes no new file.
    ChildOutcome AsNobody(const std::function<int(std::string&)>& body)
    {
        mkdir(folder.c_str(), 0755);
        EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
        return RunInChild([&](std::string& report) {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 2;
            return body(report);
        });
    }
};

}  // namespace

// The home folder a rescue may go to: $HOME, and where it is not set or
// empty, the user database's entry for this user.
TEST(Files, HomeDirIsHomeElseTheUsersEntry)
{
    const ChildOutcome outcome = RunInChild([](std::string& report) {
        const struct passwd* entry = getpwuid(getuid());
        const std::string listed = entry && entry->pw_dir ? entry->pw_dir : "";
        setenv("HOME", "/elsewhere/home", 1);
        report += HomeDir() + "\n";
        setenv("HOME", "", 1);
        report += (HomeDir() == listed ? "listed" : "not listed: " + HomeDir()) + "\n";
        unsetenv("HOME");
        report += (HomeDir() == listed ? "listed" : "not listed: " + HomeDir()) + "\n";
        return listed.empty() ? 1 : 0;
    });
    ASSERT_TRUE(outcome.exited);
    ASSERT_EQ(outcome.code, 0) << "this user has no entry";
    EXPECT_EQ(outcome.report, "/elsewhere/home\nlisted\nlisted\n");
}

// A user who may write a file in a folder where they may not add one (mode
// 555): the save failed ("no file can be made in …"). The file is written in
// place now, through a link too, and keeps what it is: its inode, owner and
// mode; a file the user may not write is still not written. The writer
// without that way (the game's) still refuses.
TEST(Files, WhereTheFolderTakesNoNewFileAWritableFileIsWrittenInPlace)
{
    ReadOnlyFolder place;
    place.File("own.ini", "old content, longer than the new", 0644);
    place.File("grow.ini", "old", 0600);
    place.File("locked.ini", "locked", 0444);
    place.File("theirs.ini", "theirs", 0644, 0);
    ASSERT_EQ(symlink((place.folder + "/grow.ini").c_str(), (place.top + "/link.ini").c_str()), 0);
    const ino_t inode = InodeOf(place.folder + "/own.ini");
    const std::string noFile = "no file can be made in " + place.folder + ": Permission denied";
    const struct {
        std::string path;
        bool inPlace;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {place.folder + "/own.ini", false, "new", "failed: " + noFile},
        {place.folder + "/own.ini", true, "new", "written"},
        {place.top + "/link.ini", true, std::string(10000, 'g'), "written"},
        {place.folder + "/locked.ini", true, "new",
         "failed: " + noFile + ", and " + place.folder +
             "/locked.ini cannot be written in place: Permission denied"},
        {place.folder + "/theirs.ini", true, "new",
         "failed: " + noFile + ", and " + place.folder +
             "/theirs.ini cannot be written in place: Permission denied"},
    };
    const ChildOutcome outcome = place.AsNobody([&](std::string& report) {
        for (const auto& c : cases) {
            std::string why;
            WrittenVersions versions;
            const bool done = c.inPlace ? WriteFileAtomicOrInPlace(c.path, c.bytes, &why, &versions)
                                        : WriteFileAtomic(c.path, c.bytes, &why);
            // What the writer says it wrote is what stands there.
            if (done && VersionOf(c.path) != versions.left) return 3;
            report += done ? "written\n" : "failed: " + why + "\n";
        }
        return 0;
    });
    ASSERT_TRUE(outcome.exited);
    ASSERT_EQ(outcome.code, 0) << outcome.report;
    std::string expected;
    for (const auto& c : cases) expected += c.outcome + "\n";
    EXPECT_EQ(outcome.report, expected);
    EXPECT_EQ(ReadWholeFile(place.folder + "/own.ini"), "new");
    EXPECT_EQ(InodeOf(place.folder + "/own.ini"), inode);
    EXPECT_EQ(ModeOf(place.folder + "/own.ini"), 0644u);
    EXPECT_TRUE(IsSymbolicLink(place.top + "/link.ini"));
    EXPECT_EQ(ReadWholeFile(place.folder + "/grow.ini"), std::string(10000, 'g'));
    EXPECT_EQ(ModeOf(place.folder + "/grow.ini"), 0600u);
    EXPECT_EQ(ReadWholeFile(place.folder + "/locked.ini"), "locked");
    EXPECT_EQ(ReadWholeFile(place.folder + "/theirs.ini"), "theirs");
    EXPECT_EQ(ReadDir(place.folder)->size(), 4u);
}

// A write in place that cannot finish: the file size limit stops it, or a
// full disk refuses the room it would take. Where the room is refused,
// nothing of the old content changes; where none is reserved, the write is
// short, named with how far it came, and the old content is put back. A
// file the user may write but not read (mode 200) was cut at the limit, its
// old content lost: it is not written in place at all now. A file whose
// content is as it was keeps its times too: the next save must not take
// the failed one for another program's change, nor should any program that
// looks at the time.
TEST(Files, AWriteInPlaceThatCannotFinishIsNamedAndPutsTheOldContentBack)
{
    const std::string old = "0123456789";
    const std::string bytes(100, 'n');
    const Refusal noReserve = {SYS_fallocate, EOPNOTSUPP, std::nullopt};
    const std::string unread =
        " is not written in place, since its content, which a failed write would have to put "
        "back, cannot be read: Permission denied";
    // why follows "…: Permission denied, and " and the path.
    const struct {
        std::string what;
        std::vector<Refusal> refused;
        mode_t mode;
        std::string why;
    } cases[] = {
        {"the room refused",
         {{SYS_fallocate, ENOSPC, std::nullopt}},
         0644,
         " in place failed before a byte of it changed: No space left on device"},
        {"no room reserved",
         {noReserve},
         0644,
         " in place failed after 50 of 100 bytes: File too large; its old content is back"},
        {"the file unreadable", {}, 0200, unread},
        {"no room reserved, the file unreadable", {noReserve}, 0200, unread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOnlyFolder place;
        place.File("p.ini", old, c.mode);
        const std::string path = place.folder + "/p.ini";
        // Long ago: a write now could not keep the time by chance.
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
        const std::optional<FileVersion> before = VersionOf(path);
        const ChildOutcome outcome = place.AsNobody([&](std::string& report) {
            const struct rlimit fileSize = {50, 50};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 4;
            if (!RefuseSystemCalls(c.refused)) return 3;
            std::string why;
            WrittenVersions versions;
            if (WriteFileAtomicOrInPlace(path, bytes, &why, &versions)) return 1;
            report = why;
            // What it found and left, for the caller that remembers it: the
            // file that stands there when it was written and its content is
            // as it was; nothing when it was not written at all.
            if (versions.found != before) return 5;
            if (versions.left != (c.mode == 0200 ? std::nullopt : VersionOf(path))) return 6;
            return 0;
        });
        ASSERT_TRUE(outcome.exited);
        if (outcome.code == 3) GTEST_SKIP() << "no seccomp filter can be installed here";
        ASSERT_EQ(outcome.code, 0) << outcome.report;
        EXPECT_EQ(outcome.report, "no file can be made in " + place.folder +
                                      ": Permission denied, and " +
                                      (c.mode == 0200 ? path : "writing " + path) + c.why);
        EXPECT_EQ(ReadWholeFile(path), old);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, longAgo[1].tv_sec);
        if (c.mode == 0200) {
            EXPECT_EQ(VersionOf(path), before);
        }
    }
}

// The room a growing file takes is reserved beyond its end: the file keeps
// its size until the new bytes are there. Reserved by making the file
// longer, a reader saw the old content followed by zero bytes, and a kill
// before the write (here by a filter at its first write) left that on the
// disk.
TEST(Files, AWriteInPlaceKilledAfterItsRoomIsReservedLeavesTheOldContent)
{
    ReadOnlyFolder place;
    place.File("p.ini", "0123456789", 0644);
    const std::string path = place.folder + "/p.ini";
    const ChildOutcome outcome = place.AsNobody([&](std::string&) {
        const struct rlimit noCore = {0, 0};
        if (setrlimit(RLIMIT_CORE, &noCore) != 0) return 4;
        if (!RefuseSystemCalls({{SYS_pwrite64, kKill, std::nullopt}})) return 3;
        WriteFileAtomicOrInPlace(path, std::string(100, 'n'));
        return 1;
    });
    if (outcome.exited && outcome.code == 3) GTEST_SKIP() << "no seccomp filter here";
    ASSERT_FALSE(outcome.exited) << outcome.code;
    EXPECT_EQ(outcome.signal, SIGSYS);
    EXPECT_EQ(ReadWholeFile(path), "0123456789");
}

// A process killed while it wrote a new file (here by the file size limit)
// leaves its temporary, which holds a part of the bytes. The next new file
// of that name removes it once that process no longer runs, and keeps the
// temporary of a process that does; also where a long name is cut for the
// temporary's.
TEST(Files, NewFileRemovesTemporariesOfKilledWritersOnly)
{
    std::string umlauts = "xx";
    for (int i = 0; i < 126; ++i) umlauts += "ä";
    for (const std::string& name : {std::string("a.ini.save"), umlauts + "y"}) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/" + name;
        const ChildOutcome killed = RunInChild([&](std::string&) {
            const struct rlimit noCore = {0, 0};
            const struct rlimit fileSize = {4096, 4096};
            signal(SIGXFSZ, SIG_DFL);
            if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 2;
            WriteNewFile(path, std::string(65536, 'p'));
            return 1;
        });
        ASSERT_FALSE(killed.exited) << killed.code;
        EXPECT_FALSE(Exists(path));
        const std::vector<std::string> left = HiddenNames(dir);
        ASSERT_EQ(left.size(), 1u);
        const std::string stale = dir + "/" + left[0];
        EXPECT_EQ(FileSize(stale), 4096);
        const std::string prefix = left[0].substr(0, left[0].find_last_not_of("0123456789") + 1);
        const std::string live = dir + "/" + prefix + std::to_string(getppid());
        Touch(live);

        EXPECT_EQ(WriteNewFile(path, "whole"), NewFileResult::Written);
        EXPECT_EQ(ReadWholeFile(path), "whole");
        EXPECT_FALSE(Exists(stale));
        EXPECT_TRUE(Exists(live));
        std::system(("rm -rf " + dir).c_str());
    }
}

TEST(Files, AtomicWriteRemovesTemporariesOfEndedProcessesOnly)
{
    std::string dir = MakeTempDir();
    const std::string stale = dir + "/.gadgets.cfg.tmp" + std::to_string(EndedProcess());
    const std::string live = dir + "/.gadgets.cfg.tmp" + std::to_string(getppid());
    const std::string other = dir + "/.options.cfg.tmp" + std::to_string(EndedProcess());
    const std::string unlike = dir + "/.gadgets.cfg.tmpx1";
    for (const std::string& path : {stale, live, other, unlike}) Touch(path);
    ASSERT_TRUE(WriteFileAtomic(dir + "/gadgets.cfg", "x"));
    EXPECT_EQ(FileType(stale), FILETYPE_NONE);
    EXPECT_EQ(FileType(live), FILETYPE_FILE);
    EXPECT_EQ(FileType(other), FILETYPE_FILE);
    EXPECT_EQ(FileType(unlike), FILETYPE_FILE);
    EXPECT_EQ(ReadWholeFile(dir + "/gadgets.cfg"), "x");
    std::system(("rm -rf " + dir).c_str());
}

namespace {

// What is kept of a file across a write: who owns it, its mode, and which
// file it is.
struct Kept {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    ino_t inode = 0;
};

Kept KeptOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

}  // namespace

// Saved by the superuser, a user's file became the superuser's, and its
// owner could no longer write it; saved by a user who may write it, another
// user's file became the saver's, or could not be replaced at all in a
// folder of mode 1777; a file of two names kept the old content under the
// other. A write keeps what the file is now: its owner and group go to the
// new file where this user may give them, and where not, or where the file
// has other names, it is written in place. The writer without the way in
// place gives the file to this user, as a rename must.
TEST(Files, AWriteKeepsTheFilesOwnerGroupAndNames)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    constexpr uid_t kUser = 65533, kOther = 65534;
    const struct {
        std::string what;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        bool secondName;
        uid_t writer;  // 0: the superuser
        bool inPlace;  // WriteFileAtomicOrInPlace, else WriteFileAtomic
        uid_t owner;   // what the file is afterwards
        gid_t group;
        bool sameFile;
    } cases[] = {
        {"the superuser saves a user's file", 0, 0755, kOther, kOther, 0640, false, 0, true, kOther,
         kOther, false},
        {"the superuser, by the writer without the way in place", 0, 0755, kOther, kOther, 0640,
         false, 0, false, kOther, kOther, false},
        {"a file of two names", 0, 0755, 0, 0, 0644, true, 0, true, 0, 0, true},
        {"a user saves another's file", kUser, 0755, kOther, kOther, 0666, false, kUser, true,
         kOther, kOther, true},
        {"a user's file of a group not theirs", kUser, 0755, kUser, 0, 0664, false, kUser, true,
         kUser, 0, true},
        {"another's file in a folder of mode 1777", 0, 01777, kOther, kOther, 0666, false, kUser,
         true, kOther, kOther, true},
        {"a user saves another's file by the writer without the way in place", kUser, 0755, kOther,
         kOther, 0666, false, kUser, false, kUser, kUser, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = MakeTempDir();
        ASSERT_EQ(chmod(top.c_str(), 0755), 0);
        const std::string folder = top + "/folder";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/p.ini";
        Touch(path, "old");
        ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        if (c.secondName) {
            ASSERT_EQ(link(path.c_str(), (folder + "/q.ini").c_str()), 0);
        }
        const ino_t inode = InodeOf(path);
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            if (c.writer != 0 && !BecomeUser(c.writer)) return 2;
            return (c.inPlace ? WriteFileAtomicOrInPlace(path, "new", &report)
                              : WriteFileAtomic(path, "new", &report))
                       ? 0
                       : 1;
        });
        ASSERT_TRUE(outcome.exited);
        ASSERT_EQ(outcome.code, 0) << outcome.report;
        EXPECT_EQ(ReadWholeFile(path), "new");
        const Kept kept = KeptOf(path);
        EXPECT_EQ(kept.owner, c.owner);
        EXPECT_EQ(kept.group, c.group);
        EXPECT_EQ(kept.mode, c.fileMode);
        EXPECT_EQ(kept.inode == inode, c.sameFile);
        if (c.secondName) {
            EXPECT_EQ(ReadWholeFile(folder + "/q.ini"), "new");
        }
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
        std::system(("rm -rf " + top).c_str());
    }
}

// A save dropped every extended attribute of the file: its ACL, and with
// it the named user's right to write it, its security label and the user's
// own. The new file is given them before it takes the file's place, and
// comes out with the mode and ACL the file had, whichever way the ACL's
// mask and the mode's group bits stood; a file without an ACL takes none
// from a folder whose default ACL gives one to new files. So by both
// writers, each still through a new file.
TEST(Files, AWriteKeepsTheFilesAclAndExtendedAttributes)
{
    constexpr uint32_t kNobody = 65534;
    using E = AclEntry;
    const std::string nobodyMayWrite = AclValue({{E::kOwner, 6},
                                                 {E::kUser, 6, kNobody},
                                                 {E::kOwningGroup, 4},
                                                 {E::kMask, 6},
                                                 {E::kOthers, 0}});
    const std::string heldBackByTheMask = AclValue({{E::kOwner, 6},
                                                    {E::kUser, 6, kNobody},
                                                    {E::kOwningGroup, 4},
                                                    {E::kMask, 4},
                                                    {E::kOthers, 0}});
    const std::string forNewFiles = AclValue({{E::kOwner, 7},
                                              {E::kUser, 7, kNobody},
                                              {E::kOwningGroup, 5},
                                              {E::kMask, 7},
                                              {E::kOthers, 5}});
    const struct {
        std::string what;
        std::map<std::string, std::string> attributes;
        std::string folderDefault;
        mode_t mode;  // as the ACL leaves it
    } cases[] = {
        {"a user's attribute", {{"user.note", "Notiz"}}, "", 0640},
        {"an ACL that lets a named user write, and an attribute",
         {{"system.posix_acl_access", nobodyMayWrite}, {"user.note", "Notiz"}},
         "",
         0660},
        {"an ACL whose mask holds the named user back",
         {{"system.posix_acl_access", heldBackByTheMask}},
         "",
         0640},
        {"none, in a folder that gives new files an ACL", {}, forNewFiles, 0640},
    };
    for (const bool inPlace : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what + (inPlace ? "" : ", by the writer without the way in place"));
            const std::string dir = MakeTempDir();
            const std::string path = dir + "/s.ini";
            Touch(path, "old");
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
            for (const auto& [name, value] : c.attributes) {
                const int error = SetAttribute(path, name, value);
                if (error == ENOTSUP) {
                    std::system(("rm -rf " + dir).c_str());
                    GTEST_SKIP() << "the file system of " << dir << " takes no " << name;
                }
                ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
            }
            if (!c.folderDefault.empty()) {
                ASSERT_EQ(SetAttribute(dir, "system.posix_acl_default", c.folderDefault), 0);
            }
            const Kept before = KeptOf(path);
            ASSERT_EQ(before.mode, c.mode);
            ASSERT_EQ(AttributesOf(path), c.attributes);
            std::string why;
            ASSERT_TRUE(inPlace ? WriteFileAtomicOrInPlace(path, "new", &why)
                                : WriteFileAtomic(path, "new", &why))
                << why;
            EXPECT_EQ(ReadWholeFile(path), "new");
            EXPECT_EQ(AttributesOf(path), c.attributes);
            const Kept after = KeptOf(path);
            EXPECT_EQ(after.mode, c.mode);
            EXPECT_NE(after.inode, before.inode);
            EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
            std::system(("rm -rf " + dir).c_str());
        }
    }
}

// An attribute the new file cannot be given (a security.* one, which only
// the superuser may set; a label the security policy keeps) was lost with
// the rest. Such a file is written in place, which keeps them all, as where
// its owner cannot be kept; the writer without the way in place gives the
// new file what it can.
TEST(Files, AFileWhoseAttributeCannotBeGivenToANewFileIsWrittenInPlace)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser may set a security.* attribute";
    constexpr uid_t kUser = 65534;
    const std::map<std::string, std::string> attributes = {{"security.qvtest", "kept"},
                                                           {"user.note", "Notiz"}};
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "by the writer without the way in place");
        const std::string top = MakeTempDir();
        ASSERT_EQ(chmod(top.c_str(), 0755), 0);
        const std::string folder = top + "/own";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), kUser, kUser), 0);
        const std::string path = folder + "/s.ini";
        Touch(path, "old");
        ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
        for (const auto& [name, value] : attributes) {
            const int error = SetAttribute(path, name, value);
            if (error == ENOTSUP) {
                std::system(("rm -rf " + top).c_str());
                GTEST_SKIP() << "the file system of " << top << " takes no " << name;
            }
            ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
        }
        const ino_t inode = InodeOf(path);
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            if (!BecomeUser(kUser)) return 2;
            // The user may set an attribute of their own but not this one.
            if (setxattr(folder.c_str(), "security.qvtest", "x", 1, 0) == 0 || errno != EPERM)
                return 3;
            return (inPlace ? WriteFileAtomicOrInPlace(path, "new", &report)
                            : WriteFileAtomic(path, "new", &report))
                       ? 0
                       : 1;
        });
        ASSERT_TRUE(outcome.exited);
        if (outcome.code == 3) {
            std::system(("rm -rf " + top).c_str());
            GTEST_SKIP() << "the security policy here lets a user set a security.* attribute";
        }
        ASSERT_EQ(outcome.code, 0) << outcome.report;
        EXPECT_EQ(ReadWholeFile(path), "new");
        EXPECT_EQ(InodeOf(path) == inode, inPlace);
        const std::map<std::string, std::string> given = {{"user.note", "Notiz"}};
        EXPECT_EQ(AttributesOf(path), inPlace ? attributes : given);
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
        std::system(("rm -rf " + top).c_str());
    }
}

// Where the rename that gives the new content the file's name is refused (a
// bind-mounted file: EBUSY; a folder that lets only a file's owner replace
// it: EPERM; across file systems: EXDEV), the file is written in place.
// Another error is a failure that leaves the file and no temporary, and so
// is any refusal for the writer without the way in place. A filter in a
// child refuses the rename as such a place does.
TEST(Files, WhereTheRenameIsRefusedTheFileIsWrittenInPlace)
{
    const struct {
        int error;
        bool inPlace;
        std::string outcome;  // "%s" stands for the path
    } cases[] = {
        {EBUSY, true, "written"},
        {EPERM, true, "written"},
        {EXDEV, true, "written"},
        {EIO, true, "%s cannot be replaced: Input/output error"},
        {EBUSY, false, "%s cannot be replaced: Device or resource busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(std::strerror(c.error)) + (c.inPlace ? "" : ", without"));
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/p.ini";
        Touch(path, "old");
        const ino_t inode = InodeOf(path);
        std::vector<Refusal> refused = {{SYS_renameat, c.error, std::nullopt},
                                        {SYS_renameat2, c.error, std::nullopt}};
#ifdef SYS_rename
        refused.push_back({SYS_rename, c.error, std::nullopt});
#endif
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            if (!RefuseSystemCalls(refused)) return 3;
            std::string why;
            const bool written = c.inPlace ? WriteFileAtomicOrInPlace(path, "new", &why)
                                           : WriteFileAtomic(path, "new", &why);
            report = written ? "written" : why;
            return 0;
        });
        ASSERT_TRUE(outcome.exited);
        if (outcome.code == 3) GTEST_SKIP() << "no seccomp filter can be installed here";
        ASSERT_EQ(outcome.code, 0);
        std::string expected = c.outcome;
        if (const size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(outcome.report, expected);
        EXPECT_EQ(ReadWholeFile(path), expected == "written" ? "new" : "old");
        EXPECT_EQ(InodeOf(path), inode);
        EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
        std::system(("rm -rf " + dir).c_str());
    }
}

// A bind-mounted file (a container's configuration, say) could not be saved:
// "cannot be replaced: Device or resource busy". It is written in place, and
// so what is mounted there takes the new content. The mount is made in a
// child's own mount namespace, where the superuser may make one.
TEST(Files, ABindMountedFileIsWrittenInPlace)
{
    const std::string dir = MakeTempDir();
    const std::string source = dir + "/source.ini", mounted = dir + "/mounted.ini";
    Touch(source, "old");
    Touch(mounted, "covered");
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return 3;
        if (!WriteFileAtomicOrInPlace(mounted, "new", &report)) return 1;
        return ReadWholeFile(mounted) == "new" ? 0 : 4;
    });
    ASSERT_TRUE(outcome.exited);
    if (outcome.code == 3) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(outcome.code, 0) << outcome.report;
    EXPECT_EQ(ReadWholeFile(source), "new");
    EXPECT_EQ(ReadWholeFile(mounted), "covered");
    EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
    std::system(("rm -rf " + dir).c_str());
}

// Under a file size limit ("ulimit -f") a write past it ended the program
// by SIGXFSZ. Ignored, as the programs ignore it, the write fails (EFBIG)
// and goes the way of every failed write: the file keeps its content, no
// temporary stays beside it, and why says so; also where the file is
// written in place (here one of two names), and where that file is past
// the limit already: only the bytes the write changed go back, so why
// does not call the whole old content lost.
TEST(Files, AWritePastTheFileSizeLimitFailsAndKeepsTheFile)
{
    const std::string dir = MakeTempDir();
    const struct {
        const char* name;
        std::string old;
        bool twoNames;
    } cases[] = {
        {"/plain.ini", "old", false},
        {"/linked.ini", "old", true},
        {"/large.ini", std::string(6000, 'o'), true},
    };
    for (const auto& c : cases) {
        const std::string path = dir + c.name;
        Touch(path, c.old);
        if (c.twoNames) {
            ASSERT_EQ(link(path.c_str(), (path + ".other").c_str()), 0);
        }
    }
    std::vector<Reason> whys;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set);
        for (const auto& c : cases) {
            const std::string path = dir + c.name;
            Reason why;
            EXPECT_FALSE(WriteFileAtomicOrInPlace(path, std::string(8192, 'n'), &why)) << c.name;
            whys.push_back(why);
        }
    }
    ASSERT_EQ(whys.size(), 3u);
    for (const Reason& why : whys) {
        EXPECT_NE(why.english.find("File too large"), std::string::npos) << why.english;
        EXPECT_NE(why.german.find("Datei zu groß"), std::string::npos) << why.german;
    }
    EXPECT_EQ(whys[0].english, "writing " + dir + "/plain.ini failed: File too large");
    for (const size_t k : {size_t{1}, size_t{2}}) {
        const std::string path = dir + cases[k].name;
        const Reason& why = whys[k];
        EXPECT_EQ(
            why.english.rfind(
                path + " has 2 names (hard links), and writing " + path + " in place failed", 0),
            0u)
            << why.english;
        EXPECT_NE(why.english.find("; its old content is back"), std::string::npos) << why.english;
    }
    for (const auto& c : cases) {
        // Compared as a whole: a differing file of thousands of bytes is not shown.
        EXPECT_TRUE(ReadWholeFile(dir + c.name) == c.old) << c.name;
    }
    EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
    std::system(("rm -rf " + dir).c_str());
}

// The editor's boxes gave these reasons in English: each comes in English,
// for the terminal, and in German, for the boxes.
TEST(Files, ReasonsComeInEnglishAndGerman)
{
    const std::string dir = MakeTempDir();
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("gone", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("pipe", (dir + "/to-pipe").c_str()), 0);
    Touch(dir + "/big", std::string(2000, 'b'));
    Touch(dir + "/locked", "locked");
    ASSERT_EQ(chmod((dir + "/locked").c_str(), 0444), 0);
    const auto read = [](const std::string& path) {
        Reason why;
        EXPECT_FALSE(ReadWholeFileOfAtMost(path, 1000, &why)) << path;
        return why;
    };
    const auto write = [](const std::string& path) {
        Reason why;
        EXPECT_FALSE(WriteFileAtomicOrInPlace(path, "new", &why)) << path;
        return why;
    };
    const auto replace = [](const std::string& path) {
        Reason why;
        EXPECT_FALSE(MayReplace(path, &why)) << path;
        return why;
    };
    const std::string gone = dir + "/gone", pipe = dir + "/pipe";
    const struct {
        Reason said, expected;
    } cases[] = {
        {read(dir + "/none"), {"it does not exist", "Sie existiert nicht"}},
        {read(pipe),
         {"it is a named pipe, not a regular file",
          "Sie ist eine benannte Pipe, keine gewöhnliche Datei"}},
        {read(dir + "/folder"),
         {"it is a folder, not a regular file", "Sie ist ein Ordner, keine gewöhnliche Datei"}},
        {read(dir + "/big"),
         {"it holds 2000 bytes, more than the 1000 that are read at most",
          "Sie ist 2000 Bytes groß, mehr als die höchstens 1000, die gelesen werden"}},
        {read(dir + "/loop"),
         {"it is a link that leads round in a circle",
          "Sie ist eine Verknüpfung, die im Kreis führt"}},
        {read(dir + "/dangling"),
         {"it is a link to " + gone + ", which does not exist",
          "Sie ist eine Verknüpfung auf " + gone + ", und " + gone + " existiert nicht"}},
        {write(dir + "/missing/p.ini"),
         {"the folder " + dir + "/missing does not exist",
          "Der Ordner " + dir + "/missing existiert nicht"}},
        {write(dir + "/to-pipe"),
         {dir + "/to-pipe is a link to " + pipe + ", which is a named pipe, not a regular file",
          dir + "/to-pipe ist eine Verknüpfung auf " + pipe + ", und " + pipe +
              " ist eine benannte Pipe, keine gewöhnliche Datei"}},
        {replace(dir + "/locked"),
         {"it is write-protected (mode 0444)", "Sie ist schreibgeschützt (Modus 0444)"}},
        {ErrnoReason(EACCES), {"Permission denied", "Keine Berechtigung"}},
        {ErrnoReason(4095), {"Unknown error 4095", "Systemfehler 4095 (Unknown error 4095)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.said.english, c.expected.english);
        EXPECT_EQ(c.said.german, c.expected.german);
    }
    std::system(("rm -rf " + dir).c_str());
}

// A file on a read-only file system was said to be one "this user may not
// write". It is named as what it is, in both languages, and so is a new
// file there. The file system is mounted in a child's own mount namespace.
TEST(Files, AReadOnlyFileSystemIsNamedAsSuch)
{
    const std::string dir = MakeTempDir();
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, nullptr) != 0)
            return 3;
        Touch(dir + "/p.ini", "old");
        if (mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 3;
        Reason why;
        if (MayReplace(dir + "/p.ini", &why)) return 1;
        report += why.english + "\n" + why.german + "\n";
        if (WriteFileAtomicOrInPlace(dir + "/new.ini", "new", &why)) return 1;
        report += why.english + "\n" + why.german + "\n";
        return 0;
    });
    ASSERT_TRUE(outcome.exited);
    if (outcome.code == 3) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_EQ(outcome.code, 0) << outcome.report;
    EXPECT_EQ(outcome.report,
              "it is on a read-only file system\n"
              "Sie liegt auf einem schreibgeschützten Dateisystem\n"
              "no file can be made in " +
                  dir + ": Read-only file system\nIn " + dir +
                  " kann keine Datei angelegt werden: Schreibgeschütztes "
                  "Dateisystem\n");
    std::system(("rm -rf " + dir).c_str());
}

// A write given the file its caller saw (read or last wrote) replaces only
// that file: where another program changed, replaced or removed it, nothing
// is written, and the write says how the file differs and what stands there.
// A file whose times alone moved, or that holds the same bytes, is still
// the one seen. So for the write through a temporary and the write in place
// (a file of two names); and a write that saw no file replaces none.
TEST(Files, AWriteReplacesOnlyTheFileItsCallerSaw)
{
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    const auto keepTimes = [&](const std::string& path, const std::string& bytes) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        write(path, bytes);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const struct {
        std::string what;
        std::function<void(const std::string&)> change;
        FileChange unseen;
    } cases[] = {
        {"nothing", [](const std::string&) {}, FileChange::None},
        {"a touch",
         [](const std::string& path) {
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
         },
         FileChange::None},
        {"the same bytes written anew", [&](const std::string& path) { write(path, "old"); },
         FileChange::None},
        {"other bytes of the same size", [&](const std::string& path) { write(path, "OLD"); },
         FileChange::Changed},
        {"other bytes under the old times",
         [&](const std::string& path) { keepTimes(path, "OLD"); }, FileChange::Changed},
        {"more bytes", [&](const std::string& path) { write(path, "older"); }, FileChange::Changed},
        {"replaced",
         [&](const std::string& path) {
             write(path + ".new", "NEW");
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         },
         FileChange::Replaced},
        {"replaced by the same bytes",
         [&](const std::string& path) {
             write(path + ".new", "old");
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         },
         FileChange::None},
        {"removed", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); },
         FileChange::Removed},
    };
    for (const bool twoNames : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what + (twoNames ? ", two names" : ""));
            const std::string dir = MakeTempDir();
            const std::string path = dir + "/p.ini";
            write(path, "old");
            if (twoNames) {
                ASSERT_EQ(link(path.c_str(), (dir + "/q.ini").c_str()), 0);
            }
            const FileSeen seen = {VersionOf(path), ContentDigest("old")};
            c.change(path);
            EXPECT_EQ(ChangeSince(path, seen), c.unseen);
            const std::optional<std::string> left = ReadWholeFile(path);
            const std::optional<FileVersion> there = VersionOf(path);
            WrittenVersions versions;
            Reason why;
            const bool written = WriteFileAtomicOrInPlace(path, "new", &why, &versions, &seen);
            EXPECT_EQ(written, c.unseen == FileChange::None) << why.english;
            EXPECT_EQ(versions.unseen, c.unseen);
            EXPECT_EQ(ReadWholeFile(path), written ? std::optional<std::string>("new") : left);
            if (!written) {
                EXPECT_EQ(versions.found, there);
            }
            EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
            std::system(("rm -rf " + dir).c_str());
        }
    }
    // Having seen no file, a write makes one, and replaces none.
    const std::string dir = MakeTempDir();
    const FileSeen none;
    EXPECT_TRUE(WriteFileAtomicOrInPlace(dir + "/p.ini", "new", static_cast<Reason*>(nullptr),
                                         nullptr, &none));
    WrittenVersions versions;
    EXPECT_FALSE(WriteFileAtomicOrInPlace(dir + "/p.ini", "newer", static_cast<Reason*>(nullptr),
                                          &versions, &none));
    EXPECT_EQ(versions.unseen, FileChange::Made);
    EXPECT_EQ(versions.found, VersionOf(dir + "/p.ini"));
    EXPECT_EQ(ReadWholeFile(dir + "/p.ini"), "new");
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, StreamsReportSizeAndBytes)
{
    std::string dir = MakeTempDir();
    auto out = OutStream::Open(dir + "/s");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->WriteByte(0x41));
    EXPECT_TRUE(out->Write("BC"));
    EXPECT_TRUE(out->Close());
    auto in = InStream::Open(dir + "/s");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Size(), 3);
    EXPECT_EQ(in->ReadByte(), 'A');
    EXPECT_EQ(in->ReadByte(), 'B');
    EXPECT_EQ(in->ReadByte(), 'C');
    EXPECT_EQ(in->ReadByte(), -1);
    EXPECT_FALSE(InStream::Open(dir));
    std::system(("rm -rf " + dir).c_str());
}

TEST(Files, DateTextUsesEnglishMonths)
{
    std::string d = CurrentDate();
    ASSERT_EQ(d.size(), 11u);
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_NE(months.find(d.substr(3, 3)), std::string::npos) << d;
}

TEST(Clock, ManualClockIsInjected)
{
    ManualClock clock(5000);
    EXPECT_EQ(Millisecs(), 5000);
    clock.Advance(125);
    EXPECT_EQ(Millisecs(), 5125);
    EXPECT_EQ(MillisecsDiff(static_cast<int>(0x80000010u), 0x7ffffff0), 0x20);
}

TEST(Random, SeedReadBackContinuesTheSequence)
{
    SeedRnd(1234);
    Rand(1, 6);
    int seed = RndSeed();
    int a = Rand(0, 1000000), b = Rand(0, 1000000);
    SeedRnd(seed);
    EXPECT_EQ(Rand(0, 1000000), a);
    EXPECT_EQ(Rand(0, 1000000), b);
    for (int i = 0; i < 1000; ++i) {
        int v = Rand(3, -2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
    }
    EXPECT_EQ(Rand(7, 7), 7);
    int lo = Rand(INT32_MIN, INT32_MAX);
    (void)lo;
}
