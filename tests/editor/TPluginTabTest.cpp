#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <filesystem>

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Files.h"
#include "tests/editor/EditorFixture.h"
#include "tests/platform/gui/Wheel.h"

using orvendel::TPluginTab;
using orvendel::TPluginTabGroup;

namespace {

class PluginPage : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        Restart(SmallDefinition());
    }
    // A fresh editor on the definition with one new page.
    void Restart(const std::string& definition)
    {
        app.reset();
        ASSERT_TRUE(Start(definition));
        Press(kNew);
        page = Page(1);
        ASSERT_TRUE(page);
    }
    std::shared_ptr<TPluginTabGroup> Scope(int index) const
    {
        return page->getTabGroups().at(static_cast<size_t>(index));
    }
    // Chooses the type of the scope in its combo box as the user does.
    void ChooseType(const std::shared_ptr<TPluginTabGroup>& scope, int index)
    {
        auto* combo = scope->comboBox->widget();
        const int steps = index - scope->comboBox->Selected();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        Pump();
    }
    std::string Saved(const std::string& name)
    {
        auto bytes = platform::ReadWholeFile(dir / name);
        return bytes ? *bytes : "<none>";
    }

    std::shared_ptr<TPluginTab> page;
};

}  // namespace

TEST_F(PluginPage, NewPageHasOneScopeAndTheAddItem)
{
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe", "<unknown>"}));
    EXPECT_EQ(app->tabber->ItemTooltip(1),
              "Dies ist eine ungespeicherte Plugindatei, kein Pfad vorhanden");
    EXPECT_EQ(app->tabber->ItemIcon(1), 7);
    EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"<unnamed>", "Hinzufügen"}));
    EXPECT_EQ(page->tabber->ItemTooltip(0), "street");
    EXPECT_FALSE(Scope(0)->cmdRemove->IsEnabled());
    EXPECT_EQ(ToolbarState(), (std::vector<bool>{true, true, false, true, true, true}));
    // The header's id row drew an id; the price row shows its default.
    EXPECT_EQ(HeaderRow(*page, "key")->getValue().size(), 36u);
    EXPECT_EQ(Row(*Scope(0), "price")->getValue(), "5");
}

// A new page holds no edit until something is typed: closing it asks
// nothing until then.
TEST_F(PluginPage, ANewPageIsUnchangedUntilAnEditAndClosesWithoutAQuestionTillThen)
{
    EXPECT_FALSE(page->IsModified());
    Type(Row(*Scope(0), "name"), "x");
    EXPECT_TRUE(page->IsModified());
    Press(kNew);
    EXPECT_FALSE(Page(2)->IsModified());
    Press(kClose);
    EXPECT_TRUE(dialogs->Questions().empty());
    EXPECT_EQ(app->tabs.size(), 2u);
    dialogs->AnswerQuestion(0);
    Press(kClose);
    ASSERT_EQ(dialogs->Questions().size(), 1u);
    EXPECT_NE(dialogs->Questions()[0].find("wurde noch nicht abgespeichert"), std::string::npos);
}

// What an end keeps of a page is a copy of its lines that the page's later
// edits leave as it was, since another thread may write it while the page
// goes on; the copy taken after an edit holds it, and is the page's lines.
TEST_F(PluginPage, ACopyOfThePageStaysAsItWasWhileThePageGoesOn)
{
    const auto lines = [](const orvendel::PageEdits& edits) {
        std::vector<std::string> all;
        edits.lines.EachLine([&all](std::string_view line) { all.emplace_back(line); });
        return all;
    };
    const auto before = page->Edits();
    const std::vector<std::string> was = lines(*before);
    EXPECT_FALSE(before->modified);
    Type(Row(*Scope(0), "name"), "x");
    Type(HeaderRow(*page, "title"), "T");
    const auto after = page->Edits();
    EXPECT_TRUE(after->modified);
    EXPECT_EQ(lines(*before), was);
    EXPECT_EQ(lines(*after), page->FileLines());
    EXPECT_NE(lines(*after), was);
    EXPECT_FALSE(before->modified);
}

TEST_F(PluginPage, AddingAndRemovingScopesSelectsTheNeighbour)
{
    ClickTab(*page->tabber, 1);
    EXPECT_EQ(ScopeTexts(*page),
              (std::vector<std::string>{"<unnamed>", "<unnamed>", "Hinzufügen"}));
    EXPECT_EQ(page->currentItem, 1);
    EXPECT_EQ(page->tabber->Selected(), 1);
    EXPECT_TRUE(Scope(0)->cmdRemove->IsEnabled());
    ClickTab(*page->tabber, 2);
    ASSERT_EQ(page->tabber->Count(), 4);
    Type(Row(*Scope(0), "name"), "a");
    ClickTab(*page->tabber, 1);
    Type(Row(*Scope(1), "name"), "b");
    ClickTab(*page->tabber, 2);
    Type(Row(*Scope(2), "name"), "c");

    // Removing the second of three selects the first.
    ClickTab(*page->tabber, 1);
    Click(*Scope(1)->cmdRemove);
    EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"a", "c", "Hinzufügen"}));
    EXPECT_EQ(page->currentItem, 0);
    // Removing the first selects the new first.
    Click(*Scope(0)->cmdRemove);
    EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"c", "Hinzufügen"}));
    EXPECT_EQ(page->currentItem, 0);
    // The last scope stays.
    EXPECT_FALSE(Scope(0)->cmdRemove->IsEnabled());
    EXPECT_EQ(page->removeTab(Scope(0).get()), 0);
    EXPECT_EQ(Scope(0)->remove(), 0);
    EXPECT_EQ(page->tabber->Count(), 2);
    EXPECT_FALSE(Scope(0)->panel->IsFreed());
}

// No key moved between scopes: a page of thousands could be crossed only
// with the strip's arrow. Ctrl+PgDn and Ctrl+PgUp in a scope's field go to
// the next and the previous scope, and pass "Hinzufügen" by: held at the
// last scope they stop, pressed again they go round, and no scope is added.
TEST_F(PluginPage, CtrlPageKeysGoThroughTheScopesAndAddNone)
{
    for (const char* name : {"a", "b", "c"}) {
        Type(Row(*page->CurrentTabGroup(), "name"), name);
        if (std::string(name) != "c") ClickTab(*page->tabber, page->tabber->Count() - 1);
    }
    ClickTab(*page->tabber, 0);
    ASSERT_EQ(ScopeTexts(*page), (std::vector<std::string>{"a", "b", "c", "Hinzufügen"}));
    auto press = [&](int key, bool repeated) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString(), repeated);
        QApplication::sendEvent(Row(*page->CurrentTabGroup(), "name")->txtField->widget(), &event);
        Pump();
        return page->CurrentTabGroup() ? page->CurrentTabGroup()->GetName() : "Hinzufügen";
    };
    EXPECT_EQ(press(Qt::Key_PageDown, false), "b");
    EXPECT_EQ(press(Qt::Key_PageDown, true), "c");
    EXPECT_EQ(press(Qt::Key_PageDown, true), "c");
    EXPECT_EQ(press(Qt::Key_PageDown, false), "a");
    EXPECT_EQ(press(Qt::Key_PageUp, false), "c");
    EXPECT_EQ(press(Qt::Key_PageUp, true), "b");
    EXPECT_TRUE(Scope(1)->panel->IsShown());
    EXPECT_FALSE(Scope(2)->panel->IsShown());
    EXPECT_EQ(page->currentItem, 1);
    EXPECT_EQ(page->tabber->Count(), 4);
    // The main strip's pages stay as they were.
    EXPECT_EQ(app->tabber->Selected(), 1);
}

TEST_F(PluginPage, TabTextFollowsTheNameRowWhileTyping)
{
    auto scope = Scope(0);
    auto name = Row(*scope, "name");
    for (const char* letter : {"L", "a", "n", "d"}) Type(name, letter);
    EXPECT_EQ(page->tabber->ItemText(0), "Land");
    QTest::keyClick(name->txtField->widget(), Qt::Key_Backspace);
    Pump();
    EXPECT_EQ(page->tabber->ItemText(0), "Lan");
    for (int i = 0; i < 3; ++i) QTest::keyClick(name->txtField->widget(), Qt::Key_Backspace);
    Pump();
    EXPECT_EQ(page->tabber->ItemText(0), "<unnamed>");
    // The sound type has no name row.
    ChooseType(scope, 1);
    EXPECT_EQ(page->tabber->ItemText(0), "<not nameable>");
    EXPECT_EQ(page->tabber->ItemTooltip(0), "sound");
}

TEST_F(PluginPage, ValuesStayAcrossTypeSwitchesAndOnlyTheSelectedTypeIsSaved)
{
    auto scope = Scope(0);
    Type(Row(*scope, "price"), "0");
    ChooseType(scope, 2);
    Type(Row(*scope, "v3"), "7");
    ChooseType(scope, 0);
    EXPECT_EQ(Row(*scope, "price")->getValue(), "50");
    ChooseType(scope, 2);
    EXPECT_EQ(Row(*scope, "v3")->getValue(), "37");
    ChooseType(scope, 1);
    HeaderRow(*page, "key")->SetValue("K");
    ASSERT_EQ(page->saveIn(dir / "sound.ini"), 1);
    EXPECT_EQ(Saved("sound.ini"),
              "- title\r\n\r\n- key\r\nK\r\n>\r\n- plugintyp\r\nsound\r\n<\r\n");
}

TEST_F(PluginPage, SavesTheEightLineFileByteForByte)
{
    Restart("Titel\ntitle\ntitle\n\n>street\nPreis\nprice\nprice\n5\n<\n");
    HeaderRow(*page, "title")->SetValue("Straßen");
    ASSERT_EQ(page->saveIn(dir / "eight.ini"), 1);
    EXPECT_EQ(Saved("eight.ini"),
              "- title\r\nStra\xDF"
              "en\r\n>\r\n- plugintyp\r\nstreet\r\n- price\r\n5\r\n<\r\n");
    EXPECT_EQ(page->fileName, dir / "eight.ini");
    EXPECT_EQ(app->tabber->ItemText(1), "eight.ini");
}

// A file another editor saved as UTF-8 with a byte order mark opened as
// ISO 8859-1 ("StraÃ\u009Fe") and was saved back garbled. It opens as UTF-8
// and is saved as ISO 8859-1, the format's encoding; a character that has no
// byte there stops the save as one typed in does.
TEST_F(PluginPage, AUtf8FileWithAByteOrderMarkOpensAsUtf8AndSavesAsLatin1)
{
    WriteBytes(dir / "utf8.ini",
               "\xEF\xBB\xBF- title\r\nStra\xC3\x9F"
               "e\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\nGro\xC3\x9F"
               "e Stra\xC3\x9F"
               "e\r\n- price\r\n7\r\n<\r\n");
    ASSERT_EQ(page->useFile(dir / "utf8.ini"), 1);
    EXPECT_EQ(HeaderRow(*page, "title")->txtField->Text(), "Straße");
    EXPECT_EQ(Row(*Scope(0), "name")->txtField->Text(), "Große Straße");
    EXPECT_EQ(page->tabber->ItemText(0), "Große Straße");
    EXPECT_FALSE(page->IsModified());
    ASSERT_EQ(page->saveIn(dir / "latin1.ini"), 1);
    EXPECT_EQ(Saved("latin1.ini"),
              "- title\r\nStra\xDF"
              "e\r\n- key\r\n" +
                  HeaderRow(*page, "key")->getValue() +
                  "\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\nGro\xDF"
                  "e Stra\xDF"
                  "e\r\n- price\r\n7\r\n- image\r\n\r\n<\r\n");

    WriteBytes(dir / "euro.ini", "\xEF\xBB\xBF- title\r\n5 \xE2\x82\xAC\r\n");
    ASSERT_EQ(page->useFile(dir / "euro.ini"), 1);
    EXPECT_EQ(HeaderRow(*page, "title")->getValue(), "5 €");
    EXPECT_EQ(page->saveIn(dir / "euro.ini"), 0);
    EXPECT_NE(page->refusal.find("\"€\""), std::string::npos) << page->refusal;
    EXPECT_EQ(Saved("euro.ini"), "\xEF\xBB\xBF- title\r\n5 \xE2\x82\xAC\r\n");
}

TEST_F(PluginPage, ReadsScopesInFileOrderAndFillsWhatIsMissing)
{
    const std::string two =
        PluginFile("two.ini",
                   "- Title\nZwei\n>\n- plugintyp\nmany\n- v1\nx\n<\n>\n- plugintyp\nstreet\n"
                   "- name\nWeg\n- price\n\n<\n");
    ASSERT_EQ(page->useFile(two), 1);
    EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"<not nameable>", "Weg", "Hinzufügen"}));
    EXPECT_EQ(HeaderRow(*page, "title")->getValue(), "Zwei");
    EXPECT_EQ(HeaderRow(*page, "key")->getValue().size(), 36u);
    EXPECT_EQ(Row(*Scope(0), "v1")->getValue(), "x");
    EXPECT_EQ(Row(*Scope(0), "v2")->getValue(), "2");
    EXPECT_EQ(Row(*Scope(1), "price")->getValue(), "");
    EXPECT_TRUE(page->losses.empty());
    EXPECT_FALSE(page->IsModified());

    Restart(SmallDefinition());
    ASSERT_EQ(page->useFile(PluginFile("none.ini", "- title\nLeer\n")), 1);
    EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"<unnamed>", "Hinzufügen"}));
    EXPECT_EQ(page->useFile(dir / "missing.ini"), 0);
}

// A file larger than any plugin is refused by its size before it is read, as
// the game refuses it, and the terminal says why.
TEST_F(PluginPage, FileLargerThanAnyPluginIsRefusedUnread)
{
    const std::string big = PluginFile("big.ini", "- title\nGross\n");
    // A hole in the file: read, it would be zero bytes, each ending a line.
    ASSERT_EQ(truncate(big.c_str(), TPluginReader::maxFileBytes + 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(page->useFile(big), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: cannot open " + big +
                  ": it holds 67108865 bytes, more than the 67108864 that are read at most\n");
    EXPECT_EQ(page->fileName, "");
}

// Each scope read used to set every tab again, and every change of a tab
// lays out (measures) all tabs of the strip: opening grew with the cube of
// the scopes (800 took minutes). Opening now measures each tab a fixed
// number of times, and typing into a name changes that one tab only.
TEST_F(PluginPage, OpeningMeasuresEachScopeTabAFixedNumberOfTimes)
{
    struct Opened {
        int measured;
        std::vector<std::string> texts;
    };
    auto open = [this](int scopes) {
        std::string lines = "- title\nViele\n";
        for (int k = 1; k <= scopes; ++k)
            lines += ">\n- plugintyp\nstreet\n- name\nWeg " + std::to_string(k) + "\n<\n";
        const std::string path = PluginFile("scopes" + std::to_string(scopes) + ".ini", lines);
        app->LoadFile(path);
        Pump();
        auto opened = Page(app->tabs.size() - 1);
        EXPECT_EQ(opened->fileName, path);
        return Opened{opened->tabber->MeasuredTabs(), ScopeTexts(*opened)};
    };
    const Opened few = open(3);
    const Opened many = open(150);
    EXPECT_EQ(few.texts, (std::vector<std::string>{"Weg 1", "Weg 2", "Weg 3", "Hinzufügen"}));
    ASSERT_EQ(many.texts.size(), 151u);
    EXPECT_EQ(many.texts[0], "Weg 1");
    EXPECT_EQ(many.texts[149], "Weg 150");
    EXPECT_LE(many.measured, 8 * 151) << "a few tabs: " << few.measured;

    auto big = Page(app->tabs.size() - 1);
    EXPECT_EQ(big->currentItem, 0);
    EXPECT_TRUE(big->getTabGroups()[149]->IsRemovable());
    const int before = big->tabber->MeasuredTabs();
    Type(Row(*big->getTabGroups()[0], "name"), "x");
    EXPECT_EQ(big->tabber->ItemText(0), "Weg 1x");
    EXPECT_LE(big->tabber->MeasuredTabs() - before, 2 * 151);
}

// Every scope built the rows of every type at once, about 1 MB of widgets a
// scope: a file of 3,000 scopes took gigabytes. The rows hold their values
// from the start; their widgets come when their scope is first shown.
TEST_F(PluginPage, AScopesRowsAreBuiltWhenItsTabIsFirstShown)
{
    const std::string three =
        PluginFile("three.ini",
                   "- title\nDrei\n>\n- plugintyp\nstreet\n- name\nErste\n- price\n7\n<\n"
                   ">\n- plugintyp\nmany\n- v1\nx\n<\n>\n- plugintyp\nstreet\n- name\nDritte\n<\n");
    ASSERT_EQ(page->useFile(three), 1);
    EXPECT_EQ(ScopeTexts(*page),
              (std::vector<std::string>{"Erste", "<not nameable>", "Dritte", "Hinzufügen"}));
    EXPECT_NE(Scope(0)->currentPluginType()->viewPanel, nullptr);
    // A type never chosen is not made; a scope never shown has no widgets.
    EXPECT_EQ(Scope(0)->types[2], nullptr);
    EXPECT_EQ(Scope(1)->currentPluginType()->viewPanel, nullptr);
    EXPECT_EQ(Scope(2)->currentPluginType()->viewPanel, nullptr);
    EXPECT_EQ(Scope(1)->panel, nullptr);
    EXPECT_EQ(Scope(2)->comboBox, nullptr);
    EXPECT_EQ(Row(*Scope(1), "v1")->txtField, nullptr);
    EXPECT_EQ(Row(*Scope(1), "v1")->getValue(), "x");
    EXPECT_EQ(Row(*Scope(1), "v2")->getValue(), "2");
    EXPECT_FALSE(page->IsModified());

    // Shown, the scope's rows stand where a built page has them, with the
    // values read.
    ClickTab(*page->tabber, 1);
    auto shown = Scope(1)->currentPluginType();
    ASSERT_NE(shown->viewPanel, nullptr);
    EXPECT_TRUE(shown->viewPanel->IsShown());
    EXPECT_EQ(shown->panel->Height(), 25 * 30 + 5);
    EXPECT_EQ(Row(*Scope(1), "v1")->txtField->Text(), "x");
    EXPECT_EQ(Row(*Scope(1), "v3")->lblField->Y(), 2 + 25 * 3);
    EXPECT_EQ(Row(*Scope(1), "v3")->txtField->Width(), Row(*Scope(0), "price")->txtField->Width());
    EXPECT_EQ(Scope(2)->currentPluginType()->viewPanel, nullptr);

    // Values typed into a shown scope and those of a scope never shown are
    // saved alike.
    Type(Row(*Scope(1), "v1"), "y");
    ASSERT_EQ(page->saveIn(dir / "saved.ini"), 1);
    auto back = TPluginReader::read(dir / "saved.ini");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetField("v1", 2, "d"), "xy");
    EXPECT_EQ(back->GetField("name", 3, "d"), "Dritte");
    EXPECT_EQ(back->GetField("price", 3, "d"), "5");
    EXPECT_EQ(back->GetField("price", 1, "d"), "7");

    // Showing the last scope builds its rows; the file saved stays byte for
    // byte what it was while they were not built.
    ClickTab(*page->tabber, 2);
    ASSERT_NE(Scope(2)->currentPluginType()->viewPanel, nullptr);
    ASSERT_EQ(page->saveIn(dir / "shown.ini"), 1);
    const auto unbuilt = platform::ReadWholeFile(dir / "saved.ini");
    const auto built = platform::ReadWholeFile(dir / "shown.ini");
    ASSERT_TRUE(unbuilt && built);
    EXPECT_EQ(*built, *unbuilt);
    EXPECT_NE(built->find("- name\r\nDritte\r\n"), std::string::npos);
}

// A type the definition lacks became a default scope of the first type and
// broken markers dropped every scope, both without a word; saving then
// replaced them.
TEST_F(PluginPage, ScopesThatWouldLoseTheirValuesAreNamed)
{
    const std::string unknown =
        PluginFile("unknown.ini",
                   "- title\nT\n>\n- plugintyp\nstreet\n- name\nA\n<\n>\n- plugintyp\ntree\n"
                   "- name\nEiche\n<\n");
    ASSERT_EQ(page->useFile(unknown), 1);
    ASSERT_EQ(page->losses.size(), 1u);
    EXPECT_EQ(page->losses[0].kind, TPluginTab::Loss::Kind::UndefinedType);
    EXPECT_EQ(page->losses[0].scope, 2);
    EXPECT_EQ(page->losses[0].text, "tree");

    Restart(SmallDefinition());
    const std::string broken =
        PluginFile("broken.ini", "- title\nT\n>\n- plugintyp\nstreet\n>\n<\n>\n<\n");
    ASSERT_EQ(page->useFile(broken), 1);
    ASSERT_EQ(page->losses.size(), 1u);
    EXPECT_EQ(page->losses[0].kind, TPluginTab::Loss::Kind::BadNesting);
    EXPECT_EQ(page->losses[0].scope, 3);
    EXPECT_EQ(page->tabber->Count(), 2);
}

TEST_F(PluginPage, AValueTheGameCannotReadBackIsRefusedAndNothingWritten)
{
    struct Case {
        std::string value;
        bool saved;
    };
    const Case cases[] = {
        {">", false},    {"<", false}, {"a\nb", false}, {"ľ", false}, {"€", false},
        {"a > b", true}, {">>", true}, {" >", true},    {"<x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A file of its own for each: the page's file removed since it wrote
        // it is saved only where the user agrees.
        const std::string path = dir / ("values" + std::to_string(&c - cases) + ".ini");
        Row(*Scope(0), "name")->SetValue("Weg");
        Row(*Scope(0), "price")->SetValue(c.value);
        EXPECT_EQ(page->saveIn(path), c.saved ? 1 : 0);
        if (!c.saved) {
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_NE(page->refusal.find("\"price\" in Bereich 1 (Weg)"), std::string::npos)
                << page->refusal;
            continue;
        }
        // Read back by the game's reader, the value is what was typed.
        auto reader = TPluginReader::read(path);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->CountScopes(), 1);
        EXPECT_EQ(reader->GetField("price", 1, "?"), c.value);
    }
    // In the header too.
    HeaderRow(*page, "title")->SetValue(">");
    Row(*Scope(0), "price")->SetValue("1");
    EXPECT_EQ(page->saveIn(dir / "header.ini"), 0);
    EXPECT_NE(page->refusal.find("\"title\" in den Plugininformationen"), std::string::npos);
}

TEST_F(PluginPage, AFailedSaveKeepsTheOldNameAndTheFolder)
{
    ASSERT_EQ(page->saveIn(dir / "first.ini"), 1);
    EXPECT_EQ(page->saveIn(dir / "no/such/folder/x.ini"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    std::filesystem::create_directories(dir / "folder.ini");
    EXPECT_EQ(page->saveIn(dir / "folder.ini"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
    // A save refused where a file exists leaves it as it was: here one
    // that nobody may write.
    const std::string locked = dir / "locked.ini";
    WriteBytes(locked, "old bytes");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(page->saveIn(locked), 0);
    EXPECT_EQ(*platform::ReadWholeFile(locked), "old bytes");
    EXPECT_EQ(page->fileName, dir / "first.ini");
    EXPECT_TRUE(page->refusal.empty());
    // An empty path saves under the page's own name.
    Row(*Scope(0), "price")->SetValue("9");
    ASSERT_EQ(page->saveIn(""), 1);
    EXPECT_NE(Saved("first.ini").find("- price\r\n9\r\n"), std::string::npos);
}

TEST_F(PluginPage, AHeaderRowsButtonWorks)
{
    auto key = HeaderRow(*page, "key");
    const std::string before = key->getValue();
    Click(*key->cmdAction);
    EXPECT_EQ(key->getValue().size(), 36u);
    EXPECT_NE(key->getValue(), before);
}

TEST_F(PluginPage, ScrollBarCoversTheRowsAndFollowsTheWindow)
{
    auto scope = Scope(0);
    ChooseType(scope, 2);
    auto type = scope->currentPluginType();
    const int inner = 25 * 30 + 5;
    EXPECT_EQ(type->panel->Height(), inner);
    EXPECT_TRUE(type->slider->IsEnabled());
    EXPECT_EQ(type->slider->Visible(), type->viewPanel->ClientHeight());
    EXPECT_EQ(type->slider->Total(), inner);

    // Scrolled to the end, the last row is in view.
    QTest::keyClick(type->slider->widget(), Qt::Key_End);
    Pump();
    const int end = inner - type->viewPanel->ClientHeight();
    EXPECT_EQ(type->slider->Value(), end);
    EXPECT_EQ(type->panel->Y(), -end);

    // Taller: the range shrinks and the rows move down with the clamped value,
    // none stays out of reach above the view.
    app->Window->widget()->resize(600, 700);
    Pump();
    const int newEnd = inner - type->viewPanel->ClientHeight();
    ASSERT_LT(newEnd, end);
    EXPECT_EQ(type->slider->Value(), newEnd);
    EXPECT_EQ(type->panel->Y(), -newEnd);

    // Tall enough for every row: the bar is off and the rows start at the top.
    app->Window->widget()->resize(600, 1200);
    Pump();
    EXPECT_FALSE(type->slider->IsEnabled());
    EXPECT_EQ(type->panel->Y(), 0);
}

// A wheel turn over a scope's type box changed its type (a house became a
// car, and "Speichern" wrote the car), and one over the rows did not scroll
// them: only the bar did. Now a turn anywhere over the scope scrolls its
// rows and changes no choice and no value; one over a tab bar does nothing.
TEST_F(PluginPage, TheWheelScrollsTheRowsAndChangesNoChoiceAndNoValue)
{
    ASSERT_EQ(
        page->useFile(PluginFile("many.ini", "- title\nT\n>\n- plugintyp\nmany\n- v3\ndrei\n<\n")),
        1);
    auto scope = Scope(0);
    auto type = scope->currentPluginType();
    ASSERT_EQ(type->group->groupName, "many");
    ASSERT_TRUE(type->slider->IsEnabled());
    ASSERT_FALSE(page->IsModified());
    const int notch = QApplication::wheelScrollLines() *
                      qobject_cast<QScrollBar*>(type->slider->widget())->singleStep();
    struct Case {
        const char* name;
        QWidget* widget;
        bool scrolls;
    };
    const Case cases[] = {
        {"the type box", scope->comboBox->widget(), true},
        {"its label", scope->lblCB->widget(), true},
        {"the remove button", scope->cmdRemove->widget(), true},
        {"a row's label", Row(*scope, "v3")->lblField->widget(), true},
        {"a row's field", Row(*scope, "v3")->txtField->widget(), true},
        {"between the rows", type->panel->widget(), true},
        {"the scope tabs", page->tabber->widget()->findChild<QTabBar*>(), false},
        {"the page tabs", app->tabber->widget()->findChild<QTabBar*>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Down, then up again: a chooser would change on one of them.
        for (int notches : {-1, 1}) {
            TurnWheel(c.widget, notches);
            Pump();
            const int scrolled = notches < 0 && c.scrolls ? notch : 0;
            EXPECT_EQ(type->slider->Value(), scrolled);
            EXPECT_EQ(type->panel->Y(), -scrolled);
        }
        EXPECT_EQ(scope->comboBox->Selected(), 2);
        EXPECT_EQ(scope->currentPluginType().get(), type.get());
        EXPECT_EQ(Row(*scope, "v3")->getValue(), "drei");
        EXPECT_EQ(ScopeTexts(*page), (std::vector<std::string>{"<not nameable>", "Hinzufügen"}));
        EXPECT_EQ(app->currentTab().get(), page.get());
        EXPECT_FALSE(page->IsModified());
    }
}
