#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text, fs::file_time_type when)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, when);
}

std::string Read(const fs::path& path)
{
    auto bytes = platform::ReadWholeFile(path.string());
    return bytes ? *bytes : "<missing>";
}

}  // namespace

// The build copies data/ into the program folder at every build: a plugin the
// user edited and saved there must survive it, a newer one from the
// repository must not be held back.
TEST(ProgramFolder, DataIsCopiedOnlyWhereMissingOrOlderThanTheRepositorys)
{
    const fs::path root =
        fs::path(::testing::TempDir()) / ("copy_newer_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path src = root / "src", dst = root / "dst";
    const auto now = fs::file_time_type::clock::now();
    const auto hour = std::chrono::hours(1);
    Write(src / "plugins/new/new.ini", "repo new", now);
    Write(src / "plugins/old/old.ini", "repo updated", now);
    Write(dst / "plugins/old/old.ini", "stale copy", now - hour);
    Write(src / "plugins/edited/edited.ini", "repo", now - hour);
    Write(dst / "plugins/edited/edited.ini", "saved by the editor", now);
    Write(dst / "plugins/own/own.ini", "the user's own", now);

    const std::string command = std::string("\"") + QV_CMAKE + "\" -DSRC=\"" + src.string() +
                                "\" -DDST=\"" + dst.string() + "\" -DUPDATE=1 -P \"" +
                                QV_SOURCE_DIR + "/cmake/CopyMissing.cmake\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Read(dst / "plugins/new/new.ini"), "repo new");
    EXPECT_EQ(Read(dst / "plugins/old/old.ini"), "repo updated");
    EXPECT_EQ(Read(dst / "plugins/edited/edited.ini"), "saved by the editor");
    EXPECT_EQ(Read(dst / "plugins/own/own.ini"), "the user's own");

    // Without the update rule (the player's settings) nothing present is replaced.
    Write(dst / "plugins/new/new.ini", "changed", now - 2 * hour);
    const std::string missingOnly = std::string("\"") + QV_CMAKE + "\" -DSRC=\"" + src.string() +
                                    "\" -DDST=\"" + dst.string() + "\" -P \"" + QV_SOURCE_DIR +
                                    "/cmake/CopyMissing.cmake\"";
    ASSERT_EQ(std::system(missingOnly.c_str()), 0);
    EXPECT_EQ(Read(dst / "plugins/new/new.ini"), "changed");
    fs::remove_all(root);
}

// The program folder is what a user browses in the editor's file dialogs and
// copies to play elsewhere: the two programs and what they load, nothing the
// build makes for its own checks (the benchmarks and the map viewer lie in
// bench/ of the build folder, the test programs in tests/).
TEST(ProgramFolder, HoldsTheTwoProgramsAndWhatTheyLoadOnly)
{
    struct Entry {
        const char* name;
        bool always;  // false: only with the editor built
    };
    const Entry kMayBeThere[] = {
        {"quarvale", true},               // the game
        {"data", true},                   // the content pack
        {"cfg", true},                    // the settings and the panel layout
        {"screens", true},                // the game's screenshots
        {"orvendel", false},              // the editor
        {"plugin_parameter.def", false},  // its definition of every plugin type
        {"help", false},                  // its help page
        {"icons.png", false},             // its toolbar icons
    };
    // The editor's rescue of a page never saved, written where it runs.
    const std::string rescue = "unbenannt.save";

    const auto listed = platform::ReadDir(QV_BIN_DIR);
    ASSERT_TRUE(listed) << QV_BIN_DIR;
    std::set<std::string> allowed;
    for (const Entry& entry : kMayBeThere) allowed.insert(entry.name);
    for (const std::string& name : *listed) {
        EXPECT_TRUE(allowed.count(name) != 0 || name.rfind(rescue, 0) == 0)
            << name << " is in the program folder " << QV_BIN_DIR;
    }
    const std::set<std::string> present(listed->begin(), listed->end());
    for (const Entry& entry : kMayBeThere) {
        if (entry.always) {
            EXPECT_EQ(present.count(entry.name), 1u) << entry.name << " is missing";
        }
    }
}
