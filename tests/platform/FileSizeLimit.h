#pragma once

#include <signal.h>
#include <sys/resource.h>

// A file size limit ("ulimit -f") on this process while the object stands,
// with SIGXFSZ ignored as the programs ignore it, so that a write past the
// limit fails (EFBIG) instead of ending the test. Both are put back as they
// were when it goes; set is false where the limit could not be lowered.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &signal_);
        if (getrlimit(RLIMIT_FSIZE, &limit_) != 0) return;
        struct rlimit lowered = limit_;
        lowered.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (set) setrlimit(RLIMIT_FSIZE, &limit_);
        sigaction(SIGXFSZ, &signal_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set = false;

private:
    struct sigaction signal_ {};
    struct rlimit limit_ {};
};
