/*
 * Tests how plugins are loaded and registered, using the PluginTest fixture's temporary folder
 * `dir`, its file writers and `ResetAll`. Folders are read with `TPlugin::ReadIn` or
 * `TPlugin::Load`, and single files with `TPlugin::_LoadINI`. A `PathLog` records which ".ini"
 * paths the loader reports before reading them. Failures of single scopes appear on standard
 * output, and skipped files or entries appear on standard error; both are captured and compared
 * word for word. Most tests also check that loading leaves the working directory as it was, and
 * what the registry's list and id map hold afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TSoundPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/roads/TVehicle.h"
#include "platform/Files.h"
#include "tests/city/PluginFixture.h"

namespace {

// Collects the paths the loading screen would show.
class PathLog : public platform::Object {
public:
    // Paths in the order the loader reported them, one entry per callback call.
    std::vector<std::string> paths;
    // Casts `self` back to a `PathLog`, so the object passed with this function to `LoadCallback`
    // must be a `PathLog`.
    static int Note(platform::Object* self, const std::string& path)
    {
        static_cast<PathLog*>(self)->paths.push_back(path);
        return 0;
    }
};

// A head with a title, which a file needs to load: files whose head lacks "title", or whose title
// is empty, register nothing.
const IniKeys kHead = {{"title", "Testpaket"}, {"author", "QA"}};

// Keys of one picture scope; "publicbuilding" is a kind some layer takes, so it draws no warning.
// The image name is looked up beside the ini file, so each test writes that PNG first.
IniKeys Picture(const std::string& id, const std::string& image = "house.png")
{
    return {{"plugintyp", "picture"},
            {"structuretyp", "publicbuilding"},
            {"id1", id},
            {"picture1", image},
            {"Size-x1", "1"},
            {"Size-y1", "1"}};
}

// Ids in the registry list's order, which is load order; a re-used id appears once for each plugin
// added under it.
std::vector<std::string> RegisteredIds()
{
    std::vector<std::string> ids;
    for (const auto& p : TPlugin::Registry().plugins) ids.push_back(p->id);
    return ids;
}

class TPluginLoad : public PluginTest {};

// The folder walk over a small tree: which files load, in which order, what
// is printed, and that the working directory survives every kind of failure.
TEST_F(TPluginLoad, WalkLoadsSubFolderIniFilesInListingOrder)
{
    // Only the ids in wantIds load. top.ini sits directly in the folder given to ReadIn and is not
    // read. Names must end in lowercase ".ini", so UP.INI and x.ini.bak are never reported.
    const std::string root = dir / "data/plugins";
    WritePng(root + "/top.png", 32, 16);
    WriteIni(root + "/top.ini", kHead, {Picture("top", "top.png")});
    WritePng(root + "/a/b/c/house.png", 32, 16);
    WriteIni(root + "/a/b/c/deep.ini", kHead, {Picture("deep")});
    WritePng(root + "/a/house.png", 32, 16);
    WriteIni(root + "/a/UP.INI", kHead, {Picture("upper")});
    WriteIni(root + "/a/x.ini.bak", kHead, {Picture("backup")});
    WriteIni(root + "/a/c_notitle.ini", {{"author", "QA"}}, {Picture("untitled")});
    WriteIni(root + "/a/d_emptytitle.ini", {{"title", ""}}, {Picture("emptytitle")});
    // One file with five scopes: "Picture" is no known plugin type, the second "first" re-uses an
    // id, and "broken" names a missing image. Only the valid "first" and "second" register, so one
    // failing scope does not stop the rest of its file.
    WriteIni(root + "/a/e_mixed.ini", kHead,
             {{{"plugintyp", "Picture"}, {"id1", "capital"}, {"picture1", "house.png"}},
              Picture("first"),
              Picture("first"),
              Picture("broken", "missing.png"),
              Picture("second")});
    WriteIni(root + "/a/f_after.ini", kHead, {Picture("after")});
    WritePng(root + "/z/house.png", 32, 16);
    WriteIni(root + "/z/z.ini", kHead, {Picture("z")});
    // A folder whose name ends in ".ini" is walked, not read.
    WriteIni(root + "/y.ini/inner.ini", kHead, {Picture("inner", "../z/house.png")});

    // Relative paths such as "data/plugins" resolve against `dir`, and the folder is noted so that
    // it can be compared after the walk.
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    const std::string before = platform::CurrentDir();
    PathLog log;
    testing::internal::CaptureStdout();
    TPlugin::ReadIn("data/plugins", TPlugin::LoadCallback(&PathLog::Note, &log));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(platform::CurrentDir(), before);

    // Files load depth-first in listing order: a/b/c before a's own files, then y.ini's contents,
    // then z.
    const std::vector<std::string> wantIds = {"deep", "first", "second", "after", "inner", "z"};
    EXPECT_EQ(RegisteredIds(), wantIds);
    // Each knows its file, for the messages about it.
    EXPECT_EQ(TPlugin::Get("second")->file, "data/plugins/a/e_mixed.ini");
    EXPECT_EQ(TPlugin::Get("z")->file, "data/plugins/z/z.ini");

    // The callback sees every ".ini" file before it is read, failures included.
    const std::vector<std::string> wantPaths = {"data/plugins/a/b/c/deep.ini",
                                                "data/plugins/a/c_notitle.ini",
                                                "data/plugins/a/d_emptytitle.ini",
                                                "data/plugins/a/e_mixed.ini",
                                                "data/plugins/a/f_after.ini",
                                                "data/plugins/y.ini/inner.ini",
                                                "data/plugins/z/z.ini"};
    // c_notitle and d_emptytitle are reported even though they register nothing.
    EXPECT_EQ(log.paths, wantPaths);

    const std::string mixed = "data/plugins/a/e_mixed.ini";
    // Only scope failures reach standard output, one text each, in scope order; the untitled files
    // add nothing here.
    EXPECT_EQ(printed, FailureText(mixed, "Unbekannter Plugintyp! (Picture)") +
                           FailureText(mixed, "Plugin-Id bereits in Verwendung! (first)") +
                           FailureText(mixed,
                                       "Es konnte kein Primärbild geladen werden! "
                                       "(missing.png)"));
}

TEST_F(TPluginLoad, ReadInWithoutCallbackAndOnMissingFolders)
{
    WritePng(dir / "p/a/house.png", 32, 16);
    WriteIni(dir / "p/a/one.ini", kHead, {Picture("one")});
    // An empty `LoadCallback` is accepted; the file in the sub-folder `a` still loads.
    TPlugin::ReadIn(dir / "p", TPlugin::LoadCallback());
    EXPECT_EQ(RegisteredIds(), std::vector<std::string>{"one"});

    const std::string before = platform::CurrentDir();
    testing::internal::CaptureStderr();
    TPlugin::ReadIn(dir / "nothing here", TPlugin::LoadCallback());
    // A missing folder is reported on standard error with its path followed by " is missing".
    EXPECT_NE(testing::internal::GetCapturedStderr().find(dir / "nothing here is missing"),
              std::string::npos);
    TPlugin::Load(dir / "p/a/one.ini", TPlugin::LoadCallback());  // a file is no folder
    // The registry still holds only the one entry.
    EXPECT_EQ(RegisteredIds(), std::vector<std::string>{"one"});
    EXPECT_EQ(platform::CurrentDir(), before);
}

TEST_F(TPluginLoad, LinkedFoldersAreFollowedAndEachFolderIsReadOnce)
{
    const std::string root = dir / "plugins";
    const std::string outside = dir / "outside/shared";
    WritePng(root + "/a/house.png", 32, 16);
    WriteIni(root + "/a/a.ini", kHead, {Picture("a")});
    WritePng(outside + "/house.png", 32, 16);
    WriteIni(outside + "/s.ini", kHead, {Picture("s")});
    // b is a real folder whose only entry is the link to the shared folder.
    ASSERT_EQ(mkdir((root + "/b").c_str(), 0755), 0);
    // A link to a folder elsewhere, in a sub-folder and directly in the root.
    ASSERT_EQ(symlink("../../outside/shared", (root + "/b/linked").c_str()), 0);
    // b comes before c in the listing, so b/linked claims the shared folder and c is reported as
    // leading there.
    ASSERT_EQ(symlink(outside.c_str(), (root + "/c").c_str()), 0);
    // Links to the folder itself and to the folders above it.
    ASSERT_EQ(symlink(".", (root + "/a/self").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/a/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/top").c_str()), 0);
    // A linked file is read like any other.
    ASSERT_EQ(symlink("a.ini", (root + "/a/b.ini").c_str()), 0);
    // Entries that lead nowhere or are no file.
    ASSERT_EQ(symlink("missing.ini", (root + "/a/gone.ini").c_str()), 0);
    // A link that names itself can never be resolved.
    ASSERT_EQ(symlink("circle", (root + "/a/circle").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/lost").c_str()), 0);
    // Both are named pipes, but only pipe.ini is warned about; a name without ".ini" is passed
    // over silently, as the warning count below shows.
    ASSERT_EQ(mkfifo((root + "/a/pipe.ini").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((root + "/a/pipe.txt").c_str(), 0644), 0);

    PathLog log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TPlugin::ReadIn(root, TPlugin::LoadCallback(&PathLog::Note, &log));
    const std::string warned = testing::internal::GetCapturedStderr();
    const std::string printed = testing::internal::GetCapturedStdout();

    // The linked b.ini is read under its own path, and then fails because its scope re-uses the id
    // "a".
    const std::vector<std::string> wantPaths = {root + "/a/a.ini", root + "/a/b.ini",
                                                root + "/b/linked/s.ini"};
    EXPECT_EQ(log.paths, wantPaths);
    EXPECT_EQ(RegisteredIds(), (std::vector<std::string>{"a", "s"}));
    EXPECT_EQ(printed, FailureText(root + "/a/b.ini", "Plugin-Id bereits in Verwendung! (a)"));
    // Every skipped entry is named with the reason, in listing order.
    const std::vector<std::string> wantWarnings = {
        root + "/a/circle is skipped: it is a link that leads round in a circle",
        root + "/a/gone.ini is skipped: it is a link to " + root +
            "/a/missing.ini, which does not exist",
        root + "/a/pipe.ini is skipped: it is a named pipe",
        root + "/a/self is skipped: it leads to " + root + "/a, which is read once only",
        root + "/a/up is skipped: it leads to " + root + ", which is read once only",
        root + "/c is skipped: it leads to " + root + "/b/linked, which is read once only",
        root + "/lost is skipped: it is a link to " + root + "/nowhere, which does not exist",
        root + "/top is skipped: it leads to " + root + ", which is read once only",
    };
    // Each search starts where the last warning was found, which checks the order; the newline
    // count below rules out any further warnings.
    size_t at = 0;
    for (const std::string& want : wantWarnings) {
        const size_t found = warned.find("Plugins: " + want + "\n", at);
        EXPECT_NE(found, std::string::npos) << want << "\nin:\n" << warned;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'),
              static_cast<std::ptrdiff_t>(wantWarnings.size()))
        << warned;
}

TEST_F(TPluginLoad, LoadIniReturnsTheScopeCountAndRestoresTheFolder)
{
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    const std::string before = platform::CurrentDir();
    WritePng(dir / "f/house.png", 32, 16);
    struct Case {
        const char* name;
        std::string text;
        int scopes;
        size_t registered;
        std::string warning;  // why the file is skipped, on standard error; "" for none
    };
    const std::string noTitle = " is skipped: its head has no \"title\"";
    const std::string unpaired = " is skipped: its scope markers \">\" and \"<\" do not pair up";
    // "notitle" has one scope but returns 0, and unpaired markers return -1. Only "two" registers,
    // so the count stays at 2 for every later case.
    const Case cases[] = {
        {"two", IniText(kHead, {Picture("p1"), Picture("p2")}), 2, 2, ""},
        {"notitle", IniText({{"author", "x"}}, {Picture("p3")}), 0, 2, noTitle},
        {"broken", IniText(kHead, {}) + ">\n- plugintyp\npicture\n>\n", -1, 2, unpaired},
        {"nested", IniText(kHead, {}) + "<\n>\n<\n", -1, 2, unpaired},
        {"none", IniText(kHead, {}), 0, 2, ""},
        {"empty", "", 0, 2, noTitle},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / ("f/" + std::string(c.name) + ".ini"), c.text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // No case prints to standard output: a skipped file never reaches its scopes.
        EXPECT_EQ(TPlugin::_LoadINI(std::string("f/") + c.name + ".ini"), c.scopes) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        if (c.warning.empty()) {
            EXPECT_EQ(log, "") << c.name;
        } else {
            EXPECT_NE(log.find("Plugins: f/" + std::string(c.name) + ".ini" + c.warning),
                      std::string::npos)
                << c.name << ": " << log;
        }
        EXPECT_EQ(platform::CurrentDir(), before) << c.name;
        EXPECT_EQ(TPlugin::Registry().plugins.size(), c.registered) << c.name;
    }
    // A missing file returns 0, the same as a file with no scopes.
    EXPECT_EQ(TPlugin::_LoadINI("f/does-not-exist.ini"), 0);
    EXPECT_EQ(platform::CurrentDir(), before);

    // A path with backslashes and one without any folder.
    WriteIni(dir / "house.ini", kHead, {Picture("here", "f/house.png")});
    // The image path "f/house.png" is taken relative to house.ini's folder, which is `dir`.
    EXPECT_EQ(TPlugin::_LoadINI("house.ini"), 1);
    EXPECT_NE(TPlugin::Get("here"), nullptr);
    EXPECT_EQ(platform::CurrentDir(), before);
}

// A plugin file larger than any plugin is refused by its size, unread, and
// named like any other file skipped; the next file loads as ever.
TEST_F(TPluginLoad, FileLargerThanAnyPluginIsSkippedUnread)
{
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    const std::string before = platform::CurrentDir();
    WritePng(dir / "f/house.png", 32, 16);
    WriteIni(dir / "f/a_big.ini", kHead, {Picture("big")});
    // The rest is a hole in the file: it takes no room on the disk, and read
    // it would be gigabytes of zero bytes, each ending a line.
    ASSERT_EQ(truncate((dir / "f/a_big.ini").c_str(), TPluginReader::maxFileBytes + 1), 0);
    WriteIni(dir / "f/b_next.ini", kHead, {Picture("next")});
    PathLog log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Load reads the ".ini" files directly inside the folder it is given, unlike ReadIn in the
    // first test.
    TPlugin::Load("f", TPlugin::LoadCallback(&PathLog::Note, &log));
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(warned,
              "warning: Plugins: f/a_big.ini is skipped: it holds 67108865 bytes, more "
              "than the 67108864 that are read at most\n");
    // The refused file is still reported to the callback before the size check skips it.
    EXPECT_EQ(log.paths, (std::vector<std::string>{"f/a_big.ini", "f/b_next.ini"}));
    EXPECT_EQ(RegisteredIds(), std::vector<std::string>{"next"});
    EXPECT_EQ(platform::CurrentDir(), before);
}

// A picture whose kind no layer takes is still registered, but the player
// learns that the game leaves it out, and which kinds there are.
TEST_F(TPluginLoad, PictureOfAKindNoLayerTakesIsNamed)
{
    // The accepted kinds, in the order the warning lists them.
    const std::string kinds =
        "ground, water, residentalbuilding, commercialbuilding, industrialbuilding, "
        "publicbuilding, publicpark, award";
    struct Case {
        const char* structure;  // nullptr: no "structuretyp" key
        std::string warning;    // after "Plugins: f/p.ini, scope 1 ("p"), "; empty: none
    };
    // "Residentalbuilding" draws no warning, so the kind is matched without regard to case. An
    // empty value counts the same as a missing key.
    const Case cases[] = {
        {"residentialbuilding",
         "has the \"structuretyp\" \"residentialbuilding\", which is none of " + kinds +
             "; the game leaves it out"},
        {"road", "has the \"structuretyp\" \"road\", which is none of " + kinds},
        {"", "has no \"structuretyp\", which is none of " + kinds},
        {nullptr, "has no \"structuretyp\", which is none of " + kinds},
        {"Residentalbuilding", ""},
        {"ground", ""},
        {"water", ""},
        {"commercialbuilding", ""},
        {"industrialbuilding", ""},
        {"publicbuilding", ""},
        {"publicpark", ""},
        {"award", ""},
    };
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    WritePng(dir / "f/house.png", 32, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure ? c.structure : "(none)");
        // Clears the registry, so that "p" can register again in every case.
        ResetAll();
        IniKeys keys = Picture("p");
        // Index 1 is "structuretyp"; each case appends its own value, or none.
        keys.erase(keys.begin() + 1);
        if (c.structure) keys.push_back({"structuretyp", c.structure});
        WriteIni(dir / "f/p.ini", kHead, {keys});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Whatever its kind, the scope loads and counts.
        EXPECT_EQ(TPlugin::_LoadINI("f/p.ini"), 1);
        const std::string warned = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(RegisteredIds(), std::vector<std::string>{"p"});
        // rfind at position 0 checks that the warning starts with this text; anything after it is
        // not compared.
        if (c.warning.empty())
            EXPECT_EQ(warned, "");
        else
            EXPECT_EQ(warned.rfind("warning: Plugins: f/p.ini, scope 1 (\"p\"), " + c.warning, 0),
                      0u)
                << warned;
        EXPECT_LE(std::count(warned.begin(), warned.end(), '\n'), 1) << warned;
    }
}

TEST_F(TPluginLoad, ImagesAreFoundRelativeToThePluginFile)
{
    // The same image name in two folders: each file gets its own.
    WritePng(dir / "one/pic.png", 32, 16);
    // The two widths tell which PNG each plugin received.
    WritePng(dir / "two/pic.png", 64, 16);
    WriteIni(dir / "one/p.ini", kHead, {Picture("one", "pic.png")});
    WriteIni(dir / "two/p.ini", kHead, {Picture("two", "pic.png")});
    TPlugin::Load(dir.path(), TPlugin::LoadCallback());
    auto one = Registered<TPicturePlugin>("one");
    auto two = Registered<TPicturePlugin>("two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->picture[0]->Width(), 32);
    EXPECT_EQ(two->picture[0]->Width(), 64);
    // Magenta is the mask colour while plugins load.
    int r = 0, g = 0, b = 0;
    // Read after Load has returned, so the mask colour is still magenta at that point.
    platform::GetMaskColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
}

TEST_F(TPluginLoad, RegistryKeepsLoadOrderAndMapsIdsExactly)
{
    // a and c share an id, and b differs only in case.
    auto a = std::make_shared<TPlugin>();
    a->id = "Haus";
    auto b = std::make_shared<TPlugin>();
    b->id = "haus";
    auto c = std::make_shared<TPlugin>();
    c->id = "Haus";
    TPlugin::_add(a);
    TPlugin::_add(b);
    EXPECT_EQ(TPlugin::Get("Haus"), a);
    EXPECT_EQ(TPlugin::Get("haus"), b);
    // Lookups match case exactly.
    EXPECT_EQ(TPlugin::Get("HAUS"), nullptr);
    // Two sound scopes, each with only a type, so both register under the id "".
    TPlugin::_add(c);  // replaces the map entry, keeps both in the list
    EXPECT_EQ(TPlugin::Get("Haus"), c);
    EXPECT_EQ(TPlugin::Registry().plugins.size(), 3u);

    // Sound scopes register empty definitions under the empty id.
    WriteIni(dir / "s/s.ini", kHead, {{{"plugintyp", "sound"}}, {{"plugintyp", "sound"}}});
    std::string printed;
    ASSERT_EQ(TPlugin::_LoadINI(dir / "s/s.ini"), 2);
    // The second sound replaced the first in the map and is last in the list.
    auto sound = std::dynamic_pointer_cast<TSoundPlugin>(TPlugin::Get(""));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound, TPlugin::Registry().plugins.back());
    // The three added by hand plus the two sounds.
    EXPECT_EQ(TPlugin::Registry().plugins.size(), 5u);
}

TEST_F(TPluginLoad, GetPathAndFileName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
    };
    // Backslashes become slashes, the folder keeps its trailing slash, and a path without any
    // folder gives "".
    const Case cases[] = {
        {"data/plugins/a/b.ini", "data/plugins/a/", "b.ini"},
        {"data\\plugins\\a\\b.ini", "data/plugins/a/", "b.ini"},
        {"b.ini", "", "b.ini"},
        {"/b.ini", "/", "b.ini"},
        {"a/", "a/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPlugin::_GetPath(c.path), c.folder) << c.path;
        EXPECT_EQ(TPlugin::_GetFileName(c.path), c.file) << c.path;
    }
}

TEST_F(TPluginLoad, LinkCarsResolvesCarIdsAfterEveryFile)
{
    WritePng(dir / "p/house.png", 32, 16);
    WritePng(dir / "p/car.png", 128, 20);
    WritePng(dir / "p/road.png", 32 * 40, 16);
    IniKeys depot = Picture("depot");
    // The empty entry, "road" (a street, not a car) and the unknown "ghost" are all dropped; the
    // rest keep their listed order, bus before taxi.
    depot.push_back({"car ids", "bus;;taxi;road;ghost"});
    IniKeys lonely = Picture("lonely");
    IniKeys car1 = {{"plugintyp", "car"}, {"id", "taxi"}, {"images", "car.png"}};
    IniKeys car2 = {{"plugintyp", "car"}, {"id", "bus"}, {"images", "car.png"}};
    IniKeys road = {{"plugintyp", "street"}, {"id", "road"}, {"image", "road.png"}};
    // The building names cars of a file read after its own.
    WriteIni(dir / "p/a.ini", kHead, {depot, lonely});
    WriteIni(dir / "p/b.ini", kHead, {car1, car2, road});
    TPlugin::Load(dir / "p", TPlugin::LoadCallback());
    auto building = Registered<TPicturePlugin>("depot");
    ASSERT_NE(building, nullptr);
    // When a.ini was read, b.ini's cars were not registered yet, so nothing is linked until
    // LinkCars runs.
    EXPECT_TRUE(building->car.empty());
    TPlugin::LinkCars();
    ASSERT_EQ(building->car.size(), 2u);
    // Each entry is the `carVehicle` of the car plugin named in the list.
    EXPECT_EQ(building->car[0], Registered<TCarPlugin>("bus")->carVehicle);
    EXPECT_EQ(building->car[1], Registered<TCarPlugin>("taxi")->carVehicle);
    EXPECT_TRUE(Registered<TPicturePlugin>("lonely")->car.empty());
}

}  // namespace
