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

// A file written over in place, where a new one cannot take its place.

using namespace platform;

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
