#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "tests/platform/ChildProcess.h"

using namespace platform;

namespace {

// The name and the flags of the mapping of this process that holds an address.
struct Mapping {
    std::string name;
    std::string flags;
};

Mapping MappingOf(const void* p)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    Mapping found;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            if (inside) {
                std::string perms, offset, device, inode;
                fields >> perms >> offset >> device >> inode;
                std::getline(fields >> std::ws, found.name);
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            found.flags = line.substr(8) + " ";
            return found;
        }
    }
    return found;
}

// Writes a byte to each of a run of pages, without the sanitizer's checks,
// which would touch pages of their own.
__attribute__((no_sanitize("address"))) void WriteEachPage(unsigned char* first, size_t count,
                                                           size_t page)
{
    for (size_t i = 0; i < count; ++i) first[i * page] = 1;
}

}  // namespace

// After the tuning a large buffer comes from the heap, which is asked for
// large pages, and one freed is handed out again in the same place rather
// than as fresh memory. Checked in a child, which starts with the heap the
// tuning finds at a program's start; the sanitizer's allocator keeps no heap
// of this kind, so it is checked in builds without it.
TEST(Memory, LargeBuffersComeFromTheHeapAndAreReused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer hands out memory from its own mappings";
#endif
    const bool largePages = FileType("/sys/kernel/mm/transparent_hugepage/enabled") != 0;
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        TuneMemoryForLargeBuffers();
        constexpr size_t kSize = size_t{8} << 20;
        char* volatile first = static_cast<char*>(std::malloc(kSize));
        std::memset(first, 1, kSize);
        // Its start may lie in what the heap held before; its end lies in the room made.
        const Mapping mapping = MappingOf(first + kSize - 1);
        if (mapping.name != "[heap]") report += "a large buffer lies in '" + mapping.name + "'\n";
        if (largePages && mapping.flags.find(" hg ") == std::string::npos)
            report += "the heap is not asked for large pages:" + mapping.flags + "\n";
        const void* firstAt = first;
        std::free(first);
        char* volatile again = static_cast<char*>(std::malloc(kSize));
        if (again != firstAt) report += "a freed large buffer is not handed out again\n";
        std::free(again);
        return report.empty() ? 0 : 1;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 0) << outcome.report;
}

// Pages made ready for writing are all there afterwards, keep what they held,
// and writing them costs no page fault; a private buffer and a shared one
// (a window's surface lies in memory shared with the display) alike.
TEST(Memory, PagesPreparedForWritingArePresentAndKeepTheirBytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 64;
    for (int flags : {MAP_PRIVATE | MAP_ANONYMOUS, MAP_SHARED | MAP_ANONYMOUS}) {
        auto* base = static_cast<unsigned char*>(
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, flags, -1, 0));
        ASSERT_NE(base, MAP_FAILED);
        base[3 * page + 5] = 0x5A;
        // From inside the second page to inside the last but one.
        unsigned char* from = base + page + 100;
        const size_t bytes = (pages - 3) * page;
        PrepareForWriting(from, bytes);

        std::vector<unsigned char> present(pages);
        ASSERT_EQ(mincore(base, pages * page, present.data()), 0);
        for (size_t i = 1; i < pages - 1; ++i) EXPECT_TRUE(present[i] & 1) << "page " << i;
        EXPECT_EQ(base[3 * page + 5], 0x5A);
        EXPECT_EQ(base[3 * page + 6], 0);

        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        WriteEachPage(base + page, pages - 2, page);
        getrusage(RUSAGE_THREAD, &after);
        EXPECT_EQ(after.ru_minflt - before.ru_minflt, 0) << flags;
        munmap(base, pages * page);
    }
    PrepareForWriting(nullptr, 100);  // nothing to prepare
}
