// A file made under a name nothing stands at, never replacing anything: the
// editor's rescues and the game's screenshots.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/Conv.h"
#include "platform/FilesInternal.h"

namespace platform {

using detail::AddTemporary;
using detail::AtMoment;
using detail::DropTemporary;
using detail::ErrnoText;
using detail::Fail;
using detail::FolderOfPath;
using detail::RemoveStaleTemporaries;
using detail::TemporaryPrefix;
using detail::WriteAll;
using detail::WriteStep;

namespace {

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
        // A big piece goes as it is, not through a copy: touching as much
        // new memory costs more than the write.
        if (piece.size() >= kPiece) {
            flush();
            if (!error) error = WriteAll(fd, piece);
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

// The mode a new file is made with (the umask applies).
mode_t ModeFor(NewFileAccess access)
{
    return access == NewFileAccess::OwnerOnly ? 0600 : 0666;
}

// Makes the file under its own name and writes the bytes there, for a file
// system that can give no whole temporary that name: a kill on the way
// leaves a part of them, but nothing is replaced or followed (O_EXCL).
// Until it is whole, the file is a temporary that the end of the process
// removes.
NewFileResult WriteUnderItsName(const std::string& path, const MakeBytes& bytes, std::string* why,
                                NewFileAccess access)
{
    int fd = -1;
    int error = 0;
    {
        WriteStep step;
        if (step.Stopped()) step.WaitForTheEnd();
        fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, ModeFor(access));
        error = fd < 0 ? errno : 0;
        if (fd >= 0) AddTemporary(path);
    }
    if (fd < 0) {
        if (error == EEXIST) return NewFileResult::Taken;
        Fail(why, path + " cannot be made: " + ErrnoText(error));
        return NewFileResult::Failed;
    }
    const bool whole = WriteWholeAndClose(fd, path, path, bytes, why);
    {
        WriteStep step;
        if (step.Stopped()) {
            unlink(path.c_str());
            DropTemporary(path);
            step.WaitForTheEnd();
        }
        DropTemporary(path);
    }
    if (!whole) return NewFileResult::Failed;
    SyncFolderOf(path);
    return NewFileResult::Written;
}

// WriteNewFile's way, before the end of the process may stop it.
NewFileResult WriteNew(const std::string& path, const MakeBytes& bytes, std::string* why,
                       NewFileAccess access)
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
    int fd = -1;
    int error = 0;
    {
        WriteStep step;
        if (step.Stopped()) step.WaitForTheEnd();
        fd = open(temporary.c_str(), flags, ModeFor(access));
        if (fd < 0 && errno == EEXIST) {
            // Left by a killed process of the same number: ours to replace.
            unlink(temporary.c_str());
            fd = open(temporary.c_str(), flags, ModeFor(access));
        }
        error = fd < 0 ? errno : 0;
        if (fd >= 0) AddTemporary(temporary);
    }
    if (fd < 0) {
        Fail(why, path + " cannot be made: " + ErrnoText(error));
        return NewFileResult::Failed;
    }
    if (!WriteWholeAndClose(fd, temporary, path, bytes, why)) {
        DropTemporary(temporary);
        return NewFileResult::Failed;
    }
    AtMoment(WriteMoment::Naming);
    Naming naming = Naming::Failed;
    {
        WriteStep step;
        if (step.Stopped()) {
            unlink(temporary.c_str());
            DropTemporary(temporary);
            step.WaitForTheEnd();
        }
        naming = NameTemporary(temporary, path, error);
        // Left where no way to name it works: the bytes go under the
        // file's own name instead.
        if (naming == Naming::Unsupported) unlink(temporary.c_str());
        DropTemporary(temporary);
    }
    switch (naming) {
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
    return WriteUnderItsName(path, bytes, why, access);
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes, std::string* why,
                           NewFileAccess access)
{
    return WriteNewFile(
        path, [bytes](const std::function<void(std::string_view)>& piece) { piece(bytes); }, why,
        access);
}

NewFileResult WriteNewFile(const std::string& path, const MakeBytes& bytes, std::string* why,
                           NewFileAccess access)
{
    detail::StopIfStopped();
    const NewFileResult result = WriteNew(path, bytes, why, access);
    // Its caller must not go on once the end of the process has begun.
    detail::StopIfStopped();
    return result;
}

}  // namespace platform
