// The one way every file replaced goes: the new content is made whole beside
// the file and renamed over it, or, where a rename would not keep what the
// file is, written in place (FileInPlace.cpp). Also the looks every write
// shares: whether a file may be replaced and whether it is what its caller
// saw.
#include "platform/Files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/Conv.h"
#include "platform/FilesInternal.h"
#include "platform/Text.h"

namespace platform {

using detail::AddTemporary;
using detail::AtMoment;
using detail::Compare;
using detail::CopyAttributes;
using detail::DropTemporary;
using detail::ErrnoText;
using detail::Fail;
using detail::FolderOfPath;
using detail::LinkedMeanwhile;
using detail::NotReadable;
using detail::ReadOpenFile;
using detail::RemoveStaleTemporaries;
using detail::TemporaryPrefix;
using detail::Unseen;
using detail::VersionOfStat;
using detail::WriteAll;
using detail::WriteInPlace;
using detail::WriteStep;

void detail::RemoveStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    auto names = ReadDir(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string digits = name.substr(prefix.size());
        if (digits.size() > kMostProcessDigits ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(pid, 0) != 0 && errno == ESRCH) unlink((folder + "/" + name).c_str());
    }
}

int detail::WriteAll(int fd, std::string_view bytes, off_t at, size_t* done)
{
    size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const char* from = bytes.data() + written;
        const size_t left = bytes.size() - written;
        const ssize_t n = at >= 0 ? pwrite(fd, from, left, at + static_cast<off_t>(written))
                                  : write(fd, from, left);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n == 0) {
            error = EIO;
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    if (done) *done = written;
    return error;
}

bool detail::Fail(std::string* why, std::string reason)
{
    if (why) *why = std::move(reason);
    return false;
}

bool detail::Fail(Reason* why, Reason reason)
{
    if (why) *why = std::move(reason);
    return false;
}

std::string detail::ErrnoText(int error)
{
    return std::strerror(error);
}

std::string detail::FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

// The start of the temporaries a file is written to first, beside it:
// ".name.tmp", which the process number follows. Where the whole would be
// longer than a folder takes (a file's own name may be as long as that), the
// name is cut as CutFileName cuts it, by the same measure for every process
// number: so the temporary a killed process left starts as the next one's
// does, and is found.
std::string detail::TemporaryPrefix(const std::string& name)
{
    const std::string tail = ".tmp";
    // Join: "." + a temporary string makes GCC 12 warn of overlapping copies.
    return Join({".", CutFileName(name, NAME_MAX - 1 - tail.size() - kMostProcessDigits), tail});
}

// How the file found at a path (nothing: none stands there) differs from the
// one seen there. digest gives the digest of the found file's bytes, asked
// only where the bytes decide (nothing when they cannot be read).
FileChange detail::Compare(const std::optional<FileVersion>& found, const FileSeen& seen,
                           const std::function<std::optional<uint64_t>()>& digest)
{
    if (!seen.version) return found ? FileChange::Made : FileChange::None;
    if (!found) return FileChange::Removed;
    if (*found == *seen.version) return FileChange::None;
    // Only times moved (a touch, a new mode, owner or link, a copy of the
    // same bytes): nothing of the file would be lost.
    if (seen.digest && found->size == seen.version->size && digest() == seen.digest)
        return FileChange::None;
    return found->identity == seen.version->identity ? FileChange::Changed : FileChange::Replaced;
}

bool detail::LinkedMeanwhile(const std::string& target, Reason* why, WrittenVersions* versions,
                             const FileSeen* seen)
{
    if (seen)
        return Unseen(seen->version ? FileChange::Replaced : FileChange::Made, VersionOf(target),
                      target, why, versions);
    return Fail(why, {target + " was replaced by a link meanwhile",
                      target + " wurde inzwischen durch eine Verknüpfung ersetzt"});
}

// A write refused because the file found is not the one the caller saw:
// what it found, and how it differs, in versions.
bool detail::Unseen(FileChange change, const std::optional<FileVersion>& found,
                    const std::string& target, Reason* why, WrittenVersions* versions)
{
    if (versions) {
        versions->found = found;
        versions->unseen = change;
    }
    return Fail(why, {target + " is not the file that was read or last written there",
                      target + " ist nicht die Datei, die dort gelesen oder zuletzt geschrieben "
                               "wurde"});
}

namespace {

// Why what stands at the target (the path, or where its links lead) must not
// be replaced: a rename would put a file in place of a device, a named pipe,
// a socket or a folder (and, run by the superuser behind a link to
// /dev/null, replace that). Empty when a regular file or nothing stands there.
Reason WhyNotReplaced(const std::string& path, const std::string& target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    // "is a named pipe, not a regular file" said of the path, or of where
    // its link leads.
    const Reason what = NotReadable(path);
    if (what.empty()) return {};
    if (target == path || S_ISLNK(st.st_mode)) return Reason{path + " ", path + " "} + what;
    return {path + " is a link to " + target + ", which " + what.english,
            path + " ist eine Verknüpfung auf " + target + ", und " + target + " " + what.german};
}

// The file a write replaces, opened without following a link (the path's
// links were followed before): the new file takes its owner, mode and
// extended attributes, and its bytes are those compared with the ones the
// caller saw, from this one file, whatever is put at its path meanwhile. A
// file this user may write but not read is only named (O_PATH).
class ReplacedFile {
public:
    // O_NONBLOCK: a named pipe put there meanwhile is not waited for.
    explicit ReplacedFile(const std::string& target)
        : fd(open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
        if (fd < 0 && errno != ENOENT && errno != ELOOP)
            fd = open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        error = fd < 0 ? errno : 0;
        if (fd >= 0 && fstat(fd, &st) != 0) error = errno;
        // Named only, a link is opened itself.
        else if (fd >= 0 && S_ISLNK(st.st_mode))
            error = ELOOP;
        if (error != 0 && fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    ~ReplacedFile()
    {
        if (fd >= 0) close(fd);
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    // Whether the path still names this file (another may have been put in
    // its place), or, where none was there, still names none.
    bool StillAt(const std::string& target) const
    {
        struct stat there;
        if (lstat(target.c_str(), &there) != 0) return fd < 0;
        return fd >= 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino;
    }
    // The digest of its bytes, read where they are no more than mostBytes
    // and as many as size; nothing where they cannot be read.
    std::optional<uint64_t> Digest(int64_t size, int64_t mostBytes) const
    {
        struct stat now;
        if (fd < 0 || fstat(fd, &now) != 0) return std::nullopt;
        bool tooLarge = false;
        int readError = 0;
        const auto bytes = ReadOpenFile(fd, now, std::min(size, mostBytes), tooLarge, readError);
        return bytes ? std::optional<uint64_t>(ContentDigest(*bytes)) : std::nullopt;
    }

    int fd;
    // 0, ENOENT where nothing stands there, ELOOP where a link does, or why
    // it cannot be opened.
    int error = 0;
    struct stat st {};
};

// Whether what stands at the target now is the file the caller saw, and the
// one the new file took its owner, mode and attributes from: None, or how
// it differs, with what stands there in found.
FileChange ChangeBeforeReplacing(const std::string& target, const ReplacedFile& old,
                                 const FileSeen& seen, int64_t mostBytes,
                                 std::optional<FileVersion>& found)
{
    const bool same = old.StillAt(target);
    struct stat now;
    if (same && old.fd >= 0 && fstat(old.fd, &now) == 0) {
        found = VersionOfStat(now);
        return Compare(found, seen, [&] { return old.Digest(found->size, mostBytes); });
    }
    found = VersionOf(target);
    const FileChange change = Compare(found, seen, [] { return std::nullopt; });
    // A link put there to the file seen leads to it, but is not the file the
    // new one took after.
    return change == FileChange::None && !same && found ? FileChange::Replaced : change;
}

// WriteFile's way, before the end of the process may stop it.
bool WriteReplacing(const std::string& path, std::string_view bytes, Reason* why,
                    WrittenVersions* versions, bool inPlace, const FileSeen* seen,
                    int64_t mostBytes)
{
    // A link stays a link: the file it points to is the one replaced.
    const std::string target = FollowLinks(path);
    // Looked at first, so that not even a temporary goes where a link to a
    // device leads (into /dev).
    if (Reason refused = WhyNotReplaced(path, target); !refused.empty())
        return Fail(why, std::move(refused));
    const size_t slash = target.rfind('/');
    const std::string folder = FolderOfPath(target);
    struct stat place;
    if (stat(folder.c_str(), &place) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return Fail(why, {"the folder " + folder + " does not exist",
                              "Der Ordner " + folder + " existiert nicht"});
        return Fail(why, Reason{"the folder " + folder + " cannot be used: ",
                                "Der Ordner " + folder + " kann nicht benutzt werden: "} +
                             ErrnoReason(error));
    }
    if (!S_ISDIR(place.st_mode))
        return Fail(why, {folder + " is not a folder", folder + " ist kein Ordner"});
    const ReplacedFile old(target);
    if (old.error == ELOOP) return LinkedMeanwhile(target, why, versions, seen);
    if (old.error != 0 && old.error != ENOENT)
        return Fail(
            why, Reason{target + " cannot be opened: ", target + " kann nicht geöffnet werden: "} +
                     ErrnoReason(old.error));
    const bool replacing = old.fd >= 0;
    if (versions && replacing) versions->found = VersionOfStat(old.st);
    const bool regular = replacing && S_ISREG(old.st.st_mode);
    // A file's other names (hard links) would keep the old content after a
    // rename: written in place, every name has the new one.
    if (inPlace && regular && old.st.st_nlink > 1) {
        const std::string names = IntToText(static_cast<int64_t>(old.st.st_nlink));
        return WriteInPlace(target, bytes,
                            {target + " has " + names + " names (hard links)",
                             target + " hat " + names + " Namen (harte Verknüpfungen)"},
                            why, versions, seen, mostBytes);
    }
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string prefix = TemporaryPrefix(base);
    RemoveStaleTemporaries(folder, prefix);
    std::string tmp = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + prefix +
                      std::to_string(getpid());
    int fd = -1;
    int error = 0;
    {
        WriteStep step;
        if (step.Stopped()) step.WaitForTheEnd();
        // A file left at the temporary name by an earlier process of this
        // number is ours to replace.
        unlink(tmp.c_str());
        // Until it has the file's own permissions, only its owner may read
        // the temporary: a private file's content is never open to others on
        // the way.
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, regular ? 0600 : 0666);
        error = fd < 0 ? errno : 0;
        if (fd >= 0) AddTemporary(tmp);
    }
    // Given up before it takes the file's place.
    const auto discard = [&] {
        unlink(tmp.c_str());
        DropTemporary(tmp);
    };
    if (fd < 0) {
        const Reason noTemporary = Reason{"no file can be made in " + folder + ": ",
                                          "In " + folder + " kann keine Datei angelegt werden: "} +
                                   ErrnoReason(error);
        // Not allowed to add a file to the folder is no reason not to write
        // a file there that the user may write. A read-only file system
        // (EROFS) takes no write in place either.
        if (inPlace && regular && (error == EACCES || error == EPERM))
            return WriteInPlace(target, bytes, noTemporary, why, versions, seen, mostBytes);
        return Fail(why, noTemporary);
    }
    // The file keeps its owner and group. Only the superuser may give a file
    // to another user, and a user only a group of their own: where that
    // cannot be, the file is written in place, which keeps them. The writer
    // without that way gives the file to this user, as a rename must.
    struct stat made;
    if (regular && fstat(fd, &made) == 0 &&
        (made.st_uid != old.st.st_uid || made.st_gid != old.st.st_gid) &&
        fchown(fd, old.st.st_uid, old.st.st_gid) != 0 && inPlace) {
        const Reason kept =
            Reason{"the owner and group of " + target + " cannot be kept: ",
                   "Besitzer und Gruppe von " + target + " können nicht erhalten werden: "} +
            ErrnoReason(errno);
        close(fd);
        discard();
        return WriteInPlace(target, bytes, kept, why, versions, seen, mostBytes);
    }
    error = WriteAll(fd, bytes);
    if (!error) AtMoment(WriteMoment::TemporaryWritten);
    // The file keeps its extended attributes: its ACL, its security label,
    // the user's own; not those of its old content (a program's
    // capabilities, its measures). Given after the bytes, whose write would
    // drop some; where one cannot be given, the file is written in place,
    // which keeps them all.
    if (!error && regular) {
        if (const Reason lost = CopyAttributes(old.fd, target, fd); !lost.empty() && inPlace) {
            close(fd);
            discard();
            return WriteInPlace(target, bytes, lost, why, versions, seen, mostBytes);
        }
    }
    // The file keeps the permissions it had (a read-only file stays
    // read-only); set after the owner, whose change drops the set-user-ID
    // and set-group-ID bits, and after the ACL, which would set the group's
    // bits from its mask and may drop the set-group-ID bit. The mode sets
    // the mask in turn, to what it was.
    if (!error && regular && fchmod(fd, old.st.st_mode & 07777) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    const bool known = !error && fstat(fd, &made) == 0;
    if (close(fd) != 0 && !error) error = errno;
    if (error) {
        discard();
        return Fail(why, Reason{"writing " + target + " failed: ",
                                "Das Schreiben von " + target + " ist fehlgeschlagen: "} +
                             ErrnoReason(error));
    }
    AtMoment(WriteMoment::Naming);
    std::optional<FileVersion> found;
    FileChange change = FileChange::None;
    {
        WriteStep step;
        if (step.Stopped()) {
            discard();
            step.WaitForTheEnd();
        }
        // Nothing replaces a file other than the one the caller saw: looked
        // at once the new content is whole, as close to the rename as can be.
        if (seen) change = ChangeBeforeReplacing(target, old, *seen, mostBytes, found);
        if (change == FileChange::None && std::rename(tmp.c_str(), target.c_str()) != 0)
            error = errno;
        if (change != FileChange::None || error) unlink(tmp.c_str());
        DropTemporary(tmp);
    }
    if (change != FileChange::None) return Unseen(change, found, target, why, versions);
    if (error) {
        const Reason refused =
            Reason{target + " cannot be replaced: ", target + " kann nicht ersetzt werden: "} +
            ErrnoReason(error);
        // A file that is a mount point of its own (a bind mount: EBUSY), a
        // folder that lets only a file's owner replace it (mode 1777: EPERM)
        // or a rename across file systems (EXDEV) can still be written in
        // place.
        if (inPlace && regular && (error == EBUSY || error == EPERM || error == EXDEV))
            return WriteInPlace(target, bytes, refused, why, versions, seen, mostBytes);
        return Fail(why, refused);
    }
    // The rename moves the time of the file's last change on, so its version
    // is taken once it has its name. Where another file stands there by then,
    // the one written is left as it was before: that other is then no
    // version the caller knows.
    struct stat named;
    if (versions && known)
        versions->left = stat(target.c_str(), &named) == 0 && named.st_dev == made.st_dev &&
                                 named.st_ino == made.st_ino
                             ? VersionOfStat(named)
                             : VersionOfStat(made);
    return true;
}

// WriteFileAtomic, and with inPlace WriteFileAtomicOrInPlace: the one way
// every file replaced goes.
bool WriteFile(const std::string& path, std::string_view bytes, Reason* why,
               WrittenVersions* versions, bool inPlace, const FileSeen* seen, int64_t mostBytes)
{
    detail::StopIfStopped();
    const bool written = WriteReplacing(path, bytes, why, versions, inPlace, seen, mostBytes);
    // Its caller must not go on once the end of the process has begun.
    detail::StopIfStopped();
    return written;
}

}  // namespace

uint64_t ContentDigest(std::string_view bytes)
{
    return std::hash<std::string_view>{}(bytes);
}

FileChange ChangeSince(const std::string& path, const FileSeen& seen)
{
    const std::optional<FileVersion> found = VersionOf(path);
    return Compare(found, seen, [&]() -> std::optional<uint64_t> {
        const auto bytes = ReadWholeFileOfAtMost(path, found->size);
        return bytes ? std::optional<uint64_t>(ContentDigest(*bytes)) : std::nullopt;
    });
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why,
                     WrittenVersions* versions)
{
    Reason reason;
    if (WriteFile(path, bytes, &reason, versions, false, nullptr, INT64_MAX)) return true;
    return Fail(why, reason.english);
}

bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes, std::string* why,
                              WrittenVersions* versions)
{
    Reason reason;
    if (WriteFile(path, bytes, &reason, versions, true, nullptr, INT64_MAX)) return true;
    return Fail(why, reason.english);
}

bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes, Reason* why,
                              WrittenVersions* versions, const FileSeen* seen, int64_t mostBytes)
{
    return WriteFile(path, bytes, why, versions, true, seen, mostBytes);
}

std::string CutFileName(std::string_view name, size_t maxBytes)
{
    if (name.size() <= maxBytes) return std::string(name);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot != std::string_view::npos && dot > 0 && name.size() - dot < maxBytes) {
        const std::string_view extension = name.substr(dot);
        std::string stem = Utf8CutToBytes(name.substr(0, dot), maxBytes - extension.size());
        if (!stem.empty()) return Join({stem, extension});
    }
    return Utf8CutToBytes(name, maxBytes);
}

bool MayReplace(const std::string& path, Reason* why)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return true;
    if (access(path.c_str(), W_OK) != 0) {
        const int error = errno;
        if (error == EROFS)
            return Fail(why, {"it is on a read-only file system",
                              "Sie liegt auf einem schreibgeschützten Dateisystem"});
        return Fail(why, Reason{"this user may not write it: ",
                                "Dieser Benutzer darf sie nicht schreiben: "} +
                             ErrnoReason(error));
    }
    // The superuser may write any file, but one that nobody may write was
    // protected on purpose.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        const std::string mode = FormatC("%04o", static_cast<unsigned>(st.st_mode & 07777));
        return Fail(why, {"it is write-protected (mode " + mode + ")",
                          "Sie ist schreibgeschützt (Modus " + mode + ")"});
    }
    return true;
}

bool MayReplace(const std::string& path, std::string* why)
{
    Reason reason;
    if (MayReplace(path, &reason)) return true;
    return Fail(why, reason.english);
}

}  // namespace platform
