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
#include "tests/platform/SystemCallFilter.h"

// The rename way every file replaced goes: what the new file takes from the
// one it replaces, and where it goes.

using namespace platform;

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

// A file right in the root folder could not be saved: "the folder  does
// not exist". Its folder is "/", named so where a user may add no file.
TEST(Files, TheFolderOfAFileInTheRootIsTheRoot)
{
    const std::string path = "/qvtest" + std::to_string(getpid()) + ".ini";
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        if (geteuid() == 0 && !BecomeUser(65534)) return 2;
        return WriteFileAtomicOrInPlace(path, "x", &report) ? 1 : 0;
    });
    if (outcome.code == 1) unlink(path.c_str());
    ASSERT_EQ(outcome.code, 0) << "this user may add a file to /";
    EXPECT_EQ(outcome.report, "no file can be made in /: Permission denied");
}

// Another program made a page's file of two names gigabytes large (sparse):
// the write in place read it whole before it compared, and ended the
// program out of memory at 40 GB; a file whose times alone had moved was
// read whole for its digest. No more than the bound is read now: a file
// past it is a change the caller did not see, and one the caller agreed
// to replace at that size is not written in place, whose failure could not
// put its content back.
TEST(Files, AWriteReadsNoMoreOfAFileThanItsBound)
{
    constexpr int64_t kMost = int64_t{1} << 20;
    constexpr off_t kLarge = off_t{3} << 30, kHuge = off_t{40} << 30;
    // The file made that large, and the file seen: before it grew, at that
    // size before its times moved, or as the caller agreed to replace it.
    using Grow = std::function<FileSeen(const std::string&, off_t)>;
    const Grow grown = [](const std::string& path, off_t size) {
        const FileSeen seen = {VersionOf(path), ContentDigest("old")};
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        return seen;
    };
    const Grow touched = [](const std::string& path, off_t size) {
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        const FileSeen seen = {VersionOf(path), ContentDigest("old")};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
        return seen;
    };
    const Grow agreed = [](const std::string& path, off_t size) {
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        return FileSeen{VersionOf(path), std::nullopt};
    };
    const std::string tooLarge =
        "%s has 2 names (hard links), and %s is not written in place, since its content, which a "
        "failed write would have to put back, cannot be read: it holds 3221225472 bytes, more "
        "than the 1048576 that are read at most";
    const struct {
        std::string what;
        bool twoNames;
        Grow grow;
        off_t size;
        std::string outcome;  // "%s" stands for the path
        FileChange unseen;
    } cases[] = {
        {"grown to 3 GB, of two names", true, grown, kLarge, "changed", FileChange::Changed},
        {"grown to 40 GB, of two names", true, grown, kHuge, "changed", FileChange::Changed},
        {"its times moved at 3 GB", false, touched, kLarge, "changed", FileChange::Changed},
        {"its times moved at 3 GB, of two names", true, touched, kLarge, "changed",
         FileChange::Changed},
        {"agreed to at 3 GB, of two names", true, agreed, kLarge, tooLarge, FileChange::None},
        {"agreed to at 3 GB", false, agreed, kLarge, "written", FileChange::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/p.ini";
        Touch(path, "old");
        if (c.twoNames) {
            ASSERT_EQ(link(path.c_str(), (dir + "/q.ini").c_str()), 0);
        }
        const FileSeen seen = c.grow(path, c.size);
        if (FileSize(path) != c.size) {
            std::system(("rm -rf " + dir).c_str());
            GTEST_SKIP() << "no sparse file of " << c.size << " bytes can be made in " << dir;
        }
        const int64_t before = BytesReadSoFar();
        WrittenVersions versions;
        Reason why;
        const bool written = WriteFileAtomicOrInPlace(path, "new", &why, &versions, &seen, kMost);
        EXPECT_LT(BytesReadSoFar() - before, kMost);
        std::string expected = c.outcome;
        for (size_t at; (at = expected.find("%s")) != std::string::npos;)
            expected.replace(at, 2, path);
        EXPECT_EQ(written                               ? "written"
                  : versions.unseen != FileChange::None ? "changed"
                                                        : why.english,
                  expected);
        EXPECT_EQ(versions.unseen, c.unseen);
        EXPECT_EQ(FileSize(path), written ? 3 : c.size);
        EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{});
        std::system(("rm -rf " + dir).c_str());
    }
}
