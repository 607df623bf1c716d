#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "tests/editor/EditorFixture.h"

namespace fs = std::filesystem;

namespace {

// A plugin of the shipped definition's keys: a title and one street.
const std::string kStreet = "- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- price\n3\n<\n";

std::string RandomBytes(unsigned seed, size_t count)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(byte(generator));
    return bytes;
}

const std::string kOpenedUnnamedBox =
    "Orvendel öffnet sie deshalb als neues, ungespeichertes Plugin: \"Speichern unter...\" "
    "fragt nach einem Speicherort, damit die Datei nicht versehentlich überschrieben wird.";

// The first byte no plugin text holds (a control other than tab, CR and LF,
// or, in a file with LFs, a CR inside a line: one that CRs alone or nothing
// lead to an LF, a zero byte or the end ends the line), as the box and the
// terminal name it: its offset and its value.
std::pair<std::string, std::string> FirstControlByte(const std::string& bytes)
{
    const bool lineFeeds = bytes.find('\n') != std::string::npos;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const size_t after = bytes.find_first_not_of('\r', i);
        const bool loneCr = byte == '\r' && lineFeeds && after != std::string::npos &&
                            bytes[after] != '\n' && bytes[after] != '\0';
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F ||
            loneCr) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            return {std::to_string(i), hex};
        }
    }
    return {};
}

// Whether the game reads a key line or a scope marker in the bytes: a line
// ends at a line feed or a zero byte, carriage returns are dropped.
bool HoldsKeyOrMarker(const std::string& bytes)
{
    std::string line;
    for (char c : bytes + '\n') {
        if (c == '\r') continue;
        if (c != '\n' && c != '\0') {
            line += c;
            continue;
        }
        if ((!line.empty() && line[0] == '-') || line == ">" || line == "<") return true;
        line.clear();
    }
    return false;
}

// An editor on the shipped definition that opens files as the user does and
// checks what came of each: the box, the line on standard error, whether the
// page took the file's name, and what saving does to the file.
class Opening : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(StartShipped());
    }

    struct Opened {
        orvendel::TPluginTabPtr page;
        std::vector<std::string> boxes;
        std::string said;
    };
    Opened Open(const std::string& path)
    {
        const size_t before = dialogs->prompts().size();
        dialogs->ChooseFile(path);
        ::testing::internal::CaptureStderr();
        Press(kOpen);
        Opened opened{Page(app->tabs.size() - 1), {}, ::testing::internal::GetCapturedStderr()};
        for (size_t i = before; i < dialogs->prompts().size(); ++i)
            if (dialogs->prompts()[i].kind == "error")
                opened.boxes.push_back(dialogs->prompts()[i].text);
        return opened;
    }

    // The page does not hold the file: "Speichern" is off, and once the page
    // is changed, saving on closing asks for a place; with the requester
    // cancelled the file stays byte for byte, and so does the page. Then the
    // page is closed unsaved.
    void ExpectNoSaveReplaces(const Opened& opened, const std::string& path,
                              const std::string& bytes)
    {
        EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, true, true, true}));
        const size_t prompts = dialogs->prompts().size();
        Press(kSave);
        EXPECT_EQ(dialogs->prompts().size(), prompts);
        Type(HeaderRow(*opened.page, "title"), "x");
        const size_t tabs = app->tabs.size();
        dialogs->AnswerQuestion(1);
        dialogs->ChooseFile("");
        Press(kClose);
        ASSERT_EQ(dialogs->prompts().size(), prompts + 2);
        EXPECT_EQ(dialogs->prompts()[prompts].kind, "question");
        const auto& asked = dialogs->prompts().back();
        EXPECT_EQ(asked.kind, "file");
        EXPECT_TRUE(asked.flag) << "a requester for saving";
        EXPECT_EQ(app->tabs.size(), tabs);
        EXPECT_EQ(platform::ReadWholeFile(path), bytes);
        dialogs->AnswerQuestion(0);
        Press(kClose);
        EXPECT_EQ(app->tabs.size(), tabs - 1);
        EXPECT_EQ(platform::ReadWholeFile(path), bytes);
    }

    // The page holds the file: no box, no word, its name, and "Speichern"
    // writes the page into it without asking.
    void ExpectBoundAndSaved(const Opened& opened, const std::string& path)
    {
        EXPECT_TRUE(opened.boxes.empty()) << opened.boxes.front();
        EXPECT_EQ(opened.said, "");
        EXPECT_EQ(opened.page->fileName, path);
        const size_t prompts = dialogs->prompts().size();
        Press(kSave);
        EXPECT_EQ(dialogs->prompts().size(), prompts);
        std::string saved;
        for (const std::string& line : opened.page->FileLines())
            saved += platform::Utf8ToLatin1(line) + "\r\n";
        EXPECT_EQ(platform::ReadWholeFile(path), saved);
        Press(kClose);
    }

    // A shipped plugin ("streets/streets.ini"), copied into the scratch folder.
    std::string ShippedCopy(const std::string& name)
    {
        const fs::path copy = fs::path(dir.path()) / name;
        fs::create_directories(copy.parent_path());
        fs::copy_file(std::string(QV_SOURCE_DIR) + "/data/plugins/" + name, copy,
                      fs::copy_options::overwrite_existing);
        return copy.string();
    }
    // Every shipped plugin, as ShippedCopy names them.
    static std::vector<std::string> ShippedPlugins()
    {
        const fs::path root = std::string(QV_SOURCE_DIR) + "/data/plugins";
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".ini")
                names.push_back(fs::relative(entry.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// Random bytes almost always hold a line beginning with "-" or made of ">":
// such files opened bound to their name, and "Speichern" replaced them with
// an empty plugin. Bytes that no plugin text holds (controls other than tab,
// CR and LF) make a file no plain plugin, whatever lines it also has; the
// box names the first of them.
TEST_F(Opening, AFileWithControlBytesIsNamedByOneAndNoSaveReplacesIt)
{
    struct Case {
        std::string name;
        std::string bytes;
        bool plugin;
    };
    std::vector<Case> cases;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        cases.push_back(
            {"random" + std::to_string(seed) + ".ini", RandomBytes(seed, 65536), false});
    const std::string noise = RandomBytes(7, 32768);
    cases.push_back(
        {"keyline.ini", noise + "\n- title\nT\n>\n- plugintyp\nstreet\n<\n" + noise, false});
    cases.push_back({"padded.ini", OnDisk(kStreet) + std::string(4096, '\0'), false});
    cases.push_back({"delete.ini", OnDisk(kStreet) + "\x7F", false});
    cases.push_back(
        {"escape.ini", OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- price\n12\x1b\n<\n"), false});
    // A carriage return inside a value, which the reading drops: a save
    // would write the value without it.
    cases.push_back(
        {"return.ini", OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- price\n1\r2\n<\n"), false});
    cases.push_back(
        {"returns.ini", OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- price\n1\r2\r\n<\n"), false});
    // Before a zero byte, the zero byte is named.
    cases.push_back({"zero.ini", OnDisk(kStreet) + "\r\r" + '\0', false});
    // Carriage returns that end lines: before a line feed, at the end, and
    // in a file without any line feed; as many as a file converted to CR LF
    // twice has.
    cases.push_back({"crlf.ini", OnDisk("- title\nT\n>\n- plugintyp\nstreet\n<") + "\r", true});
    cases.push_back({"crcr.ini", OnDisk("- title\nT\n>\n- plugintyp\nstreet\n<") + "\r\r", true});
    cases.push_back({"cr.ini", "- title\rT\r>\r- plugintyp\rstreet\r<\r", true});
    cases.push_back(
        {"crcrlf.ini", OnDisk("- title\r\nT\r\n>\r\n- plugintyp\r\nstreet\r\n<\r\n"), true});
    cases.push_back(
        {"tabs.ini", OnDisk("- title\nT\tmit\tTabs\n>\n- plugintyp\nstreet\n<\n"), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        const Opened opened = Open(path);
        ASSERT_TRUE(opened.page) << "no page opened";
        if (c.plugin) {
            ExpectBoundAndSaved(opened, path);
            continue;
        }
        EXPECT_EQ(opened.page->fileName, "");
        if (!HoldsKeyOrMarker(c.bytes)) {
            EXPECT_EQ(opened.boxes, std::vector<std::string>{
                                        "Die Datei " + path +
                                        " enthält keine Plugindaten. Orvendel öffnet sie als "
                                        "neues, ungespeichertes Plugin, damit sie nicht "
                                        "versehentlich überschrieben wird."});
            ExpectNoSaveReplaces(opened, path, c.bytes);
            continue;
        }
        const auto [offset, byte] = FirstControlByte(c.bytes);
        ASSERT_EQ(opened.boxes.size(), 1u);
        const std::string& box = opened.boxes[0];
        EXPECT_EQ(box.rfind("Die Datei " + path +
                                " enthält ein Steuerzeichen, das in keinem Plugintext steht: "
                                "Byte " +
                                offset + " ist " + byte +
                                ". Die Seite zeigt, was das Spiel aus ihr liest.",
                            0),
                  0u)
            << box;
        EXPECT_TRUE(box.ends_with("\r\n" + kOpenedUnnamedBox)) << box;
        EXPECT_LE(platform::Split(box, "\r\n").size(), 14u) << box;
        EXPECT_EQ(std::count(opened.said.begin(), opened.said.end(), '\n'), 1) << opened.said;
        EXPECT_NE(opened.said.find(path + ": byte " + offset + " is " + byte +
                                   ", a control character that no plugin text holds; "),
                  std::string::npos)
            << opened.said;
        ExpectNoSaveReplaces(opened, path, c.bytes);
    }
    const std::string shipped = ShippedCopy("streets/streets.ini");
    ExpectBoundAndSaved(Open(shipped), shipped);
}

// The box said "keine Plugindaten" for a plugin with one zero byte in a
// value, while the page showed every value, and for UTF-16 text, while the
// page showed its scope markers as five scopes with new ids. The box now
// gives the reason, and the page shows what it says.
TEST_F(Opening, TheBoxSaysWhatTheFileIsAndThePageShowsWhatTheBoxSays)
{
    const std::string streets = *platform::ReadWholeFile(ShippedCopy("streets/streets.ini"));
    const size_t feldweg = streets.find("Feldweg");
    ASSERT_EQ(feldweg, 84u);
    std::string zero = streets;
    zero.insert(feldweg + 4, 1, '\0');
    const std::string zeroPath = dir / "zero.ini";
    WriteBytes(zeroPath, zero);
    const Opened opened = Open(zeroPath);
    ASSERT_TRUE(opened.page);
    EXPECT_EQ(opened.boxes,
              std::vector<std::string>{
                  "Die Datei " + zeroPath +
                  " enthält ein Steuerzeichen, das in keinem Plugintext steht: Byte 88 ist 0x00. "
                  "Die Seite zeigt, was das Spiel aus ihr liest.\r\nBeim Speichern ginge "
                  "verloren:\r\n• \"weg\" in Zeile 12\r\n" +
                  kOpenedUnnamedBox});
    EXPECT_EQ(opened.said, "warning: " + zeroPath +
                               ": byte 88 is 0x00, a control character that no plugin text "
                               "holds; a save would drop text \"weg\" on line 12; opened as a "
                               "new unsaved plugin, so that no save replaces the file unasked\n");
    // The game reads the value up to the zero byte, and every other value.
    EXPECT_EQ(HeaderRow(*opened.page, "title")->getValue(), "Straßen");
    const auto scopes = ScopeTexts(*opened.page);
    ASSERT_EQ(scopes.size(), 6u);
    EXPECT_EQ(scopes[0], "Feld");
    EXPECT_EQ(scopes[1], "Landstraße");
    EXPECT_EQ(Row(*opened.page->getTabGroups()[0], "id")->getValue(), "strasse_feldweg");
    Press(kClose);

    // UTF-16 and UTF-32, with and without a byte order mark: nothing of it
    // is shown, no scope is made up. UTF-32 was called UTF-16 (its
    // little-endian mark starts with UTF-16's).
    std::string little16 = "\xFF\xFE", big16, little32 = std::string("\xFF\xFE\0\0", 4), big32;
    for (char c : streets) {
        little16 += {c, '\0'};
        big16 += {'\0', c};
        little32 += {c, '\0', '\0', '\0'};
        big32 += {'\0', '\0', '\0', c};
    }
    struct Wide {
        const char* name;
        std::string bytes;
        std::string encoding;
    };
    for (const Wide& wide :
         {Wide{"utf16le.ini", little16, "UTF-16"}, Wide{"utf16be.ini", big16, "UTF-16"},
          Wide{"utf32le.ini", little32, "UTF-32"}, Wide{"utf32be.ini", big32, "UTF-32"}}) {
        SCOPED_TRACE(wide.name);
        const std::string path = dir / wide.name;
        WriteBytes(path, wide.bytes);
        const Opened shown = Open(path);
        ASSERT_TRUE(shown.page);
        EXPECT_EQ(shown.boxes,
                  std::vector<std::string>{
                      "Die Datei " + path + " ist " + wide.encoding +
                      "-Text. Plugindateien sind ISO 8859-1 oder UTF-8, daher liest "
                      "weder Orvendel noch das Spiel etwas aus ihr; die Seite zeigt nichts "
                      "davon. Orvendel öffnet sie als neues, ungespeichertes Plugin, damit sie "
                      "nicht versehentlich überschrieben wird."});
        EXPECT_EQ(shown.said.rfind("warning: " + path + ": is " + wide.encoding + " text", 0), 0u)
            << shown.said;
        // The page is what "Neu" gives: one new scope of the first type, the
        // header's defaults.
        EXPECT_EQ(ScopeTexts(*shown.page), (std::vector<std::string>{"<unnamed>", "Hinzufügen"}));
        EXPECT_EQ(HeaderRow(*shown.page, "title")->getValue(), "");
        EXPECT_FALSE(shown.page->IsModified());
        ExpectNoSaveReplaces(shown, path, wide.bytes);
    }
}

// A plugin saved as UTF-8 with a character ISO 8859-1 lacks ("€") opened
// bound to its file without a word; only its save said that it cannot hold
// the character. So did a key with no value before the scope's end, whose
// value is then the "<". The opening says so now, naming each value, and
// the page does not take the file's name, as for a comment line.
TEST_F(Opening, AValueNoSaveCanWriteIsNamedAtOpeningAndTheFileIsKept)
{
    const std::string cannot =
        "Werte, die keine Plugindatei speichern kann; gespeichert wird "
        "erst, wenn sie geändert sind:";
    struct Case {
        std::string name;
        std::string bytes;
        std::string box;
        std::string said;
    };
    const Case cases[] = {
        {"euro.ini",
         "- title\r\nPreis in \xE2\x82\xAC\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\n"
         "Weg \xE2\x82\xAC\r\n- price\r\n3\r\n<\r\n",
         " enthält " + cannot +
             "\r\n• \"- title\" in den Plugininformationen: der Wert enthält das Zeichen \"€\", "
             "das "
             "eine Plugindatei nicht speichern kann\r\n• \"- name\" in Bereich 1 (Weg €): der Wert "
             "enthält das Zeichen \"€\", das eine Plugindatei nicht speichern kann",
         ": a save cannot write the value of key line \"- title\" in the head (it holds \"€\", "
         "which ISO 8859-1 lacks); the value of key line \"- name\" in scope 1 (it holds \"€\", "
         "which ISO 8859-1 lacks); "},
        {"open_end.ini",
         "- title\r\nT\r\n- kommentar\r\nx\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg\r\n"
         "- price\r\n<\r\n",
         " enthält " + cannot +
             "\r\n• \"- price\" in Bereich 1 (Weg): der Wert ist \"<\", den das Spiel als "
             "Bereichsgrenze liest\r\nSie enthält außerdem Daten, die Orvendel nicht darstellen "
             "kann; beim Speichern gingen sie verloren:\r\n• \"- kommentar\" in den "
             "Plugininformationen",
         ": a save cannot write the value of key line \"- price\" in scope 1 (it is \"<\", which "
         "the game reads as a scope marker); a save would drop key line \"- kommentar\" in the "
         "head; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        const Opened opened = Open(path);
        ASSERT_TRUE(opened.page);
        EXPECT_EQ(opened.boxes, std::vector<std::string>{"Die Datei " + path + c.box + "\r\n" +
                                                         kOpenedUnnamedBox});
        // The reader tells first that it reads UTF-8.
        const std::string utf8 = c.name == "euro.ini"
                                     ? "warning: " + path +
                                           ": read as UTF-8, not as ISO 8859-1: it has no byte "
                                           "order mark, but its bytes are UTF-8 throughout\n"
                                     : "";
        EXPECT_EQ(opened.said, utf8 + "warning: " + path + c.said +
                                   "opened as a new unsaved plugin, so that no save replaces the "
                                   "file unasked\n");
        EXPECT_EQ(opened.page->fileName, "");
        ExpectNoSaveReplaces(opened, path, c.bytes);
    }
}

// A scope of a type the definition lacks was shown as an empty scope of the
// first type with a new id, and "Speichern unter..." wrote it as a new
// building. The page holds no such scope: a save writes the others only.
TEST_F(Opening, AScopeOfAnUndefinedTypeIsNeitherShownNorSaved)
{
    const std::string parks = *platform::ReadWholeFile(ShippedCopy("parks/parks.ini"));
    const Opened plain = Open(dir / "parks/parks.ini");
    ASSERT_TRUE(plain.boxes.empty());
    const std::vector<std::string> scopes = ScopeTexts(*plain.page);
    std::string saved;
    for (const std::string& line : plain.page->FileLines())
        saved += platform::Utf8ToLatin1(line) + "\r\n";

    // The unknown scope stands between the first and the second.
    const size_t second = parks.find(">\r\n", parks.find("<\r\n"));
    ASSERT_NE(second, std::string::npos);
    std::string odd = parks;
    odd.insert(second,
               ">\r\n- plugintyp\r\nunknowntype\r\n- name\r\nRaetsel\r\n- id1\r\nX1\r\n<\r\n");
    const std::string path = dir / "odd.ini";
    WriteBytes(path, odd);
    const Opened opened = Open(path);
    ASSERT_EQ(opened.boxes.size(), 1u);
    EXPECT_NE(opened.boxes[0].find("• Bereich 2 (Plugintyp \"unknowntype\" ist nicht definiert)"),
              std::string::npos)
        << opened.boxes[0];
    EXPECT_EQ(ScopeTexts(*opened.page), scopes);
    dialogs->ChooseFile(dir / "copy.ini");
    Press(kSaveAs);
    EXPECT_EQ(platform::ReadWholeFile(dir / "copy.ini"), saved);

    // A file of nothing but such scopes keeps the new page's own scope.
    const Opened none =
        Open(PluginFile("none.ini", "- title\nT\n>\n- plugintyp\ntree\n<\n>\n- plugintyp\n\n<\n"));
    EXPECT_EQ(none.page->tabber->Count(), 2);
    EXPECT_FALSE(none.page->IsModified());
}

// A key no row reads, a scope of a type the definition lacks and badly
// nested markers were dropped by the first save, which replaced the file
// (the first silently). One box names all a save would drop, one line on
// standard error too, and the page does not take the file's name.
TEST_F(Opening, WhatASaveWouldDropIsNamedAndNoSaveReplacesTheFile)
{
    const std::string longKey = "- " + std::string(65536, 'k');
    std::string manyKeys;
    for (int i = 1; i <= 3000; ++i) manyKeys += "- x" + std::to_string(i) + "\n" + "1\n";
    struct Case {
        std::string name;
        std::string lines;
        std::vector<std::string> named;  // in the box
        std::vector<std::string> told;   // on standard error
    };
    const Case cases[] = {
        {"comment.ini",
         "- kommentar\nvon Hand\n" + kStreet,
         {"\"- kommentar\" in den Plugininformationen"},
         {"key line \"- kommentar\" in the head"}},
        {"misspelt.ini",
         "- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- prise\n4\n<\n",
         {"\"- prise\" in Bereich 1 (Weg)"},
         {"key line \"- prise\" in scope 1"}},
        {"tabbed.ini",
         "- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- price\t\n4\n<\n",
         {"\"- price[Tab]\" in Bereich 1 (Weg)"},
         {"key line \"- price\\x09\" in scope 1"}},
        {"twice.ini",
         "- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- name\nPfad\n<\n",
         {"\"- name\" in Bereich 1 (Weg)"},
         {"key line \"- name\" in scope 1"}},
        {"long.ini",
         longKey + "\nv\n" + kStreet,
         {"\"- " + std::string(58, 'k') + "…\" in den Plugininformationen"},
         {"key line \"- " + std::string(58, 'k') + "…\" in the head"}},
        {"many.ini",
         manyKeys + kStreet,
         {"\"- x1\" in den Plugininformationen", "\"- x10\" in den Plugininformationen",
          "\r\n… und 2990 weitere\r\n"},
         {"key line \"- x10\" in the head; and 2990 more;"}},
        {"nested.ini",
         "- title\nT\n>\n- plugintyp\nstreet\n>\n- plugintyp\nstreet\n<\n",
         {"alle 2 Bereiche (die Zeilen \">\" und \"<\" sind falsch verschachtelt)"},
         {"all 2 scopes (\">\" and \"<\" are badly nested)"}},
        {"undefined.ini",
         kStreet + ">\n- plugintyp\ntree\n- name\nEiche\n<\n",
         {"Bereich 2 (Plugintyp \"tree\" ist nicht definiert)"},
         {"scope 2 (plugin type \"tree\" is not defined)"}},
        // Lines of text that are no key, value or marker were dropped
        // silently: comments, before, in and after a scope.
        {"comments.ini",
         "Ein Kommentar ohne Zeichen\n- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n"
         "noch ein Kommentar\n<\nund einer danach\n",
         {"\"Ein Kommentar ohne Zeichen\" in Zeile 1", "\"noch ein Kommentar\" in Zeile 9",
          "\"und einer danach\" in Zeile 11"},
         {"text \"Ein Kommentar ohne Zeichen\" on line 1", "text \"und einer danach\" on line 11"}},
        {"hash.ini",
         "# Kommentar: bitte nicht löschen\n" + kStreet,
         {"\"# Kommentar: bitte nicht löschen\" in Zeile 1"},
         {"text \"# Kommentar: bitte nicht löschen\" on line 1"}},
        // A text file with a lone "<" was taken for a plugin, and the save
        // put a plugin's skeleton in its place.
        {"einkauf.ini",
         "Einkaufsliste\nBrot\n<\nMilch und Eier\n",
         {"\"Einkaufsliste\" in Zeile 1", "\"Brot\" in Zeile 2",
          "\"<\" in Zeile 3 (schließt keinen Bereich)", "\"Milch und Eier\" in Zeile 4"},
         {"\"<\" on line 3 (closes no scope)", "text \"Milch und Eier\" on line 4"}},
        {"stray.ini",
         "- title\nT\n<\n>\n- plugintyp\nstreet\n<\n",
         {"\"<\" in Zeile 3 (schließt keinen Bereich)",
          "Bereich 1 (die Zeilen \">\" und \"<\" sind falsch verschachtelt)"},
         {"\"<\" on line 3 (closes no scope)"}},
        // Bound: a value "-1" is no key line, a key followed by more words
        // is read by its row, and a blank line holds nothing to lose.
        {"clean.ini",
         "- title of it\nT\n  \n>\n- plugintyp\nstreet\n\n- name\nWeg\n- price\n-1\n\t\n<\n\n",
         {},
         {}},
    };
    const std::string footer =
        "\r\nOrvendel öffnet sie deshalb als neues, ungespeichertes Plugin: \"Speichern "
        "unter...\" fragt nach einem Speicherort, damit die Datei nicht versehentlich "
        "überschrieben wird.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PluginFile(c.name, c.lines);
        const std::string bytes = *platform::ReadWholeFile(path);
        const Opened opened = Open(path);
        ASSERT_TRUE(opened.page) << "no page opened";
        if (c.named.empty()) {
            ExpectBoundAndSaved(opened, path);
            continue;
        }
        EXPECT_EQ(opened.page->fileName, "");
        ASSERT_EQ(opened.boxes.size(), 1u);
        const std::string& box = opened.boxes[0];
        EXPECT_EQ(box.rfind("Die Datei " + path +
                                " enthält Daten, die Orvendel nicht darstellen kann; beim "
                                "Speichern gingen sie verloren:\r\n• ",
                            0),
                  0u)
            << box;
        EXPECT_EQ(box.substr(box.size() - std::min(box.size(), footer.size())), footer);
        for (const std::string& name : c.named) EXPECT_NE(box.find(name), std::string::npos) << box;
        // A screen holds it: at most ten named, each line short.
        const auto lines = platform::Split(box, "\r\n");
        EXPECT_LE(lines.size(), 13u) << box;
        for (const std::string& line : lines) EXPECT_LE(platform::Utf8Length(line), 180u) << line;

        EXPECT_EQ(std::count(opened.said.begin(), opened.said.end(), '\n'), 1) << opened.said;
        EXPECT_EQ(opened.said.rfind("warning: " + path + ": a save would drop ", 0), 0u)
            << opened.said;
        for (const std::string& told : c.told)
            EXPECT_NE(opened.said.find(told), std::string::npos) << opened.said;
        EXPECT_LE(opened.said.size(), path.size() + 1200) << opened.said;
        ExpectNoSaveReplaces(opened, path, bytes);
    }
    // A file of nothing, or of nothing but blanks, line ends and a byte
    // order mark: a save loses nothing.
    const std::pair<std::string, std::string> empty[] = {
        {"empty.ini", ""}, {"blanks.ini", "  \r\n\r\n\t \r\n"}, {"mark.ini", "\xEF\xBB\xBF\r\n"}};
    for (const auto& [name, bytes] : empty) {
        SCOPED_TRACE(name);
        WriteBytes(dir / name, bytes);
        ExpectBoundAndSaved(Open(dir / name), dir / name);
    }
    // Every shipped plugin holds only what the definition reads.
    const auto shipped = ShippedPlugins();
    ASSERT_FALSE(shipped.empty());
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        const std::string copy = ShippedCopy(name);
        ExpectBoundAndSaved(Open(copy), copy);
    }
}

// The file is replaced when the user, told why, chooses it in the requester
// and agrees to replace it.
TEST_F(Opening, ChosenInTheRequesterTheFileIsReplaced)
{
    const std::string path = PluginFile("comment.ini", "- kommentar\nvon Hand\n" + kStreet);
    const Opened opened = Open(path);
    ASSERT_EQ(opened.boxes.size(), 1u);
    dialogs->ChooseFile(path);
    dialogs->AnswerConfirm(true);
    Press(kSaveAs);
    EXPECT_EQ(dialogs->Confirms(), std::vector<std::string>{"Die Datei " + path +
                                                            " existiert bereits. Soll sie "
                                                            "überschrieben werden?"});
    EXPECT_EQ(opened.page->fileName, path);
    auto saved = TPluginReader::read(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetField("kommentar", 0, "weg"), "weg");
    EXPECT_EQ(saved->GetField("name", 1, ""), "Weg");
    // Now it is the page's file: "Speichern" writes into it without asking.
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, true, true, true, true}));
}

// Such a page, closed unchanged, loses nothing: the file is there as it was.
TEST_F(Opening, AnUnchangedPageOfAFileItDidNotTakeClosesWithoutAQuestion)
{
    const std::string path = PluginFile("comment.ini", "- kommentar\nvon Hand\n" + kStreet);
    const std::string bytes = *platform::ReadWholeFile(path);
    ASSERT_EQ(Open(path).boxes.size(), 1u);
    Press(kClose);
    EXPECT_TRUE(dialogs->Questions().empty());
    EXPECT_EQ(app->tabs.size(), 1u);
    EXPECT_EQ(platform::ReadWholeFile(path), bytes);
}

// The box sent the user to "Speichern", which is off on such a page, and
// "Speichern unter..." started in the folder last used, not in that of the
// file read; so the original was hard to find and to replace.
TEST_F(Opening, SavingSuchAPageAsksInTheFolderOfTheFileRead)
{
    const std::string read = PluginFile("sub/comment.ini", "- kommentar\nvon Hand\n" + kStreet);
    const Opened opened = Open(read);
    ASSERT_EQ(opened.boxes.size(), 1u);
    EXPECT_NE(opened.boxes[0].find("\"Speichern unter...\" fragt nach einem Speicherort"),
              std::string::npos)
        << opened.boxes[0];
    // Another file, opened from elsewhere, is the folder last used.
    const std::string other = PluginFile("elsewhere/street.ini", kStreet);
    ExpectBoundAndSaved(Open(other), other);

    ClickTab(*app->tabber, 1);
    ASSERT_EQ(app->currentTab().get(), opened.page.get());
    dialogs->ChooseFile(read);
    dialogs->AnswerConfirm(true);
    const size_t requester = dialogs->prompts().size();
    Press(kSaveAs);
    ASSERT_GT(dialogs->prompts().size(), requester);
    EXPECT_EQ(dialogs->prompts()[requester].kind, "file");
    EXPECT_EQ(dialogs->prompts()[requester].folder, dir / "sub");
    EXPECT_EQ(opened.page->fileName, read);
}
