#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/FileFixtures.h"

// What a file replaced takes from the file it replaces, and where it goes.

using namespace platform;

// A file right in the root folder could not be saved: "the folder  does
// not exist". Its folder is "/", named so where a user may add no file.
TEST(Files, TheFolderOfAFileInTheRootIsTheRoot)
{
    const std::string path = "/qvtest" + std::to_string(getpid()) + ".ini";
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        if (geteuid() == 0 && !BecomeUser(65534)) return 2;
        return WriteFileAtomicOrInPlace(path, "x", &report) ? 1 : 0;
    });
    if (outcome.code == 1) unlink(path.c_str());
    ASSERT_EQ(outcome.code, 0) << "this user may add a file to /";
    EXPECT_EQ(outcome.report, "no file can be made in /: Permission denied");
}
