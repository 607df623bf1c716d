#include "platform/Files.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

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

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    if (FileType(path) != FILETYPE_FILE) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return std::nullopt;
    return out;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (FileType(folder) != FILETYPE_DIR) return false;
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + base + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

std::shared_ptr<InStream> InStream::Open(const std::string& path)
{
    if (FileType(path) != FILETYPE_FILE) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    struct stat st;
    int64_t size = fstat(fileno(f), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return std::shared_ptr<InStream>(new InStream(f, size));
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
    std::cout << text << '\n';
    std::cout.flush();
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
