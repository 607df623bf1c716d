#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QApplication>

#include <algorithm>
#include <filesystem>

#include "platform/gui/Dialogs.h"
#include "tests/editor/EditorFixture.h"

using orvendel::TApplet;

namespace {

class Shell : public EditorTest {
protected:
    std::string Plugin(const std::string& name, const std::string& streetName = "Weg")
    {
        return PluginFile(name, "- title\nT\n>\n- plugintyp\nstreet\n- name\n" + streetName +
                                    "\n- price\n3\n<\n");
    }
    int Selected() const { return app->tabber->Selected(); }
    // "Neu", and a name typed on the new page: a page with an edit.
    void NewEditedPage()
    {
        Press(kNew);
        Type(Row(*Page(app->tabs.size() - 1)->CurrentTabGroup(), "name"), "x");
    }
    // Only the current page's panel is shown.
    std::vector<bool> PagesShown() const
    {
        std::vector<bool> shown;
        for (const auto& tab : app->tabs) shown.push_back(tab->panel->IsShown());
        return shown;
    }
    void CloseWindow()
    {
        app->Window->widget()->close();
        Pump();
    }
};

const char* const kUnsaved =
    "Dieses Plugin (<unknown>) wurde noch nicht abgespeichert, wollen Sie es jetzt abspeichern?"
    "\r\nWenn Sie es nicht speichern könnte es zu ungewolltem Datenverlust kommen!";

}  // namespace

TEST_F(Shell, StartsOnTheHelpPageWithTheWindowTheToolbarAndItsTips)
{
    WriteBytes(
        dir / "help/index.htm",
        "<html><head><meta charset=\"iso-8859-1\"></head><body>Hilfe f\xFCr alle</body></html>");
    ASSERT_TRUE(Start(SmallDefinition()));
    EXPECT_EQ(app->Window->Text(), "Orvendel für Quarvale, v0.0.2");
    EXPECT_EQ(app->Window->Width(), 600);
    EXPECT_EQ(app->Window->Height(), 500);
    EXPECT_TRUE(app->Window->widget()->isVisible());
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Hilfe"});
    EXPECT_EQ(app->tabber->ItemIcon(0), 6);
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, false, false, true}));
    // No icon strip in the scratch folder: the buttons show their names.
    EXPECT_EQ(app->toolbar->ButtonText(3), "Speichern unter...");
    auto help = std::dynamic_pointer_cast<orvendel::THelpTab>(app->tabs[0]);
    ASSERT_TRUE(help);
    EXPECT_NE(help->htmlView->DocumentText().find("Hilfe für alle"), std::string::npos);
    // The window keeps its minimum size; the main strip and the page follow it.
    app->Window->widget()->resize(300, 200);
    Pump();
    EXPECT_EQ(app->Window->Width(), 400);
    EXPECT_EQ(app->Window->Height(), 300);
    EXPECT_EQ(app->tabber->Width(), app->Window->ClientWidth() - 2);
    EXPECT_EQ(app->tabs[0]->panel->Width(), app->tabber->ClientWidth());
}

// The help page's URL came from text put together by hand, which breaks on
// blanks, "#" and "%" in the program's folder.
TEST_F(Shell, HelpPageOpensFromAFolderWithBlanksHashesAndPercents)
{
    std::filesystem::create_directories(dir / "a b#c%20d");
    WriteBytes(dir / "a b#c%20d/plugin_parameter.def", OnDisk(SmallDefinition()));
    WriteBytes(dir / "a b#c%20d/help/index.htm", "<html><body>Gefunden</body></html>");
    ASSERT_TRUE(platform::ChangeDir(dir / "a b#c%20d"));
    orvendel::helpURL = platform::gui::FileUrl(platform::CurrentDir() + "/help/index.htm");
    app = TApplet::Start();
    ASSERT_TRUE(app);
    auto help = std::dynamic_pointer_cast<orvendel::THelpTab>(app->tabs[0]);
    EXPECT_NE(help->htmlView->DocumentText().find("Gefunden"), std::string::npos);
}

TEST_F(Shell, ADefinitionItCannotUseStopsTheStartWithAReason)
{
    struct Case {
        const char* name;
        bool write;
        std::string definition;
        std::string message;
    };
    const Case cases[] = {
        {"missing", false, "", "Die Datei plugin_parameter.def konnte nicht geladen werden!"},
        {"no group", true, "Titel\ntitle\ntitle\n\n",
         "Die Datei plugin_parameter.def enthält keinen Plugintyp!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "plugin_parameter.def");
        if (c.write) WriteBytes(dir / "plugin_parameter.def", OnDisk(c.definition));
        const auto before = QApplication::topLevelWidgets().size();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(StartHere({}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message + "\n");
        EXPECT_EQ(dialogs->Errors().back(), c.message);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
}

TEST_F(Shell, CommandLineFilesOpenInOrderAndTheLastIsSelected)
{
    const std::string a = Plugin("a.ini"), b = Plugin("b.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {a, dir / "missing.ini", b}));
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "a.ini", "b.ini"}));
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(app->currentItem, 2);
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(dialogs->Errors(),
              std::vector<std::string>{"Die Datei " + (dir / "missing.ini") +
                                       " konnte nicht geladen werden!\r\nSie existiert nicht."});
    EXPECT_EQ(app->tabber->ItemTooltip(1), "Speicherpfad: " + a);
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, true, true, true, true}));
    EXPECT_TRUE(orvendel::fileQueue.empty());
}

TEST_F(Shell, OpenAndDropOpenSelectedPagesNamedAfterTheirFiles)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    dialogs->ChooseFile(Plugin("opened.ini"));
    Press(kOpen);
    ASSERT_EQ(dialogs->prompts().size(), 1u);
    EXPECT_EQ(dialogs->prompts()[0].title, "Wählen Sie eine Pluginkonfigurationsdatei aus");
    EXPECT_EQ(dialogs->prompts()[0].text, "ini");
    dialogs->ChooseFile("");
    Press(kOpen);
    Drop(Plugin("dropped.ini"));
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "opened.ini", "dropped.ini"}));
    EXPECT_EQ(Selected(), 2);
    // An unreadable drop gives its box and no page.
    Drop(dir / "gone.ini");
    EXPECT_EQ(TabTexts().size(), 3u);
    EXPECT_EQ(dialogs->Errors().back(),
              "Die Datei " + (dir / "gone.ini") +
                  " konnte nicht geladen werden!\r\nSie existiert nicht.");
}

// The box said only that the file could not be loaded; the reason was on
// the terminal alone. It goes on a line of its own, as in the save box, in
// German there; the terminal keeps its English line.
TEST_F(Shell, TheLoadBoxSaysWhyTheFileCouldNotBeRead)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    const std::string zero = dir / "zero.ini", pipe = dir / "pipe.ini", folder = dir / "folder.ini",
                      big = dir / "big.ini", loop = dir / "loop.ini";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
    WriteBytes(big, "- title\r\nGross\r\n");
    // A hole in the file: nothing of it is read.
    ASSERT_EQ(truncate(big.c_str(), TPluginReader::maxFileBytes + 1), 0);
    const struct {
        std::string path, box, line;
    } cases[] = {
        {zero, "Sie ist ein Gerät, keine gewöhnliche Datei", "it is a device, not a regular file"},
        {pipe, "Sie ist eine benannte Pipe, keine gewöhnliche Datei",
         "it is a named pipe, not a regular file"},
        {folder, "Sie ist ein Ordner, keine gewöhnliche Datei",
         "it is a folder, not a regular file"},
        {big, "Sie ist 67108865 Bytes groß, mehr als die höchstens 67108864, die gelesen werden",
         "it holds 67108865 bytes, more than the 67108864 that are read at most"},
        {loop, "Sie ist eine Verknüpfung, die im Kreis führt",
         "it is a link that leads round in a circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        dialogs->ChooseFile(c.path);
        ::testing::internal::CaptureStderr();
        Press(kOpen);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "warning: cannot open " + c.path + ": " + c.line + "\n");
        EXPECT_EQ(dialogs->Errors().back(),
                  "Die Datei " + c.path + " konnte nicht geladen werden!\r\n" + c.box + ".");
        EXPECT_EQ(TabTexts(), std::vector<std::string>{"Hilfe"});
    }
}

TEST_F(Shell, OpeningAFileWithScopesItCannotHoldSaysWhichInOneBox)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    const std::string path =
        PluginFile("odd.ini",
                   "- title\nT\n>\n- plugintyp\ntree\n<\n>\n- plugintyp\nstreet\n<\n>\n"
                   "- plugintyp\nbush\n<\n");
    Drop(path);
    ASSERT_EQ(dialogs->Errors().size(), 1u);
    const std::string box = dialogs->Errors()[0];
    EXPECT_EQ(box.rfind("Die Datei " + path, 0), 0u) << box;
    EXPECT_NE(box.find("Bereich 1 (Plugintyp \"tree\""), std::string::npos) << box;
    EXPECT_NE(box.find("Bereich 3 (Plugintyp \"bush\""), std::string::npos) << box;
    EXPECT_EQ(box.find("Bereich 2"), std::string::npos) << box;
}

TEST_F(Shell, SaveAsNamesThePageAndEnablesSave)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    Press(kNew);
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, true, true, true}));
    dialogs->ChooseFile(dir / "neu");
    Press(kSaveAs);
    EXPECT_EQ(dialogs->prompts().back().title, "Wählen Sie bitte einen Speicherort aus");
    EXPECT_TRUE(dialogs->prompts().back().flag);
    EXPECT_TRUE(std::filesystem::exists(dir / "neu.ini"));
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "neu.ini"}));
    EXPECT_EQ(app->tabber->ItemTooltip(1), "Speicherpfad: " + (dir / "neu.ini"));
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, true, true, true, true}));
    // Save writes to the same file.
    Row(*Page(1)->CurrentTabGroup(), "price")->SetValue("77");
    Press(kSave);
    auto bytes = platform::ReadWholeFile(dir / "neu.ini");
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("- price\r\n77\r\n"), std::string::npos);
    EXPECT_TRUE(dialogs->Errors().empty());
}

TEST_F(Shell, FailedSavesSayWhichFileAndKeepTheName)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    Press(kNew);
    std::filesystem::create_directories(dir / "folder.ini");
    const struct {
        std::string path, box, line;
    } failures[] = {
        {dir / "missing/x.ini", "Der Ordner " + (dir / "missing") + " existiert nicht",
         "the folder " + (dir / "missing") + " does not exist"},
        {dir / "folder.ini", dir / "folder.ini ist ein Ordner, keine gewöhnliche Datei",
         dir / "folder.ini is a folder, not a regular file"},
    };
    for (const auto& failure : failures) {
        dialogs->ChooseFile(failure.path);
        ::testing::internal::CaptureStderr();
        Press(kSaveAs);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(dialogs->Errors().back(), "Die Datei " + failure.path +
                                                " konnte nicht abgespeichert werden!\r\n" +
                                                failure.box + ".");
        EXPECT_EQ(Page(1)->fileName, "");
        // One line for whoever started the editor: the file and the system's
        // reason, in English.
        EXPECT_EQ(said, "error: cannot save " + failure.path + ": " + failure.line + "\n");
    }
    // A value the file cannot hold gets its own message instead.
    Row(*Page(1)->CurrentTabGroup(), "name")->SetValue("€-Weg");
    dialogs->ChooseFile(dir / "euro.ini");
    Press(kSaveAs);
    EXPECT_EQ(dialogs->Errors().back().rfind("Die Datei " + (dir / "euro.ini") +
                                                 " wurde nicht gespeichert: Der Wert von \"name\"",
                                             0),
              0u)
        << dialogs->Errors().back();
    EXPECT_FALSE(std::filesystem::exists(dir / "euro.ini"));
}

// The superuser could write it too, but a file nobody may write was protected
// on purpose: neither "Speichern" nor "Speichern unter..." replaces it.
TEST_F(Shell, AWriteProtectedFileIsNotReplaced)
{
    const std::string file = Plugin("fest.ini");
    const auto before = platform::ReadWholeFile(file);
    ASSERT_TRUE(before);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    Row(*Page(1)->CurrentTabGroup(), "price")->SetValue("99");
    for (int button : {kSave, kSaveAs}) {
        SCOPED_TRACE(button);
        if (button == kSaveAs) dialogs->ChooseFile(file);
        ::testing::internal::CaptureStderr();
        Press(button);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(dialogs->Errors().back(), "Die Datei " + file +
                                                " konnte nicht abgespeichert werden!\r\nSie ist "
                                                "schreibgeschützt (Modus 0444).");
        EXPECT_NE(said.find("cannot save " + file + ": it is write-protected (mode 0444)"),
                  std::string::npos)
            << said;
        EXPECT_EQ(platform::ReadWholeFile(file), before);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
    // Once the user allows it, the same page saves.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    Press(kSave);
    EXPECT_NE(platform::ReadWholeFile(file)->find("- price\r\n99\r\n"), std::string::npos);
    EXPECT_EQ(dialogs->Errors().size(), 2u);
}

// A named pipe or a device where the plugin would be saved, or where a link
// there leads, is left as it is: the box and standard error say what stands
// there, and the page keeps no name.
TEST_F(Shell, ASaveReplacesNoPipeAndNoDeviceAndTheBoxSaysWhy)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    Press(kNew);
    ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0644), 0);
    // A private node of the null device, where this user may make one.
    const bool device = mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(symlink("null", (dir / "to-null.ini").c_str()), 0);
    const struct {
        std::string path, node, box, reason;
        mode_t type;
    } cases[] = {
        {dir / "pipe.ini", dir / "pipe.ini",
         dir / "pipe.ini ist eine benannte Pipe, keine gewöhnliche Datei",
         dir / "pipe.ini is a named pipe, not a regular file", S_IFIFO},
        {dir / "to-null.ini", dir / "null",
         dir / "to-null.ini ist eine Verknüpfung auf " + (dir / "null") + ", und " +
             (dir / "null") + " ist ein Gerät, keine gewöhnliche Datei",
         dir / "to-null.ini is a link to " + (dir / "null") +
             ", which is a device, not a regular file",
         S_IFCHR},
    };
    for (const auto& c : cases) {
        if (c.type == S_IFCHR && !device) continue;
        dialogs->ChooseFile(c.path);
        ::testing::internal::CaptureStderr();
        Press(kSaveAs);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(dialogs->Errors().empty()) << c.path << " was saved";
        EXPECT_EQ(dialogs->Errors().back(),
                  "Die Datei " + c.path + " konnte nicht abgespeichert werden!\r\n" + c.box + ".");
        EXPECT_NE(said.find("cannot save " + c.path + ": " + c.reason), std::string::npos) << said;
        EXPECT_EQ(Page(1)->fileName, "");
        struct stat st {};
        ASSERT_EQ(lstat(c.node.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.node;
    }
}

// A file that holds no plugin (here 64 KB of binary) opens as a new, unsaved
// plugin after a box that says so, and no save replaces it unasked; an empty
// file is a plugin without values and keeps its name.
TEST_F(Shell, AFileWithoutPluginDataOpensAsANewPluginAndIsKept)
{
    std::string binary;
    for (int i = 0; i < 65536; ++i) {
        char c = static_cast<char>((i * 37 + i / 256) & 0xFF);
        if (c == '-' || c == '<' || c == '>') c = 'x';
        binary += c;
    }
    WriteBytes(dir / "bild.ini", binary);
    WriteBytes(dir / "leer.ini", "");
    const std::string file = dir / "bild.ini";
    ASSERT_TRUE(Start(SmallDefinition(), {file, dir / "leer.ini"}));
    ASSERT_EQ(dialogs->Errors().size(), 1u);
    EXPECT_EQ(dialogs->Errors()[0],
              "Die Datei " + file +
                  " enthält keine Plugindaten. Orvendel öffnet sie als neues, ungespeichertes "
                  "Plugin, damit sie nicht versehentlich überschrieben wird.");
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "<unknown>", "leer.ini"}));
    EXPECT_EQ(Page(1)->fileName, "");
    EXPECT_EQ(Page(2)->fileName, dir / "leer.ini");

    ClickTab(*app->tabber, 1);
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, true, true, true}));
    Press(kSave);
    dialogs->ChooseFile(dir / "neu.ini");
    Press(kSaveAs);
    EXPECT_TRUE(std::filesystem::exists(dir / "neu.ini"));
    EXPECT_EQ(platform::ReadWholeFile(file), binary);
    EXPECT_EQ(Page(1)->fileName, dir / "neu.ini");
}

// The requesters started in the program's folder whatever the page, so
// saving a copy of a plugin began far from its file.
TEST_F(Shell, FileRequestersStartInThePagesFolderOrTheFolderLastUsed)
{
    const std::string elsewhere = dir / "elsewhere";
    const std::string opened = Plugin("elsewhere/a.ini");
    std::filesystem::create_directories(dir / "saved");
    ASSERT_TRUE(Start(SmallDefinition()));
    auto started = [&] { return dialogs->prompts().back().folder; };
    // Nothing opened or saved yet: the program folder, or its plugins once
    // they are there.
    dialogs->ChooseFile("");
    Press(kOpen);
    EXPECT_EQ(started(), dir.path());
    std::filesystem::create_directories(dir / "data/plugins");
    dialogs->ChooseFile("");
    Press(kOpen);
    EXPECT_EQ(started(), dir / "data/plugins");
    Press(kNew);
    dialogs->ChooseFile("");
    Press(kSaveAs);
    EXPECT_EQ(started(), dir / "data/plugins");

    // Opened elsewhere: the next open starts there, and so does the first
    // save of the new page.
    dialogs->ChooseFile(opened);
    Press(kOpen);
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "<unknown>", "a.ini"}));
    dialogs->ChooseFile("");
    Press(kOpen);
    EXPECT_EQ(started(), elsewhere);
    ClickTab(*app->tabber, 1);
    dialogs->ChooseFile(dir / "saved/neu.ini");
    Press(kSaveAs);
    EXPECT_EQ(started(), elsewhere);

    // Saved in a third folder: opening starts there, the new page's next
    // save in its own folder, and the page read from elsewhere in its own.
    dialogs->ChooseFile("");
    Press(kOpen);
    EXPECT_EQ(started(), dir / "saved");
    dialogs->ChooseFile("");
    Press(kSaveAs);
    EXPECT_EQ(started(), dir / "saved");
    ClickTab(*app->tabber, 2);
    dialogs->ChooseFile("");
    Press(kSaveAs);
    EXPECT_EQ(started(), elsewhere);
    // A row's file picker takes no start folder.
    dialogs->ChooseFile("");
    Click(*Row(*Page(2)->CurrentTabGroup(), "image")->cmdAction);
    EXPECT_EQ(dialogs->prompts().back().title, "");
    EXPECT_EQ(started(), "");
}

// A new page nobody touched asked whether to save it ("Datenverlust"),
// though it held nothing to lose. It closes without a question; one with an
// edit asks.
TEST_F(Shell, ClosingAnUnsavedPageAsksAndKeepsItWhenTheSaveDoesNotHappen)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    Press(kNew);
    Press(kClose);
    EXPECT_TRUE(dialogs->Questions().empty());
    EXPECT_EQ(app->tabs.size(), 1u);
    NewEditedPage();
    // Cancel keeps it.
    dialogs->AnswerQuestion(-1);
    Press(kClose);
    EXPECT_EQ(dialogs->Questions(), std::vector<std::string>{kUnsaved});
    EXPECT_TRUE(dialogs->prompts().back().flag);
    EXPECT_EQ(app->tabs.size(), 2u);
    // Yes with a cancelled requester, and yes with a save that fails: the
    // page and its values stay.
    dialogs->AnswerQuestion(1);
    dialogs->ChooseFile("");
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 2u);
    dialogs->AnswerQuestion(1);
    dialogs->ChooseFile(dir / "missing/x.ini");
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 2u);
    EXPECT_EQ(dialogs->Errors().size(), 1u);
    // Yes with a good path saves and closes.
    dialogs->AnswerQuestion(1);
    dialogs->ChooseFile(dir / "kept.ini");
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "kept.ini"));
    // No closes without saving.
    NewEditedPage();
    dialogs->AnswerQuestion(0);
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 1u);
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, false, false, true}));
}

// A page read from a file closed without a word, whatever had been changed.
TEST_F(Shell, ClosingAnEditedFileAsksAndAnUntouchedOneDoesNot)
{
    const std::string path = Plugin("edited.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {path}));
    auto name = Row(*Page(1)->CurrentTabGroup(), "name");
    Type(name, "x");
    dialogs->AnswerQuestion(-1);
    Press(kClose);
    ASSERT_EQ(dialogs->Questions().size(), 1u);
    EXPECT_EQ(dialogs->Questions()[0],
              "Dieses Plugin (edited.ini) wurde seit dem letzten Speichern geändert, wollen Sie "
              "die Änderungen jetzt abspeichern?\r\nWenn Sie sie nicht speichern gehen die "
              "Änderungen verloren!");
    // Typed back to what was read: nothing to ask.
    QTest::keyClick(name->txtField->widget(), Qt::Key_Backspace);
    Pump();
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 1u);
    // Yes saves into the file it came from.
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    app->LoadFile(path);
    Type(Row(*Page(1)->CurrentTabGroup(), "name"), "2");
    dialogs->AnswerQuestion(1);
    Press(kClose);
    EXPECT_EQ(app->tabs.size(), 1u);
    auto reader = TPluginReader::read(path);
    EXPECT_EQ(reader->GetField("name", 1, ""), "Weg2");
    EXPECT_EQ(dialogs->Questions().size(), 2u);
}

TEST_F(Shell, WindowCloseAsksPerUnsavedPageAndCancelKeepsTheEditor)
{
    ASSERT_TRUE(Start(SmallDefinition(), {Plugin("loaded.ini")}));
    NewEditedPage();
    dialogs->AnswerQuestion(-1);
    CloseWindow();
    EXPECT_EQ(dialogs->Questions().size(), 1u);
    EXPECT_EQ(app->mustClose, 0);
    EXPECT_FALSE(app->Window->IsFreed());
    // The loaded, untouched page is not closed before the answer.
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "loaded.ini", "<unknown>"}));
    dialogs->AnswerQuestion(0);
    CloseWindow();
    EXPECT_EQ(app->mustClose, 1);
    EXPECT_TRUE(app->Window->IsFreed());
    // Nothing is handled after that.
    EXPECT_EQ(app->OnEvent(platform::Event{platform::EVENT_GUI_TERMINATE}), 0);
}

// Pages were closed one by one as they were asked about: after "Abbrechen"
// those asked before it were gone. Every question comes first now, and a
// cancel leaves every page open, one saved on the way as saved.
TEST_F(Shell, CloseAllAsksForEveryUnsavedPageAndACancelClosesNone)
{
    ASSERT_TRUE(Start(SmallDefinition(), {Plugin("loaded.ini")}));
    for (int i = 0; i < 3; ++i) NewEditedPage();
    dialogs->AnswerQuestion(0);
    dialogs->AnswerQuestion(1);
    dialogs->ChooseFile(dir / "saved.ini");
    dialogs->AnswerQuestion(-1);
    Press(kCloseAll);
    EXPECT_EQ(dialogs->Questions().size(), 3u);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "loaded.ini", "<unknown>", "saved.ini",
                                                    "<unknown>"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.ini"));
    ASSERT_EQ(app->tabs.size(), 5u);
    EXPECT_FALSE(Page(3)->IsModified());
    // Asked again, the saved page needs no question.
    dialogs->AnswerQuestion(0);
    dialogs->AnswerQuestion(0);
    Press(kCloseAll);
    EXPECT_EQ(dialogs->Questions().size(), 5u);
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Hilfe"});
}

TEST_F(Shell, ClosingAPageSelectsTheOneBeforeIt)
{
    ASSERT_TRUE(Start(SmallDefinition(), {Plugin("one.ini"), Plugin("two.ini")}));
    Press(kClose);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "one.ini"}));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true}));
    Press(kClose);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(PagesShown(), std::vector<bool>{true});
    // The help page cannot be closed: its close button is off.
    Press(kClose);
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Hilfe"});
}

// The page asked about was marked in the strip while another stayed shown
// and current, so after a cancel the toolbar acted on a page nobody saw.
TEST_F(Shell, APageAskedAboutIsShownAndStaysCurrentAfterCancel)
{
    ASSERT_TRUE(Start(SmallDefinition(), {Plugin("loaded.ini")}));
    Press(kNew);
    ClickTab(*app->tabber, 1);
    Type(Row(*Page(1)->CurrentTabGroup(), "name"), "!");
    // Close all starts with the loaded page, which is not the current one.
    ClickTab(*app->tabber, 2);
    dialogs->AnswerQuestion(-1);
    Press(kCloseAll);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(app->currentItem, 1);
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, false}));
    // The toolbar now saves the page that is shown.
    Press(kSave);
    EXPECT_EQ(TPluginReader::read(dir / "loaded.ini")->GetField("name", 1, ""), "Weg!");
}

TEST_F(Shell, TerminateRequestClosesUntouchedPagesWithoutAQuestion)
{
    ASSERT_TRUE(Start(SmallDefinition(), {Plugin("a.ini"), Plugin("b.ini")}));
    platform::EmitEvent(platform::Event{platform::EVENT_GUI_TERMINATE});
    EXPECT_EQ(app->mustClose, 1);
    EXPECT_TRUE(dialogs->Questions().empty());
}

TEST(TAppletArgs, EveryArgumentButTheProgramIsQueued)
{
    orvendel::fileQueue.clear();
    TApplet::useAppArgs({"/bin/orvendel", "a.ini", "/x/b.ini"});
    EXPECT_EQ(orvendel::fileQueue, (std::vector<std::string>{"a.ini", "/x/b.ini"}));
    orvendel::fileQueue.clear();
}
