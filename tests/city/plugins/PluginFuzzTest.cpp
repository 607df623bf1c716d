/*
 * Fuzzes the plugin loader with 3000 generated INI files. About a tenth are random bytes, a tenth
 * are valid files built from a few scope kinds, and the rest are valid files changed by random
 * edits. Each file is written under its own name, loaded through TPlugin::_LoadINI and removed.
 * After each load, CheckRegistries asserts what every registered definition must hold. A
 * fixed-seed mt19937 drives all generation, so a failing run repeats exactly, and the failure
 * message prints the file's text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "tests/city/PluginFixture.h"
#include "tests/city/plugins/LoaderKeys.h"

namespace {

// Values paired with loader keys in Mutate: empty text, integer edges, numbers past 32 bits, "$"
// hexadecimal and "%" binary forms, non-finite and decimal numbers, type names, image names
// written by the test or not, lists with empty items, paths, non-ASCII text and blanks.
const char* const kValues[] = {"",
                               "0",
                               "1",
                               "2",
                               "4",
                               "-1",
                               "99",
                               "100",
                               "255",
                               "256",
                               "300",
                               "2147483647",
                               "-2147483648",
                               "99999999999999999999",
                               "$FFFFFFFF",
                               "%1010",
                               "nan",
                               "inf",
                               "-inf",
                               "1e309",
                               "0.5",
                               " 3",
                               "picture",
                               "sound",
                               "street",
                               "car",
                               "Picture",
                               "ground",
                               "water",
                               "residentalbuilding",
                               "commercialbuilding",
                               "industrialbuilding",
                               "publicbuilding",
                               "publicpark",
                               "award",
                               "pic.png",
                               "road.png",
                               "car.png",
                               "bridge.png",
                               "lights.png",
                               "missing.png",
                               "pic.png;car.png",
                               ";;;",
                               "road;award",
                               "1;2;3;4;5;6",
                               "a;;b",
                               ".",
                               "..",
                               "/",
                               "../",
                               "/dev/zero",
                               "sub",
                               "ÄÖÜß",
                               "\t",
                               "x"};

// n must not be zero, or the modulo divides by zero.
std::string Pick(std::mt19937& rng, const char* const* list, size_t n)
{
    return list[rng() % n];
}

// A valid plugin file with a few scopes of every kind.
std::string ValidFile(std::mt19937& rng)
{
    std::vector<IniKeys> scopes;
    // One to four scopes.
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) {
        // Only 50 ids, so the same id often recurs within one file and across files.
        const std::string id = "id" + std::to_string(rng() % 50);
        switch (rng() % 4) {
            case 0:
                // The 8-pixel-wide pic.png split into 2 anim frames gives 4 pixels a frame; the
                // smoke list holds an empty item between its two ids.
                scopes.push_back({{"plugintyp", "picture"},
                                  {"structuretyp", rng() % 2 ? "ground" : "residentalbuilding"},
                                  {"id1", id},
                                  {"picture1", "pic.png"},
                                  {"picture2", "pic.png"},
                                  {"Size-x1", "1"},
                                  {"Size-y1", "1"},
                                  {"anim frames", "2"},
                                  {"deco frames", "1"},
                                  {"car ids", "id1;id2"},
                                  {"smoke handler id", "1;;2"}});
                break;
            case 1:
                scopes.push_back({{"plugintyp", "street"},
                                  {"id", id},
                                  {"image", "road.png"},
                                  {"bridge images", "bridge.png"},
                                  {"trafficlights", "lights.png"},
                                  {"level", std::to_string(rng() % 3)}});
                break;
            case 2:
                scopes.push_back({{"plugintyp", "car"}, {"id", id}, {"images", "car.png"}});
                break;
            default:
                // A sound scope carries only its type.
                scopes.push_back({{"plugintyp", "sound"}});
        }
    }
    return IniText({{"title", "Fuzz"}}, scopes);
}

std::string Mutate(std::mt19937& rng, std::string text)
{
    // One to eight edits, each applied to the text the last one left.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // The range includes text.size(), so an insert can append at the end.
        const size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 9) {
            case 0:  // flip a byte
                if (!text.empty()) text[rng() % text.size()] = static_cast<char>(rng() & 255);
                break;
            case 1:  // delete a run
                // std::string::erase clamps a count past the end, so a run near the end only
                // truncates.
                if (!text.empty()) text.erase(rng() % text.size(), rng() % 16);
                break;
            case 2:  // a scope marker
                // One marker at a time, so scopes are often left unbalanced.
                text.insert(pos, rng() % 2 ? "\n>\n" : "\n<\n");
                break;
            case 3:  // a key with a value
                text.insert(pos, "\n- " + Pick(rng, kLoaderKeys, std::size(kLoaderKeys)) + "\n" +
                                     Pick(rng, kValues, std::size(kValues)) + "\n");
                break;
            case 4:  // a line break or zero byte
                text.insert(pos, 1, rng() % 2 ? '\n' : '\0');
                break;
            case 5:  // duplicate a slice
                if (!text.empty()) {
                    const size_t from = rng() % text.size();
                    // substr copies the slice before the insert, so inserting part of the text
                    // into itself is well defined; a count past the end is clamped.
                    text.insert(pos, text.substr(from, rng() % 64));
                }
                break;
            case 6:  // carriage returns
                text.insert(pos, "\r");
                break;
            case 7:  // a long value
                text.insert(pos, "\n- " + Pick(rng, kLoaderKeys, std::size(kLoaderKeys)) + "\n" +
                                     std::string(rng() % 3000, rng() % 2 ? ';' : 'x') + "\n");
                break;
            default:  // truncate
                // pos was drawn before this edit, so it never exceeds the current size.
                text.resize(pos);
        }
    }
    return text;
}

std::string RandomBytes(std::mt19937& rng)
{
    std::string text(rng() % 300, '\0');
    for (char& c : text) {
        const unsigned r = rng() % 10;
        // r of 0 or 1 gives a line feed (20%); 2, 3 and 4 give '>', '<' and '-' (10% each); the
        // rest are random bytes. This biases the output toward the format's structural characters.
        c = r < 2 ? '\n' : r < 3 ? '>' : r < 4 ? '<' : r < 5 ? '-' : static_cast<char>(rng() & 255);
    }
    return text;
}

// What every registered definition must hold however broken its file was.
void CheckRegistries()
{
    const TPluginRegistry& r = TPlugin::Registry();
    for (const auto& [id, plugin] : r.pluginMap) {
        // Each map entry must be keyed by its own plugin's id and must also appear in the plugins
        // list.
        ASSERT_EQ(plugin->id, id);
        ASSERT_NE(std::find(r.plugins.begin(), r.plugins.end(), plugin), r.plugins.end());
    }
    for (const auto& plugin : r.plugins) {
        if (auto p = std::dynamic_pointer_cast<TPicturePlugin>(plugin)) {
            ASSERT_NE(p->picture[0], nullptr);
            ASSERT_GE(p->animframes, 1);
            // The first picture must be split into exactly animframes frames.
            ASSERT_EQ(p->picture[0]->Frames(), p->animframes);
            ASSERT_GE(p->picture[0]->Width(), 1);
            ASSERT_TRUE(p->techlevel >= 1 && p->techlevel <= 5);
            ASSERT_FALSE(p->constructionTime < 0);
            ASSERT_TRUE(p->animspeed > 0 && p->decoanimspeed > 0);
            ASSERT_NE(p->influenceMask, nullptr);
            ASSERT_NE(p->defaultInfluenceMask, nullptr);
        } else if (auto s = std::dynamic_pointer_cast<TStreetPlugin>(plugin)) {
            ASSERT_NE(s->image, nullptr);
            // With tileWidth 4, road.png is 160 pixels wide, so it splits into 40 frames.
            ASSERT_EQ(s->image->Frames(), 40);
            ASSERT_LT(s->level, TStreetState::levels);
            ASSERT_NE(s->street, nullptr);
            // The bridge names, images and heights are parallel lists.
            ASSERT_EQ(s->bridgeNames.size(), s->bridgeImages.size());
            ASSERT_EQ(s->bridgeHeights.size(), s->bridgeImages.size());
            ASSERT_LE(s->noiseValue, 100);
        } else if (auto c = std::dynamic_pointer_cast<TCarPlugin>(plugin)) {
            ASSERT_FALSE(c->image.empty());
            ASSERT_NE(c->carVehicle, nullptr);
        }
    }
    // Each street must appear in exactly one level list, so the per-level sizes sum to the total.
    size_t byLevel = 0;
    for (const auto& level : TStreet::State().streetsByLevel) byLevel += level.size();
    ASSERT_EQ(byLevel, TStreet::State().streets.size());
}

class PluginFuzz : public PluginTest {};

TEST_F(PluginFuzz, RandomAndMutatedFilesLoadWithoutHarm)
{
    // Tiny tiles keep the images small, so the time goes to the loaders.
    Config().tileWidth = 4;
    // A 4-by-2 tile keeps every image small.
    Config().tileHeight = 2;
    WritePng(dir / "f/pic.png", 8, 6);
    // road.png is 40 tiles wide and bridge.png is 19 tiles wide.
    WritePng(dir / "f/road.png", 4 * 40, 2);
    WritePng(dir / "f/bridge.png", 4 * 19, 5);
    WritePng(dir / "f/lights.png", 16, 3);
    WritePng(dir / "f/car.png", 16, 3);
    // Gives the value "sub" an existing directory to name.
    WriteBytes(dir / "f/sub/keep.txt", "x");

    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    const std::string before = platform::CurrentDir();
    std::mt19937 rng(0x5eed2026u);
    int scopes = 0, files = 0;
    // Keeps the loader's messages out of the test log; they are checked at the end.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3000; ++i) {
        // Every hundred files the cars are linked, then all state is reset so the registries stay
        // small. The tile size is set again after each reset, as at the start.
        if (i % 100 == 0) {
            TPlugin::LinkCars();
            ResetAll();
            Config().tileWidth = 4;
            Config().tileHeight = 2;
        }
        // kind 0 (10%) gives random bytes, kind 1 (10%) a valid file, and the other 80% a mutated
        // valid file.
        const unsigned kind = rng() % 10;
        const std::string text = kind == 0   ? RandomBytes(rng)
                                 : kind == 1 ? ValidFile(rng)
                                             : Mutate(rng, ValidFile(rng));
        // A new file each time: rewriting one in place makes the file
        // system flush it, which costs more than the loading.
        const std::string name = "f/plugin" + std::to_string(i) + ".ini";
        WriteBytes(dir / name, text);
        // n counts the scopes loaded; a file counts as reaching the loaders when n is positive.
        const int n = TPlugin::_LoadINI(name);
        std::filesystem::remove(dir / name);
        if (n > 0) {
            scopes += n;
            ++files;
        }
        ASSERT_EQ(platform::CurrentDir(), before) << "file " << i;
        CheckRegistries();
        // An ASSERT inside CheckRegistries only returns from that helper, so the failure is
        // detected here. Capture is ended first so the failing file's text appears in the report.
        if (HasFatalFailure()) {
            testing::internal::GetCapturedStdout();
            FAIL() << "file " << i << ":\n" << text;
        }
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // The corpus must reach the loaders, not only the reader's rejections.
    EXPECT_GT(files, 1000);
    EXPECT_GT(scopes, 2000);
    EXPECT_NE(printed.find("Fehler beim Einlesen des Plugins: f/plugin"), std::string::npos);
}

}  // namespace
