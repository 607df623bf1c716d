#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/ExtendedAttributes.h"
#include "tests/platform/FileFixtures.h"

// What a file replaced takes from the file it replaces, and where it goes.

using namespace platform;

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
