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

// What a file keeps of itself when it is written: its owner, group, names,
// ACL and extended attributes.

using namespace platform;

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

namespace {

constexpr uid_t kUser = 65534;

// An ACL that gives the user of that number the permissions, with the mask
// that lets them have them.
std::string AclFor(uint32_t user, uint16_t permissions)
{
    using E = AclEntry;
    return AclValue({{E::kOwner, 6},
                     {E::kUser, permissions, user},
                     {E::kOwningGroup, 4},
                     {E::kMask, permissions},
                     {E::kOthers, 0}});
}

}  // namespace

// Saved by the superuser in another user's folder, a file took its owner,
// mode and attributes from what its path named while the save ran: that
// user could put a link to a file of the superuser's there after the new
// bytes were written and the file back before the look at it, and the
// file saved, still theirs, came out with the ACL and the trusted.*
// attribute of the superuser's file. All come from the file opened and
// compared; a path that no longer names it at that look is a change the
// caller did not see.
TEST(Files, ASaveKeepsWhatTheFileItReadHadNotWhatALinkLeadsTo)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    const std::string top = MakeTempDir();
    ASSERT_EQ(chmod(top.c_str(), 0755), 0);
    const std::string secret = top + "/secret";
    Touch(secret, "secret");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::map<std::string, std::string> secrets = {{"system.posix_acl_access", AclFor(0, 6)},
                                                        {"trusted.qvtest", "root's"}};
    for (const auto& [name, value] : secrets) {
        const int error = SetAttribute(secret, name, value);
        if (error == ENOTSUP) {
            std::system(("rm -rf " + top).c_str());
            GTEST_SKIP() << "the file system of " << top << " takes no " << name;
        }
        ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
    }
    const std::map<std::string, std::string> own = {
        {"system.posix_acl_access", AclFor(kUser - 1, 4)}, {"user.note", "Notiz"}};
    const std::string folder = top + "/u";
    const std::string path = folder + "/f.ini", aside = folder + "/kept";
    // Where the user's file goes while a link takes its place.
    const auto linkThere = [&] {
        ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0);
        ASSERT_EQ(symlink(secret.c_str(), path.c_str()), 0);
    };
    const auto putBack = [&] { ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0); };
    const struct {
        std::string what;
        std::map<WriteMoment, std::function<void()>> at;
        bool written;
    } cases[] = {
        {"a link there while the bytes are written, the file back before the look",
         {{WriteMoment::TemporaryWritten, linkThere}, {WriteMoment::Naming, putBack}},
         true},
        {"a link there at the look", {{WriteMoment::Naming, linkThere}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), kUser, kUser), 0);
        Touch(path, "old");
        ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
        for (const auto& [name, value] : own) ASSERT_EQ(SetAttribute(path, name, value), 0);
        ASSERT_EQ(AttributesOf(path), own);
        const FileSeen seen = {VersionOf(path), ContentDigest("old")};
        SetWriteMomentHookForTests([&](WriteMoment moment) {
            if (const auto act = c.at.find(moment); act != c.at.end()) act->second();
        });
        WrittenVersions versions;
        Reason why;
        const bool written = WriteFileAtomicOrInPlace(path, "new", &why, &versions, &seen);
        SetWriteMomentHookForTests(nullptr);
        EXPECT_EQ(written, c.written) << why.english;
        if (c.written) {
            EXPECT_EQ(ReadWholeFile(path), "new");
            EXPECT_EQ(AttributesOf(path), own);
            struct stat st {};
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kUser);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        } else {
            EXPECT_EQ(versions.unseen, FileChange::Replaced);
            EXPECT_TRUE(IsSymbolicLink(path));
        }
        EXPECT_EQ(ReadWholeFile(secret), "secret");
        EXPECT_EQ(AttributesOf(secret), secrets);
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
        std::system(("rm -rf " + folder).c_str());
    }
    std::system(("rm -rf " + top).c_str());
}

// A program's capabilities (security.capability) and the measures of its
// bytes (security.ima, security.evm) went to the new content with a save
// through a temporary, where a write in place drops the capabilities: they
// belong to the old bytes. The ACL and the user's attributes stay.
TEST(Files, WhatBelongsToTheOldContentIsNotGivenToTheNew)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser may set a security.* attribute";
    // Version 2, the right to bind a port below 1024, permitted.
    const std::string capability(
        "\x00\x00\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00",
        20);
    const std::map<std::string, std::string> kept = {{"system.posix_acl_access", AclFor(kUser, 6)},
                                                     {"user.note", "Notiz"}};
    const std::map<std::string, std::string> ofTheContent = {
        {"security.capability", capability},
        {"security.ima", std::string("\x03\x02\x04", 3) + std::string(32, 'h')},
        {"security.evm", std::string("\x03", 1) + std::string(20, 'h')}};
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "WriteFileAtomicOrInPlace" : "WriteFileAtomic");
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/tool";
        Touch(path, "old");
        ASSERT_EQ(chmod(path.c_str(), 0750), 0);
        for (const auto& attributes : {kept, ofTheContent}) {
            for (const auto& [name, value] : attributes) {
                const int error = SetAttribute(path, name, value);
                if (error == ENOTSUP || error == EOPNOTSUPP) {
                    std::system(("rm -rf " + dir).c_str());
                    GTEST_SKIP() << "the file system of " << dir << " takes no " << name;
                }
                ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
            }
        }
        ASSERT_EQ(AttributesOf(path).size(), kept.size() + ofTheContent.size());
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        std::string why;
        ASSERT_TRUE(inPlace ? WriteFileAtomicOrInPlace(path, "new", &why)
                            : WriteFileAtomic(path, "new", &why))
            << why;
        EXPECT_EQ(ReadWholeFile(path), "new");
        EXPECT_EQ(AttributesOf(path), kept);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        std::system(("rm -rf " + dir).c_str());
    }
}

// A file its user may write but not read (mode 200) cannot be opened to
// read what it keeps: only named, it is still replaced where nothing of it
// would be lost, and refused, whole, where an attribute would be.
TEST(Files, AFileThatCannotBeReadIsReplacedOnlyWhereNothingIsLost)
{
    const struct {
        std::string what;
        std::map<std::string, std::string> attributes;
        std::string outcome;  // "%s" stands for the path
    } cases[] = {
        {"no attribute", {}, "written"},
        {"a user's attribute",
         {{"user.note", "Notiz"}},
         "the extended attribute user.note of %s cannot be kept: Permission denied, and %s is "
         "not written in place, since its content, which a failed write would have to put "
         "back, cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = MakeTempDir();
        ASSERT_EQ(chmod(top.c_str(), 0755), 0);
        const std::string path = top + "/w.ini";
        Touch(path, "old");
        for (const auto& [name, value] : c.attributes) {
            const int error = SetAttribute(path, name, value);
            if (error == ENOTSUP)
                GTEST_SKIP() << "the file system of " << top << " takes no " << name;
            ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
        }
        const uid_t user = geteuid() == 0 ? kUser : geteuid();
        ASSERT_EQ(chown(top.c_str(), user, user), 0);
        ASSERT_EQ(chown(path.c_str(), user, user), 0);
        ASSERT_EQ(chmod(path.c_str(), 0200), 0);
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            if (geteuid() == 0 && !BecomeUser(kUser)) return 2;
            report = WriteFileAtomicOrInPlace(path, "new", &report) ? "written" : report;
            return 0;
        });
        ASSERT_EQ(outcome.code, 0);
        std::string expected = c.outcome;
        for (size_t at; (at = expected.find("%s")) != std::string::npos;)
            expected.replace(at, 2, path);
        EXPECT_EQ(outcome.report, expected);
        EXPECT_EQ(ReadWholeFile(path), c.outcome == "written" ? "new" : "old");
        EXPECT_EQ(AttributesOf(path), c.attributes);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0200u);
        EXPECT_EQ(HiddenNames(top), std::vector<std::string>{});
        std::system(("rm -rf " + top).c_str());
    }
}
