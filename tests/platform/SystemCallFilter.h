#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// System calls refused to a test's child, as a file system, a kernel or a
// kill at that moment would refuse them.

// A system call made to fail with an error, as where a file system or the
// kernel lacks it, or (kKill) to kill the process, as a kill at that moment
// would; with flags, only where its fourth argument is those.
struct Refusal {
    long call;
    int error;
    std::optional<uint32_t> flags;
};
constexpr int kKill = -1;

// Installs a seccomp filter on this process (a test's child) that refuses
// the calls so; false where none can be installed.
inline bool RefuseSystemCalls(const std::vector<Refusal>& refusals)
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    const uint32_t arch = AUDIT_ARCH_X86_64;
#else
    const uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
    // The low half of the fourth argument, on these little-endian machines.
    const uint32_t fourth = offsetof(seccomp_data, args) + 3 * sizeof(uint64_t);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const Refusal& r : refusals) {
        const auto call = static_cast<uint32_t>(r.call);
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (r.flags) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3));
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fourth));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *r.flags, 0, 1));
        } else {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
        }
        filter.push_back(BPF_STMT(
            BPF_RET | BPF_K,
            r.error == kKill
                ? SECCOMP_RET_KILL_PROCESS
                : SECCOMP_RET_ERRNO | (static_cast<uint32_t>(r.error) & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    (void)refusals;
    return false;
#endif
}

// Refusals of both calls that make a hard link.
inline std::vector<Refusal> NoLinks(int error)
{
    std::vector<Refusal> refused = {{SYS_linkat, error, std::nullopt}};
#ifdef SYS_link
    refused.push_back({SYS_link, error, std::nullopt});
#endif
    return refused;
}
