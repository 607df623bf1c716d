#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Memory.h"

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
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string report;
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
        [[maybe_unused]] ssize_t n = write(fds[1], report.data(), report.size());
        _exit(report.empty() ? 0 : 1);
    }
    close(fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
}
