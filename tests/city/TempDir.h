#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/TempPattern.h"

// A fresh folder in the temporary folder (TMPDIR, else /tmp), removed with
// everything in it when the test ends.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = TempPattern("qvcity");
        const char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
