#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "tests/editor/EditorFixture.h"
#include "tests/platform/ExtendedAttributes.h"
#include "tests/platform/FileFixtures.h"
#include "tests/platform/FileSizeLimit.h"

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
    static std::string ValueIn(const std::string& path, const std::string& key)
    {
        auto reader = TPluginReader::read(path);
        return reader ? reader->GetField(key, 1, "?") : "<unreadable>";
    }
    static std::string PriceIn(const std::string& path) { return ValueIn(path, "price"); }
    // The file as another program writes it: its own name and price.
    static void WrittenElsewhere(const std::string& path, const std::string& price)
    {
        WriteBytes(path, OnDisk("- title\nT\n>\n- plugintyp\nstreet\n- name\nNeuer Weg\n- "
                                "price\n" +
                                price + "\n<\n"));
    }
    std::string PriceOnPage(size_t page)
    {
        return Row(*Page(page)->getTabGroups().at(0), "price")->getValue();
    }
    // The kinds of the prompts since the first'th.
    std::vector<std::string> KindsSince(size_t first) const
    {
        std::vector<std::string> kinds;
        for (size_t i = first; i < dialogs->prompts().size(); ++i)
            kinds.push_back(dialogs->prompts()[i].kind);
        return kinds;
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
    // No question came before the refusal.
    EXPECT_TRUE(dialogs->Confirms().empty());
    // The page bound to it saves there, and itself under its own name again,
    // once the user agreed to replace the file.
    ClickTab(*app->tabber, 1);
    dialogs->ChooseFile(file);
    dialogs->AnswerConfirm(true);
    Press(kSaveAs);
    EXPECT_EQ(dialogs->Confirms(), std::vector<std::string>{"Die Datei " + file +
                                                            " existiert bereits. Soll sie "
                                                            "überschrieben werden?"});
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

// What moves only the file's times and leaves its bytes (a new mode, owner
// or link, the same bytes copied in under the old time, a touch, the same
// bytes written anew) is no change a save would lose: it asks nothing. A
// touch alone asked whether to lose what "wurde geändert".
TEST_F(SaveGuard, ANewModeOwnerOrLinkAloneAsksNothing)
{
    const std::function<void(const std::string&)> changes[] = {
        [](const std::string& path) {
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
        },
        [](const std::string& path) {
            const auto bytes = platform::ReadWholeFile(path);
            ASSERT_TRUE(bytes);
            WriteBytes(path, *bytes);
        },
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

const std::string kChanged =
    " wurde geändert, seit Orvendel sie gelesen oder zuletzt gespeichert hat.\r\nWollen Sie sie "
    "trotzdem durch dieses Plugin ersetzen? Was in der Datei geändert wurde, geht dann verloren.";

// "Speichern unter..." onto the page's own file, or onto the file a page
// read without taking its name (the README's way back to it), replaced
// another program's change after the requester's question alone: only
// "Speichern" asked. Every way asks the same question now, and it is the
// only one; its default writes nothing.
TEST_F(SaveGuard, EveryWayOfSavingAsksBeforeReplacingAChangeItHasNotSeen)
{
    const struct {
        std::string what, name, lines;
        int button;
    } ways[] = {
        {"Speichern", "s.ini", "", kSave},
        {"Speichern unter... onto its own file", "s.ini", "", kSaveAs},
        {"Speichern unter... onto the file it was read from", "comment.ini",
         "# Kommentar\n- title\nT\n>\n- plugintyp\nstreet\n- name\nWeg\n- price\n3\n<\n", kSaveAs},
    };
    ASSERT_TRUE(Start(SmallDefinition()));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const std::string file =
            way.lines.empty() ? Plugin(way.name) : PluginFile(way.name, way.lines);
        app->LoadFile(file);
        const size_t page = app->tabs.size() - 1;
        SetPrice(page, "111");
        WrittenElsewhere(file, "7");
        const auto outside = platform::ReadWholeFile(file);
        for (const bool yes : {false, true}) {
            const size_t first = dialogs->prompts().size();
            if (way.button == kSaveAs) dialogs->ChooseFile(file);
            dialogs->AnswerConfirm(yes);
            Press(way.button);
            const std::vector<std::string> asked = way.button == kSaveAs
                                                       ? std::vector<std::string>{"file", "confirm"}
                                                       : std::vector<std::string>{"confirm"};
            EXPECT_EQ(KindsSince(first), asked);
            EXPECT_EQ(dialogs->prompts().back().text, "Die Datei " + file + kChanged);
            EXPECT_EQ(dialogs->prompts().back().yes, "Ersetzen");
            EXPECT_EQ(PriceOnPage(page), "111");
            if (!yes) {
                EXPECT_EQ(platform::ReadWholeFile(file), outside);
            }
        }
        EXPECT_EQ(PriceIn(file), "111");
        EXPECT_EQ(Page(page)->fileName, file);
        Press(kClose);
        EXPECT_EQ(app->tabs.size(), page);
    }
}

// Over a file that stands there, unchanged or another, "Speichern
// unter..." asks whether to replace it, once the requester has closed and
// about the file the name saves to ("alt" saves as "alt.ini"); its default
// writes nothing. A new name asks nothing.
TEST_F(SaveGuard, SaveAsAsksBeforeReplacingAFileThatStandsThere)
{
    const std::string own = Plugin("s.ini"), other = Plugin("alt.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {own}));
    SetPrice(1, "111");
    const struct {
        std::string chosen, replaced;
        bool yes;
    } cases[] = {
        {own, own, false},
        {dir / "alt", other, false},
        {dir / "alt", other, true},
        {own, own, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen + (c.yes ? ", yes" : ", no"));
        const size_t first = dialogs->prompts().size();
        dialogs->ChooseFile(c.chosen);
        dialogs->AnswerConfirm(c.yes);
        Press(kSaveAs);
        EXPECT_EQ(KindsSince(first), (std::vector<std::string>{"file", "confirm"}));
        EXPECT_EQ(dialogs->prompts().back().text,
                  "Die Datei " + c.replaced + " existiert bereits. Soll sie überschrieben werden?");
        EXPECT_EQ(dialogs->prompts().back().yes, "Ersetzen");
        EXPECT_EQ(PriceIn(c.replaced), c.yes ? "111" : "3");
    }
    const size_t first = dialogs->prompts().size();
    dialogs->ChooseFile(dir / "neu.ini");
    Press(kSaveAs);
    EXPECT_EQ(KindsSince(first), std::vector<std::string>{"file"});
    EXPECT_EQ(PriceIn(dir / "neu.ini"), "111");
    EXPECT_TRUE(dialogs->Errors().empty());
}

// What the user agreed to replace is the file as the question found it: a
// change made while the question stands is asked about again.
TEST_F(SaveGuard, AChangeMadeWhileTheQuestionStandsIsAskedAboutAgain)
{
    const std::string file = Plugin("s.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    SetPrice(1, "111");
    WrittenElsewhere(file, "7");
    dialogs->DuringConfirm([&] { WrittenElsewhere(file, "8888"); });
    dialogs->AnswerConfirm(true);
    dialogs->AnswerConfirm(false);
    Press(kSave);
    EXPECT_EQ(dialogs->Confirms(), (std::vector<std::string>{"Die Datei " + file + kChanged,
                                                             "Die Datei " + file + kChanged}));
    EXPECT_EQ(PriceIn(file), "8888");
    EXPECT_EQ(PriceOnPage(1), "111");
}

// "Öffnen" of a file open already, after another program changed it,
// showed the page with the old values and said nothing. A page without
// edits reads the file anew now, in its place; a page with edits keeps
// them, and a box says that the file changed and that the next save asks.
// A file whose times alone moved is the one the page holds.
TEST_F(SaveGuard, OpeningAnOpenFileThatChangedReadsItAnewOrSaysSo)
{
    const std::string a = Plugin("a.ini"), b = Plugin("b.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {a, b}));
    const orvendel::TPluginTabPtr first = Page(1);
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), nullptr, 0), 0);
    app->LoadFile(a);
    EXPECT_EQ(Page(1), first);

    WrittenElsewhere(a, "7");
    ClickTab(*app->tabber, 2);
    dialogs->ChooseFile(a);
    Press(kOpen);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "a.ini", "b.ini"}));
    EXPECT_NE(Page(1), first);
    EXPECT_EQ(app->currentItem, 1);
    EXPECT_TRUE(Page(1)->panel->IsShown());
    EXPECT_EQ(PriceOnPage(1), "7");
    EXPECT_FALSE(Page(1)->IsModified());
    SetPrice(1, "9");
    Press(kSave);
    EXPECT_EQ(PriceIn(a), "9");
    EXPECT_EQ(KindsSince(0), std::vector<std::string>{"file"});

    SetPrice(2, "222");
    WrittenElsewhere(b, "8");
    dialogs->ChooseFile(b);
    Press(kOpen);
    EXPECT_EQ(dialogs->Errors(),
              std::vector<std::string>{
                  "Die Datei " + b +
                  " wurde geändert, seit Orvendel sie gelesen oder zuletzt gespeichert hat.\r\nDas "
                  "Plugin behält Ihre Änderungen; das nächste Speichern fragt, bevor es die Datei "
                  "ersetzt."});
    EXPECT_EQ(app->currentItem, 2);
    EXPECT_EQ(PriceOnPage(2), "222");
    dialogs->AnswerConfirm(false);
    Press(kSave);
    EXPECT_EQ(dialogs->Confirms(), std::vector<std::string>{"Die Datei " + b + kChanged});
    EXPECT_EQ(PriceIn(b), "8");
}

// Saved by the superuser (the README runs the editor as root or with
// sudo), a user's file became the superuser's, and its owner could no
// longer write it; a file of two names kept the old content under the
// other. Both stay what they were.
TEST_F(SaveGuard, ASaveKeepsTheFilesOwnerAndItsOtherNames)
{
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    const std::string own = Plugin("own.ini"), linked = Plugin("linked.ini");
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(own.c_str(), 0640), 0);
    std::filesystem::create_hard_link(linked, dir / "other.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {own, linked}));
    SetPrice(1, "111");
    SetPrice(2, "222");
    ClickTab(*app->tabber, 1);
    Press(kSave);
    ClickTab(*app->tabber, 2);
    Press(kSave);
    struct stat st {};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(PriceIn(own), "111");
    EXPECT_EQ(PriceIn(dir / "other.ini"), "222");
    EXPECT_EQ(platform::IdentityOf(linked), platform::IdentityOf(dir / "other.ini"));
    EXPECT_TRUE(dialogs->prompts().empty());
}

// A save dropped the file's extended attributes: its ACL, which let the
// user nobody write it, and the user's note. Both stay, with its mode.
TEST_F(SaveGuard, ASaveKeepsTheFilesAclAndExtendedAttributes)
{
    const std::string file = Plugin("s.ini");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    using E = AclEntry;
    const std::map<std::string, std::string> attributes = {
        {"system.posix_acl_access", AclValue({{E::kOwner, 6},
                                              {E::kUser, 6, 65534},
                                              {E::kOwningGroup, 4},
                                              {E::kMask, 6},
                                              {E::kOthers, 0}})},
        {"user.note", "Notiz"}};
    for (const auto& [name, value] : attributes) {
        const int error = SetAttribute(file, name, value);
        if (error == ENOTSUP) GTEST_SKIP() << "the file system of " << file << " takes no " << name;
        ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
    }
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(before.st_mode & 07777, 0660u);
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    SetPrice(1, "111");
    Press(kSave);
    EXPECT_EQ(PriceIn(file), "111");
    EXPECT_EQ(AttributesOf(file), attributes);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(dialogs->prompts().empty());
}

// Another program made the file of a page of two names 40 GB large (a
// sparse file): "Speichern" read it whole and the editor ended, out of
// memory. It asks about the change without reading the file, and a yes is
// refused with the reason, since a failed write in place could not put such
// content back; the page keeps its edits.
TEST_F(SaveGuard, AFileGrownPastTheLargestPluginIsNotReadBySaving)
{
    const std::string file = Plugin("s.ini");
    std::filesystem::create_hard_link(file, dir / "other.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    SetPrice(1, "111");
    constexpr off_t kGrown = off_t{40} << 30;
    if (truncate(file.c_str(), kGrown) != 0) GTEST_SKIP() << "no sparse file of 40 GB here";
    const int64_t before = BytesReadSoFar();
    dialogs->AnswerConfirm(false);
    Press(kSave);
    ASSERT_EQ(dialogs->Confirms().size(), 1u);
    EXPECT_EQ(dialogs->Confirms()[0].rfind("Die Datei " + file + " wurde geändert, seit", 0), 0u)
        << dialogs->Confirms()[0];
    dialogs->AnswerConfirm(true);
    Press(kSave);
    EXPECT_LT(BytesReadSoFar() - before, TPluginReader::maxFileBytes);
    EXPECT_EQ(dialogs->Errors(),
              std::vector<std::string>{
                  "Die Datei " + file + " konnte nicht abgespeichert werden!\r\n" + file +
                  " hat 2 Namen (harte Verknüpfungen), und " + file +
                  " wird nicht direkt beschrieben, da ihr Inhalt, den ein fehlgeschlagenes "
                  "Schreiben wiederherstellen müsste, nicht gelesen werden kann: Sie ist "
                  "42949672960 Bytes groß, mehr als die höchstens 67108864, die gelesen werden."});
    EXPECT_EQ(platform::FileSize(file), kGrown);
    EXPECT_TRUE(Page(1)->IsModified());
    EXPECT_EQ(PriceOnPage(1), "111");
}

// Under a file size limit ("ulimit -f 4") a save of a page that grew ended
// the editor by SIGXFSZ. With the signal ignored, as the editor ignores it,
// the save fails as any failed save: the box says why, in German, the file
// keeps its content, no temporary stays beside it, and the page keeps its
// edits, which the next save writes once it can; so for a file replaced
// through a temporary and for one written in place (of two names).
TEST_F(SaveGuard, ASaveUnderTheFileSizeLimitFailsAndKeepsTheFileAndTheEdits)
{
    const std::string plain = Plugin("plain.ini"), linked = Plugin("linked.ini");
    std::filesystem::create_hard_link(linked, dir / "other.ini");
    ASSERT_TRUE(Start(SmallDefinition(), {plain, linked}));
    const std::string name(8192, 'n');
    for (const int page : {1, 2}) {
        const std::string file = page == 1 ? plain : linked;
        SCOPED_TRACE(file);
        ClickTab(*app->tabber, page);
        Row(*Page(page)->getTabGroups().at(0), "name")->SetValue(name);
        const auto before = platform::ReadWholeFile(file);
        {
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.set);
            Press(kSave);
        }
        ASSERT_FALSE(dialogs->Errors().empty());
        const std::string box = dialogs->Errors().back();
        EXPECT_EQ(box.rfind("Die Datei " + file + " konnte nicht abgespeichert werden!\r\n", 0), 0u)
            << box;
        EXPECT_NE(box.find("Datei zu groß"), std::string::npos) << box;
        if (page == 1) {
            EXPECT_EQ(box, "Die Datei " + file +
                               " konnte nicht abgespeichert werden!\r\nDas "
                               "Schreiben von " +
                               file + " ist fehlgeschlagen: Datei zu groß.");
        }
        EXPECT_EQ(platform::ReadWholeFile(file), before);
        EXPECT_TRUE(Page(page)->IsModified());
        EXPECT_EQ(Row(*Page(page)->getTabGroups().at(0), "name")->getValue(), name);
        Press(kSave);
        EXPECT_EQ(ValueIn(file, "name"), name);
    }
    EXPECT_EQ(ValueIn(dir / "other.ini", "name"), name);
    EXPECT_TRUE(dialogs->Confirms().empty());
    const auto entries = platform::ReadDir(dir.path());
    ASSERT_TRUE(entries);
    for (const std::string& entry : *entries) EXPECT_NE(entry[0], '.') << entry;
}

// While it stands, this thread lacks the superuser's right to read and
// write any file and to add a file to any folder: the superuser then meets
// a file's and a folder's mode as any user does. Another user has no such
// right to lose.
class WithoutOverride {
public:
    WithoutOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        set = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutOverride()
    {
        if (set) syscall(SYS_capset, &header_, saved_);
    }
    WithoutOverride(const WithoutOverride&) = delete;
    WithoutOverride& operator=(const WithoutOverride&) = delete;

    bool set = false;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

// A file its user may write but not read (mode 200), in a folder that takes
// no new file from them (mode 555), was written in place, cut at the file
// size limit ("ulimit -f 4"), and the box said that its old content was
// lost. It is not written in place now: the box says why, the file stays
// whole and the page keeps its edits, which a save writes once the file
// may be read.
TEST_F(SaveGuard, AFileThatCannotBeReadIsNotWrittenInPlace)
{
    std::filesystem::create_directories(dir / "shared");
    const std::string folder = dir / "shared";
    const std::string file = Plugin("shared/s.ini");
    const auto before = platform::ReadWholeFile(file);
    // The superuser reads it still, as the page does; another user only
    // before its mode changes.
    const bool superuser = geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    }
    ASSERT_TRUE(Start(SmallDefinition(), {file}));
    if (!superuser) {
        ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string name(8192, 'n');
    Row(*Page(1)->getTabGroups().at(0), "name")->SetValue(name);
    {
        WithoutOverride user;
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set);
        Press(kSave);
    }
    EXPECT_EQ(dialogs->Errors(),
              std::vector<std::string>{
                  "Die Datei " + file + " konnte nicht abgespeichert werden!\r\nIn " + folder +
                  " kann keine Datei angelegt werden: Keine Berechtigung, und " + file +
                  " wird nicht direkt beschrieben, da ihr Inhalt, den ein fehlgeschlagenes "
                  "Schreiben wiederherstellen müsste, nicht gelesen werden kann: Keine "
                  "Berechtigung."});
    EXPECT_TRUE(dialogs->Confirms().empty());
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadWholeFile(file), before);
    EXPECT_TRUE(Page(1)->IsModified());
    EXPECT_EQ(Row(*Page(1)->getTabGroups().at(0), "name")->getValue(), name);
    Press(kSave);
    EXPECT_EQ(ValueIn(file, "name"), name);
    EXPECT_EQ(chmod(folder.c_str(), 0755), 0);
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
