// A file written over in place, where no new file can take its place: the
// old content kept to be put back when the write fails half-way.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/Conv.h"
#include "platform/FilesInternal.h"

namespace platform {

using detail::AtMoment;
using detail::Compare;
using detail::Fail;
using detail::LinkedMeanwhile;
using detail::ReadOpenFile;
using detail::TooLarge;
using detail::Unseen;
using detail::VersionOfStat;
using detail::WriteAll;
using detail::WriteStep;

namespace {

// The most bytes written between two looks at whether the process ends.
constexpr size_t kPiece = size_t{1} << 20;

// Puts the old content back into the file open at fd after a failed write in
// place that may have changed its first changed bytes: empty when it is
// back, else why not. Only those go back: the bytes past them are the old
// ones still, and may lie past the file size limit that stopped the write.
Reason PutBack(int fd, const std::string& old, size_t changed)
{
    int error = WriteAll(fd, std::string_view(old).substr(0, changed), 0);
    if (!error && ftruncate(fd, static_cast<off_t>(old.size())) != 0) error = errno;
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

}  // namespace

// Writes the bytes over the regular file at target, in place, where no
// temporary can take its place (why not in because). See
// WriteFileAtomicOrInPlace.
bool detail::WriteInPlace(const std::string& target, std::string_view bytes, const Reason& because,
                          Reason* why, WrittenVersions* versions, const FileSeen* seen,
                          int64_t mostBytes)
{
    const Reason cannot =
        because + Reason{", and " + target + " cannot be written in place: ",
                         ", und " + target + " kann auch nicht direkt beschrieben werden: "};
    const Reason failed = because + Reason{", and writing " + target + " in place failed",
                                           ", und das direkte Beschreiben von " + target + " ist"};
    // A write that fails half-way must put the old content back, so a file
    // whose content cannot be read is not written in place at all.
    const Reason unread = because + Reason{", and " + target +
                                               " is not written in place, since its content, "
                                               "which a failed write would have to put back, "
                                               "cannot be read: ",
                                           ", und " + target +
                                               " wird nicht direkt beschrieben, da ihr Inhalt, den "
                                               "ein fehlgeschlagenes Schreiben wiederherstellen "
                                               "müsste, nicht gelesen werden kann: "};
    // Without O_TRUNC: nothing of the old content goes before the new is
    // there to take its place. The target's links were followed: a link
    // there now was put in the file's place.
    const int fd = open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) return LinkedMeanwhile(target, why, versions, seen);
        // Named as unreadable only where the user could have written it.
        if (error == EACCES && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0)
            return Fail(why, unread + ErrnoReason(error));
        return Fail(why, cannot + ErrnoReason(error));
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(why, cannot + Reason{"it is no longer a regular file",
                                         "Sie ist keine gewöhnliche Datei mehr"});
    }
    if (versions) versions->found = VersionOfStat(st);
    // Read once, where the bytes decide whether it is the file seen or
    // before a byte of it changes; never more than mostBytes of it.
    bool tooLarge = false;
    int readError = 0;
    std::optional<std::string> old;
    const auto readOld = [&] {
        if (!old && !tooLarge && !readError)
            old = ReadOpenFile(fd, st, mostBytes, tooLarge, readError);
    };
    if (seen) {
        const FileChange change = Compare(VersionOfStat(st), *seen, [&] {
            readOld();
            return old ? std::optional<uint64_t>(ContentDigest(*old)) : std::nullopt;
        });
        if (change != FileChange::None) {
            close(fd);
            return Unseen(change, VersionOfStat(st), target, why, versions);
        }
    }
    readOld();
    if (!old) {
        close(fd);
        if (tooLarge)
            return Fail(why, unread + TooLarge(static_cast<int64_t>(st.st_size), mostBytes,
                                               static_cast<int64_t>(st.st_size) <= mostBytes));
        return Fail(why, unread + ErrnoReason(readError ? readError : EIO));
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
    int error = 0;
    Reason back;
    // A write that stopped changed the bytes it wrote; a failed end or sync
    // comes after all of them, and the file's new end.
    const auto putBack = [&] {
        back = PutBack(fd, *old, done < bytes.size() ? done : std::string::npos);
        if (back.empty()) LeftAsFound(fd, st, versions);
    };
    {
        // Piece by piece, so that the end of the process waits for one piece
        // at most; never cut in between.
        WriteStep step;
        for (size_t at = 0; at < bytes.size() && !error; at += kPiece) {
            if (step.Stopped()) {
                putBack();
                close(fd);
                step.WaitForTheEnd();
            }
            size_t wrote = 0;
            error = WriteAll(fd, bytes.substr(at, kPiece), static_cast<off_t>(at), &wrote);
            done += wrote;
            if (!error) AtMoment(WriteMoment::PieceWritten);
        }
        if (!error && ftruncate(fd, size) != 0) error = errno;
        if (error) putBack();
    }
    if (!error && fsync(fd) != 0) {
        error = errno;
        WriteStep step;
        // Whole but not on the disk: so it stays where the process ends.
        if (step.Stopped()) {
            close(fd);
            step.WaitForTheEnd();
        }
        putBack();
    }
    if (error) {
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

}  // namespace platform
