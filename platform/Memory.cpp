#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Conv.h"

namespace platform {

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr uintptr_t kLargePage = 2 * kMiB;

std::function<int64_t()>& FreeMemorySource()
{
    static std::function<int64_t()> source;
    return source;
}

// The first line of the file, "" when it cannot be read.
std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// A number of bytes as a file of the kernel gives it; -1 for none ("max").
int64_t BytesOf(const std::string& text)
{
    const platform::LeadingNumber number = platform::ReadLeadingNumber(text);
    if (number.end == 0 || number.negative || number.overflow || number.base != 10) return -1;
    return static_cast<int64_t>(std::min<uint64_t>(number.value, INT64_MAX));
}

// What the system has available: free memory and what it can take back
// (caches) without swapping.
int64_t SystemAvailable()
{
    std::ifstream info("/proc/meminfo");
    for (std::string key; info >> key;) {
        int64_t kilobytes = 0;
        info >> kilobytes;
        if (key == "MemAvailable:") return kilobytes * 1024;
        info.ignore(256, '\n');
    }
    return -1;
}

// What a limit of the address space leaves beside what the process maps.
int64_t AddressSpaceLeft()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    const std::string statm = FirstLine("/proc/self/statm");
    const int64_t pages = BytesOf(statm.substr(0, statm.find(' ')));
    const int64_t mapped = pages < 0 ? 0 : pages * sysconf(_SC_PAGESIZE);
    return std::max<int64_t>(0, static_cast<int64_t>(limit.rlim_cur) - mapped);
}

// What the memory limit of the process's control group (a service's, a
// session's) leaves beside what the group uses.
int64_t ControlGroupLeft()
{
    const std::string group = FirstLine("/proc/self/cgroup");
    if (group.rfind("0::", 0) != 0) return -1;
    const std::string folder = "/sys/fs/cgroup" + group.substr(3);
    const int64_t limit = BytesOf(FirstLine(folder + "/memory.max"));
    const int64_t used = BytesOf(FirstLine(folder + "/memory.current"));
    if (limit < 0 || used < 0) return -1;
    return std::max<int64_t>(0, limit - used);
}

}  // namespace

void TuneMemoryForLargeBuffers()
{
    // Buffers up to the allocator's limit come from the heap rather than
    // from mappings of their own, which are fresh pages every time; the heap
    // keeps what is freed at its top instead of returning it at once.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * kMiB));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(512 * kMiB));
    // The heap grows in large steps; the room made now is asked to be backed
    // by large pages (ignored where the system has none to give).
    mallopt(M_TOP_PAD, static_cast<int>(64 * kMiB));
    // One block larger than all the heap has free makes it grow now, by the
    // block and the step; kept through a volatile pointer, for the compiler
    // may drop a bare malloc-free pair.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(mallinfo2().fordblks + kMiB);
    std::free(grow);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (before + kLargePage - 1) & ~(kLargePage - 1);
    if (after > from + kLargePage)
        madvise(reinterpret_cast<void*>(from), (after - from) & ~(kLargePage - 1), MADV_HUGEPAGE);
}

void PrepareForWriting(void* buffer, size_t bytes)
{
    if (!buffer || bytes == 0) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(buffer) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(buffer) + bytes;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

int64_t FreeMemoryBytes()
{
    if (FreeMemorySource()) return FreeMemorySource()();
    int64_t free = -1;
    for (const int64_t left : {SystemAvailable(), AddressSpaceLeft(), ControlGroupLeft()})
        if (left >= 0) free = free < 0 ? left : std::min(free, left);
    return free;
}

void SetFreeMemorySource(std::function<int64_t()> source)
{
    FreeMemorySource() = std::move(source);
}

}  // namespace platform
