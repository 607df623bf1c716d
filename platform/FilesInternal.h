#pragma once

// What the files of the file layer share among themselves: reading, the
// rename way of writing, the write in place and new files. Nothing outside
// platform/ includes it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/Reason.h"

namespace platform::detail {

// The most digits of a process number that a temporary's name ends with.
constexpr size_t kMostProcessDigits = 9;

FileVersion VersionOfStat(const struct stat& st);

// What WhyNotReadable says, without its "it "; empty for a regular file this
// user may read.
Reason NotReadable(const std::string& path);

// Reads an opened file to its end, or until it passes maxBytes (tooLarge is
// then set, also for a file larger than that before a byte is read); error
// holds what stopped a read.
std::optional<std::string> ReadOpenFile(int fd, const struct stat& st, int64_t maxBytes,
                                        bool& tooLarge, int& error);

// Why a file was not read: it holds size bytes, more than most, or (grew) it
// grew past most while it was read; "it holds ..." in English, "Sie ist
// ..." in German.
Reason TooLarge(int64_t size, int64_t most, bool grew);

// Writes all the bytes, again after an interrupted or short write: at the
// file's offset, or from the offset at when it is not negative. 0, or the
// error that stopped it; done (when given) counts the bytes written.
int WriteAll(int fd, std::string_view bytes, off_t at = -1, size_t* done = nullptr);

// Sets why (when given) and returns false.
bool Fail(std::string* why, std::string reason);
bool Fail(Reason* why, Reason reason);

std::string ErrnoText(int error);

// Temporary files of earlier saves whose process was killed mid-write:
// ".name.tmp<pid>" where no process <pid> runs any more.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

// The folder a path lies in: "." for a bare name, "/" for one in the root.
std::string FolderOfPath(const std::string& path);

// The start of the temporaries a file is written to first: ".name.tmp".
std::string TemporaryPrefix(const std::string& name);

// How the file found at a path differs from the one seen there.
FileChange Compare(const std::optional<FileVersion>& found, const FileSeen& seen,
                   const std::function<std::optional<uint64_t>()>& digest);

// A write refused because the file found is not the one the caller saw.
bool Unseen(FileChange change, const std::optional<FileVersion>& found, const std::string& target,
            Reason* why, WrittenVersions* versions);

// Gives the file open at to the extended attributes of the file open at
// from (its ACL, its security label, the user's own; from may be a
// descriptor that only names the file, O_PATH), named name in a reason, and
// takes from it an ACL that the file at from lacks: empty when done, else
// why not.
Reason CopyAttributes(int from, const std::string& name, int to);

// A write that found a link at target, whose links were followed before:
// another file took its place meanwhile.
bool LinkedMeanwhile(const std::string& target, Reason* why, WrittenVersions* versions,
                     const FileSeen* seen);

// Writes the bytes over the regular file at target, in place (why no
// temporary can take its place in because). A file of more than mostBytes
// bytes is not read.
bool WriteInPlace(const std::string& target, std::string_view bytes, const Reason& because,
                  Reason* why, WrittenVersions* versions, const FileSeen* seen, int64_t mostBytes);

// Calls the tests' hook, where one is set, at a moment of a write.
void AtMoment(WriteMoment moment);

// Waits for the end of the process where another thread stopped the writes
// (StopOtherWrites): at a write's start or end, where it has nothing to
// undo.
void StopIfStopped();

// A step of a write that the end of the process must not cut (making a
// temporary, the look and the rename, the pieces of a write in place): it
// holds the one gate that the thread which stops the writes takes and
// keeps once the others are out. Where that thread stopped them, Stopped()
// is true: the step undoes what it must and waits for the end.
class WriteStep {
public:
    WriteStep();
    ~WriteStep();
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;

    bool Stopped() const;
    // Lets go of the gate and never returns.
    [[noreturn]] void WaitForTheEnd();

private:
    bool held_ = false;
};

// A temporary written to outside a step, which the thread that stops the
// writes removes: added in the step that makes it, dropped in the one that
// names or removes it.
void AddTemporary(const std::string& path);
void DropTemporary(const std::string& path);

}  // namespace platform::detail
