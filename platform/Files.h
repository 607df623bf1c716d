#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reason.h"

// Files, folders, standard output and the date text.
namespace platform {

enum FileTypeCode { FILETYPE_NONE = 0, FILETYPE_FILE = 1, FILETYPE_DIR = 2 };

// 0 nothing there, 1 a file, 2 a folder (links are followed).
int FileType(const std::string& path);
// True when the path itself is a symbolic link.
bool IsSymbolicLink(const std::string& path);
// True when anything at all stands under the path, a link to nothing too.
bool Exists(const std::string& path);
// Why a path names neither a file nor a folder, in words for a message: "it
// does not exist", "it is a named pipe", "it is a link to x, which does not
// exist", "it is a link that leads round in a circle" and the like.
std::string WhyNoFileOrFolder(const std::string& path);
// Why a path names no file that can be read, in words for a message: "it
// does not exist", "it is a named pipe, not a regular file", "it is a
// folder, not a regular file", "it cannot be read: Permission denied" and the
// like (links followed, their faults named as WhyNoFileOrFolder names them).
// Empty when it names a regular file this user may read.
std::string WhyNotReadable(const std::string& path);
// The same without its "it ", to follow a name: "is a named pipe, not a
// regular file". Empty when the path names a regular file this user may read.
std::string WhatStandsThere(const std::string& path);
// Why a path that a reader failed to open could not be opened: as
// WhyNotReadable says it, or "it cannot be opened" when it names a readable
// file by now (replaced or taken away between the open and the look).
std::string WhyNotOpened(const std::string& path);

// The device and inode of a file or folder: equal for every path that leads
// to it, through links or mounts.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// The identity of what the path names, or nothing when nothing is there.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// What a file was at one moment: which file, how many bytes, when its
// content was last changed and when anything of it was (a write, a rename,
// a change of its times or its owner), to the nanosecond. A program that
// changes the file, or puts another in its place, changes it: also one that
// puts the old modification time back ("cp -p", "touch -r"), since no
// program can set the time of the last change of anything.
struct FileVersion {
    FileIdentity identity;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};
// The version of the file the path names now (links followed), or nothing
// when nothing is there.
std::optional<FileVersion> VersionOf(const std::string& path);
// A file as a caller saw it when it read or wrote it, or that no file stood
// there.
struct FileSeen {
    // Its version then; nothing when no file stood there.
    std::optional<FileVersion> version;
    // The ContentDigest of its bytes then, when they are known: a file whose
    // times moved but whose bytes are the same is then the file seen still.
    std::optional<uint64_t> digest;
};
// A digest of bytes, for FileSeen.
uint64_t ContentDigest(std::string_view bytes);
// How what stands at a path now differs from the file seen there.
enum class FileChange {
    None,      // it is the file seen, or holds the same bytes
    Changed,   // the file seen, with other bytes
    Replaced,  // another file, with other bytes
    Removed,   // nothing stands there now
    Made,      // a file stands where none was seen
};
// Links followed; a file whose bytes decide is read.
FileChange ChangeSince(const std::string& path, const FileSeen& seen);
// The size in bytes of what the path names (links followed), or -1 when nothing is there.
int64_t FileSize(const std::string& path);
// The path of the file a path names once symbolic links in its last part are
// followed (the path itself when it is no link); also when that file does not exist.
std::string FollowLinks(std::string path);

// The entries of a folder without "." and "..", sorted by name: case-insensitive
// first, then byte order, so every machine lists them alike. Nothing when the
// folder cannot be read.
std::optional<std::vector<std::string>> ReadDir(const std::string& path);
// The sort order ReadDir uses.
bool DirEntryLess(const std::string& a, const std::string& b);

std::string CurrentDir();
bool ChangeDir(const std::string& path);

// The user's home folder: $HOME, else the one the user database names; ""
// when neither names one.
std::string HomeDir();

// The folder that holds the running program, and making it the working directory.
std::string ProgramDir();
bool ChangeToProgramDir();

// Whole-file helpers.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The whole file when it holds at most maxBytes bytes. A larger one is
// refused by its size before a byte is read, and one that grows past it while
// it is read is refused too: nothing then, and why (when given) says why in
// words for a message ("it holds 1073741824 bytes, more than the 67108864
// that are read at most"; for a path that names no file that can be read, as
// WhyNotReadable says it). version (when given) is that of the file read, as
// it was before its first byte was read.
std::optional<std::string> ReadWholeFileOfAtMost(const std::string& path, int64_t maxBytes,
                                                 std::string* why = nullptr,
                                                 FileVersion* version = nullptr);
// The same, saying why in both languages (in German "Sie ist ..." of the file).
std::optional<std::string> ReadWholeFileOfAtMost(const std::string& path, int64_t maxBytes,
                                                 Reason* why, FileVersion* version = nullptr);
// What a write found of the file it was to replace and what it left there,
// for a caller that remembers the version it last read or wrote.
struct WrittenVersions {
    // The file the write found (links followed); nothing when there was none.
    std::optional<FileVersion> found;
    // The file written. After a failed write in place that left the content
    // as found (nothing written, or the old content put back) that file,
    // whose change time has moved on; nothing after any other failure.
    std::optional<FileVersion> left;
    // For a write refused because the file there is not the one the caller
    // saw: how it differs (found is then the file there at that moment).
    FileChange unseen = FileChange::None;
};
// Writes through a temporary file in the same folder and renames it over the
// target, checking every write and the close: on failure the old file stays,
// the result is false and why (when given) holds the reason. A symbolic link
// is followed and the file it names replaced, with that file's permissions
// and its extended attributes (its ACL, its security label, the user's own;
// those this user may see and give; not those of its old content, a
// program's capabilities and the measures of its bytes), all taken from
// the file as it was opened, and with its owner and group where
// this user may give them (the superuser may; otherwise the new file is
// this user's). Only a regular file is replaced: a device, a named
// pipe, a socket or a folder at the path or where its link leads is left as it is, and why names it
// ("x is a link to y, which is a device, not a regular file"). Temporaries left by killed processes
// are removed on the way; a long name is cut for the temporary's as CutFileName cuts it. versions
// (when given) says what the write found and left.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why = nullptr,
                     WrittenVersions* versions = nullptr);
// As WriteFileAtomic, and keeping what the file is where a rename cannot:
// the file is written in place where the folder takes no new file from this
// user (no temporary can be made there: EACCES, EPERM), where the rename is
// refused (a bind-mounted file: EBUSY; a folder of mode 1777 that lets only
// the file's owner replace it: EPERM; EXDEV), where the file has other names
// (hard links), which keep it, where its owner and group cannot be given to
// the new file (a user's file saved by another user), and where one of its
// extended attributes cannot (a security.* one a user may not set, a label
// the security policy keeps); and where the file that stands there may be
// written. A link stays a link and what it leads to is written. In place,
// the old content is read first, and a file whose content cannot be read
// (mode 200) is not written in place at all, since it could not be put
// back; a file that grows gets its room reserved beyond its end, so that a
// full disk or the file size limit refuses the save before a byte of it
// changes and the file keeps its size until the new bytes are there; and
// when the new bytes cannot be written whole, why names how many were and
// the old content is put back where it can be (why says whether it is). A
// file whose content is as it was keeps its modification time where this
// user may set it (its owner). On a read-only file system (EROFS) nothing is
// tried in place: that could not be written either.
bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes,
                              std::string* why = nullptr, WrittenVersions* versions = nullptr);
// The same, saying why in both languages. With seen, only the file seen is
// replaced (or, seen none, only where none stands): when the path names
// another (ChangeSince), nothing is written and versions->unseen says how.
// That is looked at once the new bytes are whole, just before they take the
// file's place, and the path must then still name the very file whose
// owner, mode and attributes the new one took. No more than mostBytes of
// the file found are read (the most its caller would read of it): one
// larger is another than the file seen unless its version is that one, and
// is not written in place, whose failure would have to put its old content
// back (why says so).
bool WriteFileAtomicOrInPlace(const std::string& path, std::string_view bytes, Reason* why,
                              WrittenVersions* versions = nullptr, const FileSeen* seen = nullptr,
                              int64_t mostBytes = INT64_MAX);
// A file's name cut to at most maxBytes bytes (a whole name when it fits):
// the stem is cut, at the end of a whole character, and the extension (from
// the last "." on) kept, so "<247 x l>.ini" cut to 250 bytes is
// "<246 x l>.ini". A name without an extension, or one whose extension leaves
// no room for a stem, is cut at its end.
std::string CutFileName(std::string_view name, size_t maxBytes);
// Whether a file that is there may be replaced: the user has the right to
// write it (links followed) and it is not write-protected for everyone; true
// when nothing is there yet. Otherwise false, and why (when given) says why.
// A file on a read-only file system is named as such.
bool MayReplace(const std::string& path, std::string* why = nullptr);
// The same, saying why in both languages.
bool MayReplace(const std::string& path, Reason* why);
// Makes a new file holding the bytes, readable and writable by its owner
// only (OwnerOnly: the user's edits) or by whom the umask lets, as any file
// a program makes (AsUmaskLets: a picture), and never replaces or follows
// anything at the path (a dangling link included): Taken when the name is
// in use. Failed when the file cannot be
// made or written, and why (when given) says why. The bytes are written to a
// temporary beside the path and given its name once they are on the disk
// (renamed without replacing, or else linked: also where the rename is
// refused as unknown or not permitted), so the path holds either all
// of them or nothing, also when the process is killed on the way. Such a
// kill leaves the temporary, ".name.tmp<pid>" (the name cut as CutFileName
// cuts it where the whole would be too long), which the next new file of
// that name removes once that process no longer runs. Only on a file system
// that can do neither is the file made under its name and written there, as
// a kill could cut. The file and its name have reached the disk when it
// returns Written.
enum class NewFileResult { Written, Taken, Failed };
enum class NewFileAccess { OwnerOnly, AsUmaskLets };
NewFileResult WriteNewFile(const std::string& path, std::string_view bytes,
                           std::string* why = nullptr,
                           NewFileAccess access = NewFileAccess::OwnerOnly);
// The bytes of a file, made as they are written: the function hands each
// piece, in order, to the one it is given. It may be called more than once
// for one file and must make the same bytes each time.
using MakeBytes = std::function<void(const std::function<void(std::string_view)>& piece)>;
// WriteNewFile of bytes made as they are written: a file of many megabytes
// is written without a copy of it all in memory.
NewFileResult WriteNewFile(const std::string& path, const MakeBytes& bytes,
                           std::string* why = nullptr,
                           NewFileAccess access = NewFileAccess::OwnerOnly);

// For whoever ends the process while another thread may be writing (the
// editor's watch of the end): from now on, every write of another thread
// through this file layer stops at its next point where nothing is cut and
// never returns (the process is about to end): a file being replaced is left
// whole, old or new; a write in place finishes its last piece or has its
// old content put back; a new file's temporary is removed. A write that
// begins on another thread afterwards touches nothing. The calling thread's
// own writes go on as ever. Returns at once.
void StopOtherWrites();
// Waits until every write of another thread has stopped so (temporaries
// removed), or until the time (MonotonicMillis, platform/Clock.h) passes:
// true when they all had.
bool OtherWritesStopped(int64_t until);

// The moments of a write that a test may act at, on the writing thread.
enum class WriteMoment {
    // The new bytes are whole in a temporary, which has not yet been given
    // the file's owner, mode and attributes (the rename way).
    TemporaryWritten,
    // A whole temporary is about to be looked at once more and to take the
    // file's name (the rename way, a new file).
    Naming,
    // A piece of a write in place is written: the file holds the new bytes
    // up to its end.
    PieceWritten,
    // A write that StopOtherWrites stopped waits for the end of the process.
    Stopped,
};
// Calls the hook at each such moment of every write (nothing: none). Set
// while no write runs.
void SetWriteMomentHookForTests(std::function<void(WriteMoment)> hook);

// A byte stream opened for reading.
class InStream {
public:
    static std::shared_ptr<InStream> Open(const std::string& path);
    ~InStream();
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;

    // The next byte (0..255), or -1 at the end.
    int ReadByte();
    size_t Read(void* buffer, size_t count);
    int64_t Size() const { return size_; }
    int64_t Pos() const;
    bool Eof();

private:
    InStream(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    std::FILE* file_;
    int64_t size_;
};

// A byte stream opened for writing (created or truncated). Write and Close
// report whether the bytes reached the file.
class OutStream {
public:
    static std::shared_ptr<OutStream> Open(const std::string& path);
    ~OutStream();
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    bool Write(const void* data, size_t count);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    bool WriteByte(int value);
    int64_t Size() const { return size_; }
    // Flushes and closes; false when anything written was lost.
    bool Close();

private:
    explicit OutStream(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    int64_t size_ = 0;
    bool failed_ = false;
};

// Prints one line (UTF-8) on standard output; like every line of the
// programs, it waits only a moment for a reader that does not read
// (platform/Log.h).
void PrintLine(std::string_view text);

// The current date as C's "%d %b %Y" prints it with English month names: "14 Dec 2026".
std::string CurrentDate();

}  // namespace platform
