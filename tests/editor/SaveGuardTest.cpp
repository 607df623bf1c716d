#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>
#include <filesystem>
#include <functional>

#include "tests/editor/EditorFixture.h"

// One file, one page: a save never replaces a change it has not seen, made
// by another page of the same file or by another program; and a save over
// a file whose name is as long as a folder takes.

namespace {

class SaveGuard : public EditorTest {
protected:
    std::string Plugin(const std::string& name, const std::string& price = "3")
    {
        return PluginFile(
            name, "- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- price\n" + price + "\n<\n");
    }
    void SetPrice(size_t page, const std::string& price)
    {
        Row(*Page(page)->getTabGroups().at(0), "price")->SetValue(price);
    }
    static std::string PriceIn(const std::string& path)
    {
        auto reader = TPluginReader::read(path);
        return reader ? reader->GetField("price", 1, "?") : "<unreadable>";
    }
    // The tooltip the toolkit shows over the main strip's tab, as a resting
    // pointer asks for it.
    std::string ShownTooltip(int index)
    {
        QToolTip::hideText();
        auto* bar = app->tabber->widget()->findChild<QTabBar*>();
        if (!bar) return "<no bar>";
        const QPoint at = bar->tabRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &help);
        const std::string shown = QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
        QToolTip::hideText();
        return shown;
    }
};

// "orvendel s.ini s.ini", or "Öffnen" of a file open already by another
// path, made a second page of it; a save in each then replaced the other's
// edits without a word. Every way to the same file, from the command line,
// "Öffnen" and a drop, now shows its page, with its edits.
TEST_F(SaveGuard, AFileOpenAlreadyIsShownInItsPageWhateverPathLeadsThere)
{
    const std::string file = Plugin("s.ini");
    std::filesystem::create_directories(dir / "other");
    std::filesystem::create_symlink(file, dir / "other/link.ini");
    std::filesystem::create_hard_link(file, dir / "other/hard.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {file, file, Plugin("t.ini")}));
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "s.ini", "t.ini"}));
    SetPrice(1, "111");
    const std::function<void(const std::string&)> ways[] = {
        [&](const std::string& path) { app->LoadFile(path); },
        [&](const std::string& path) {
            dialogs->ChooseFile(path);
            Press(kOpen);
        },
        [&](const std::string& path) { Drop(path); },
    };
    const std::string paths[] = {file, dir / "other/link.ini", dir / "other/hard.ini",
                                 dir / "other/../s.ini"};
    for (const auto& open : ways) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            ClickTab(*app->tabber, 2);
            open(path);
            EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "s.ini", "t.ini"}));
            EXPECT_EQ(app->tabber->Selected(), 1);
            EXPECT_EQ(app->currentItem, 1);
            EXPECT_TRUE(Page(1)->panel->IsShown());
            EXPECT_EQ(Row(*Page(1)->getTabGroups().at(0), "price")->getValue(), "111");
        }
    }
    EXPECT_TRUE(dialogs->Errors().empty());
    // Another file of the same name is another page, told apart by its tooltip.
    const std::string twin = Plugin("other/s.ini");
    app->LoadFile(twin);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "s.ini", "t.ini", "s.ini"}));
    EXPECT_EQ(ShownTooltip(1), "Speicherpfad: " + file);
    EXPECT_EQ(ShownTooltip(3), "Speicherpfad: " + twin);
}

// A page saved elsewhere ("Speichern unter...") still answered for the
// file it was read from: "Öffnen" of that file showed the page of the new
// one, and the old file could not be opened while it stood there. So for a
// page bound to its file and for one that read a file it did not take.
TEST_F(SaveGuard, APageSavedElsewhereNoLongerHoldsTheFileItWasReadFrom)
{
    const std::string bound = Plugin("a.ini");
    const std::string unbound = PluginFile("odd.ini", "- title\nT\n# Kommentar\n");
    ASSERT_TRUE(Start(SmallDefinition()));
    for (const std::string& read : {bound, unbound}) {
        SCOPED_TRACE(read);
        app->LoadFile(read);
        const size_t page = app->tabs.size() - 1;
        const std::string other = read + ".b.ini";
        dialogs->ChooseFile(other);
        Press(kSaveAs);
        ASSERT_EQ(Page(page)->fileName, other);
        app->LoadFile(read);
        ASSERT_EQ(app->tabs.size(), page + 2);
        EXPECT_EQ(Page(page)->fileName, other);
        EXPECT_EQ(Page(page + 1)->openedFrom, read);
        EXPECT_EQ(app->currentItem, static_cast<int>(page) + 1);
        // The page saved elsewhere answers for its new file.
        app->LoadFile(other);
        EXPECT_EQ(app->tabs.size(), page + 2);
        EXPECT_EQ(app->currentItem, static_cast<int>(page));
    }
    // The two boxes are those of the file not taken, read twice.
    EXPECT_EQ(dialogs->Errors().size(), 2u);
}

// A page of a new plugin saved as a file another page is bound to would
// make two pages of one file: refused, with a box; the file stays.
TEST_F(SaveGuard, SaveAsOntoAFileAnotherPageHoldsIsRefused)
{
    const std::string file = Plugin("s.ini");
    std::filesystem::create_symlink(file, dir / "link.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    const auto before = platform::ReadWholeFile(file);
    Press(kNew);
    SetPrice(2, "222");
    for (const std::string& path : {file, dir / "link.ini"}) {
        SCOPED_TRACE(path);
        dialogs->ChooseFile(path);
        Press(kSaveAs);
        ASSERT_FALSE(dialogs->Errors().empty());
        EXPECT_EQ(dialogs->Errors().back(),
                  "Die Datei " + path +
                      " ist schon in einem anderen Tab geöffnet und wurde nicht gespeichert.\r\n"
                      "Speichern Sie das Plugin in eine andere Datei, oder schließen Sie zuerst "
                      "den anderen Tab.");
        EXPECT_EQ(platform::ReadWholeFile(file), before);
        EXPECT_EQ(Page(2)->fileName, "");
    }
    // The page bound to it saves there, and itself under its own name again.
    ClickTab(*app->tabber, 1);
    dialogs->ChooseFile(file);
    Press(kSaveAs);
    EXPECT_EQ(dialogs->Errors().size(), 2u);
    EXPECT_EQ(Page(1)->fileName, file);
}

// Another program changed the file between the page's read and its save:
// "Speichern" replaced it without a word. Now a box names the file and
// asks; its default answer writes nothing. Each kind of change is seen, a
// change of one nanosecond that keeps the size included, and one that puts
// the old time back; the page's own writes are not taken for one.
TEST_F(SaveGuard, SaveAsksBeforeReplacingAChangeItHasNotSeen)
{
    struct Change {
        std::string what;
        std::function<void(const std::string&)> make;
        std::string said;
    };
    const auto rewrite = [](const std::string& path) {
        WriteBytes(
            path, OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- name\nNeuer Weg\n- price\n7\n<\n"));
    };
    const Change changes[] = {
        {"written over in place", rewrite, "wurde geändert"},
        {"the same size, a nanosecond later",
         [](const std::string& path) {
             // The bytes of the same length, and the time moved on by one
             // nanosecond only, as a quick second write may leave it.
             struct stat st {};
             ASSERT_EQ(stat(path.c_str(), &st), 0);
             WriteBytes(path, OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- "
                                     "price\n7\n<\n"));
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         "wurde geändert"},
        {"the same size, its time put back",
         [](const std::string& path) {
             // As "cp -p", "touch -r" or "rsync -t" leave it: new bytes of
             // the same length under the old modification time.
             struct stat st {};
             ASSERT_EQ(stat(path.c_str(), &st), 0);
             WriteBytes(path, OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- "
                                     "price\n8\n<\n"));
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         "wurde geändert"},
        {"replaced by a rename",
         [&](const std::string& path) {
             rewrite(path + ".new");
             std::filesystem::rename(path + ".new", path);
         },
         "wurde durch eine andere Datei ersetzt"},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); },
         "ist nicht mehr da (gelöscht oder umbenannt)"},
    };
    ASSERT_TRUE(Start(SmallDefinition()));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string file = Plugin("s.ini");
        app->LoadFile(file);
        const size_t page = app->tabs.size() - 1;
        SetPrice(page, "111");
        change.make(file);
        const auto outside = platform::ReadWholeFile(file);
        const size_t asked = dialogs->Confirms().size();
        dialogs->AnswerConfirm(false);
        Press(kSave);
        ASSERT_EQ(dialogs->Confirms().size(), asked + 1);
        const std::string box = dialogs->Confirms().back();
        EXPECT_EQ(box.rfind("Die Datei " + file + " " + change.said +
                                ", seit Orvendel sie gelesen oder zuletzt gespeichert hat.\r\n",
                            0),
                  0u)
            << box;
        EXPECT_EQ(dialogs->prompts().back().yes,
                  change.what == "removed" ? "Speichern" : "Ersetzen");
        EXPECT_EQ(platform::ReadWholeFile(file), outside);
        // Answered yes, it saves; its own write asks nothing the next time.
        dialogs->AnswerConfirm(true);
        Press(kSave);
        EXPECT_EQ(PriceIn(file), "111");
        SetPrice(page, "112");
        Press(kSave);
        EXPECT_EQ(PriceIn(file), "112");
        EXPECT_EQ(dialogs->Confirms().size(), asked + 2);
        Press(kClose);
    }
    EXPECT_TRUE(dialogs->Errors().empty());
}

// What moves only the time of the file's last change and leaves its bytes
// (a new mode, owner or link, the same bytes copied in under the old time)
// is no change a save would lose: it asks nothing.
TEST_F(SaveGuard, ANewModeOwnerOrLinkAloneAsksNothing)
{
    const std::function<void(const std::string&)> changes[] = {
        [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0600), 0); },
        [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); },
        [](const std::string& path) { std::filesystem::create_hard_link(path, path + ".link"); },
        [](const std::string& path) {
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            const auto bytes = platform::ReadWholeFile(path);
            ASSERT_TRUE(bytes);
            WriteBytes(path, *bytes);
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        },
    };
    ASSERT_TRUE(Start(SmallDefinition()));
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        const std::string file = Plugin(std::to_string(i) + ".ini");
        app->LoadFile(file);
        SetPrice(app->tabs.size() - 1, "111");
        changes[i](file);
        Press(kSave);
        EXPECT_EQ(PriceIn(file), "111");
    }
    EXPECT_TRUE(dialogs->Confirms().empty());
    EXPECT_TRUE(dialogs->Errors().empty());
}

// The save that the close question starts is checked the same way: a "no"
// in the box keeps the page open, with its edits, and the file as the
// other program left it.
TEST_F(SaveGuard, TheSaveOfTheCloseQuestionAsksTooAndNoKeepsThePage)
{
    const std::string file = Plugin("s.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    SetPrice(1, "111");
    WriteBytes(file, "changed elsewhere");
    dialogs->AnswerQuestion(1);
    dialogs->AnswerConfirm(false);
    Press(kClose);
    EXPECT_EQ(dialogs->Questions().size(), 1u);
    EXPECT_EQ(dialogs->Confirms().size(), 1u);
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "s.ini"}));
    EXPECT_EQ(platform::ReadWholeFile(file), "changed elsewhere");
    EXPECT_EQ(Row(*Page(1)->getTabGroups().at(0), "price")->getValue(), "111");
    // Closing the window: the same question and box, and "Ja" to both saves.
    dialogs->AnswerQuestion(1);
    dialogs->AnswerConfirm(true);
    app->Window->widget()->close();
    Pump();
    EXPECT_EQ(app->mustClose, 1);
    EXPECT_EQ(PriceIn(file), "111");
}

// A tab's tooltip shows the whole path of its file, as the toolkit shows it
// over the tab; a page that read a file it is not bound to shows where it
// read it.
TEST_F(SaveGuard, TabTooltipsShowTheWholePath)
{
    const std::string bound = Plugin("s.ini");
    const std::string unbound = PluginFile("odd.ini", "- title\nT\n# Kommentar\n");
    ASSERT_TRUE(Start(SmallDefinition(), {bound, unbound}));
    Press(kNew);
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "s.ini", "<unknown>", "<unknown>"}));
    EXPECT_EQ(ShownTooltip(1), "Speicherpfad: " + bound);
    EXPECT_EQ(ShownTooltip(2), "Dies ist eine ungespeicherte Plugindatei, gelesen aus: " + unbound);
    EXPECT_EQ(ShownTooltip(3), "Dies ist eine ungespeicherte Plugindatei, kein Pfad vorhanden");
    EXPECT_EQ(dialogs->Errors().size(), 1u);
}

// A file whose name has 245 to 255 bytes could not be saved over: the
// temporary written beside it passed the 255 bytes a folder takes.
TEST_F(SaveGuard, AFileWithANameUpToTheLimitIsSavedOver)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    for (size_t length : {245u, 251u, 255u}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::string file = Plugin(std::string(length - 4, 'n') + ".ini");
        app->LoadFile(file);
        SetPrice(app->tabs.size() - 1, std::to_string(length));
        Press(kSave);
        EXPECT_EQ(PriceIn(file), std::to_string(length));
        Press(kClose);
        std::filesystem::remove(file);
    }
    EXPECT_TRUE(dialogs->Errors().empty()) << ::testing::PrintToString(dialogs->Errors());
    EXPECT_EQ(platform::ReadDir(dir.path()), std::vector<std::string>{"plugin_parameter.def"});
}

}  // namespace
