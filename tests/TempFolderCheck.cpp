// Every test program runs its tests in a temporary folder of its own, the
// TMPDIR that its tests and the programs they start see, and a test that
// leaves anything in it fails, naming what it left: each run of the suite
// had left folders and pictures in the machine's temporary folder.

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tells a test program that a test started to the one that started it: it
// keeps to its parent's folder and leaves the check to the parent.
constexpr const char* kFolderVariable = "QV_TEST_TEMP_FOLDER";

class TempFolderCheck : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest&) override
    {
        if (getenv(kFolderVariable)) return;
        std::error_code error;
        std::filesystem::path outer = std::filesystem::temp_directory_path(error);
        if (error) outer = "/tmp";
        std::string pattern = (outer / "qvtestsXXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        own_ = pattern;
        // Open as the machine's temporary folder is: a test may run a
        // program as another user, in a folder of its own in there.
        const std::string temp = own_ + "/tmp";
        if (chmod(own_.c_str(), 0755) != 0 || mkdir(temp.c_str(), 0700) != 0 ||
            chmod(temp.c_str(), 01777) != 0)
            return;
        // Without a runtime folder named, the toolkit makes one in the
        // temporary folder and leaves it there.
        const std::string runtime = own_ + "/runtime";
        if (!getenv("XDG_RUNTIME_DIR") && mkdir(runtime.c_str(), 0700) == 0)
            Set("XDG_RUNTIME_DIR", runtime);
        Set("TMPDIR", temp);
        Set(kFolderVariable, temp);
        folder_ = temp;
    }

    // What the test program's own set-up made before the test is no part
    // of what the test leaves.
    void OnTestStart(const testing::TestInfo&) override { before_ = Entries(); }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::string left;
        for (const std::string& name : Entries()) {
            if (before_.count(name)) continue;
            left += " \"" + name + "\"";
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(folder_) / name, ignored);
        }
        if (!left.empty()) ADD_FAILURE() << "the test left" << left << " in " << folder_;
    }

    void OnEnvironmentsTearDownEnd(const testing::UnitTest&) override
    {
        std::string left;
        for (const std::string& name : Entries()) left += " \"" + name + "\"";
        if (!left.empty()) ADD_FAILURE() << "the test program left" << left << " in " << folder_;
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        if (own_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(own_, ignored);
        for (const auto& [name, value] : outer_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        own_.clear();
        folder_.clear();
    }

private:
    // Sets the variable, keeping its value outside the test program.
    void Set(const std::string& name, const std::string& value)
    {
        const char* outer = getenv(name.c_str());
        outer_.emplace_back(name, outer ? std::optional<std::string>(outer) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        if (folder_.empty()) return names;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
             it.increment(error))
            names.insert(it->path().filename().string());
        return names;
    }

    // The folder of the test program, the temporary folder in it.
    std::string own_;
    std::string folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> outer_;
    std::set<std::string> before_;
};

const bool tempFolderCheckAdded =
    (testing::UnitTest::GetInstance()->listeners().Append(new TempFolderCheck), true);

}  // namespace
