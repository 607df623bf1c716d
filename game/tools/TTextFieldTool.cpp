/*
 * Builds and runs the one-line text entry. generate lays out a move handle, the text field (drawn
 * through a content callback), the confirm and cancel buttons and a keyboard toggle;
 * _generateKeyboard then hangs a key gadget under the toggle for each text of every kKeys entry.
 * startTool cancels any running entry, loads the new text and callbacks and shows the panel. Each
 * frame, updateTool turns a touch in the field into the cursor and, while haveToGrabKeys holds,
 * reads the physical keys in updateKeys. Every change to the text passes through _trimText.
 * Confirming calls the stored callback and hides the panel only on a non-zero result; cancelling
 * calls the cancel callback once and hides the panel.
 */
#include "game/tools/TTextFieldTool.h"

#include <algorithm>
#include <cmath>

#include "game/gui/TCOutlinedText.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/ToolButton.h"
#include "platform/Callback.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "touchkit/TContent.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TTouchPoint.h"
#include "touchkit/TVector.h"

using namespace platform;

namespace {

// Both are compared with the first code point of a typed character. Backspace removes the
// character before the cursor, and Delete is kept out of the printable insertion.
constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_DELETE = 127;

// The cancel and keyboard buttons sit sqrt(3)·r above the handle at x = ±r, so all three circles
// of radius r lie 2r apart and touch in a triangle.
const double kSqrt3 = std::sqrt(3.0);

// Reads the vector's X, Y and Z as red, green and blue in 0..255. Does nothing when the formation,
// the colour or its vector is missing.
void SetFormationColour(const TCFormationPtr& formation, const std::shared_ptr<TCRGBA>& colour)
{
    if (!formation || !colour || !colour->vec) return;
    formation->SetColor(static_cast<int>(colour->vec->GetX()),
                        static_cast<int>(colour->vec->GetY()),
                        static_cast<int>(colour->vec->GetZ()));
}

// Empty text measures 0 without calling TextWidth. Callers often measure empty prefixes, e.g. the
// cursor at 0.
int WidthOf(const std::string& text)
{
    return text.empty() ? 0 : TextWidth(text);
}

// One key position of the German layout: row, column, the text without and
// with shift, the tooltip ("" for the first text) and whether it is a bar.
struct KeyRow {
    // Row 0 is the top row. Each row also shifts the key half a key width to the right (see
    // _addKey), which staggers the rows.
    float row;
    // May be negative to reach left of column 0: -1 for "^" and ShiftLock, -2 for Shift.
    float column;
    // Also becomes the key's action: onKeyHit and _generateKeyboard recognise "<-", "ShiftLock"
    // and "Shift" by this text.
    const char* text;
    const char* shifted;
    const char* tooltip;
    // Non-zero makes a bar button instead of a round one.
    int bar;
};

// Entries with equal texts ("<-", the two shift keys, space) become one key shown in both states.
// Every other entry becomes an unshifted and a shifted key at the same place.
const KeyRow kKeys[] = {
    {0, 0, "1", "!", "", 0},
    {0, 1, "2", "\"", "", 0},
    {0, 2, "3", "§", "", 0},
    {0, 3, "4", "$", "", 0},
    {0, 4, "5", "%", "", 0},
    {0, 5, "6", "&", "", 0},
    {0, 6, "7", "/", "", 0},
    {0, 7, "8", "(", "", 0},
    {0, 8, "9", ")", "", 0},
    {0, 9, "0", "=", "", 0},
    {0, 10, "ß", "?", "", 0},
    {0, 11, "´", "`", "", 0},
    {0, 12, "~", "|", "", 0},
    {0, 13, "<-", "<-", "Backspace", 0},
    {1, -1, "^", "°", "", 0},
    {1, 0, "q", "Q", "Q", 0},
    {1, 1, "w", "W", "W", 0},
    {1, 2, "e", "E", "E", 0},
    {1, 3, "r", "R", "R", 0},
    {1, 4, "t", "T", "T", 0},
    {1, 5, "z", "Z", "Z", 0},
    {1, 6, "u", "U", "U", 0},
    {1, 7, "i", "I", "I", 0},
    {1, 8, "o", "O", "O", 0},
    {1, 9, "p", "P", "P", 0},
    {1, 10, "ü", "Ü", "Ü", 0},
    {1, 11, "+", "*", "+", 0},
    {1, 12, "@", "\\", "", 0},
    {2, -1, "ShiftLock", "ShiftLock", "ShiftLock", 1},
    {2, 1, "a", "A", "A", 0},
    {2, 2, "s", "S", "S", 0},
    {2, 3, "d", "D", "D", 0},
    {2, 4, "f", "F", "F", 0},
    {2, 5, "g", "G", "G", 0},
    {2, 6, "h", "H", "H", 0},
    {2, 7, "j", "J", "J", 0},
    {2, 8, "k", "K", "K", 0},
    {2, 9, "l", "L", "L", 0},
    {2, 10, "ö", "Ö", "Ö", 0},
    {2, 11, "ä", "Ä", "Ä", 0},
    {3, -2, "Shift", "Shift", "Shift", 1},
    {3, 0, "y", "Y", "Y", 0},
    {3, 1, "x", "X", "X", 0},
    {3, 2, "c", "C", "C", 0},
    {3, 3, "v", "V", "V", 0},
    {3, 4, "b", "B", "B", 0},
    {3, 5, "n", "N", "N", 0},
    {3, 6, "m", "M", "M", 0},
    {3, 7, ",", ";", ";", 0},
    {3, 8, ".", ":", ":", 0},
    {3, 9, "-", "_", "-", 0},
    {3, 10, "#", "'", "'", 0},
    {3, 11, "<", ">", "<", 0},
    {4, 3, " ", " ", "Space", 1},
};

}  // namespace

std::shared_ptr<TKeyboardKey> TKeyboardKey::Create(TTextFieldTool* tool, const std::string& text,
                                                   int shiftState,
                                                   const std::shared_ptr<TGUIGadget>& gadget)
{
    // The tool keeps the returned key alive in keyboardKeys or updateKey_; the key points back at
    // the tool without owning it.
    auto key = std::make_shared<TKeyboardKey>();
    key->textFieldTool = tool;
    key->action = text;
    key->shift = shiftState;
    key->cmd = gadget;
    return key;
}

std::shared_ptr<TTextFieldTool> TTextFieldTool::Create(const std::shared_ptr<TGUI>& gui,
                                                       float buttonRadius, float smallButtonRadius,
                                                       TEventReceiver* event)
{
    // Made shared before generate because generate binds buttons and the field drawer to
    // shared_from_this().
    auto tool = std::make_shared<TTextFieldTool>();
    if (tool->generate(gui, buttonRadius, smallButtonRadius, event) == 0) {
        // Whatever was made leaves the interface with the tool.
        tool->Destroy();
        return nullptr;
    }
    return tool;
}

int TTextFieldTool::generate(const std::shared_ptr<TGUI>& hub, float radius, float smallRadius,
                             TEventReceiver* input)
{
    gui = hub;
    buttonRadius = radius;
    smallButtonRadius = smallRadius;
    event = input;
    if (!gui) return 0;
    const float r = buttonRadius;
    const ObjectPtr self = shared_from_this();

    // The panel's root: every other button gets it as its parent.
    cmdMove = AddToolButton(*gui, 0, 0, r, nullptr, 1, gui->moveImg, "Verschieben");
    if (!cmdMove) return 0;
    _mainGadget = cmdMove;

    cmdTextField = gui->AddBarButton(0, 0, r, cmdMove, 0, 0, 0, gui->textfieldImg, textfield_Width,
                                     textfield_Height);
    if (!cmdTextField) return 0;
    // Centres the bar at r plus half its width, truncated, so its left end meets the handle's
    // right edge. For example, r 20 and width 200 give x 120.
    cmdTextField->gadget->SetPosition(std::trunc(r + 0.5f * textfield_Width), 0, 0);
    // The text and cursor are drawn by _drawTextField on top of the bar's faces; the container
    // lets that static function find this tool.
    auto text = TCFunc::Load(&TTextFieldTool::_drawTextField);
    text->setContainer(self);
    AddOnTopOfFaces(cmdTextField->gadget, text);

    const float above = static_cast<float>(-kSqrt3 * r);
    // OK sits one radius right of the field's end (r + width), so its edge touches the field.
    cmdOK = AddToolButton(*gui, 2 * r + textfield_Width, 0, r, cmdMove, 0, gui->buttonOkImg,
                          "Anwenden", &TTextFieldTool::_onCmdOk, self);
    cmdCancel = AddToolButton(*gui, -r, above, r, cmdMove, 0, gui->buttonCloseImg, "Abbrechen",
                              &TTextFieldTool::_onCmdCancel, self);
    cmdKeyboard = AddToolButton(*gui, r, above, r, cmdMove, 0, gui->buttonKeyboardImg, "Keyboard");
    if (!cmdOK || !cmdCancel || !cmdKeyboard) return 0;
    // A press flips its State, meaning the keys are out or in. The "update" key then makes
    // onKeyHit call _updateShift, which shows or hides the keys for the new state.
    cmdKeyboard->gadget->EventFunc = &TTextFieldTool::_shiftFunc;
    updateKey_ = TKeyboardKey::Create(this, "update", 0, nullptr);
    cmdKeyboard->setGameFunc(&TTextFieldTool::_onKeyHit, updateKey_);

    // Needs cmdKeyboard, which every key is hung under; a failure here makes Create return null.
    if (_generateKeyboard() == 0) return 0;

    // Hidden between entries.
    hideAtOnce();
    return 1;
}

// startTool clears the filter, so this must be called after startTool; the filter acts from the
// next _trimText.
int TTextFieldTool::setEditFunc(const EditFunc& func)
{
    editFunc = func;
    return 0;
}

int TTextFieldTool::_updateShift()
{
    if (!cmdKeyboard) return 0;
    if (isKeyboardVisible() != 0 && isVisible() != 0) {
        cmdKeyboard->gadget->showChildren();
        // showChildren shows every key; _showShiftButtons then hides the keys of the other shift
        // state.
        _showShiftButtons(_getShift());
    } else {
        cmdKeyboard->gadget->hideChildren();
    }
    return 0;
}

int TTextFieldTool::_getShift() const
{
    if (!cmdShift || !cmdShiftLock) return 0;
    // A finger still on the Shift key gives shift whatever the key's toggle state.
    if (const TTouchObjectPtr t = cmdShift->gadget->getCurrentTouchObject()) {
        if (t->CountTouchPoints() > 0) return 1;
    }
    // Shift wins over ShiftLock: Shift on with ShiftLock off still gives 1.
    if (cmdShift->gadget->State != 0) return cmdShift->gadget->State;
    return cmdShiftLock->gadget->State;
}

int TTextFieldTool::_generateKeyboard()
{
    for (const KeyRow& k : kKeys) {
        // An empty tooltip in the table falls back to the unshifted text, e.g. the "1" key shows
        // "1".
        const std::string tooltip = k.tooltip[0] != '\0' ? k.tooltip : k.text;
        const std::vector<std::shared_ptr<TGUIGadget>> made =
            _addKey(tooltip, k.text, k.shifted, k.column, k.row, k.bar, 0);
        if (made.empty()) return 0;
        const std::string label = k.text;
        // Both shift keys have equal texts, so made holds exactly one gadget for them.
        if (label == "ShiftLock") cmdShiftLock = made.front();
        if (label == "Shift") cmdShift = made.front();
    }
    if (!cmdShift || !cmdShiftLock) return 0;
    // They toggle on a press like cmdKeyboard, and their game function, with actions "Shift" and
    // "ShiftLock", then refreshes the shown keys.
    cmdShift->gadget->EventFunc = &TTextFieldTool::_shiftFunc;
    cmdShiftLock->gadget->EventFunc = &TTextFieldTool::_shiftFunc;
    cmdKeyboard->gadget->hideChildren();
    return 1;
}

int TTextFieldTool::_showShiftButtons(int shift)
{
    // updateKey_ is not in this list, so the toggle itself is never hidden here.
    for (const auto& key : keyboardKeys) {
        if (!key || !key->cmd) continue;
        // Keys from equal texts carry -1 and stay visible. The rest show only for their own state,
        // e.g. shift 1 shows "Q" and hides "q".
        if (key->shift == -1 || key->shift == shift)
            key->cmd->gadget->SHOW();
        else
            key->cmd->gadget->HIDE();
    }
    return 0;
}

std::vector<std::shared_ptr<TGUIGadget>> TTextFieldTool::_addKey(const std::string& tooltip,
                                                                 const std::string& text,
                                                                 const std::string& shifted,
                                                                 float column, float row, int bar,
                                                                 int single)
{
    // The splitting step: the recursive calls with single 1 make the gadgets, and an empty side
    // makes no key.
    if (single == 0) {
        if (text == shifted) return _addKey(tooltip, text, shifted, column, row, bar, 1);
        std::vector<std::shared_ptr<TGUIGadget>> made;
        if (!text.empty()) {
            for (auto& g : _addKey(tooltip, text, "", column, row, bar, 1)) made.push_back(g);
        }
        if (!shifted.empty()) {
            for (auto& g : _addKey(tooltip, "", shifted, column, row, bar, 1)) made.push_back(g);
        }
        return made;
    }
    std::string label;
    int shiftState = 1;
    // shiftState becomes -1 for a key shared by both states, 0 for the unshifted text and 1 for
    // the shifted text.
    if (text == shifted) {
        label = text;
        shiftState = -1;
    } else if (!text.empty()) {
        label = text;
        shiftState = 0;
    } else {
        label = shifted;
    }
    const float r = buttonRadius;
    // Keys are 2r apart; each row moves down 2r and right by half a key. For example, with r 10
    // the "q" key (row 1, column 0) gets x = -30 + 20·0.5 = -20 and y = 37.3 + 20 = 57.3.
    const float x = -3 * r + 2 * r * (column + row / 2);
    const float y = static_cast<float>((2 + kSqrt3) * r) + 2 * r * row;
    std::shared_ptr<TGUIGadget> key;
    if (bar == 0) {
        key = gui->AddRoundButton(x, y, r, cmdKeyboard, 0, 0, 0, nullptr);
    } else {
        float width = 0;
        float height = 0;
        key = gui->AddBarButton(x, y, r, cmdKeyboard, 0, 0, 0, nullptr, width, height);
    }
    // An empty result makes _generateKeyboard, and with it generate, fail.
    if (!key) return {};
    key->SetTooltip(tooltip);
    if (!label.empty()) {
        // The label is centred in white with a dark outline. If the text cannot be made, the key
        // is still added without a label.
        if (auto outlined = TCOutlinedText::CreateOutlinedText(label, gui->largeFont)) {
            outlined->MidHandle();
            SetFormationColour(outlined->formation, gui->textCol_white);
            SetFormationColour(outlined->outlineFormation, gui->textCol_dark);
            AddOnTopOfFaces(key->gadget, outlined);
        }
    }
    // All keys share the static _onKeyHit. keyboardKeys keeps each key object alive, because the
    // gadget does not own it.
    auto keyObject = TKeyboardKey::Create(this, label, shiftState, key);
    key->setGameFunc(&TTextFieldTool::_onKeyHit, keyObject);
    keyboardKeys.push_back(keyObject);
    return {key};
}

int TTextFieldTool::isKeyboardVisible() const
{
    // The toggle's raw state, or 0 before the button exists.
    return cmdKeyboard ? cmdKeyboard->gadget->State : 0;
}

int TTextFieldTool::setKeyboardVisible(int visible)
{
    // The toggle has faces and touch objects for states 0 and 1 only: any
    // other state would leave the button without either.
    if (cmdKeyboard) cmdKeyboard->gadget->State = visible != 0 ? 1 : 0;
    return 0;
}

// While a touch stays in the field, the cursor follows its first point and the blink restarts.
// This is also what lifts the cursor from -1 and so lets the tool grab the physical keys.
int TTextFieldTool::updateCursorPos()
{
    if (!cmdTextField) return 0;
    const TTGUIGadgetPtr field = cmdTextField->gadget;
    const TTouchObjectPtr t = field->getCurrentTouchObject();
    if (!t || t->CountTouchPoints() == 0 || !t->TouchPoint[0]) return 0;
    const TTouchPointPtr& p = t->TouchPoint[0];
    currentCursor = _transformPosToCursor(p->x - field->GetX(1), p->y - field->GetY(1));
    startMS = Millisecs();
    _trimText();
    return 0;
}

int TTextFieldTool::updateKeys()
{
    if (!event) return 0;
    int changed = 0;
    // At most one of these keys counts per frame, in this order. The typed character below is read
    // independently of them.
    if (event->KeyHit(KEY_LEFT) != 0) {
        _moveCursor(-1);
        changed = 1;
    } else if (event->KeyHit(KEY_RIGHT) != 0) {
        _moveCursor(1);
        changed = 1;
    } else if (event->KeyHit(KEY_ESCAPE) != 0) {
        onCmdCancel();
        changed = 1;
    } else if (event->KeyHit(KEY_RETURN) != 0) {
        confirmWaiting = 1;
    } else if (event->KeyHit(KEY_DELETE) != 0) {
        changed = _removeText(1);
    }

    const std::string typed = event->GetChar();
    if (!typed.empty()) {
        const std::u32string codes = DecodeUtf8(typed);
        // Only the first code point of the returned string is used.
        const char32_t code = codes.empty() ? 0 : codes.front();
        // Printable characters are inserted; e.g. "ä" (U+00E4) passes and goes back in as two
        // UTF-8 bytes.
        if (code >= 32 && code != CHAR_DELETE) {
            // A cursor of -1 counts as the end of the text, so typing appends.
            if (currentCursor < 0) currentCursor = static_cast<int>(Utf8Length(currentText));
            // The byte offset of the cursor: e.g. cursor 2 in "äb" gives a prefix of 3 bytes.
            const size_t at = Utf8Mid(currentText, 0, static_cast<size_t>(currentCursor)).size();
            const std::string character = CodePointToUtf8(code);
            currentText.insert(at, character);
            ++currentCursor;
            changed = 1;
        } else if (code == CHAR_BACKSPACE && currentCursor > 0) {
            changed = _removeText(-1);
        }
    }

    // Return's own code comes last in the queue, so an empty queue means every
    // character typed before it is in.
    if (confirmWaiting != 0 && platform::PendingChars() == 0) {
        confirmWaiting = 0;
        onCmdOk();
        changed = 1;
    }

    // No later reader of this frame sees the keys: not the hotkeys, not the
    // arrow-key scrolling.
    event->FlushKeys();

    // Any change brings the field to the front, runs the filter and width cut, and restarts the
    // blink.
    if (changed != 0) {
        cmdTextField->gadget->SetInFront(1);
        _trimText();
        startMS = Millisecs();
    }
    return 0;
}

int TTextFieldTool::Update()
{
    return updateTool();
}

int TTextFieldTool::updateTool()
{
    // Actions are enabled every frame and disabled only while the entry holds the keys. Hiding the
    // panel or losing focus therefore hands the keys back on the next frame.
    if (event) event->enableActions();
    if (isVisible() != 0) updateCursorPos();
    if (isVisible() != 0 && haveToGrabKeys() != 0) {
        if (event) event->disableActions();
        updateKeys();
        // drawTextField shows the cursor only while this is set.
        IsActive = 1;
    } else {
        IsActive = 0;
    }
    return 0;
}

int TTextFieldTool::startTool(const std::string& text, const std::string& tooltip,
                              const std::string& okTooltip, const std::string& cancelTooltip,
                              const ConfirmFunc& confirm, const CancelFunc& cancel, int password,
                              float textAlign)
{
    // The previous entry's cancel callback runs, and the panel hides, before the new callbacks are
    // set.
    onCmdCancel();
    // No cursor until the player touches the field or an on-screen key, so the physical keyboard
    // is ignored until then.
    currentCursor = -1;
    currentFont = gui ? gui->bigFont : nullptr;
    currentText = text;
    if (cmdTextField) cmdTextField->SetTooltip(tooltip);
    if (cmdOK) cmdOK->SetTooltip(okTooltip.empty() ? "Ok" : okTooltip);
    if (cmdCancel) cmdCancel->SetTooltip(cancelTooltip.empty() ? "Abbrechen" : cancelTooltip);
    gameFunc = confirm;
    cancelFunc = cancel;
    editFunc = EditFunc();
    align = textAlign;
    startMS = Millisecs();
    // Only the value 1 masks the text (see _getShowedText).
    isPW = password;
    showTool();
    return 0;
}

int TTextFieldTool::haveToGrabKeys() const
{
    return currentCursor >= 0 && _isOnFocus() != 0 && isVisible() != 0 ? 1 : 0;
}

int TTextFieldTool::SHOW()
{
    // The panel is shown first because _updateShift reads isVisible.
    TGUIElement::SHOW();
    _updateShift();
    return 0;
}

int TTextFieldTool::HIDE()
{
    // A pending Return is dropped so a hidden entry never confirms later.
    confirmWaiting = 0;
    if (cmdKeyboard) cmdKeyboard->gadget->hideChildren();
    return TGUIElement::HIDE();
}

void TTextFieldTool::clampCursor()
{
    currentCursor = std::clamp(currentCursor, -1, static_cast<int>(Utf8Length(currentText)));
}

int TTextFieldTool::_trimText()
{
    // The filter runs on every change and may rewrite both the text and the cursor.
    if (editFunc) editFunc(currentText, currentCursor);
    // A filter may shorten the text under the cursor.
    clampCursor();
    // Measured in the entry's own font.
    SetImageFont(currentFont);
    const size_t length = Utf8Length(currentText);
    // A call cuts at most the last character. The limit is the field width less one radius, e.g.
    // 200 − 20 = 180 pixels.
    if (length > 0 && static_cast<float>(WidthOf(currentText)) > textfield_Width - buttonRadius) {
        currentText = Utf8Mid(currentText, 0, length - 1);
        clampCursor();
    }
    return 0;
}

int TTextFieldTool::_isOnFocus() const
{
    if (!cmdMove) return 0;
    const TTGUIGadgetPtr g = cmdMove->gadget;
    const TTGUIGadgetPtr parent = g->getParent();
    // Focus means the root is the last of its parent's children. With no parent or no children
    // there is no focus.
    if (!parent || !parent->children || parent->children->children.empty()) return 0;
    return parent->children->children.back() == g ? 1 : 0;
}

int TTextFieldTool::_moveCursor(int delta)
{
    // Clamps to 0 .. length, so a delta of 0 only clamps.
    currentCursor = std::clamp(currentCursor + delta, 0, static_cast<int>(Utf8Length(currentText)));
    return 0;
}

int TTextFieldTool::_callGameFunc(const std::string& text)
{
    // No callback counts as success, so Ok then just hides the panel.
    if (!gameFunc) return 1;
    // A copy: the callback may start a new entry.
    const ConfirmFunc confirm = gameFunc;
    const int result = confirm(text);
    // A non-zero result ends the entry by clearing both callbacks. With 0 they stay and the entry
    // remains open for another try.
    if (result != 0) {
        gameFunc = ConfirmFunc();
        cancelFunc = CancelFunc();
    }
    return result;
}

int TTextFieldTool::_callCancelFunc()
{
    if (!cancelFunc) return 0;
    const CancelFunc cancel = cancelFunc;
    // Both callbacks are cleared before the call: a second cancel does nothing, and a cancel
    // callback that starts a new entry keeps the new callbacks.
    gameFunc = ConfirmFunc();
    cancelFunc = CancelFunc();
    cancel();
    return 0;
}

float TTextFieldTool::textLeft() const
{
    SetImageFont(currentFont);
    const float w = textfield_Width;
    const float r = buttonRadius;
    // For align a, text width t, field width w and margin r: -w/2 + r/2 + a·(w − r − t). For
    // example, w 200, r 20, t 80 and a 0.5 give -100 + 10 + 50 = -40, so the text spans -40 .. 40.
    return -w / 2 + r / 2 + align * (w - r - static_cast<float>(WidthOf(_getShowedText())));
}

int TTextFieldTool::_transformCursorToPos(int cursor, float& x, float& y) const
{
    const float left = textLeft();
    const std::string shown = _getShowedText();
    const size_t count = static_cast<size_t>(std::max(cursor, 0));
    // Measures the shown text, so password stars set the cursor's place; a negative cursor counts
    // as 0.
    x = left + static_cast<float>(WidthOf(Utf8Mid(shown, 0, count)));
    // Half the font height above the centre: the text's top edge, and drawTextField draws the
    // cursor line from y to -y.
    y = -static_cast<float>(TextHeight("")) / 2;
    return 0;
}

int TTextFieldTool::_transformPosToCursor(float x, float) const
{
    const float p = x - textLeft();
    const std::string shown = _getShowedText();
    const size_t length = Utf8Length(shown);
    for (size_t i = 0; i <= length; ++i) {
        const float before = static_cast<float>(WidthOf(Utf8Mid(shown, 0, i)));
        // Past the last character there is none to measure.
        const float next = i < length ? static_cast<float>(WidthOf(Utf8Mid(shown, i, 1))) : 0.0f;
        // Each character's midpoint decides: a tap on its left half puts the cursor before it, on
        // its right half after it. For example, with 10-pixel characters and p 14, i 0 gives 5 <
        // 14, and i 1 gives 15 ≥ 14, so the cursor goes to 1.
        if (before + next / 2 >= p) return static_cast<int>(i);
    }
    return static_cast<int>(length);
}

int TTextFieldTool::_addText(const std::string& text)
{
    if (currentCursor < 0) currentCursor = static_cast<int>(Utf8Length(currentText));
    const size_t at = Utf8Mid(currentText, 0, static_cast<size_t>(currentCursor)).size();
    currentText.insert(at, text);
    // The cursor advances by characters, not bytes.
    currentCursor += static_cast<int>(Utf8Length(text));
    _trimText();
    return 0;
}

int TTextFieldTool::_removeText(int direction)
{
    const int length = static_cast<int>(Utf8Length(currentText));
    if (currentCursor < 0) currentCursor = length;
    const size_t cursor = static_cast<size_t>(currentCursor);
    // The result tells updateKeys whether to refresh. A forward call always gives 1; a backward
    // call gives 1 only when the cursor was past 0.
    if (direction > 0) {
        if (currentCursor < length)
            currentText = Utf8Mid(currentText, 0, cursor) + Utf8Mid(currentText, cursor + 1);
        _moveCursor(0);
        _trimText();
        return 1;
    }
    if (currentCursor > 0) {
        currentText = Utf8Mid(currentText, 0, cursor - 1) + Utf8Mid(currentText, cursor);
        --currentCursor;
        _trimText();
        return 1;
    }
    return 0;
}

std::string TTextFieldTool::_getShowedText() const
{
    if (isPW != 1) return currentText;
    // One star per character, not per byte, so cursor positions line up with the stars.
    return std::string(Utf8Length(currentText), '*');
}

int TTextFieldTool::onCmdOk()
{
    // The entry stays open when the callback returns 0.
    if (_callGameFunc(currentText) != 0) hideTool();
    return 0;
}

int TTextFieldTool::onCmdCancel()
{
    confirmWaiting = 0;
    // Also runs with no entry open, and then it only hides the panel.
    _callCancelFunc();
    hideTool();
    return 0;
}

int TTextFieldTool::drawTextField(float x, float y)
{
    SetImageFont(currentFont);
    SetRotation(0);
    SetScale(1, 1);
    const float alpha = GetAlpha();
    float tx = 0;
    float ty = 0;
    _transformCursorToPos(0, tx, ty);
    const std::string shown = _getShowedText();
    SetColor(0, 0, 0);
    // Black half a pixel down and right, then white over it, gives a shadow; positions are
    // truncated to whole pixels.
    DrawText(shown, std::trunc(x + tx) + 0.5f, std::trunc(y + ty) + 0.5f);
    SetColor(255, 255, 255);
    DrawText(shown, std::trunc(x + tx), std::trunc(y + ty));
    if (currentCursor >= 0 && IsActive != 0) {
        // Alpha follows 0.5 + 0.5·sin(0.5·ms) in degrees: one blink every 720 ms, starting at half
        // strength after each change.
        const double phase = 0.5 * static_cast<double>(MillisecsDiff(Millisecs(), startMS));
        SetAlpha(alpha * static_cast<float>(0.5 + 0.5 * SinDeg(phase)));
        float cx = 0;
        float cy = 0;
        _transformCursorToPos(currentCursor, cx, cy);
        DrawLine(x + cx, y - cy, x + cx, y + cy);
    }
    return 0;
}

int TTextFieldTool::onKeyHit(const TKeyboardKey& key)
{
    // The toggle's "update" action and Shift only refresh the shown keys. ShiftLock also turns
    // Shift off, so that the lock alone decides.
    if (key.action == "update" || key.action == "Shift") {
        _updateShift();
    } else if (key.action == "ShiftLock") {
        if (cmdShift) cmdShift->gadget->State = 0;
        _updateShift();
    } else if (key.action == "<-") {
        _removeText(-1);
    } else {
        _addText(key.action);
        // Shift holds for one character; ShiftLock stays.
        if (cmdShift) cmdShift->gadget->State = 0;
        _updateShift();
    }
    return 0;
}

int TTextFieldTool::_onCmdOk(Object* object)
{
    // The object is the tool bound to the button in generate.
    return CallOn<TTextFieldTool>(object, &TTextFieldTool::onCmdOk);
}

int TTextFieldTool::_onCmdCancel(Object* object)
{
    return CallOn<TTextFieldTool>(object, &TTextFieldTool::onCmdCancel);
}

ObjectPtr TTextFieldTool::_drawTextField(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    // The container set in generate leads back to the tool; the function always returns null.
    if (auto tool = std::dynamic_pointer_cast<TTextFieldTool>(content->getContainer()))
        tool->drawTextField(x, y);
    return nullptr;
}

int TTextFieldTool::_onKeyHit(Object* object)
{
    auto* key = dynamic_cast<TKeyboardKey*>(object);
    // Each key carries its own tool, so this one static function serves every key.
    if (key && key->textFieldTool) key->textFieldTool->onKeyHit(*key);
    return 0;
}

int TTextFieldTool::_shiftFunc(TTGUIGadget* gadget)
{
    // Flips only when the gadget reports both an event and a hit, e.g. 0 → 1 → 0 over two presses.
    if (gadget && gadget->event != 0 && gadget->hit != 0)
        gadget->State = gadget->State == 0 ? 1 : 0;
    return 0;
}
