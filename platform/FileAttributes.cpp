// The extended attributes a file keeps when a new one takes its place: its
// ACL (system.posix_acl_access), its security label, the user's own.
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

// A file system that takes no extended attributes has none.
bool NoneThere(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The names of the file's extended attributes, as far as this user may see
// them; 0 or the error that stopped the list.
int NamesOf(const std::string& path, std::vector<std::string>& names)
{
    std::string list;
    for (;;) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0) return NoneThere(errno) ? 0 : errno;
        list.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : listxattr(path.c_str(), list.data(), list.size());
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
int ValueOf(const std::string& path, const std::string& name, std::string& value)
{
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.resize(static_cast<size_t>(size));
        const ssize_t got =
            size == 0 ? 0 : getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno;
        value.resize(static_cast<size_t>(got));
        return 0;
    }
}

}  // namespace

// Every attribute is tried, so that a writer that goes on where one cannot
// be given keeps all the others; the first that could not is named.
Reason detail::CopyAttributes(const std::string& from, int to)
{
    Reason first;
    const auto failed = [&](const Reason& why) {
        if (first.empty()) first = why;
    };
    std::vector<std::string> names;
    if (const int error = NamesOf(from, names); error != 0)
        return Reason{"the extended attributes of " + from + " cannot be read: ",
                      "Die erweiterten Attribute von " + from + " können nicht gelesen werden: "} +
               ErrnoReason(error);
    bool acl = false;
    for (const std::string& name : names) {
        std::string value;
        int error = ValueOf(from, name, value);
        if (error == ENODATA) continue;
        if (error == 0 && fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            error = errno;
        if (error != 0)
            failed(Reason{"the extended attribute " + name + " of " + from + " cannot be kept: ",
                          "Das erweiterte Attribut " + name + " von " + from +
                              " kann nicht erhalten werden: "} +
                   ErrnoReason(error));
        acl = acl || name == kAccessAcl;
    }
    if (!acl && fremovexattr(to, kAccessAcl) != 0) {
        const int error = errno;
        if (error != ENODATA && !NoneThere(error))
            failed(Reason{"the ACL a new file is given in the folder of " + from +
                              " cannot be taken from it: ",
                          "Die ACL, die eine neue Datei im Ordner von " + from +
                              " erhält, kann ihr nicht genommen werden: "} +
                   ErrnoReason(error));
    }
    return first;
}

}  // namespace platform
