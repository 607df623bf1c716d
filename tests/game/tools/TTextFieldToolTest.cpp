/*
 * Drives the text entry tool frame by frame the way the game does: each ToolFrame advances the
 * fixture clock by 16, runs the tool's Update, hands the frame's touch points and key states to
 * the interface, then clears the keys and the character so each lasts exactly one frame. Typing,
 * key hits, taps and on-screen key presses are all built from those frames, and a Caller counts
 * the confirm and cancel callbacks and supplies the confirm result. A table of steps checks text,
 * cursor, visibility and callback counts case by case, and separate tests cover overlong text,
 * queued platform input, focus, the on-screen keyboard, edit filters and the cursor-to-position
 * mapping.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUIGadget.h"
#include "game/tools/TTextFieldTool.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "tests/game/tools/ToolFixture.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TTouchObject.h"

using namespace platform;
using tools_test::PanelTest;

namespace {

// Counts the calls of the entry's callbacks and gives the confirm result.
class Caller : public Object {
public:
    // Returned by Confirm, so a case picks whether confirming keeps the entry open (0) or closes
    // it (1).
    int confirmResult = 1;
    int confirms = 0;
    int cancels = 0;
    std::string confirmed;

    static int Confirm(Object* object, const std::string& text)
    {
        // The object is always the Caller bound by confirm() or cancel(), so the unchecked cast
        // matches what the tool is handed.
        auto* c = static_cast<Caller*>(object);
        ++c->confirms;
        c->confirmed = text;
        return c->confirmResult;
    }
    static int Cancel(Object* object)
    {
        ++static_cast<Caller*>(object)->cancels;
        return 0;
    }
    // The pair binds this Caller, so the tool calls back into the object the test later inspects.
    TTextFieldTool::ConfirmFunc confirm() { return {&Confirm, this}; }
    TTextFieldTool::CancelFunc cancel() { return {&Cancel, this}; }
};

// Width of a text in the built-in font, the font of a hub without fonts.
float Width(const std::string& text)
{
    // Measured with the built-in font because the fixture's hub has no fonts, so these widths
    // match what the field uses.
    SetImageFont(nullptr);
    return static_cast<float>(TextWidth(text));
}

// The most characters c that fit into 220 pixels.
int Fitting(char c)
{
    // Counts up while n + 1 copies still fit, so n ends as the largest count whose width is at
    // most 220.
    int n = 0;
    while (Width(std::string(static_cast<size_t>(n + 1), c)) <= 220) ++n;
    return n;
}

// A text entry at (100, 100) with a field 240 pixels wide (220 for text with
// the button radius 20).
class TextEntryTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Set before Create so the field is made 240 pixels wide, which the 220-pixel text width
        // in Fitting relies on.
        gui_->textfieldImg = tools_test::MakeImage(240, 40);
        event_ = TEventReceiver::Create();
        tool_ = TTextFieldTool::Create(gui_, 20, 12, event_.get());
        ASSERT_TRUE(tool_);
        tool_->SetPosition(100, 100);
        Frame();
    }
    void TearDown() override
    {
        // The tool holds a raw pointer to the event receiver, so it is released first and never
        // outlives the receiver it points at.
        tool_.reset();
        event_.reset();
        PanelTest::TearDown();
    }

    void Start(const std::string& text)
    {
        tool_->startTool(text, "Tip", "", "", caller_.confirm(), caller_.cancel(), 0, 0);
    }

    // One interface frame as the game runs it: the tool, then the touch
    // objects and the gadgets. The frame's keys and character are gone after it.
    void ToolFrame(const std::vector<TTouchPointPtr>& points = {})
    {
        clock_.Advance(16);
        tool_->Update();
        Frame(points, event_->_kh);
        // Zeroed in place rather than cleared, keeping one slot per key code for the next frame's
        // writes.
        event_->_kh.assign(event_->_kh.size(), 0);
        event_->_getChar.clear();
    }
    void Tap(float x, float y)
    {
        TTouchPointPtr p = tools_test::MousePress(x, y);
        ToolFrame({p});
        ToolFrame({p});
        p->Active = 0;
        ToolFrame({p});
        ToolFrame();
    }
    void Key(int code)
    {
        // Key slots are indexed from code - 1; the key counts as hit for this one frame only,
        // since ToolFrame zeroes it afterwards.
        event_->_kh[static_cast<size_t>(code - 1)] = 1;
        ToolFrame();
    }
    // One character per frame, as the platform hands them out.
    void Type(const std::string& text)
    {
        // Decoded to code points so a multibyte character such as an umlaut arrives as one
        // character, not as its bytes.
        for (char32_t c : DecodeUtf8(text)) {
            event_->_getChar = CodePointToUtf8(c);
            ToolFrame();
        }
    }
    TTGUIGadgetPtr Field() const { return tool_->cmdTextField->gadget; }
    // Near the right end of the field, right of any text that fits.
    void ClickRightOfText() { Tap(Field()->GetX(1) + 110, Field()->GetY(1)); }
    // The shown on-screen key typing the action.
    TGUIGadgetPtr ShownKey(const std::string& action) const
    {
        for (const auto& k : tool_->keyboardKeys) {
            if (k->action == action && k->cmd->gadget->isShowed()) return k->cmd;
        }
        return nullptr;
    }
    void PressKey(const std::string& action)
    {
        // On failure the assertion returns only from this helper; the test goes on, with the
        // failure recorded.
        TGUIGadgetPtr key = ShownKey(action);
        ASSERT_TRUE(key) << action;
        Tap(key->gadget->GetX(1), key->gadget->GetY(1));
    }
    void FoldOut()
    {
        // A tap on the fold button opens the on-screen keyboard; the later steps need it shown.
        Tap(tool_->cmdKeyboard->gadget->GetX(1), tool_->cmdKeyboard->gadget->GetY(1));
        ASSERT_EQ(tool_->isKeyboardVisible(), 1);
    }
    int ShownKeys() const
    {
        return static_cast<int>(
            std::count_if(tool_->keyboardKeys.begin(), tool_->keyboardKeys.end(),
                          [](const auto& k) { return k->cmd->gadget->isShowed() != 0; }));
    }

    std::shared_ptr<TEventReceiver> event_;
    std::shared_ptr<TTextFieldTool> tool_;
    // The Caller lives in a shared object and caller_ refers to it, so the callbacks' object
    // pointer stays valid when a case resets the Caller by assignment.
    std::shared_ptr<Caller> callerHolder_ = std::make_shared<Caller>();
    Caller& caller_ = *callerHolder_;
};

// One step of a player at the entry.
struct Step {
    // Restart starts a new entry over the running one; CancelButtonLater presses cancel after
    // earlier steps have run.
    enum Kind { Typed, Hit, ClickRight, OnScreen, Restart, CancelButtonLater } kind;
    std::string text = {};
    int code = 0;
};
Step T(const std::string& s)
{
    return {Step::Typed, s};
}
Step K(int code)
{
    return {Step::Hit, "", code};
}
const Step kClick = {Step::ClickRight};

TEST_F(TextEntryTest, WhatTheKeysDoToTextCursorAndCallbacks)
{
    // Taken at run time because it depends on the built-in font's widths.
    const int fits = Fitting('w');
    const struct Case {
        const char* name;
        std::string start;
        int confirmResult;
        std::vector<Step> steps;
        std::string text;
        int cursor;
        int open;
        int confirms, cancels;
    } cases[] = {
        {"typing before the click", "abc", 1, {T("x"), K(KEY_LEFT)}, "abc", -1, 1, 0, 0},
        {"click right of the text", "abc", 1, {kClick}, "abc", 3, 1, 0, 0},
        {"typed after the click", "abc", 1, {kClick, T("de")}, "abcde", 5, 1, 0, 0},
        {"Right at the end", "ab", 1, {kClick, K(KEY_RIGHT)}, "ab", 2, 1, 0, 0},
        {"Left past the start",
         "ab",
         1,
         {kClick, K(KEY_LEFT), K(KEY_LEFT), K(KEY_LEFT)},
         "ab",
         0,
         1,
         0,
         0},
        {"insert in the middle", "ac", 1, {kClick, K(KEY_LEFT), T("b")}, "abc", 2, 1, 0, 0},
        {"Backspace at 0", "ab", 1, {kClick, K(KEY_LEFT), K(KEY_LEFT), T("\b")}, "ab", 0, 1, 0, 0},
        {"Backspace", "abc", 1, {kClick, K(KEY_LEFT), T("\b")}, "ac", 1, 1, 0, 0},
        {"Delete at the end", "ab", 1, {kClick, K(KEY_DELETE)}, "ab", 2, 1, 0, 0},
        {"Delete", "abc", 1, {kClick, K(KEY_LEFT), K(KEY_LEFT), K(KEY_DELETE)}, "ac", 1, 1, 0, 0},
        {"control characters", "a", 1, {kClick, T("\t\x7f")}, "a", 1, 1, 0, 0},
        {"Return, confirm 0 keeps it open", "ok", 0, {kClick, K(KEY_RETURN)}, "ok", 2, 1, 1, 0},
        {"Return, confirm 1 closes and clears",
         "ok",
         1,
         {kClick, K(KEY_RETURN), {Step::CancelButtonLater}},
         "ok",
         2,
         0,
         1,
         0},
        {"Escape cancels", "no", 1, {kClick, K(KEY_ESCAPE)}, "no", 2, 0, 0, 1},
        {"a new entry cancels the running one", "old", 1, {{Step::Restart}}, "", -1, 1, 0, 1},
        {"umlauts are one character each",
         "",
         1,
         {kClick, T("üß€"), K(KEY_LEFT), T("\b")},
         "ü€",
         1,
         1,
         0,
         0},
        {"a character that does not fit is cut again",
         std::string(static_cast<size_t>(fits), 'w'),
         1,
         {kClick, T("w")},
         std::string(static_cast<size_t>(fits), 'w'),
         fits,
         1,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned into the same object so counters reset while the pointer bound by confirm() and
        // cancel() stays the one the tool calls.
        caller_ = Caller();
        caller_.confirmResult = c.confirmResult;
        Start(c.start);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Typed:
                    Type(s.text);
                    break;
                case Step::Hit:
                    Key(s.code);
                    break;
                case Step::ClickRight:
                    ClickRightOfText();
                    break;
                case Step::OnScreen:
                    PressKey(s.text);
                    break;
                case Step::Restart:
                    // Starting again while an entry runs cancels the old one once, and leaves an
                    // empty text with cursor -1.
                    tool_->startTool("", "", "", "", {}, {}, 0, 0);
                    break;
                case Step::CancelButtonLater:
                    // Comes after a confirm that closed the entry; the case expects no cancel
                    // callback from it.
                    tool_->onCmdCancel();
                    break;
            }
        }
        EXPECT_EQ(tool_->currentText, c.text);
        EXPECT_EQ(tool_->currentCursor, c.cursor);
        EXPECT_EQ(tool_->isVisible(), c.open);
        EXPECT_EQ(caller_.confirms, c.confirms);
        EXPECT_EQ(caller_.cancels, c.cancels);
        // Each case ends with an entry without callbacks that is then hidden, so the next case's
        // Start does not cancel into a counted Caller.
        tool_->startTool("", "", "", "", {}, {}, 0, 0);
        tool_->hideTool();
    }
}

TEST_F(TextEntryTest, ATextWiderThanTheFieldLosesOneCharacterPerChangeUntilItFits)
{
    const int fits = Fitting('w');
    // Five characters more than fit; the start shows the text unchanged, and only the first click
    // trims it.
    Start(std::string(static_cast<size_t>(fits + 5), 'w'));
    EXPECT_EQ(Utf8Length(tool_->currentText), static_cast<size_t>(fits + 5));  // shown as given
    ClickRightOfText();
    size_t length = Utf8Length(tool_->currentText);
    ASSERT_LT(length, static_cast<size_t>(fits + 5));
    ASSERT_GT(length, static_cast<size_t>(fits));
    // After the click's trimming, each later change, here a Right key, removes exactly one
    // character until the text fits, and the cursor stays inside the shortened text.
    while (length > static_cast<size_t>(fits)) {
        Key(KEY_RIGHT);
        EXPECT_EQ(Utf8Length(tool_->currentText), length - 1);
        EXPECT_LE(tool_->currentCursor, static_cast<int>(length - 1));
        length = Utf8Length(tool_->currentText);
    }
    // Once the text fits, a further change removes nothing.
    Key(KEY_RIGHT);
    EXPECT_EQ(Utf8Length(tool_->currentText), static_cast<size_t>(fits));
}

// A slow frame: "Neu" and Return typed before the next frame. The Return hit
// shows in that frame together with the first character; the others still
// wait in the platform's queue and come out one per frame.
TEST_F(TextEntryTest, AReturnTypedBehindCharactersConfirmsOnceTheyAreAllIn)
{
    // Empties the platform's queue so only the events posted below come out.
    platform::ResetInput();
    Start("");
    ClickRightOfText();
    for (char c : std::string("Neu")) platform::PostSystemEvent({EVENT_KEYCHAR, c});
    platform::PostSystemEvent({EVENT_KEYDOWN, KEY_RETURN});
    platform::PostSystemEvent({EVENT_KEYCHAR, KEY_RETURN});
    // The Return key state is set for the first frame only, since ToolFrame zeroes it; the confirm
    // must still wait for the queued characters and Return's own character code.
    event_->_kh[KEY_RETURN - 1] = 1;
    int frames = 0;
    while (caller_.confirms == 0 && frames < 10) {
        // One character is taken from the queue per frame; a value of 0 or less means the frame
        // has none.
        const int c = platform::GetChar();
        event_->_getChar = c > 0 ? CodePointToUtf8(static_cast<char32_t>(c)) : std::string();
        ToolFrame();
        ++frames;
    }
    EXPECT_EQ(caller_.confirms, 1);
    EXPECT_EQ(caller_.confirmed, "Neu");
    // Three frames deliver the three characters and the fourth carries the Return code that
    // confirms.
    EXPECT_EQ(frames, 4);  // three characters, then Return's own code
    EXPECT_EQ(tool_->isVisible(), 0);
    platform::ResetInput();
}

TEST_F(TextEntryTest, StartShowsTheTextWithTooltipsAndDefaultsAndTakesNoKeysUntilClicked)
{
    Start("abc");
    EXPECT_EQ(tool_->isVisible(), 1);
    EXPECT_EQ(tool_->cmdTextField->tooltip, std::vector<std::string>{"Tip"});
    EXPECT_EQ(tool_->cmdOK->tooltip, std::vector<std::string>{"Ok"});
    EXPECT_EQ(tool_->cmdCancel->tooltip, std::vector<std::string>{"Abbrechen"});
    EXPECT_EQ(tool_->haveToGrabKeys(), 0);
    Key(KEY_LEFT);
    // Not grabbed: the keys stay for the hotkeys and the scrolling.
    ClickRightOfText();
    EXPECT_EQ(tool_->haveToGrabKeys(), 1);
    // With the field grabbed, Update clears the key so hotkeys and scrolling that read it later
    // see nothing.
    event_->_kh[KEY_LEFT - 1] = 1;
    tool_->Update();
    EXPECT_EQ(event_->_kh[KEY_LEFT - 1], 0);  // taken from every later reader
    EXPECT_EQ(tool_->IsActive, 1);
    // Grabbing the keys also switches off the receiver's actions.
    EXPECT_EQ(event_->actionsEnabled(), 0);

    tool_->startTool("x", "T", "Speichern", "Zurück", {}, {}, 0, 0);
    EXPECT_EQ(tool_->cmdOK->tooltip, std::vector<std::string>{"Speichern"});
    EXPECT_EQ(tool_->cmdCancel->tooltip, std::vector<std::string>{"Zurück"});
    // A new start places no cursor until the field is clicked again.
    EXPECT_EQ(tool_->currentCursor, -1);
}

TEST_F(TextEntryTest, ThePhysicalKeyboardNeedsTheFrontmostPanel)
{
    Start("ab");
    ClickRightOfText();
    ASSERT_EQ(tool_->haveToGrabKeys(), 1);
    // Another panel brought to the front takes the focus away.
    TGUIGadgetPtr other = gui_->AddRoundButton(400, 400, 20, nullptr, 1, 0, 0, nullptr);
    // Bringing another gadget to the front drops the grab, and typed characters are then ignored.
    other->gadget->SetInFront(1);
    EXPECT_EQ(tool_->haveToGrabKeys(), 0);
    Type("x");
    EXPECT_EQ(tool_->currentText, "ab");
    // Showing the tool again puts it in front and restores the grab.
    tool_->showTool();
    EXPECT_EQ(tool_->haveToGrabKeys(), 1);
}

TEST_F(TextEntryTest, OnScreenKeysTypeShiftForOneCharacterAndShiftLockUntilReleased)
{
    Start("");
    FoldOut();
    // Before any click the key appends at the end and puts the cursor after it.
    PressKey("q");  // before any click: appended, and the field has the cursor
    EXPECT_EQ(tool_->currentText, "q");
    EXPECT_EQ(tool_->currentCursor, 1);
    // Shift returns to state 0 after one character; ShiftLock keeps capitals until pressed again.
    PressKey("Shift");
    EXPECT_EQ(tool_->cmdShift->gadget->State, 1);
    PressKey("A");
    EXPECT_EQ(tool_->cmdShift->gadget->State, 0);
    EXPECT_TRUE(ShownKey("a"));  // back to small letters
    PressKey("ShiftLock");
    PressKey("B");
    PressKey("Ü");
    EXPECT_TRUE(ShownKey("C"));
    PressKey("ShiftLock");
    PressKey("c");
    PressKey("<-");
    PressKey(" ");
    EXPECT_EQ(tool_->currentText, "qABÜ ");
    EXPECT_EQ(caller_.confirms, 0);
}

TEST_F(TextEntryTest, TheKeyboardHas104KeysAndShows54OfThemWhenFoldedOut)
{
    // 104 keys exist; only the four with shift -1 show in both shift states, so 54 show whichever
    // state is on.
    ASSERT_EQ(tool_->keyboardKeys.size(), 104u);
    int always = 0;
    for (const auto& k : tool_->keyboardKeys) {
        if (k->shift == -1) ++always;
        EXPECT_EQ(k->textFieldTool, tool_.get());
        EXPECT_EQ(k->cmd->gadget->getParent(), tool_->cmdKeyboard->gadget);
    }
    EXPECT_EQ(always, 4);  // "<-", ShiftLock, Shift and the space bar

    Start("");
    EXPECT_EQ(ShownKeys(), 0);  // folded
    FoldOut();
    EXPECT_EQ(ShownKeys(), 54);
    EXPECT_TRUE(ShownKey("ß"));
    EXPECT_FALSE(ShownKey("?"));
    PressKey("ShiftLock");
    EXPECT_EQ(ShownKeys(), 54);
    EXPECT_TRUE(ShownKey("?"));
    EXPECT_TRUE(ShownKey("Ä"));
    EXPECT_FALSE(ShownKey("ä"));
    // The "+" key's tooltip, and a key of the second row half a key right of
    // the first row's.
    EXPECT_EQ(ShownKey("*")->tooltip, std::vector<std::string>{"+"});
    // With radius 20 a key is 40 wide, so the second row's offset of 20 is half a key, and rows
    // lie 40 apart.
    EXPECT_FLOAT_EQ(ShownKey("Q")->gadget->GetX(0) - ShownKey("!")->gadget->GetX(0), 20);
    EXPECT_FLOAT_EQ(ShownKey("Q")->gadget->GetY(0) - ShownKey("!")->gadget->GetY(0), 40);

    tool_->hideTool();
    EXPECT_EQ(ShownKeys(), 0);
    tool_->showTool();
    EXPECT_EQ(ShownKeys(), 54);
    Tap(tool_->cmdKeyboard->gadget->GetX(1), tool_->cmdKeyboard->gadget->GetY(1));
    EXPECT_EQ(ShownKeys(), 0);
}

TEST_F(TextEntryTest, KeyboardFoldStateIsZeroOrOne)
{
    const struct {
        int value;
        int state;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}};
    for (const auto& c : cases) {
        tool_->setKeyboardVisible(c.value);
        EXPECT_EQ(tool_->isKeyboardVisible(), c.state) << c.value;
        // A state of 0 or 1 always has a face and a hit area.
        EXPECT_TRUE(tool_->cmdKeyboard->gadget->getCurrentContent()) << c.value;
        EXPECT_TRUE(tool_->cmdKeyboard->gadget->getCurrentTouchObject()) << c.value;
    }
}

TEST_F(TextEntryTest, AnEditFilterThatShortensTheTextKeepsTheCursorInside)
{
    // A filter allowing two characters.
    struct Filter : Object {
        // Cuts the text to its first two characters and leaves the cursor alone, so the tool must
        // pull the cursor back inside.
        static int Keep2(Object*, std::string& text, int&)
        {
            text = Utf8Mid(text, 0, 2);
            return 0;
        }
    };
    Start("");
    tool_->setEditFunc({&Filter::Keep2, nullptr});
    ClickRightOfText();
    Type("abc");
    EXPECT_EQ(tool_->currentText, "ab");
    EXPECT_EQ(tool_->currentCursor, 2);
    // The filter drops the "d", Delete at the end removes nothing, and Backspace then takes "b",
    // leaving "a" with the cursor at 1.
    Type("d");
    Key(KEY_DELETE);
    Type("\b");
    EXPECT_EQ(tool_->currentText, "a");
    EXPECT_EQ(tool_->currentCursor, 1);
}

TEST_F(TextEntryTest, CursorPlacesFromPositionsAndBack)
{
    Start("abcd");
    const float w = tool_->textfield_Width;
    // With r = 20, half a radius is 10 from the field's left edge.
    const float left = -w / 2 + 10;  // left-aligned text starts r / 2 in
    float x = 0, y = 0;
    tool_->_transformCursorToPos(0, x, y);
    EXPECT_FLOAT_EQ(x, left);
    EXPECT_FLOAT_EQ(y, -static_cast<float>(TextHeight("")) / 2);
    tool_->_transformCursorToPos(2, x, y);
    EXPECT_FLOAT_EQ(x, left + Width("ab"));
    // A point goes to the nearer side of the character under it; past the
    // last character, to the end.
    const float a = Width("a");
    const float all = Width("abcd");
    // A point exactly on a character's middle goes left; just past it, right. Points before the
    // text give 0, points after it give the end.
    const struct {
        float px;  // from the text's left edge
        int cursor;
    } cases[] = {{-50, 0}, {0, 0},          {a / 2, 0}, {a / 2 + 0.5f, 1},
                 {a, 1},   {all - 0.5f, 4}, {all, 4},   {500, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(tool_->_transformPosToCursor(left + c.px, 0), c.cursor) << c.px;
    // Right-aligned: the text ends r / 2 left of the field's right end.
    tool_->align = 1;
    tool_->_transformCursorToPos(4, x, y);
    EXPECT_FLOAT_EQ(x, w / 2 - 10);
    // Setting isPW shows one star per character in place of the text.
    tool_->isPW = 1;
    EXPECT_EQ(tool_->_getShowedText(), "****");
}

}  // namespace
