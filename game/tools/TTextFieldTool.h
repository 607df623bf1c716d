#pragma once

// The game's one-line text entry (TTextFieldTool) and its on-screen keys
// (TKeyboardKey).

#include <memory>
#include <string>
#include <vector>

#include "game/gui/TGUIElement.h"
#include "platform/Callback.h"
#include "platform/Font.h"
#include "platform/Object.h"

class TGUI;
class TGUIGadget;
class TEventReceiver;
class TCFunc;
class TTextFieldTool;

// One on-screen key: the text it types, or one of the actions "update",
// "Shift", "ShiftLock" and "<-", and in which shift state it is shown.
class TKeyboardKey : public platform::Object {
public:
    // Not owned: the tool owns its keys.
    TTextFieldTool* textFieldTool = nullptr;
    std::string action;
    // 0 shown without shift, 1 with shift, -1 always.
    int shift = 0;
    std::shared_ptr<TGUIGadget> cmd;

    static std::shared_ptr<TKeyboardKey> Create(TTextFieldTool* tool, const std::string& action,
                                                int shift, const std::shared_ptr<TGUIGadget>& cmd);
};

// A small movable panel with a text field, a confirm and a cancel button and
// a button that folds out a German on-screen keyboard. Callers start it with a
// text, tooltips and callbacks (the status panel's city name, the tax rate,
// the console). Text is UTF-8 and the cursor counts characters (code
// points). The physical keyboard reaches the field only after the player put
// the cursor there (a click into the field or an on-screen key) and only while
// the panel is the frontmost one; the on-screen keys work whenever shown.
class TTextFieldTool : public TGUIElement {
public:
    using ConfirmFunc = platform::Callback<int(const std::string& text)>;
    using CancelFunc = platform::Callback<int()>;
    // May rewrite the text and the cursor after every change.
    using EditFunc = platform::Callback<int(std::string& text, int& cursor)>;

    std::shared_ptr<TGUI> gui;
    float buttonRadius = 0;
    float smallButtonRadius = 0;
    // Not owned: the application's input snapshot.
    TEventReceiver* event = nullptr;
    ConfirmFunc gameFunc;
    CancelFunc cancelFunc;
    EditFunc editFunc;
    std::shared_ptr<TGUIGadget> cmdMove;
    std::shared_ptr<TGUIGadget> cmdTextField;
    float textfield_Width = 0;
    float textfield_Height = 0;
    std::shared_ptr<TGUIGadget> cmdOK;
    std::shared_ptr<TGUIGadget> cmdCancel;
    // A toggle: its state says whether the keys are out; every key hangs below it.
    std::shared_ptr<TGUIGadget> cmdKeyboard;
    platform::ImageFontPtr currentFont;
    std::string currentText;
    // Characters before the cursor; -1 while the field was not touched since the start.
    int currentCursor = 0;
    // Clock of the last cursor change: the phase of the blinking.
    int startMS = 0;
    int IsActive = 0;
    int isPW = 0;
    // A Return hit while characters typed before it still wait to come out
    // one per frame: the entry confirms once they are in the text.
    int confirmWaiting = 0;
    std::vector<std::shared_ptr<TKeyboardKey>> keyboardKeys;
    std::shared_ptr<TGUIGadget> cmdShift;
    std::shared_ptr<TGUIGadget> cmdShiftLock;
    // 0 left, 0.5 centred, 1 right.
    float align = 0;

    // None when a widget cannot be made (no hub or a missing image).
    static std::shared_ptr<TTextFieldTool> Create(const std::shared_ptr<TGUI>& gui,
                                                  float buttonRadius, float smallButtonRadius,
                                                  TEventReceiver* event);
    int generate(const std::shared_ptr<TGUI>& hub, float radius, float smallRadius,
                 TEventReceiver* input);
    int setEditFunc(const EditFunc& func);
    // Shows the keys of the current shift state while the keyboard is out and
    // the tool shown; hides them otherwise.
    int _updateShift();
    // Shift held down on its key, else the Shift toggle, else ShiftLock.
    int _getShift() const;
    int _generateKeyboard();
    int _showShiftButtons(int shift);
    // One key position: with single 0 split into a key per text (one key when
    // both are equal); returns the keys made.
    std::vector<std::shared_ptr<TGUIGadget>> _addKey(const std::string& tooltip,
                                                     const std::string& text,
                                                     const std::string& shifted, float column,
                                                     float row, int bar, int single);
    int isKeyboardVisible() const;
    // Any non-zero value folds the keyboard out (state 1).
    int setKeyboardVisible(int visible);
    int updateCursorPos();
    int updateKeys();
    int Update();
    int updateTool();
    // Cancels an entry still running, then shows the tool with the text,
    // tooltips ("Ok" and "Abbrechen" for empty ones) and callbacks.
    int startTool(const std::string& text, const std::string& tooltip, const std::string& okTooltip,
                  const std::string& cancelTooltip, const ConfirmFunc& confirm,
                  const CancelFunc& cancel, int password, float textAlign);
    // 1 while the entry takes the physical keyboard.
    int haveToGrabKeys() const;
    int SHOW() override;
    int HIDE() override;
    // The edit filter, then one character cut when the text is wider than the field.
    int _trimText();
    int _isOnFocus() const;
    int _moveCursor(int delta);
    int _callGameFunc(const std::string& text);
    int _callCancelFunc();
    // Relative to the field's centre.
    int _transformCursorToPos(int cursor, float& x, float& y) const;
    int _transformPosToCursor(float x, float y) const;
    int _addText(const std::string& text);
    // direction > 0 removes the character after the cursor, else the one before it.
    int _removeText(int direction);
    std::string _getShowedText() const;
    int onCmdOk();
    int onCmdCancel();
    int drawTextField(float x, float y);
    int onKeyHit(const TKeyboardKey& key);
    static int _onCmdOk(platform::Object* object);
    static int _onCmdCancel(platform::Object* object);
    static platform::ObjectPtr _drawTextField(TCFunc* content, float x, float y);
    static int _onKeyHit(platform::Object* object);
    // Event function of the toggles: a press flips the state.
    static int _shiftFunc(TTGUIGadget* gadget);

private:
    // The keyboard button's own key ("update"), held here: gadgets do not own
    // their callback objects.
    std::shared_ptr<TKeyboardKey> updateKey_;
    // Keeps the cursor within -1 .. the text's length.
    void clampCursor();
    // Left edge of the shown text relative to the field's centre.
    float textLeft() const;
};

using TTextFieldToolPtr = std::shared_ptr<TTextFieldTool>;
