// What stands at a path, reading whole files, folders and the byte streams.
// Writing lives beside it: FileReplace.cpp (a file replaced, by a rename or
// in place), FileInPlace.cpp (the write in place) and FileNew.cpp (a file
// that replaces nothing).
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Conv.h"
#include "platform/FilesInternal.h"
#include "platform/Log.h"

namespace platform {

using detail::NotReadable;
using detail::ReadOpenFile;
using detail::TooLarge;
using detail::VersionOfStat;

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

}  // namespace

// What WhyNotReadable says, without its "it "; empty for a regular file this
// user may read.
Reason detail::NotReadable(const std::string& path)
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

namespace {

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

FileVersion detail::VersionOfStat(const struct stat& st)
{
    return {FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec),
            static_cast<int64_t>(st.st_ctim.tv_sec),
            static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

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

}  // namespace

// Reads an opened file to its end, or until it passes maxBytes (too large is
// then set). One buffer of the size the file has now. A file that shrinks
// meanwhile gives what is left; one that grows, or names no size (the
// system's own files), gives the bytes past that too, through a small spare
// buffer that also shows the end of a file of the expected size.
std::optional<std::string> detail::ReadOpenFile(int fd, const struct stat& st, int64_t maxBytes,
                                                bool& tooLarge, int& error)
{
    // Refused before its buffer is made: a sparse file may claim far more
    // than there is memory for.
    if (static_cast<int64_t>(st.st_size) > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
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

Reason detail::TooLarge(int64_t size, int64_t most, bool grew)
{
    const std::string mostText = IntToText(most);
    if (grew)
        return {"it grew past the " + mostText + " bytes that are read at most while it was read",
                "Sie ist beim Lesen über die höchstens " + mostText + " Bytes gewachsen, die " +
                    "gelesen werden"};
    const std::string sizeText = IntToText(size);
    return {"it holds " + sizeText + " bytes, more than the " + mostText + " that are read at most",
            "Sie ist " + sizeText + " Bytes groß, mehr als die höchstens " + mostText +
                ", die gelesen werden"};
}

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
    if (tooLarge) {
        *why = TooLarge(static_cast<int64_t>(st.st_size), maxBytes,
                        static_cast<int64_t>(st.st_size) <= maxBytes);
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
