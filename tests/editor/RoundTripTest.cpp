/*
 * Checks that the plugin editor reads and writes the game's plugin files without changing what the
 * game makes of them. ShippedPlugins lists the shipped .ini files, and OpenAndSave opens one on a
 * fresh editor page and saves it under another path. LoadedByTheGame runs the game's own loader
 * over a folder, and Registered renders the registry as one text line per plugin, so two loads can
 * be compared as plain strings. The fixture starts an editor on the shipped parameter definition
 * before each test and drops it afterwards. Because a load fills the global registry, a second
 * load in the same test follows ResetAll.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <type_traits>

#include "city/config/TConfig.h"
#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Image.h"
#include "tests/city/PluginFixture.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/GameKeys.h"

namespace fs = std::filesystem;

namespace {

// Every shipped plugin, image and configuration file is taken from this build-time folder.
const std::string kBin = QV_BIN_DIR;

// Every plugin file the game ships, as the program folder holds them.
std::vector<std::string> ShippedPlugins()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kBin + "/data/plugins"))
        if (entry.is_regular_file() && entry.path().extension() == ".ini")
            files.push_back(entry.path().string());
    // Directory iteration order is unspecified, so sorting keeps the order of files, and of any
    // failures, the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

template <class T>
std::string Join(const T& items)
{
    std::ostringstream out;
    for (const auto& item : items) {
        // decay_t strips the const reference from the element type so is_arithmetic sees the bare
        // type. Unary plus promotes char-sized numbers to int, so a uint8_t 7 prints as "7,"
        // rather than as the byte 0x07.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(item)>>)
            out << +item << ",";
        else
            out << item << ",";
    }
    return out.str();
}

// What the game made of every registered plugin, field by field.
std::string Registered()
{
    std::ostringstream out;
    // Plugins are printed in registry order with the id first, so two loads compare equal only if
    // they register the same plugins in the same order.
    for (const auto& plugin : TPlugin::Registry().plugins) {
        out << plugin->id << " ";
        if (auto p = std::dynamic_pointer_cast<TPicturePlugin>(plugin)) {
            // Fields are separated by "|" and vectors end in Join's commas. For images only their
            // presence prints, as 0 or 1, so a lost image shows up but a different image does not.
            // influences and its neededInfluenceValue are dereferenced, so every picture plugin
            // must have them.
            out << "picture " << p->structuretyp << "|" << p->Name << "|" << p->techlevel << "|"
                << p->price << "|" << p->alimony << "|" << p->Height << "|" << p->population << "|"
                << p->workername << "|" << p->maxcars << "|" << p->animframes << "|" << p->animspeed
                << "|" << p->decoanimframes << "|" << p->decoanimspeed << "|" << p->airpollution
                << "|" << p->waterpollution << "|" << p->radiuspollution << "|"
                << Join(p->smokehandlerid) << Join(p->smokehandlerx) << Join(p->smokehandlery)
                << Join(p->smokehandlergeschw) << "|" << p->noroadneeded << "|" << p->decoframes
                << "|" << Join(p->_id) << Join(p->SizeX) << Join(p->SizeY) << "|"
                << Join(p->influences->influenceValue) << Join(p->influences->influenceRadius)
                << Join(*p->influences->neededInfluenceValue) << "|" << p->constructionTime << "|"
                << Join(p->carIds) << p->car.size() << "|" << (p->workerpic != nullptr)
                << (p->deco != nullptr) << (p->decoanim != nullptr);
            // Prints one 0 or 1 for each picture slot.
            for (const auto& picture : p->picture) out << (picture != nullptr);
        } else if (auto s = std::dynamic_pointer_cast<TStreetPlugin>(plugin)) {
            // level, nearWater and the pollution and noise values print with a plus so byte-sized
            // fields show as digits. For images only the presence of trafficLightsImg and the
            // count of bridge images print.
            out << "street " << s->Name << "|" << +s->level << "|" << s->price << "|"
                << Join(s->bridgeNames) << Join(s->bridgeHeights) << "|" << s->maxBridgeLength
                << "|" << s->bridgePrice << "|" << s->carSpeed << "|" << +s->nearWater << "|"
                << +s->airPollutionValue << "," << +s->airPollutionRadius << "," << +s->noiseValue
                << "," << +s->noiseRadius << "|" << (s->trafficLightsImg != nullptr)
                << s->bridgeImages.size();
        } else if (auto c = std::dynamic_pointer_cast<TCarPlugin>(plugin)) {
            // The nine bST flags are written back to back, one digit each, with no separator.
            out << "car " << c->Name << "|" << Join(c->techLevel) << "|" << +c->bSTGround
                << +c->bSTPublicPark << +c->bSTRoad << +c->bSTResidentalBuilding
                << +c->bSTCommercialBuilding << +c->bSTIndustrialBuilding << +c->bSTPublicBuilding
                << +c->bSTAward << +c->bSTWater << "|" << c->image.size();
        } else {
            // Any other type, sound for example, is compared by its id alone.
            out << "other";
        }
        out << "\n";
    }
    return out.str();
}

// Loads every plugin under the folder through the game's loader, from the
// program folder as the game does; what it printed goes to *printed.
std::string LoadedByTheGame(const std::string& plugins, std::string* printed)
{
    // The loader is given "cfg" and "data/gfx/verkehr" as relative paths, so it runs from the
    // program folder; the plugin folder passed in may be absolute.
    EXPECT_TRUE(platform::ChangeDir(kBin));
    TConfig::ReadIn("cfg");
    platform::SetMaskColor(255, 0, 255);
    TStreet::Init("data/gfx/verkehr", Config().tileWidth, Config().tileHeight);
    TPlugin::Init();
    // Only the output of ReadIn and LinkCars is captured and returned through *printed; the tests
    // expect it to be empty.
    testing::internal::CaptureStdout();
    TPlugin::ReadIn(plugins, {});
    // Cars are linked only after every plugin has been read, and Registered prints both carIds and
    // car.size(), so a link that fails changes the line.
    TPlugin::LinkCars();
    *printed = testing::internal::GetCapturedStdout();
    return Registered();
}

class RoundTrip : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // An assertion in SetUp stops the test before the editor starts when the program folder
        // has no plugins.
        ASSERT_EQ(platform::FileType(kBin + "/data/plugins"), platform::FILETYPE_DIR)
            << "the program folder has no content pack";
        // The editor folder gets the bytes of the shipped definition, so the editor knows the same
        // keys as the game.
        WriteBytes(dir / "editor/plugin_parameter.def",
                   *platform::ReadWholeFile(ShippedDefinition()));
        app = StartEditor(dir / "editor", {});
        ASSERT_TRUE(app);
    }
    void TearDown() override
    {
        // The editor is destroyed before the base fixture tears down.
        app.reset();
        PluginTest::TearDown();
    }
    // Opens the file as a new page and saves it under the path.
    std::string OpenAndSave(const std::string& from, const std::string& to)
    {
        auto page = app->crateFile();
        // useFile returns 1 on success; an empty openingWarning means the file was read without
        // remarks.
        EXPECT_EQ(page->useFile(from), 1) << from;
        EXPECT_TRUE(page->openingWarning.empty()) << from << ": " << page->openingWarning;
        EXPECT_EQ(page->fileName, from);
        fs::create_directories(fs::path(to).parent_path());
        EXPECT_EQ(page->saveIn(to), 1) << to << ": " << page->refusal;
        // The tab is removed so that pages do not pile up over the many files one test opens.
        app->removeTab(page);
        auto bytes = platform::ReadWholeFile(to);
        // An unreadable save comes back as empty text, which the saveIn expectation above has
        // already reported.
        return bytes ? *bytes : "";
    }

    // The scripted dialogs stay installed for the whole life of the fixture.
    ScriptedDialogs::Installed dialogs;
    orvendel::TAppletPtr app;
};

}  // namespace

TEST_F(RoundTrip, EveryShippedPluginReadsBackAsTheGameReadItAndSavesTheSameTwice)
{
    const auto files = ShippedPlugins();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string name = fs::path(file).filename().string();
        const std::string once = OpenAndSave(file, dir / ("once/" + name));
        // The second pass starts from the first save, so equal bytes show that one save already
        // reaches a form that further saves keep.
        const std::string twice = OpenAndSave(dir / ("once/" + name), dir / ("twice/" + name));
        EXPECT_TRUE(once == twice) << "a second open and save changed the file";

        // Both files are read with the game's reader. key.missing is the value returned for an
        // absent key, so a key that one file drops still matches when the other holds exactly that
        // value.
        auto original = TPluginReader::read(file);
        auto saved = TPluginReader::read(dir / ("once/" + name));
        ASSERT_TRUE(original && saved);
        ASSERT_EQ(saved->CountScopes(), original->CountScopes());
        for (const GameKey& key : HeadKeys())
            EXPECT_EQ(saved->GetField(key.key, 0, key.missing),
                      original->GetField(key.key, 0, key.missing))
                << key.key;
        // Scopes count from 1; scope 0 holds the head keys checked above.
        for (int k = 1; k <= original->CountScopes(); ++k) {
            const std::string type = original->GetPluginTyp(k);
            ASSERT_EQ(saved->GetPluginTyp(k), type) << "scope " << k;
            for (const GameKey& key : KeysOfType(type))
                EXPECT_EQ(saved->GetField(key.key, k, key.missing),
                          original->GetField(key.key, k, key.missing))
                    << "scope " << k << " key " << key.key;
        }
        // Text stays one byte per character: "ß" is 0xDF, never UTF-8's two bytes.
        auto bytes = platform::ReadWholeFile(file);
        // 0xC3 0x9F would be "ß" in UTF-8. The next line requires 0xDF in the save exactly when
        // the original has it.
        EXPECT_EQ(once.find("\xC3\x9F"), std::string::npos);
        EXPECT_EQ(bytes->find('\xDF') != std::string::npos, once.find('\xDF') != std::string::npos);
    }
}

TEST_F(RoundTrip, SavedPluginsLoadInTheGameAsTheOriginalsDo)
{
    // The saved files beside the program folder's images, folder by folder.
    for (const std::string& file : ShippedPlugins()) {
        const fs::path folder = fs::path(file).parent_path();
        // The copy goes under dir/data/plugins, named after the last part of the shipped folder,
        // so the saved tree mirrors the shipped one.
        const std::string copy = dir / ("data/plugins/" + folder.filename().string());
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() != ".ini")
                fs::copy(entry.path(), copy / entry.path().filename(), fs::copy_options::recursive);
        OpenAndSave(file, copy + "/" + fs::path(file).filename().string());
    }
    std::string printed;
    const std::string originals = LoadedByTheGame("data/plugins", &printed);
    EXPECT_EQ(printed, "");
    // The registry is cleared so that the second load holds only the saved plugins.
    ResetAll();
    const std::string saved = LoadedByTheGame(dir / "data/plugins", &printed);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(originals.empty());
    // Both loads are compared as the whole text from Registered, so any field that differs fails
    // here.
    EXPECT_EQ(saved, originals);
}

// A user makes a plugin of every type on a new page: types the values, picks
// the images, saves into a new folder of the plugins; the game loads it.
TEST_F(RoundTrip, ANewPluginOfEveryTypeMadeOnThePageLoadsInTheGame)
{
    const std::string folder = dir / "data/plugins/neu";
    WritePng(folder + "/haus.png", 64, 48);
    WritePng(folder + "/weg.png", 32 * 40, 16);
    WritePng(folder + "/steg.png", 32 * 19, 24);
    WritePng(folder + "/auto_a.png", 32 * 4, 20);
    WritePng(folder + "/auto_b.png", 32 * 4, 20);

    app->crateFile();
    auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->tabs.back());
    // Clears the field, sends the text as key clicks the way a user types, then pumps events so
    // the page takes the new value.
    auto type = [&](const orvendel::TTextFieldPtr& row, const std::string& text) {
        row->txtField->SetText("");
        QTest::keyClicks(row->txtField->widget(), QString::fromStdString(text));
        platform::gui::PumpEvents();
    };
    // Queues the path the next file dialog returns, then clicks the row's button that opens that
    // dialog.
    auto pick = [&](const orvendel::TTextFieldPtr& row, const std::string& file) {
        dialogs->ChooseFile(folder + "/" + file);
        QTest::mouseClick(row->cmdAction->widget(), Qt::LeftButton);
        platform::gui::PumpEvents();
    };
    // Finds a row by its saveName in the scope's current type; a missing key is reported and an
    // empty pointer is returned.
    auto row = [](const orvendel::TPluginTabGroupPtr& scope, const std::string& key) {
        for (const auto& r : scope->currentPluginType()->textfields)
            if (r->param->saveName == key) return r;
        ADD_FAILURE() << key;
        return orvendel::TTextFieldPtr();
    };
    auto select = [&](const orvendel::TPluginTabGroupPtr& scope, const std::string& name) {
        // An assertion inside a lambda returns only from the lambda, so the test goes on after a
        // failed selection.
        ASSERT_EQ(scope->selectPluginTypeByText(name), 1);
        page->updateTabber();
    };
    // The first header row holds the plugin file's title.
    type(page->headerInformations[0], "Neue Sachen");

    auto picture = page->CurrentTabGroup();
    select(picture, "picture");
    type(row(picture, "name"), "Kleines Haus");
    type(row(picture, "structuretyp"), "residentalbuilding");
    type(row(picture, "techlevel"), "2");
    type(row(picture, "population"), "6");
    type(row(picture, "Size-x1"), "1");
    type(row(picture, "Size-y1"), "1");
    pick(row(picture, "picture1"), "haus.png");

    // The sound scope is left with no values typed in.
    auto sound = page->addTab();
    select(sound, "sound");

    auto street = page->addTab();
    select(street, "street");
    type(row(street, "name"), "Schotterweg");
    type(row(street, "level"), "7");
    type(row(street, "car speed"), "0.01");
    pick(row(street, "image"), "weg.png");
    // Picking a second time adds an image rather than replacing the first; the game later expects
    // two bridge images.
    pick(row(street, "bridge images"), "steg.png");
    pick(row(street, "bridge images"), "steg.png");

    auto car = page->addTab();
    select(car, "car");
    type(row(car, "name"), "Kastenwagen");
    pick(row(car, "images"), "auto_a.png");
    pick(row(car, "images"), "auto_b.png");
    // Several chosen images are stored in one value, separated by ";".
    EXPECT_EQ(row(car, "images")->getValue(), "auto_a.png;auto_b.png");

    // The name has no extension; the save is expected to append ".ini".
    dialogs->ChooseFile(folder + "/neu");
    QTest::mouseClick(app->toolbar->buttonWidget(kSaveAs), Qt::LeftButton);
    platform::gui::PumpEvents();
    ASSERT_TRUE(fs::exists(folder + "/neu.ini"));
    EXPECT_TRUE(dialogs->Errors().empty());

    std::string printed;
    LoadedByTheGame(dir / "data/plugins", &printed);
    EXPECT_EQ(printed, "");
    // The ids come from the page's rows, since none were typed.
    auto house = Registered<TPicturePlugin>(row(picture, "id1")->getValue());
    ASSERT_TRUE(house);
    EXPECT_EQ(house->Name, "Kleines Haus");
    EXPECT_EQ(house->techlevel, 2);
    // Values that were never typed come back as defaults: construction time 30, smoke handler -1,
    // bridge heights 0 and tech levels 1.
    EXPECT_EQ(house->constructionTime, 30);
    EXPECT_EQ(house->smokehandlerid, std::vector<int>{-1});
    EXPECT_NE(house->picture[0], nullptr);
    auto road = Registered<TStreetPlugin>(row(street, "id")->getValue());
    ASSERT_TRUE(road);
    EXPECT_EQ(road->level, 7);
    EXPECT_EQ(road->bridgeImages.size(), 2u);
    EXPECT_EQ(road->bridgeHeights, (std::vector<uint8_t>{0, 0}));
    auto van = Registered<TCarPlugin>(row(car, "id")->getValue());
    ASSERT_TRUE(van);
    EXPECT_EQ(van->image.size(), 2u);
    EXPECT_EQ(van->techLevel, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(van->bSTWater, 1);
}

// Most editors save UTF-8 without a byte order mark. Read byte by byte, a
// building named "Haus für 5 Leute" came in as "Haus fÃ¼r 5 Leute", in the
// game and on the editor's page, and the editor's save wrote the garbled
// name back for good. The file is read as UTF-8 now; the save is ISO 8859-1.
TEST_F(RoundTrip, APluginSavedAsUtf8WithoutAMarkKeepsItsUmlauts)
{
    const std::string name = "Haus für 5 Leute";
    const std::string shipped = kBin + "/data/plugins/residential";
    // The residential plugin as such an editor saves it, its first building renamed.
    auto latin1 = platform::ReadWholeFile(shipped + "/residential.ini");
    ASSERT_TRUE(latin1);
    // Re-encodes the shipped ISO 8859-1 file as UTF-8, the way the editor described above would
    // save it.
    std::string utf8 = platform::Latin1ToUtf8(*latin1);
    // The shipped file ends its lines with CRLF, so the name line is matched with them.
    const std::string before = "- name\r\nBauernhaus\r\n";
    const size_t at = utf8.find(before);
    ASSERT_NE(at, std::string::npos);
    utf8.replace(at, before.size(), "- name\r\n" + name + "\r\n");
    ASSERT_TRUE(platform::IsUtf8(utf8));
    // The first three bytes must not be the UTF-8 byte order mark, so the reader has to detect the
    // encoding from the content alone.
    ASSERT_NE(utf8.substr(0, 3), "\xEF\xBB\xBF");
    // Two plugin folders with the shipped images: one for that file, one for the editor's save.
    for (const char* copy : {"utf8", "saved"}) {
        const std::string folder = dir / (std::string(copy) + "/residential");
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() != ".ini")
                fs::copy(entry.path(), folder / entry.path().filename());
    }
    const std::string file = dir / "utf8/residential/residential.ini";
    const std::string saved = dir / "saved/residential/residential.ini";
    WriteBytes(file, utf8);

    // The editor shows the name as written, with one line that says how it read the file.
    auto page = app->crateFile();
    // The single warning about the encoding goes to stderr and is compared in full below.
    testing::internal::CaptureStderr();
    ASSERT_EQ(page->useFile(file), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "warning: " + file +
                       ": read as UTF-8, not as ISO 8859-1: it has no byte order mark, but its "
                       "bytes are UTF-8 throughout\n");
    std::vector<std::string> names;
    for (const auto& scope : page->getTabGroups()) {
        // Scopes without a selected plugin type are skipped, since they have no rows to read.
        if (!scope || !scope->currentPluginType()) continue;
        for (const auto& row : scope->currentPluginType()->textfields)
            if (row->param->saveName == "name") names.push_back(row->getValue());
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), name);

    // Its save is ISO 8859-1: "ü" is the one byte 0xFC.
    ASSERT_EQ(page->saveIn(saved), 1) << page->refusal;
    app->removeTab(page);
    const auto bytes = platform::ReadWholeFile(saved);
    ASSERT_TRUE(bytes);
    // In ISO 8859-1 "ü" is the single byte 0xFC, so the saved name line must appear in that form.
    EXPECT_NE(bytes->find("- name\r\nHaus f\xFCr 5 Leute\r\n"), std::string::npos);
    EXPECT_FALSE(platform::IsUtf8(*bytes));

    // The game reads the building's name from either file.
    for (const std::string& plugins : {dir / "utf8", dir / "saved"}) {
        SCOPED_TRACE(plugins);
        ResetAll();
        std::string printed;
        testing::internal::CaptureStderr();
        LoadedByTheGame(plugins, &printed);
        // Whatever the loader writes to stderr is discarded; only the loaded name is checked.
        testing::internal::GetCapturedStderr();
        auto house = Registered<TPicturePlugin>("res1_bauernhaus");
        ASSERT_TRUE(house);
        EXPECT_EQ(house->Name, name);
    }
}
