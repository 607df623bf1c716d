// The extended attributes a file keeps when a new one takes its place: its
// ACL (system.posix_acl_access), its security label, the user's own.
#include <fcntl.h>
#include <sys/xattr.h>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/FilesInternal.h"

namespace platform {

namespace {

// The access ACL: a new file takes one from its folder's default ACL, which
// the file it replaces need not have had.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// What belongs to a file's old content and not to new content: a program's
// capabilities and the integrity measures of its bytes, which a write in
// place drops or makes stale too.
bool OfTheContent(const std::string& name)
{
    return name == "security.capability" || name == "security.ima" || name == "security.evm";
}

// A file system that takes no extended attributes has none.
bool NoneThere(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The attributes of the file open at a descriptor. One that only names the
// file (O_PATH: a file this user may not read) takes no call by descriptor;
// its path in /proc leads to the same file, never to what stands at the
// file's own path by now.
class AttributesOfOpened {
public:
    explicit AttributesOfOpened(int fd)
        : fd_(fd),
          byPath_((fcntl(fd, F_GETFL) & O_PATH) != 0),
          path_("/proc/self/fd/" + std::to_string(fd))
    {
    }
    ssize_t List(char* list, size_t size) const
    {
        return byPath_ ? listxattr(path_.c_str(), list, size) : flistxattr(fd_, list, size);
    }
    ssize_t Get(const std::string& name, void* value, size_t size) const
    {
        return byPath_ ? getxattr(path_.c_str(), name.c_str(), value, size)
                       : fgetxattr(fd_, name.c_str(), value, size);
    }

private:
    int fd_;
    bool byPath_;
    std::string path_;
};

// The names of the file's extended attributes, as far as this user may see
// them; 0 or the error that stopped the list.
int NamesOf(const AttributesOfOpened& file, std::vector<std::string>& names)
{
    std::string list;
    for (;;) {
        const ssize_t size = file.List(nullptr, 0);
        if (size < 0) return NoneThere(errno) ? 0 : errno;
        list.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : file.List(list.data(), list.size());
        // One added since the size was asked for: asked again.
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return NoneThere(errno) ? 0 : errno;
        list.resize(static_cast<size_t>(got));
        break;
    }
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        const size_t stop = end == std::string::npos ? list.size() : end;
        if (stop > at) names.push_back(list.substr(at, stop - at));
        at = stop + 1;
    }
    return 0;
}

// The value of one attribute; ENODATA where it was taken away meanwhile.
int ValueOf(const AttributesOfOpened& file, const std::string& name, std::string& value)
{
    for (;;) {
        const ssize_t size = file.Get(name, nullptr, 0);
        if (size < 0) return errno;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : file.Get(name, value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno;
        value.resize(static_cast<size_t>(got));
        return 0;
    }
}

}  // namespace

// Every attribute is tried, so that a writer that goes on where one cannot
// be given keeps all the others; the first that could not is named.
Reason detail::CopyAttributes(int from, const std::string& name, int to)
{
    const AttributesOfOpened file(from);
    Reason first;
    const auto failed = [&](const Reason& why) {
        if (first.empty()) first = why;
    };
    std::vector<std::string> names;
    if (const int error = NamesOf(file, names); error != 0)
        return Reason{"the extended attributes of " + name + " cannot be read: ",
                      "Die erweiterten Attribute von " + name + " können nicht gelesen werden: "} +
               ErrnoReason(error);
    bool acl = false;
    for (const std::string& attribute : names) {
        if (OfTheContent(attribute)) continue;
        std::string value;
        int error = ValueOf(file, attribute, value);
        if (error == ENODATA) continue;
        if (error == 0 && fsetxattr(to, attribute.c_str(), value.data(), value.size(), 0) != 0)
            error = errno;
        if (error != 0)
            failed(
                Reason{"the extended attribute " + attribute + " of " + name + " cannot be kept: ",
                       "Das erweiterte Attribut " + attribute + " von " + name +
                           " kann nicht erhalten werden: "} +
                ErrnoReason(error));
        acl = acl || attribute == kAccessAcl;
    }
    if (!acl && fremovexattr(to, kAccessAcl) != 0) {
        const int error = errno;
        if (error != ENODATA && !NoneThere(error))
            failed(Reason{"the ACL a new file is given in the folder of " + name +
                              " cannot be taken from it: ",
                          "Die ACL, die eine neue Datei im Ordner von " + name +
                              " erhält, kann ihr nicht genommen werden: "} +
                   ErrnoReason(error));
    }
    return first;
}

}  // namespace platform
