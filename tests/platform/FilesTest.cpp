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
