/*
 * Checks the built content pack with GoogleTest: the files listed in the manifest, the plugin .ini
 * files, the resident names, the map, the text field image and the generator's output. ReadPack
 * finds every .ini below the plugin folders and sends each scope by type to CheckPicture,
 * CheckStreet or CheckCar. These write their error lines and tallies into one Pack, and the tests
 * judge those tallies only after the whole pack is read. Each test that needs the pack calls
 * ReadPack itself, so no state passes from one test to another. The manifest test runs
 * LoadManifest, then CheckImage on each entry.
 */
#include <unistd.h>
// The content check: every file the programs load exists with the frame
// layout its loader expects, every plugin file is well formed and names
// images that fit, the map uses only known colours in a playable layout, and
// the generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Pixmap.h"
#include "platform/Text.h"
#include "tests/city/TempDir.h"
#include "tests/content/ContentManifest.h"

namespace {

// Folder of the built programs; manifest paths and data paths are joined onto it.
const std::string kBin = QV_BIN_DIR;
// Source tree, from which only the manifest text is read.
const std::string kSource = QV_SOURCE_DIR;

// Diamond of a 32 x 16 tile whose top row is oy.
bool InDiamond(int x, int y, int oy)
{
    // Tests the pixel's centre against |dx|/16 + |dy|/8 <= 1, scaled by 128. For example, x=16,
    // y=oy gives 0.5*8 + 7.5*16 = 124 (inside), while x=0, y=oy+8 gives 15.5*8 + 0.5*16 = 132
    // (outside), so the far left and right columns stay out.
    double dx = std::abs(x + 0.5 - 16.0), dy = std::abs(y - oy + 0.5 - 8.0);
    return dx * 8.0 + dy * 16.0 <= 128.0;
}

// Checks one image against a frame layout and pixel rules; "" when it fits.
std::string CheckImage(const ManifestEntry& e)
{
    std::string path = kBin + "/" + e.path;
    // A "file" entry skips all image checks, so its frame fields are never used.
    if (e.Has("file")) {
        auto bytes = platform::ReadWholeFile(path);
        return bytes && !bytes->empty() ? "" : "missing or empty";
    }
    auto img = platform::Pixmap::Load(path);
    if (!img) return "missing or not loadable";
    // A "*" size (-1) takes the image's own size, so a "*" width always yields exactly one frame.
    int fw = e.frameWidth < 0 ? img->Width() : e.frameWidth;
    int fh = e.frameHeight < 0 ? img->Height() : e.frameHeight;
    // The height is checked first, so an image of the wrong height reports only that, even if its
    // width is also off.
    if (img->Height() != fh) {
        return "height " + std::to_string(img->Height()) + ", expected " + std::to_string(fh);
    }
    // A frame width of 0 from the manifest fails here, before the division on the next line.
    if (fw <= 0 || img->Width() % fw != 0) return "width not a multiple of the frame width";
    int frames = img->Width() / fw;
    if (e.frames >= 0 && frames != e.frames) {
        return std::to_string(frames) + " frames, expected " + std::to_string(e.frames);
    }
    for (int y = 0; y < img->Height(); ++y) {
        for (int x = 0; x < img->Width(); ++x) {
            uint32_t p = img->ReadPixel(x, y);
            int a = platform::AlphaOf(p);
            auto at = [&]() { return " at " + std::to_string(x) + "," + std::to_string(y); };
            // Only pixels with some alpha count as magenta, so fully transparent magenta passes.
            // Each check returns at its first failing pixel, giving one reason per image.
            if (a > 0 && (p & 0xFFFFFFu) == 0xFF00FFu) return "visible magenta" + at();
            if (e.Has("solid") && a != 0 && a != 255) return "alpha " + std::to_string(a) + at();
            if (e.Has("opaque") && a != 255) return "transparent pixel" + at();
            if (e.Has("water") && a != 0 && (a < 128 || a > 254))
                return "water alpha " + std::to_string(a) + at();
            if (e.Has("nonblack") && (p & 0xFFFFFFu) == 0) return "black pixel" + at();
            // x % fw places each frame at its own x origin, and fh - 16 puts the diamond in the
            // bottom 16 rows. For a 48-high frame these are rows 32..47; a pixel there with alpha
            // under 128 is a hole.
            if (e.Has("fulldiamond") && InDiamond(x % fw, y, fh - 16) && a < 128)
                return "hole in the tile diamond" + at();
        }
    }
    return "";
}

// Collects .ini files at any depth, but only inside the subfolders of data/plugins; .ini files
// lying directly in data/plugins are not returned.
std::vector<std::string> PluginFiles()
{
    std::vector<std::string> out;
    // Recursive, so it is held in std::function and captures itself by reference.
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        auto entries = platform::ReadDir(dir);
        if (!entries) return;
        for (const auto& name : *entries) {
            std::string p = dir + "/" + name;
            if (platform::FileType(p) == platform::FILETYPE_DIR)
                walk(p);
            else if (p.size() > 4 && p.compare(p.size() - 4, 4, ".ini") == 0)
                out.push_back(p);
        }
    };
    auto top = platform::ReadDir(kBin + "/data/plugins");
    if (top) {
        for (const auto& name : *top) {
            std::string p = kBin + "/data/plugins/" + name;
            if (platform::FileType(p) == platform::FILETYPE_DIR) walk(p);
        }
    }
    return out;
}

// Keeps the trailing slash, so an image name can be appended directly; with no slash, rfind gives
// npos, npos + 1 is 0, and the result is empty.
std::string Folder(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

int Int(const std::string& s)
{
    return platform::TextToInt(s);
}

// Results of one ReadPack pass; errors gathers every problem as "where: what" so a single test
// failure lists them all.
struct Pack {
    std::vector<std::string> errors;
    // Ids from every file and scope share this set, so an id used twice is caught even across
    // files.
    std::set<std::string> ids;
    std::set<std::string> carIds;
    // Car references are only recorded here and resolved after the whole pack is read, since a
    // car's scope may come after the scope that names it.
    std::vector<std::pair<std::string, std::string>> carRefs;  // plugin id, car id
    std::map<int, int> streetsPerLevel;
    // Largest "max bridge length" among the streets of each level; the map test compares river
    // widths with it.
    std::map<int, int> maxBridgeByLevel;
    // Count of buildings per structure type and tech level. Ground and water tiles return before
    // being counted.
    std::map<std::string, std::map<int, int>> buildingsByKindLevel;
    // Indices into kServiceStems of services that some building offers with both a value and a
    // radius above zero.
    std::set<int> servicesProvided;
    std::set<int> smokeIds;
};

void Err(Pack& pk, const std::string& where, const std::string& what)
{
    pk.errors.push_back(where + ": " + what);
}

// Loads an image named by a plugin and checks its frame layout.
platform::PixmapPtr Frames(Pack& pk, const std::string& where, const std::string& path, int fw,
                           int fh, int frames)
{
    // Returns nullptr only when the image does not load; a size or magenta error still returns the
    // image.
    auto img = platform::Pixmap::Load(path);
    if (!img) {
        Err(pk, where, "image " + path + " does not load");
        return nullptr;
    }
    // A frames or height argument of 0 or less skips that dimension's check, as the -1 heights for
    // traffic lights and bridges do.
    if (frames > 0 && img->Width() != fw * frames)
        Err(pk, where,
            path + " is " + std::to_string(img->Width()) + " wide, expected " +
                std::to_string(fw * frames));
    if (fh > 0 && img->Height() != fh)
        Err(pk, where,
            path + " is " + std::to_string(img->Height()) + " high, expected " +
                std::to_string(fh));
    // Stops at the first magenta pixel, so each image reports magenta at most once.
    for (int y = 0; y < img->Height(); ++y)
        for (int x = 0; x < img->Width(); ++x) {
            uint32_t p = img->ReadPixel(x, y);
            if (platform::AlphaOf(p) && (p & 0xFFFFFFu) == 0xFF00FFu) {
                Err(pk, where, path + " shows magenta");
                return img;
            }
        }
    return img;
}

// The position in this list is the service number stored in Pack::servicesProvided, so reordering
// changes which index the tech-level test expects for each name.
const std::vector<std::string> kServiceStems = {"water",    "energy",    "medic",       "religion",
                                                "sport",    "police",    "firebrigade", "culture",
                                                "freetime", "education", "radio",       "tv"};

// Checks one picture scope: type, footprint, frames, alpha rules, and then either tile rules or
// building rules. It also adds to the pack's building, service, smoke and car tallies.
void CheckPicture(Pack& pk, const TPluginReader& r, int k, const std::string& file)
{
    std::string id = r.getID(k, 0);
    std::string where = file + " scope " + std::to_string(k) + " (" + id + ")";
    std::string dir = Folder(file);
    std::string kind = platform::ToLowerLatin1(r.GetStructureTyp(k));
    static const std::set<std::string> kinds = {"ground",
                                                "water",
                                                "residentalbuilding",
                                                "commercialbuilding",
                                                "industrialbuilding",
                                                "publicbuilding",
                                                "publicpark",
                                                "award"};
    if (!kinds.count(kind)) Err(pk, where, "unknown structure type \"" + kind + "\"");
    int sx = Int(r.getSizeX(k, 0)), sy = Int(r.getSizeY(k, 0));
    if (sx < 1 || sy < 1) Err(pk, where, "footprint missing");
    // A missing or zero frame count counts as one frame, which also keeps the division below safe.
    int frames = std::max(1, Int(r.GetAnimFrames(k)));
    std::string pic = r.getPicture(k, 0);
    auto img = platform::Pixmap::Load(dir + pic);
    if (!img) {
        Err(pk, where, "picture1 " + pic + " does not load");
        return;
    }
    if (img->Width() % frames) Err(pk, where, "picture width not a multiple of the frames");
    int fw = img->Width() / frames, fh = img->Height();
    bool tile = kind == "ground" || kind == "water";
    // Each failure sets y to the height and breaks out of the x loop, which ends both loops, so a
    // picture reports at most one pixel error.
    for (int y = 0; y < img->Height(); ++y)
        for (int x = 0; x < img->Width(); ++x) {
            uint32_t p = img->ReadPixel(x, y);
            int a = platform::AlphaOf(p);
            if (a && (p & 0xFFFFFFu) == 0xFF00FFu) {
                Err(pk, where, "visible magenta");
                y = img->Height();
                break;
            }
            // Water pictures may be partly transparent from 128 to 254; every other kind must be
            // fully transparent or fully opaque.
            bool alphaOk =
                kind == "water" ? (a == 0 || (a >= 128 && a <= 254)) : (a == 0 || a == 255);
            if (!alphaOk) {
                Err(pk, where, "alpha " + std::to_string(a) + " in " + pic);
                y = img->Height();
                break;
            }
            // Tiles are 32 x 16, so their diamond starts at row 0. Only alpha 0 counts as a hole
            // here, unlike the manifest's threshold of 128.
            if (tile && InDiamond(x, y, 0) && a == 0) {
                Err(pk, where, "hole in the tile diamond of " + pic);
                y = img->Height();
                break;
            }
        }
    if (tile) {
        if (fw != 32 || fh != 16) Err(pk, where, "a tile must be 32 x 16");
        // Pictures 1 and 2 are optional edge images, each a single 32 x 48 frame.
        for (int e = 1; e <= 2; ++e) {
            std::string edge = r.getPicture(k, e);
            if (!edge.empty()) Frames(pk, where, dir + edge, 32, 48, 1);
        }
        return;
    }
    // Buildings: the footprint diamond spans the frame's width at its bottom.
    if (fw != (sx + sy) * 16)
        Err(pk, where, "frame width " + std::to_string(fw) + " does not fit the footprint");
    int height = Int(r.getHeight(k));
    // Example: height 3 with sy 2 needs 3*16 + 2*8 = 64 <= fh + 8, so the frame must be at least
    // 56 high.
    if (height < 1 || height * 16 + sy * 8 > fh + 8)
        Err(pk, where, "\"height\" " + std::to_string(height) + " does not fit the picture");
    int level = Int(r.GetTechLevel(k));
    if (level < 1 || level > 5) Err(pk, where, "tech level outside 1..5");
    if (Int(r.GetPrice(k)) <= 0) Err(pk, where, "no price");
    // Counted even when the level is out of range, under that out-of-range level.
    pk.buildingsByKindLevel[kind][level] += 1;
    std::string worker = r.GetField("worker pic", k, "");
    if (!worker.empty() && !platform::Pixmap::Load(dir + worker))
        Err(pk, where, "worker pic " + worker + " does not load");
    int deco = Int(r.GetDecoFrames(k));
    if (deco > 0) {
        // A building-specific deco_<picture> is tried first, then the folder's shared deco.png;
        // either must hold deco frames of the building's frame width.
        auto d = platform::Pixmap::Load(dir + "deco_" + pic);
        if (!d) d = platform::Pixmap::Load(dir + "deco.png");
        if (!d || d->Width() != fw * deco) Err(pk, where, "decoration frames missing");
    }
    for (size_t i = 0; i < kServiceStems.size(); ++i) {
        if (Int(r.GetField(kServiceStems[i] + " value", k, "")) > 0 &&
            Int(r.GetField(kServiceStems[i] + " radius", k, "")) > 0)
            pk.servicesProvided.insert(int(i));
    }
    // Empty and negative entries are skipped; the remaining ids must each have a smoke image, as
    // checked later.
    auto ids = platform::Split(r.GetSmokeHandlerId(k), ";");
    for (const auto& s : ids)
        if (!s.empty() && Int(s) >= 0) pk.smokeIds.insert(Int(s));
    for (const auto& c : platform::Split(r.GetField("car ids", k, ""), ";"))
        if (!c.empty()) pk.carRefs.push_back({id, c});
    if (r.GetField("construction time", k, "").empty()) Err(pk, where, "no construction time");
}

// Checks one street scope: its 40-frame 32 x 16 image, optional 4-frame traffic lights, bridge
// images with matching names and heights, and a positive speed and price.
void CheckStreet(Pack& pk, const TPluginReader& r, int k, const std::string& file)
{
    std::string where = file + " scope " + std::to_string(k) + " (" + r.GetField("id", k, "") + ")";
    std::string dir = Folder(file);
    // A missing level reads as street level 0.
    int level = Int(r.GetField("level", k, "0"));
    if (level < 0 || level > 4) Err(pk, where, "street level outside 0..4");
    pk.streetsPerLevel[level] += 1;
    Frames(pk, where, dir + r.GetField("image", k, ""), 32, 16, 40);
    std::string lights = r.GetField("trafficlights", k, "");
    if (!lights.empty()) Frames(pk, where, dir + lights, 32, -1, 4);
    auto images = platform::Split(r.GetField("bridge images", k, ""), ";");
    auto names = platform::Split(r.GetField("bridge names", k, ""), ";");
    auto heights = platform::Split(r.GetField("bridge heights", k, ""), ";");
    int count = 0;
    for (const auto& b : images) {
        if (b.empty()) continue;
        ++count;
        Frames(pk, where, dir + b, 32, -1, 19);
    }
    if (count == 0) Err(pk, where, "no bridge");
    // Empty bridge image entries are not counted, but names and heights are compared by their raw
    // split counts.
    if (int(names.size()) != count || int(heights.size()) != count)
        Err(pk, where, "bridge names and heights do not match the bridge images");
    int maxLen = Int(r.GetField("max bridge length", k, ""));
    if (maxLen < 1) Err(pk, where, "no bridge length");
    // The map's operator[] starts each level at 0, so the stored value never drops below 0.
    pk.maxBridgeByLevel[level] = std::max(pk.maxBridgeByLevel[level], maxLen);
    if (platform::TextToDouble(r.GetField("car speed", k, "")) <= 0)
        Err(pk, where, "cars would not move");
    if (platform::TextToDouble(r.GetField("price", k, "")) <= 0) Err(pk, where, "no price");
}

// Records the car's id before any check, so even a car with errors satisfies references to it.
void CheckCar(Pack& pk, const TPluginReader& r, int k, const std::string& file)
{
    std::string id = r.GetField("id", k, "");
    std::string where = file + " scope " + std::to_string(k) + " (" + id + ")";
    pk.carIds.insert(id);
    int count = 0;
    for (const auto& c : platform::Split(r.GetField("images", k, ""), ";")) {
        if (c.empty()) continue;
        ++count;
        Frames(pk, where, Folder(file) + c, 32, 24, 4);
    }
    if (count == 0) Err(pk, where, "no car picture");
    bool anyLevel = false;
    // With no "levels" field, the default list contains 1..5 and passes; the car fails only if
    // none of its levels is in 1..5.
    for (const auto& l : platform::Split(r.GetField("levels", k, "1;2;3;4;5;6"), ";"))
        anyLevel = anyLevel || (Int(l) >= 1 && Int(l) <= 5);
    if (!anyLevel) Err(pk, where, "drives for no tech level");
}

// Reads every plugin file, checks its raw bytes, then checks each of its scopes; scopes are
// numbered from 1 to CountScopes().
Pack ReadPack()
{
    Pack pk;
    for (const std::string& file : PluginFiles()) {
        auto bytes = platform::ReadWholeFile(file);
        if (!bytes) {
            Err(pk, file, "unreadable");
            continue;
        }
        // Stored as ISO 8859-1 with CR LF line ends.
        for (size_t i = 0; i < bytes->size(); ++i) {
            // An LF at byte 0, or one not preceded by CR, is a bare line end. The scan stops at
            // the first problem of either kind, so a file reports at most one encoding error.
            if ((*bytes)[i] == '\n' && (i == 0 || (*bytes)[i - 1] != '\r')) {
                Err(pk, file, "line without CR LF");
                break;
            }
            // A 0xC3 byte is taken as a sign of UTF-8 text.
            if (static_cast<unsigned char>((*bytes)[i]) == 0xC3) {
                Err(pk, file, "looks like UTF-8, not ISO 8859-1");
                break;
            }
        }
        auto r = TPluginReader::read(file);
        if (!r) {
            Err(pk, file, "the plugin reader cannot open it");
            continue;
        }
        if (r->GetTitle().empty()) Err(pk, file, "no title");
        int n = r->CountScopes();
        if (n < 1) Err(pk, file, "no scopes or broken markers");
        for (int k = 1; k <= n; ++k) {
            std::string typ = r->GetPluginTyp(k);
            // Picture scopes take their id from getID; street and car scopes take it from their
            // "id" field.
            std::string id = typ == "picture" ? r->getID(k, 0) : r->GetField("id", k, "");
            if (id.empty() || !pk.ids.insert(id).second)
                Err(pk, file, "scope " + std::to_string(k) + ": id empty or used twice: " + id);
            if (typ == "picture")
                CheckPicture(pk, *r, k, file);
            else if (typ == "street")
                CheckStreet(pk, *r, k, file);
            else if (typ == "car")
                CheckCar(pk, *r, k, file);
            else
                Err(pk, file, "scope " + std::to_string(k) + ": unknown plugin type " + typ);
        }
    }
    return pk;
}

// Indents each entry by two spaces and puts it on its own line, for a failure message.
std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& e : v) s += "  " + e + "\n";
    return s;
}

TEST(ContentPack, EveryManifestFileLoadsWithTheExpectedFrames)
{
    std::string error;
    // Any malformed manifest line fails the test before any image is checked.
    auto entries = LoadManifest(kSource + "/tests/content/manifest.txt", &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(entries.empty());
    std::vector<std::string> failures;
    for (const auto& e : entries) {
        std::string why = CheckImage(e);
        if (!why.empty()) failures.push_back(e.path + ": " + why);
    }
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(ContentPack, ManifestParserReportsBadLines)
{
    const TempDir dir;
    const std::string path = dir / "manifest_bad.txt";
    {
        std::ofstream f(path);
        f << "# comment\n\na.png 32 16 4 solid water\nb.png * * *\nc.png 32\nd.png x 1 1\n";
    }
    std::string error;
    auto entries = LoadManifest(path, &error);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].frameWidth, 32);
    EXPECT_TRUE(entries[0].Has("water"));
    EXPECT_EQ(entries[1].frames, -1);
    EXPECT_NE(error.find("line 5"), std::string::npos) << error;
    EXPECT_NE(error.find("line 6"), std::string::npos) << error;
}

TEST(ContentPack, PluginFilesAreWellFormedAndTheirImagesFit)
{
    Pack pk = ReadPack();
    EXPECT_TRUE(pk.errors.empty()) << Join(pk.errors);
    EXPECT_GE(pk.ids.size(), 20u) << "the pack looks incomplete";
    // Resolved here rather than in CheckPicture, because the car list is complete only after
    // ReadPack.
    for (const auto& [plugin, car] : pk.carRefs)
        EXPECT_TRUE(pk.carIds.count(car)) << plugin << " names the unknown car " << car;
    for (int id : pk.smokeIds) {
        char name[64];
        // Id 3 becomes smoke_03.png, which must hold 8 frames of 32 x 32.
        std::snprintf(name, sizeof name, "/data/gfx/felder/smoke_%02d.png", id);
        auto img = platform::Pixmap::Load(kBin + name);
        EXPECT_TRUE(img && img->Width() == 8 * 32 && img->Height() == 32) << name;
    }
}

TEST(ContentPack, EveryTechLevelHasHomesShopsAndIndustryAndEveryServiceIsOffered)
{
    Pack pk = ReadPack();
    for (const char* kind : {"residentalbuilding", "commercialbuilding", "industrialbuilding"})
        for (int level = 1; level <= 5; ++level)
            EXPECT_GE(pk.buildingsByKindLevel[kind][level], 2) << kind << " level " << level;
    // size() counts distinct tech levels, not buildings, so this asks for parks and awards on at
    // least two levels.
    for (const char* kind : {"publicpark", "award"})
        EXPECT_GE(pk.buildingsByKindLevel[kind].size(), 2u) << kind;
    // 12 is the length of kServiceStems, so every service stem must be offered somewhere.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(pk.servicesProvided.count(i)) << "nobody offers " << kServiceStems[i];
    EXPECT_FALSE(pk.smokeIds.empty()) << "no factory smokes";
}

// Resident names: ISO 8859-1 text, one name or several per line, some weighted.
TEST(ContentPack, NamesFileHoldsGermanSurnames)
{
    auto bytes = platform::ReadWholeFile(kBin + "/data/names/name.dat");
    ASSERT_TRUE(bytes);
    // The file is converted from ISO 8859-1 first, so the UTF-8 search on ü below only succeeds if
    // the raw bytes were ISO 8859-1.
    std::string text = platform::Latin1ToUtf8(*bytes);
    auto lines = platform::Split(text, "\n");
    int names = 0, weighted = 0;
    bool umlaut = false;
    for (auto line : lines) {
        line = platform::Trim(line);
        if (line.empty()) continue;
        ++names;
        // A weighted line ends in "(n)" with n at least 1.
        auto open = line.find('(');
        if (open != std::string::npos) {
            ++weighted;
            EXPECT_GE(platform::TextToInt(line.substr(open + 1)), 1) << line;
            EXPECT_EQ(line.back(), ')') << line;
        }
        umlaut = umlaut || line.find("\xc3\xbc") != std::string::npos;  // ü
    }
    EXPECT_GE(names, 200);
    EXPECT_GE(weighted, 10);
    EXPECT_TRUE(umlaut) << "umlauts missing: not read as ISO 8859-1?";
    // Checked on the raw bytes, not the converted text, which contains 0xC3 for every umlaut.
    EXPECT_EQ(bytes->find("\xc3"), std::string::npos) << "stored as UTF-8";
}

TEST(ContentPack, EveryStreetLevelHasAStreetAndCarsDrive)
{
    Pack pk = ReadPack();
    // Reads through operator[], so a level with no street gives 0 and fails.
    for (int level = 0; level <= 4; ++level)
        EXPECT_GE(pk.streetsPerLevel[level], 1) << "street level " << level;
    EXPECT_GE(pk.carIds.size(), 5u);
}

// The map image: known colours only, roads on land, connected, and every
// road that ends at the river can be bridged by its street.
TEST(ContentPack, MapIsPlayable)
{
    auto map = platform::Pixmap::Load(kBin + "/data/maps/128/001r.png");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Width(), 128);
    ASSERT_EQ(map->Height(), 128);
    Pack pk = ReadPack();
    auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= 128 || y >= 128) return 0;
        // The row is flipped, so y = 0 is the image's bottom row. Points outside the map read as
        // 0, which is neither water nor road, so edges count as land.
        return map->ReadPixel(x, 127 - y) & 0xFFFFFFu;
    };
    auto water = [&](int x, int y) { return at(x, y) == 0x008080u || at(x, y) == 0x000080u; };
    auto road = [&](int x, int y) { return at(x, y) == 0x282828u || at(x, y) == 0x636363u; };
    std::map<uint32_t, int> count;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) count[at(x, y)]++;
    for (uint32_t c :
         {0x008080u, 0x000080u, 0x004000u, 0x005000u, 0x006000u, 0x007000u, 0x282828u, 0x636363u})
        EXPECT_GT(count[c], 0) << std::hex << "colour " << c << " missing";
    // The four neighbours: down, right, up and left in the flipped coordinates.
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            if (!road(x, y)) continue;
            int links = 0;
            for (int d = 0; d < 4; ++d) links += road(x + dx[d], y + dy[d]);
            EXPECT_GT(links, 0) << "lonely road tile " << x << "," << y;
            if (links != 1) continue;
            // A dead end: look ahead for the river and measure the crossing.
            for (int d = 0; d < 4; ++d) {
                // The one road neighbour lies behind, so the test looks ahead in direction d, away
                // from it.
                if (!road(x - dx[d], y - dy[d])) continue;
                // Up to three non-water tiles are skipped before the river (k stops at 4), and
                // then the contiguous water is counted. Example: land at k=1, water at k=2..6
                // gives run 5.
                int run = 0, k = 1;
                while (k < 4 && !water(x + dx[d] * k, y + dy[d] * k)) ++k;
                while (water(x + dx[d] * (k + run), y + dy[d] * (k + run))) ++run;
                // Dark road is street level 0; the other road colour is treated as level 1.
                int level = at(x, y) == 0x282828u ? 0 : 1;
                // Runs of 20 or more are not checked. With run 5, the level needs a max bridge
                // length of at least 4; a level with no street reads 0 and allows a run of only 1.
                if (run > 0 && run < 20) {
                    EXPECT_LE(run, pk.maxBridgeByLevel[level] + 1)
                        << "river too wide to bridge at " << x << "," << y;
                }
            }
        }
}

// Relative luminance of a pixel's colour, 0 (black) to 1 (white).
double Luminance(uint32_t p)
{
    // Linearises a 0..255 channel; the three weights add up to 1, so white gives 1 and black gives
    // 0.
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(platform::RedOf(p)) + 0.7152 * channel(platform::GreenOf(p)) +
           0.0722 * channel(platform::BlueOf(p));
}

TEST(ContentPack, TheTextEntryFieldShowsItsWhiteTextAndCursor)
{
    // The entry writes its text in white over a dark shadow and blinks a white
    // cursor: where they stand, the field must be dark enough to read them.
    auto field = platform::Pixmap::Load(kBin + "/data/gfx/gui/textfield.png");
    ASSERT_TRUE(field);
    ASSERT_EQ(field->Width(), 240);
    ASSERT_EQ(field->Height(), 40);
    // 21 is the largest possible value, 1.05 / 0.05 for a black pixel, so any pixel in the field
    // lowers it.
    double worst = 21;
    for (int y = 10; y < 30; ++y) {
        for (int x = 20; x < 220; ++x) {
            const uint32_t p = field->ReadPixel(x, y);
            ASSERT_EQ(platform::AlphaOf(p), 255) << x << ", " << y;
            // Contrast of white text (luminance 1) against this pixel, (1 + 0.05) / (L + 0.05);
            // the loop keeps the lowest over the 200 x 20 area.
            worst = std::min(worst, 1.05 / (Luminance(p) + 0.05));
        }
    }
    EXPECT_GE(worst, 4.5) << "contrast of white text against the field";
}

TEST(ContentPack, GeneratorWritesTheSameBytesEveryRun)
{
    // Unique per process: several builds may run their tests at once.
    std::string out = ::testing::TempDir() + "/contentgen_again_" + std::to_string(getpid());
    // Clears anything left over from an earlier process that had the same pid.
    std::filesystem::remove_all(out);
    // Quotes both paths so that spaces in them do not split the command.
    std::string cmd = std::string("\"") + QV_CONTENTGEN + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int files = 0;
    // Only files the fresh run wrote are compared; a file present in the built data folder but not
    // written now is not noticed.
    for (const auto& f : std::filesystem::recursive_directory_iterator(out)) {
        if (!f.is_regular_file()) continue;
        std::string rel = std::filesystem::relative(f.path(), out).string();
        auto fresh = platform::ReadWholeFile(f.path().string());
        // The generator's output folder is taken to mirror kBin/data, so the relative path finds
        // the built twin.
        auto built = platform::ReadWholeFile(kBin + "/data/" + rel);
        ASSERT_TRUE(fresh && built) << rel;
        EXPECT_TRUE(*fresh == *built) << rel << " differs between two runs";
        ++files;
    }
    // Guards against a run that wrote almost nothing and so passes the comparison trivially.
    EXPECT_GT(files, 50);
    std::filesystem::remove_all(out);
}

}  // namespace
