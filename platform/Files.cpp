#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/Conv.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace platform {

int FileType(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return FILETYPE_NONE;
    if (S_ISDIR(st.st_mode)) return FILETYPE_DIR;
    if (S_ISREG(st.st_mode)) return FILETYPE_FILE;
    return FILETYPE_NONE;
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

namespace {

// "it " (German "Sie ") and what follows: a reason about a path whose name
// the message gives before it.
Reason It(const Reason& predicate)
{
    return {"it " + predicate.english, "Sie " + predicate.german};
}

// What WhyNoFileOrFolder says, without its "it ".
Reason NoFileOrFolder(const std::string& path)
{
    struct stat st;
    if (!path.empty() && stat(path.c_str(), &st) == 0) {
        if (S_ISFIFO(st.st_mode)) return {"is a named pipe", "ist eine benannte Pipe"};
        if (S_ISSOCK(st.st_mode)) return {"is a socket", "ist ein Socket"};
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return {"is a device", "ist ein Gerät"};
        if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))
            return {"is a file or folder", "ist eine Datei oder ein Ordner"};
        return {"is neither a file nor a folder", "ist weder eine Datei noch ein Ordner"};
    }
    const int code = errno;
    const Reason error = ErrnoReason(code);
    if (!IsSymbolicLink(path)) {
        if (code == ENOENT) return {"does not exist", "existiert nicht"};
        return {"cannot be examined: " + error.english,
                "kann nicht untersucht werden: " + error.german};
    }
    if (code == ELOOP)
        return {"is a link that leads round in a circle",
                "ist eine Verknüpfung, die im Kreis führt"};
    const std::string target = FollowLinks(path);
    const std::string link = "ist eine Verknüpfung auf " + target + ", und " + target;
    if (code == ENOENT || code == ENOTDIR)
        return {"is a link to " + target + ", which does not exist", link + " existiert nicht"};
    return {"is a link to " + target + ", which cannot be examined: " + error.english,
            link + " kann nicht untersucht werden: " + error.german};
}

// What WhyNotReadable says, without its "it "; empty for a regular file this
// user may read.
Reason NotReadable(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return NoFileOrFolder(path);
    if (S_ISREG(st.st_mode)) {
        if (access(path.c_str(), R_OK) != 0) {
            const Reason error = ErrnoReason(errno);
            return {"cannot be read: " + error.english,
                    "kann nicht gelesen werden: " + error.german};
        }
        return {};
    }
    const Reason kind = S_ISDIR(st.st_mode)    ? Reason{"a folder", "ein Ordner"}
                        : S_ISFIFO(st.st_mode) ? Reason{"a named pipe", "eine benannte Pipe"}
                        : S_ISSOCK(st.st_mode) ? Reason{"a socket", "ein Socket"}
                        : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)
                            ? Reason{"a device", "ein Gerät"}
                            : Reason{"something else", "etwas anderes"};
    return {"is " + kind.english + ", not a regular file",
            "ist " + kind.german + ", keine gewöhnliche Datei"};
}

// What WhyNotOpened says.
Reason NotOpened(const std::string& path)
{
    const Reason why = NotReadable(path);
    return why.empty() ? Reason{"it cannot be opened", "Sie kann nicht geöffnet werden"} : It(why);
}

}  // namespace

std::string WhyNoFileOrFolder(const std::string& path)
{
    return It(NoFileOrFolder(path)).english;
}

std::string WhyNotReadable(const std::string& path)
{
    const Reason why = NotReadable(path);
    return why.empty() ? "" : It(why).english;
}

std::string WhatStandsThere(const std::string& path)
{
    return NotReadable(path).english;
}

std::string WhyNotOpened(const std::string& path)
{
    return NotOpened(path).english;
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

FileVersion VersionOfStat(const struct stat& st)
{
    return {FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec),
            static_cast<int64_t>(st.st_ctim.tv_sec),
            static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

}  // namespace

std::optional<FileVersion> VersionOf(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
    return VersionOfStat(st);
}

bool DirEntryLess(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::optional<std::vector<std::string>> ReadDir(const std::string& path)
{
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), DirEntryLess);
    return names;
}

std::string CurrentDir()
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return {};
    return buf;
}

bool ChangeDir(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

std::string HomeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // getpwuid_r with a buffer of its own: nothing shared with another caller.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return "";
    return found->pw_dir;
}

std::string ProgramDir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

bool ChangeToProgramDir()
{
    return ChangeDir(ProgramDir());
}

namespace {

// Opens a regular file for reading; -1 for anything else. A named pipe, a
// device or a socket is refused by its type before it is opened: opening a
// pipe releases a writer waiting on it (which then dies of SIGPIPE), and
// opening a device can act on it (a terminal would become the controlling
// one, a tape rewinds). The path may be replaced between the look and the
// open, so what was opened is looked at again; that open neither waits for a
// pipe's writer nor takes a terminal.
int OpenRegularFile(const std::string& path, struct stat* st)
{
    if (path.empty() || stat(path.c_str(), st) != 0 || !S_ISREG(st->st_mode)) return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads an opened file to its end, or until it passes maxBytes (too large is
// then set). One buffer of the size the file has now. A file that shrinks
// meanwhile gives what is left; one that grows, or names no size (the
// system's own files), gives the bytes past that too, through a small spare
// buffer that also shows the end of a file of the expected size.
std::optional<std::string> ReadOpenFile(int fd, const struct stat& st, int64_t maxBytes,
                                        bool& tooLarge, int& error)
{
    std::string out(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), '\0');
    size_t got = 0;
    char spare[4096];
    for (;;) {
        const bool past = got == out.size();
        const ssize_t n =
            past ? read(fd, spare, sizeof spare) : read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        if (past) out.append(spare, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
        if (static_cast<uint64_t>(got) > static_cast<uint64_t>(maxBytes)) {
            tooLarge = true;
            return std::nullopt;
        }
    }
    out.resize(got);
    return out;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    return ReadWholeFileOfAtMost(path, INT64_MAX);
}

std::optional<std::string> ReadWholeFileOfAtMost(const std::string& path, int64_t maxBytes,
                                                 std::string* why, FileVersion* version)
{
    Reason reason;
    std::optional<std::string> bytes =
        ReadWholeFileOfAtMost(path, maxBytes, why ? &reason : nullptr, version);
    if (why && !bytes) *why = reason.english;
    return bytes;
}

std::optional<std::string> ReadWholeFileOfAtMost(const std::string& path, int64_t maxBytes,
                                                 Reason* why, FileVersion* version)
{
    struct stat st;
    const int fd = OpenRegularFile(path, &st);
    if (fd < 0) {
        if (why) *why = NotOpened(path);
        return std::nullopt;
    }
    if (version) *version = VersionOfStat(st);
    bool tooLarge = static_cast<int64_t>(st.st_size) > maxBytes;
    int error = 0;
    std::optional<std::string> out;
    if (!tooLarge) out = ReadOpenFile(fd, st, maxBytes, tooLarge, error);
    close(fd);
    if (out || !why) return out;
    const std::string most = IntToText(maxBytes);
    const std::string size = IntToText(static_cast<int64_t>(st.st_size));
    if (tooLarge && static_cast<int64_t>(st.st_size) > maxBytes) {
        *why = {"it holds " + size + " bytes, more than the " + most + " that are read at most",
                "Sie ist " + size + " Bytes groß, mehr als die höchstens " + most +
                    ", die gelesen werden"};
    } else if (tooLarge) {
        *why = {"it grew past the " + most + " bytes that are read at most while it was read",
                "Sie ist beim Lesen über die höchstens " + most + " Bytes gewachsen, die " +
                    "gelesen werden"};
    } else {
        const Reason text = ErrnoReason(error);
        *why = {"it cannot be read: " + text.english,
                "Sie kann nicht gelesen werden: " + text.german};
    }
    return out;
}

int64_t FileSize(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string FollowLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char buf[PATH_MAX];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return path;
        std::string target(buf, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = std::move(target);
    }
    return path;
}

namespace {

// The most digits of a process number that a temporary's name ends with.
constexpr size_t kMostProcessDigits = 9;

// Temporary files of earlier saves whose process was killed mid-write:
// ".name.tmp<pid>" where no process <pid> runs any more.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix)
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

// Writes all the bytes, again after an interrupted or short write: at the
// file's offset, or from its start when fromStart. 0, or the error that
// stopped it; done (when given) counts the bytes written.
int WriteAll(int fd, std::string_view bytes, bool fromStart = false, size_t* done = nullptr)
{
    size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const char* from = bytes.data() + written;
        const size_t left = bytes.size() - written;
        const ssize_t n =
            fromStart ? pwrite(fd, from, left, static_cast<off_t>(written)) : write(fd, from, left);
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

bool Fail(std::string* why, std::string reason)
{
    if (why) *why = std::move(reason);
    return false;
}

bool Fail(Reason* why, Reason reason)
{
    if (why) *why = std::move(reason);
    return false;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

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

// The start of the temporaries a file is written to first, beside it:
// ".name.tmp", which the process number follows. Where the whole would be
// longer than a folder takes (a file's own name may be as long as that), the
// name is cut as CutFileName cuts it, by the same measure for every process
// number: so the temporary a killed process left starts as the next one's
// does, and is found.
std::string TemporaryPrefix(const std::string& name)
{
    const std::string tail = ".tmp";
    // Join: "." + a temporary string makes GCC 12 warn of overlapping copies.
    return Join({".", CutFileName(name, NAME_MAX - 1 - tail.size() - kMostProcessDigits), tail});
}

// Puts the old content back into the file open at fd after a failed write in
// place that may have changed its first changed bytes: empty when it is
// back, else why not. Only those go back: the bytes past them are the old
// ones still, and may lie past the file size limit that stopped the write.
Reason PutBack(int fd, const std::optional<std::string>& old, size_t changed)
{
    if (!old)
        return {"its old content could not be read, so it is not back",
                "ihr alter Inhalt konnte nicht gelesen werden und ist daher nicht "
                "wiederhergestellt"};
    int error = WriteAll(fd, std::string_view(*old).substr(0, changed), true);
    if (!error && ftruncate(fd, static_cast<off_t>(old->size())) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    if (!error) return {};
    return Reason{"its old content could not be put back: ",
                  "ihr alter Inhalt konnte nicht wiederhergestellt werden: "} +
           ErrnoReason(error);
}

// After a failed write in place that left the file open at fd holding what
// it held when found: its modification time back, so that nothing takes it
// for changed, where this user may set it (only its owner may), and the
// version it has now in versions.
void LeftAsFound(int fd, const struct stat& found, WrittenVersions* versions)
{
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    if (now.st_mtim.tv_sec != found.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != found.st_mtim.tv_nsec) {
        const struct timespec times[2] = {found.st_atim, found.st_mtim};
        if (futimens(fd, times) == 0 && fstat(fd, &now) != 0) return;
    }
    if (versions) versions->left = VersionOfStat(now);
}

// How the file found at a path (nothing: none stands there) differs from the
// one seen there. digest gives the digest of the found file's bytes, asked
// only where the bytes decide (nothing when they cannot be read).
FileChange Compare(const std::optional<FileVersion>& found, const FileSeen& seen,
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

// A write refused because the file found is not the one the caller saw:
// what it found, and how it differs, in versions.
bool Unseen(FileChange change, const std::optional<FileVersion>& found, const std::string& target,
            Reason* why, WrittenVersions* versions)
{
    if (versions) {
        versions->found = found;
        versions->unseen = change;
    }
    return Fail(why, {target + " is not the file that was read or last written there",
                      target + " ist nicht die Datei, die dort gelesen oder zuletzt geschrieben "
                               "wurde"});
}

// Writes the bytes over the regular file at target, in place, where no
// temporary can take its place (why not in because). See
// WriteFileAtomicOrInPlace.
bool WriteInPlace(const std::string& target, std::string_view bytes, const Reason& because,
                  Reason* why, WrittenVersions* versions, const FileSeen* seen)
{
    const Reason cannot =
        because + Reason{", and " + target + " cannot be written in place: ",
                         ", und " + target + " kann auch nicht direkt beschrieben werden: "};
    const Reason failed = because + Reason{", and writing " + target + " in place failed",
                                           ", und das direkte Beschreiben von " + target + " ist"};
    // Without O_TRUNC: nothing of the old content goes before the new is
    // there to take its place. Opened for reading too, to keep the old
    // content, where the user may read it.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = open(target.c_str(), O_RDWR | flags);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = open(target.c_str(), O_WRONLY | flags);
    if (fd < 0) {
        const Reason error = ErrnoReason(errno);
        return Fail(why, cannot + error);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(why, cannot + Reason{"it is no longer a regular file",
                                         "Sie ist keine gewöhnliche Datei mehr"});
    }
    if (versions) versions->found = VersionOfStat(st);
    std::optional<std::string> old;
    if (readable) {
        bool tooLarge = false;
        int error = 0;
        old = ReadOpenFile(fd, st, INT64_MAX, tooLarge, error);
    }
    if (seen) {
        const FileChange change = Compare(VersionOfStat(st), *seen, [&]() {
            return old ? std::optional<uint64_t>(ContentDigest(*old)) : std::nullopt;
        });
        if (change != FileChange::None) {
            close(fd);
            return Unseen(change, VersionOfStat(st), target, why, versions);
        }
    }
    // A file that grows gets its room first: a full disk (or the file size
    // limit) then refuses the save while the old content is whole. The room
    // is reserved beyond the file's end, which stays where it is: a reader
    // (or a kill now) finds no zero bytes after the old content. File
    // systems that cannot reserve room say so, and the write below finds out.
    const auto size = static_cast<off_t>(bytes.size());
    if (size > st.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
        const int error = errno;
        LeftAsFound(fd, st, versions);
        close(fd);
        return Fail(why, failed +
                             Reason{" before a byte of it changed: ",
                                    " fehlgeschlagen, bevor sich ein Byte geändert hat: "} +
                             ErrnoReason(error));
    }
    size_t done = 0;
    int error = WriteAll(fd, bytes, true, &done);
    if (!error && ftruncate(fd, size) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    if (error) {
        // A write that stopped changed the bytes it wrote; a failed end or
        // sync comes after all of them, and the file's new end.
        const Reason back = PutBack(fd, old, done < bytes.size() ? done : std::string::npos);
        if (back.empty()) LeftAsFound(fd, st, versions);
        close(fd);
        const std::string written = IntToText(static_cast<int64_t>(done));
        const std::string all = IntToText(static_cast<int64_t>(bytes.size()));
        return Fail(why,
                    failed +
                        Reason{" after " + written + " of " + all + " bytes: ",
                               " nach " + written + " von " + all + " Bytes fehlgeschlagen: "} +
                        ErrnoReason(error) + Reason{"; ", "; "} +
                        (back.empty() ? Reason{"its old content is back",
                                               "ihr alter Inhalt ist wiederhergestellt"}
                                      : back));
    }
    struct stat now;
    if (versions && fstat(fd, &now) == 0) versions->left = VersionOfStat(now);
    if (close(fd) != 0) {
        const int closing = errno;
        if (versions) versions->left.reset();
        return Fail(why, failed + Reason{": ", " fehlgeschlagen: "} + ErrnoReason(closing));
    }
    return true;
}

// WriteFileAtomic, and with inPlace WriteFileAtomicOrInPlace: the one way
// every file replaced goes.
bool WriteFile(const std::string& path, std::string_view bytes, Reason* why,
               WrittenVersions* versions, bool inPlace, const FileSeen* seen)
{
    // A link stays a link: the file it points to is the one replaced.
    const std::string target = FollowLinks(path);
    // Looked at first, so that not even a temporary goes where a link to a
    // device leads (into /dev).
    if (Reason refused = WhyNotReplaced(path, target); !refused.empty())
        return Fail(why, std::move(refused));
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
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
    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0;
    if (versions && replacing) versions->found = VersionOfStat(old);
    const bool regular = replacing && S_ISREG(old.st_mode);
    // A file's other names (hard links) would keep the old content after a
    // rename: written in place, every name has the new one.
    if (inPlace && regular && old.st_nlink > 1) {
        const std::string names = IntToText(static_cast<int64_t>(old.st_nlink));
        return WriteInPlace(target, bytes,
                            {target + " has " + names + " names (hard links)",
                             target + " hat " + names + " Namen (harte Verknüpfungen)"},
                            why, versions, seen);
    }
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string prefix = TemporaryPrefix(base);
    RemoveStaleTemporaries(folder, prefix);
    std::string tmp = folder + "/" + prefix + std::to_string(getpid());
    // A file left at the temporary name by an earlier process of this number is ours to replace.
    unlink(tmp.c_str());
    // Until it has the file's own permissions, only its owner may read the
    // temporary: a private file's content is never open to others on the way.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, regular ? 0600 : 0666);
    if (fd < 0) {
        const int error = errno;
        const Reason noTemporary = Reason{"no file can be made in " + folder + ": ",
                                          "In " + folder + " kann keine Datei angelegt werden: "} +
                                   ErrnoReason(error);
        // Not allowed to add a file to the folder is no reason not to write
        // a file there that the user may write. A read-only file system
        // (EROFS) takes no write in place either.
        if (inPlace && regular && (error == EACCES || error == EPERM))
            return WriteInPlace(target, bytes, noTemporary, why, versions, seen);
        return Fail(why, noTemporary);
    }
    // The file keeps its owner and group. Only the superuser may give a file
    // to another user, and a user only a group of their own: where that
    // cannot be, the file is written in place, which keeps them. The writer
    // without that way gives the file to this user, as a rename must.
    struct stat made;
    if (regular && fstat(fd, &made) == 0 &&
        (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0 && inPlace) {
        const Reason error = ErrnoReason(errno);
        const Reason kept =
            Reason{"the owner and group of " + target + " cannot be kept: ",
                   "Besitzer und Gruppe von " + target + " können nicht erhalten werden: "} +
            error;
        close(fd);
        unlink(tmp.c_str());
        return WriteInPlace(target, bytes, kept, why, versions, seen);
    }
    int error = WriteAll(fd, bytes);
    // The file keeps the permissions it had (a read-only file stays
    // read-only); set after the owner, whose change drops the set-user-ID
    // and set-group-ID bits.
    if (!error && regular && fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    const bool known = !error && fstat(fd, &made) == 0;
    if (close(fd) != 0 && !error) error = errno;
    if (error) {
        unlink(tmp.c_str());
        return Fail(why, Reason{"writing " + target + " failed: ",
                                "Das Schreiben von " + target + " ist fehlgeschlagen: "} +
                             ErrnoReason(error));
    }
    // Nothing replaces a file other than the one the caller saw: looked at
    // once the new content is whole, as close to the rename as can be.
    if (seen) {
        struct stat there;
        const std::optional<FileVersion> found =
            stat(target.c_str(), &there) == 0 ? std::optional(VersionOfStat(there)) : std::nullopt;
        const FileChange change = Compare(found, *seen, [&]() -> std::optional<uint64_t> {
            const auto now = ReadWholeFileOfAtMost(target, found->size);
            return now ? std::optional<uint64_t>(ContentDigest(*now)) : std::nullopt;
        });
        if (change != FileChange::None) {
            unlink(tmp.c_str());
            return Unseen(change, found, target, why, versions);
        }
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        error = errno;
        unlink(tmp.c_str());
        const Reason refused =
            Reason{target + " cannot be replaced: ", target + " kann nicht ersetzt werden: "} +
            ErrnoReason(error);
        // A file that is a mount point of its own (a bind mount: EBUSY), a
        // folder that lets only a file's owner replace it (mode 1777: EPERM)
        // or a rename across file systems (EXDEV) can still be written in
        // place.
        if (inPlace && regular && (error == EBUSY || error == EPERM || error == EXDEV))
            return WriteInPlace(target, bytes, refused, why, versions, seen);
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
    if (WriteFile(path, bytes, &reason, versions, false, nullptr)) return true;
    return Fail(why, reason.english);
}

bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes, std::string* why,
                              WrittenVersions* versions)
{
    Reason reason;
    if (WriteFile(path, bytes, &reason, versions, true, nullptr)) return true;
    return Fail(why, reason.english);
}

bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes, Reason* why,
                              WrittenVersions* versions, const FileSeen* seen)
{
    return WriteFile(path, bytes, why, versions, true, seen);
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

namespace {

// The folder a path lies in: "." for a bare name, "/" for one in the root.
std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

// Makes the folder's new entries reach the disk. A folder that cannot be
// synced still holds the file, whole: nothing is undone for that.
void SyncFolderOf(const std::string& path)
{
    const int fd = open(FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// What giving a whole temporary the new file's name came to.
enum class Naming { Done, Taken, Unsupported, Failed };

// Gives the temporary the path's name without ever replacing what stands
// there, a dangling link included, or following a link there: renameat2's
// RENAME_NOREPLACE does it in one step. Where the file system or the kernel
// lacks that (EINVAL: some network and FUSE mounts; ENOSYS: an older
// kernel) or a filter refuses it (EPERM: the system call filters of older
// container runtimes), a hard link does it, which FAT, exFAT and others
// lack (EPERM; a FUSE mount may say ENOSYS or EOPNOTSUPP): Unsupported
// then. Any other
// error is a real failure, in error. The temporary is gone unless the result
// is Unsupported.
Naming NameTemporary(const std::string& temporary, const std::string& path, int& error)
{
    error = 0;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return Naming::Done;
    error = errno;
    if (error == EINVAL || error == ENOSYS || error == EPERM) {
        error = link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        if (error == EPERM || error == ENOSYS || error == EOPNOTSUPP) return Naming::Unsupported;
    }
    unlink(temporary.c_str());
    if (error == 0) return Naming::Done;
    return error == EEXIST ? Naming::Taken : Naming::Failed;
}

// Writes the bytes as they are made, in pieces of a mebibyte: 0, or the
// error of the first write that failed (nothing is written after it).
int WriteMade(int fd, const MakeBytes& bytes)
{
    constexpr size_t kPiece = size_t{1} << 20;
    std::string buffer;
    int error = 0;
    auto flush = [&] {
        if (!error && !buffer.empty()) error = WriteAll(fd, buffer);
        buffer.clear();
    };
    bytes([&](std::string_view piece) {
        if (error) return;
        if (buffer.empty() && piece.size() >= kPiece) {
            error = WriteAll(fd, piece);
            return;
        }
        buffer += piece;
        if (buffer.size() >= kPiece) flush();
    });
    flush();
    return error;
}

// Writes all the bytes to the file just made at written, open at fd, makes
// them reach the disk and closes it: true, or false with that file removed
// (a part of the bytes could pass for all of them) and why naming the path.
bool WriteWholeAndClose(int fd, const std::string& written, const std::string& path,
                        const MakeBytes& bytes, std::string* why)
{
    int error = WriteMade(fd, bytes);
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error) return true;
    unlink(written.c_str());
    return Fail(why, "writing " + path + " failed: " + ErrnoText(error));
}

// Makes the file under its own name and writes the bytes there, for a file
// system that can give no whole temporary that name: a kill on the way
// leaves a part of them, but nothing is replaced or followed (O_EXCL).
NewFileResult WriteUnderItsName(const std::string& path, const MakeBytes& bytes, std::string* why)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return NewFileResult::Taken;
        Fail(why, path + " cannot be made: " + ErrnoText(errno));
        return NewFileResult::Failed;
    }
    if (!WriteWholeAndClose(fd, path, path, bytes, why)) return NewFileResult::Failed;
    SyncFolderOf(path);
    return NewFileResult::Written;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes, std::string* why)
{
    return WriteNewFile(
        path, [bytes](const std::function<void(std::string_view)>& piece) { piece(bytes); }, why);
}

NewFileResult WriteNewFile(const std::string& path, const MakeBytes& bytes, std::string* why)
{
    // A name in use is not written at all. That look only spares the work:
    // the naming below decides, in one step, also against a file made
    // meanwhile.
    struct stat there;
    if (lstat(path.c_str(), &there) == 0) return NewFileResult::Taken;
    if (errno != ENOENT) {
        Fail(why, path + " cannot be made: " + ErrnoText(errno));
        return NewFileResult::Failed;
    }
    const size_t slash = path.rfind('/');
    const std::string prefix =
        TemporaryPrefix(slash == std::string::npos ? path : path.substr(slash + 1));
    // A process killed while it wrote left its temporary, with a part of the
    // bytes (the edits of a rescue) that nobody else would ever remove.
    RemoveStaleTemporaries(FolderOfPath(path), prefix);
    // The bytes reach the disk under a temporary name and only then take the
    // path's: a process killed on the way leaves no part of them there.
    const std::string temporary =
        path.substr(0, slash == std::string::npos ? 0 : slash + 1) + prefix + IntToText(getpid());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    int fd = open(temporary.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left by a killed process of the same number: ours to replace.
        unlink(temporary.c_str());
        fd = open(temporary.c_str(), flags, 0600);
    }
    if (fd < 0) {
        Fail(why, path + " cannot be made: " + ErrnoText(errno));
        return NewFileResult::Failed;
    }
    if (!WriteWholeAndClose(fd, temporary, path, bytes, why)) return NewFileResult::Failed;
    int error = 0;
    switch (NameTemporary(temporary, path, error)) {
        case Naming::Done:
            SyncFolderOf(path);
            return NewFileResult::Written;
        case Naming::Taken:
            return NewFileResult::Taken;
        case Naming::Failed:
            Fail(why, path + " cannot be made: " + ErrnoText(error));
            return NewFileResult::Failed;
        case Naming::Unsupported:
            break;
    }
    // Better a rescue that a kill could cut than none.
    unlink(temporary.c_str());
    return WriteUnderItsName(path, bytes, why);
}

std::shared_ptr<InStream> InStream::Open(const std::string& path)
{
    struct stat st;
    const int fd = OpenRegularFile(path, &st);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    return std::shared_ptr<InStream>(new InStream(f, static_cast<int64_t>(st.st_size)));
}

InStream::~InStream()
{
    std::fclose(file_);
}

int InStream::ReadByte()
{
    int c = std::fgetc(file_);
    return c == EOF ? -1 : c;
}

size_t InStream::Read(void* buffer, size_t count)
{
    return std::fread(buffer, 1, count, file_);
}

int64_t InStream::Pos() const
{
    return std::ftell(file_);
}

bool InStream::Eof()
{
    return Pos() >= size_;
}

std::shared_ptr<OutStream> OutStream::Open(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    return std::shared_ptr<OutStream>(new OutStream(f));
}

OutStream::~OutStream()
{
    if (file_) std::fclose(file_);
}

bool OutStream::Write(const void* data, size_t count)
{
    if (!file_) return false;
    size_t n = std::fwrite(data, 1, count, file_);
    size_ += static_cast<int64_t>(n);
    if (n != count) failed_ = true;
    return n == count;
}

bool OutStream::WriteByte(int value)
{
    unsigned char b = static_cast<unsigned char>(value);
    return Write(&b, 1);
}

bool OutStream::Close()
{
    if (!file_) return false;
    bool ok = std::fflush(file_) == 0 && !failed_;
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok;
}

void PrintLine(std::string_view text)
{
    WriteLine(Stream::Output, text);
}

std::string CurrentDate()
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %s %d", tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900);
    return buf;
}

}  // namespace platform
