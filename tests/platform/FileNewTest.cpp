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

// New files, made whole under a temporary name, never replacing anything.

using namespace platform;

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
