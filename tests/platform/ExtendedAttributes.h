#pragma once

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

// A file's extended attributes and POSIX ACLs, set and read through the
// system's calls as the acl tools do, with no tool or library of theirs.

// One entry of an ACL: kind, permissions (4 read, 2 write, 1 execute) and,
// for a named user or group, its number.
struct AclEntry {
    enum Kind : uint16_t {
        kOwner = 0x01,
        kUser = 0x02,
        kOwningGroup = 0x04,
        kGroup = 0x08,
        kMask = 0x10,
        kOthers = 0x20,
    };
    Kind kind;
    uint16_t permissions;
    uint32_t id = UINT32_MAX;
};

// The value of system.posix_acl_access (or _default) that holds the
// entries, which must come in the order of their kinds and numbers: a
// version, then each entry's kind, permissions and number, little-endian.
inline std::string AclValue(std::initializer_list<AclEntry> entries)
{
    std::string value;
    const auto put = [&value](uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) value += static_cast<char>((number >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.kind, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return value;
}

// Every extended attribute of the file that this user may see, by name.
inline std::map<std::string, std::string> AttributesOf(const std::string& path)
{
    std::map<std::string, std::string> attributes;
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        char value[4096];
        const ssize_t got = getxattr(path.c_str(), name.c_str(), value, sizeof value);
        attributes[name] = got >= 0 ? std::string(value, static_cast<size_t>(got)) : "<unread>";
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return attributes;
}

// Sets an attribute: 0, or the error.
inline int SetAttribute(const std::string& path, const std::string& name, const std::string& value)
{
    return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}
