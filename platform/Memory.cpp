#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr uintptr_t kLargePage = 2 * kMiB;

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

}  // namespace platform
