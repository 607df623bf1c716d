/*
 * Tests TTextField, a labelled row of a plugin panel. They cover how its default value picks an
 * action kind, a button and a tooltip, how the row lays out and follows a panel resize, and what
 * its buttons put into the value. They also cover how it reads from and writes to plugin lines,
 * and which values Unstorable refuses. Each row sits on its own panel through RowOnPanel, and a
 * Hook routes platform events into the row so that a button press reaches it.
 */
#include <gtest/gtest.h>

#include <regex>

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TTextField.h"
#include "platform/Random.h"
#include "tests/editor/EditorFixture.h"

using orvendel::TPluginParameter;
using orvendel::TTextField;
using namespace platform::gui;

namespace {

// An id is five dash-separated groups of 8, 4, 4, 4 and 12 digits or capital letters, 32 drawn
// characters in all.
const std::regex kIdPattern("[0-9A-Z]{8}-[0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{12}");

// A row on a panel of its own, 300 wide, label 100, height 20.
struct RowOnPanel {
    std::shared_ptr<Panel> panel = Panel::Create(nullptr, 0, 0, 320, 40, PanelStyle::Plain);
    orvendel::TTextFieldPtr row;
    RowOnPanel(const std::string& key, const std::string& defaultValue)
    {
        // The field is then 300 minus the label's 100, so 200 wide; a button of 20 at x 2 + 300 -
        // 20 = 282 leaves the field 180.
        row = TTextField::Create(2, 2, 100, 300, 20, panel.get(),
                                 TPluginParameter::Create("Label", key, key, defaultValue));
    }
    void PressButton()
    {
        // cmdAction is null for defaults without a button, so call this only on rows that have
        // one.
        QTest::mouseClick(row->cmdAction->widget(), Qt::LeftButton);
        // Lets the click's handling run before the test reads the value.
        PumpEvents();
    }
};

// Lives no longer than the row it points to: the destructor unhooks before the row can go.
class Hook : public platform::Object {
public:
    // Every platform event is passed on to the row from here until the destructor.
    explicit Hook(orvendel::TTextField* row) : row_(row) { platform::AddHook(&Hook::On, this, 0); }
    ~Hook() override { platform::RemoveHook(&Hook::On, this); }

private:
    static void On(const platform::Event& event, platform::Object* self)
    {
        // AddHook hands back the object it was given, so self is this Hook.
        static_cast<Hook*>(self)->row_->OnEvent(event);
    }
    orvendel::TTextField* row_;
};

}  // namespace

TEST(TTextField, IdsAreDrawnLastGroupFirstFromTheSeededSource)
{
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Reseeding before both draws makes the manual draws repeat NewId's, including for a negative
    // seed.
    for (int seed : {1, 4711, -99}) {
        platform::SeedRnd(seed);
        const std::string id = TTextField::NewId();
        EXPECT_TRUE(std::regex_match(id, kIdPattern)) << id;
        platform::SeedRnd(seed);
        std::string draws;
        // 36 - 4 = 32 draws, one per non-dash character, each an index from 0 to 35 into digits.
        for (int i = 0; i < 36 - 4; ++i) draws += digits.at(platform::Rand(0, 35));
        // Drawn: 12, then the three 4-groups from the last to the first, then 8.
        const std::string expected = draws.substr(24, 8) + "-" + draws.substr(20, 4) + "-" +
                                     draws.substr(16, 4) + "-" + draws.substr(12, 4) + "-" +
                                     draws.substr(0, 12);
        // For example, the first 12 draws become the last group and draws 24 to 31 the first.
        EXPECT_EQ(id, expected) << seed;
    }
    platform::SeedRnd(7);
    // 2000 draws are enough to expect each end of the 0 to 35 range at least once.
    const std::string chars = TTextField::_generateRandomChar(2000);
    EXPECT_EQ(chars.size(), 2000u);
    EXPECT_EQ(chars.find_first_not_of(digits), std::string::npos);
    // Both ends of the range come up.
    EXPECT_NE(chars.find('0'), std::string::npos);
    EXPECT_NE(chars.find('Z'), std::string::npos);
}

// Seeded from a clock that counted from program start, every run drew the
// same ids, and the game refuses a second plugin with a used id.
TEST(TTextField, EveryStartSeedsTheIdsDifferently)
{
    // Two seedings in one run must differ, and so must the first id after each.
    orvendel::SeedRandomSource();
    const int first = platform::RndSeed();
    const std::string firstId = TTextField::NewId();
    orvendel::SeedRandomSource();
    EXPECT_NE(platform::RndSeed(), first);
    EXPECT_NE(TTextField::NewId(), firstId);
}

TEST(TTextField, KindButtonAndTooltipFollowTheDefault)
{
    struct Case {
        std::string defaultValue;
        int kind;
        std::string button;
        std::string value;  // of a new row
        std::string tooltip;
    };
    // "%get file" lacks its closing percent sign, so it counts as a plain value: no action, no
    // button, kept as typed.
    const Case cases[] = {
        {"", TTextField::action_Empty, "", "", "price, kein Standardwert"},
        {"5", TTextField::action_Empty, "", "5", "price, Standardwert: 5"},
        {"%generate id%", TTextField::action_NewId, "id", "<id>",
         "price, Standardwert: %generate id%"},
        {"%get file%", TTextField::action_GetFile, "..", "", "price, Standardwert: %get file%"},
        {"%get files%", TTextField::action_GetFiles, "...", "", "price, Standardwert: %get files%"},
        {"%get file", TTextField::action_Empty, "", "%get file", "price, Standardwert: %get file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultValue);
        RowOnPanel r("price", c.defaultValue);
        EXPECT_EQ(r.row->actionKind, c.kind);
        EXPECT_EQ(r.row->GetTooltip(), c.tooltip);
        EXPECT_EQ(r.row->txtField->Tooltip(), c.tooltip);
        EXPECT_EQ(r.row->lblField->Text(), "Label");
        // A new id row fills itself, so any value of the id shape is accepted.
        if (c.value == "<id>")
            EXPECT_TRUE(std::regex_match(r.row->getValue(), kIdPattern));
        else
            EXPECT_EQ(r.row->getValue(), c.value);
        if (c.button.empty()) {
            EXPECT_EQ(r.row->cmdAction, nullptr);
            EXPECT_EQ(r.row->txtField->Width(), 200);
        } else {
            ASSERT_NE(r.row->cmdAction, nullptr);
            EXPECT_EQ(r.row->cmdAction->Text(), c.button);
            EXPECT_EQ(r.row->cmdAction->X(), 2 + 300 - 20);
            EXPECT_EQ(r.row->txtField->Width(), 180);
        }
        // The field stretches with the panel, the button keeps to the right edge.
        r.panel->Move(0, 0, 420, 40);
        EXPECT_EQ(r.row->txtField->Width(), c.button.empty() ? 300 : 280);
        if (r.row->cmdAction) {
            EXPECT_EQ(r.row->cmdAction->X(), 402 - 20);
        }
    }
    RowOnPanel files("bridge images", "%get files%");
    EXPECT_EQ(files.row->cmdAction->Tooltip(),
              "Fügt einen Pfad mit Dateiabfrage hinzu\r\n(Für multiple Dateiangaben)");
}

TEST(TTextField, IdButtonPutsANewIdIn)
{
    RowOnPanel r("id", "%generate id%");
    Hook hook(r.row.get());
    const std::string before = r.row->getValue();
    r.PressButton();
    EXPECT_TRUE(std::regex_match(r.row->getValue(), kIdPattern));
    EXPECT_NE(r.row->getValue(), before);
}

TEST(TTextField, FilePickersStoreTheChosenFileNameOnly)
{
    struct Case {
        const char* name;
        std::string defaultValue;
        std::string before;
        std::string chosen;  // "" cancels
        std::string after;
    };
    // Only the part after the last slash or backslash is kept; a path ending in a slash gives
    // nothing and the old value stays. Lists are joined by ";" with empty entries dropped, so
    // ";;a.png;;" plus b.png gives "a.png;b.png".
    const Case cases[] = {
        {"windows path", "%get file%", "", "C:\\data\\img\\house.png", "house.png"},
        {"replaces", "%get file%", "old.png", "/tmp/a/b.png", "b.png"},
        {"bare name", "%get file%", "", "plain.png", "plain.png"},
        {"cancel keeps", "%get file%", "old.png", "", "old.png"},
        {"a folder has no name", "%get file%", "old.png", "/tmp/dir/", "old.png"},
        {"appends", "%get files%", "a.png", "/x/b.png", "a.png;b.png"},
        {"first of a list", "%get files%", "", "/x/b.png", "b.png"},
        {"trailing separator", "%get files%", "a.png;", "/x/b.png", "a.png;b.png"},
        {"doubled separators", "%get files%", ";;a.png;;", "/x/b.png", "a.png;b.png"},
        {"cancel keeps the list", "%get files%", "a.png", "", "a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted dialogs answer the single file prompt with chosen, and an empty choice acts
        // as a cancel.
        ScriptedDialogs::Installed dialogs;
        dialogs->ChooseFile(c.chosen);
        RowOnPanel r("image", c.defaultValue);
        Hook hook(r.row.get());
        r.row->SetValue(c.before);
        r.PressButton();
        EXPECT_EQ(r.row->getValue(), c.after);
        // One press must ask exactly once, whatever the outcome.
        ASSERT_EQ(dialogs->prompts().size(), 1u);
        // Any file, for reading, without title or filter.
        EXPECT_EQ(dialogs->prompts()[0].kind, "file");
        EXPECT_EQ(dialogs->prompts()[0].title, "");
        EXPECT_EQ(dialogs->prompts()[0].text, "");
        EXPECT_FALSE(dialogs->prompts()[0].flag);
    }
}

TEST(TTextField, AValueLongerThanALineEditHoldsByDefaultIsKeptWhole)
{
    // A line edit keeps 32767 characters unless told otherwise; a longer
    // value read from a file must not lose its tail on the next save.
    std::string images;
    while (images.size() <= 40000) images += "auto_" + std::to_string(images.size()) + ".png;";
    auto reader = TPluginReader::Create();
    // ">" opens scope 1 and "<" closes it; the value line follows its "- images" key line.
    reader->line = {">", "- images", images, "<"};
    RowOnPanel r("images", "%get files%");
    r.row->fromReader(*reader, 1);
    std::vector<std::string> lines;
    // Expects two lines appended: the key line and the value line.
    r.row->WriteToStream(lines);
    ASSERT_EQ(lines.size(), 2u);
    // The size is compared first, so that a cut tail shows as a length in the failure.
    EXPECT_EQ(lines[1].size(), images.size());
    EXPECT_EQ(lines[1], images);
}

TEST(TTextField, MissingKeyGivesTheDefaultAndAnEmptyValueStaysEmpty)
{
    auto reader = TPluginReader::Create();
    // The head holds title T, and scope 1 holds an empty price and the marker for name. Level,
    // image and id appear nowhere.
    reader->line = {"- title", "T", ">", "- price", "", "- name", "%default Value%", "<"};
    struct Case {
        std::string key;
        std::string defaultValue;
        int scope;
        std::string value;
    };
    const Case cases[] = {
        {"price", "5", 1, ""},
        {"level", "5", 1, "5"},
        {"title", "x", 1, "x"},
        {"title", "x", 0, "T"},
        {"image", "%get file%", 1, ""},
        // The marker read from a file means "the default" again.
        {"name", "unnamed", 1, "unnamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RowOnPanel r(c.key, c.defaultValue);
        // Set first, so that each case shows fromReader overwriting the value, with an empty value
        // too.
        r.row->SetValue("something");
        r.row->fromReader(*reader, c.scope);
        EXPECT_EQ(r.row->getValue(), c.value);
    }
    // A missing id key with the generate default gives a fresh id rather than the default text.
    RowOnPanel id("id", "%generate id%");
    id.row->fromReader(*reader, 1);
    EXPECT_TRUE(std::regex_match(id.row->getValue(), kIdPattern));
}

TEST(TTextField, WritesKeyAndValueLinesAlsoForEmptyValuesAndTheMarker)
{
    RowOnPanel r("car speed", "0.5");
    std::vector<std::string> lines;
    r.row->WriteToStream(lines);
    r.row->SetValue("");
    r.row->WriteToStream(lines);
    // Typed by the user, the marker is text like any other.
    QTest::keyClicks(r.row->txtField->widget(), "%default Value%");
    r.row->WriteToStream(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"- car speed", "0.5", "- car speed", "",
                                               "- car speed", "%default Value%"}));
}

TEST(TTextField, ValuesTheGameCannotReadBackAreNamed)
{
    struct Case {
        std::string value;
        bool storable;
    };
    // Refused are exactly ">" or "<", line breaks, NUL and characters outside ISO 8859-1 such as ľ
    // and €. A bracket inside longer text passes, and so do ÿ and ß, which ISO 8859-1 holds.
    const Case cases[] = {
        {">", false},
        {"<", false},
        {"a\nb", false},
        {"a\rb", false},
        {std::string("a\0b", 3), false},
        {"ľ", false},
        {"€", false},
        {"a > b", true},
        {">>", true},
        {" >", true},
        {"<x", true},
        {"", true},
        {"ÿ Straße", true},
        {"-1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTextField::Unstorable(c.value).empty(), c.storable) << c.value;
    // A refusal names the offending character, not just the fact.
    EXPECT_NE(TTextField::Unstorable("5 €").find("€"), std::string::npos);
}
