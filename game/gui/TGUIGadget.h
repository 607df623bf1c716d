#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TTGUIGadget.h"
#include "touchkit/TTouchObject.h"

class TGUI;
class TGadgetAnimator;
class TImageRect;
class TEscapingGadget;

// The game's wrapper of one touch gadget. The touch gadget tree does the
// pressing, toggling and dragging; the wrapper adds two hit callbacks, a
// hotkey, auto-repeat while held, a tooltip that waits and then unrolls, an
// icon over the face, hover tints, a small press animation, clamping of
// dragged gadgets into the screen and the flying copy of a hidden panel.
// Every wrapper sits in one class-wide list, drawn and updated once a frame
// in creation order by drawAll and updateAll.
class TGUIGadget : public platform::Object {
public:
    using Func = int (*)(TGUIGadget* wrapper);
    using GameFunc = int (*)(platform::Object* object);
    // Key hits of the frame, index = key code - 1; empty disables hotkeys.
    using KeyHits = std::vector<uint8_t>;
    // (x, y) of the pointer, or empty when there is none to show tooltips for.
    using Pointer = std::vector<int>;
    using Lines = std::vector<std::string>;

    // The line separator of tooltip texts: backslash and n, not a line feed.
    static constexpr const char* nextLine = "\\n";

    TTGUIGadgetPtr gadget;
    Lines tooltip;
    platform::ImagePtr icon;
    Func func = nullptr;
    GameFunc gameFunc = nullptr;
    // Not owned: the object gameFunc works on.
    std::weak_ptr<platform::Object> gameObj;
    // Icon offset (x, y) from the face's handle.
    std::vector<float> _icoPosition;
    // 1 when the gadget fired in the current Update.
    uint8_t hit = 0;
    // Not owned: free for the tool that made the gadget.
    std::weak_ptr<platform::Object> container;
    uint8_t bCorrectPosition = 1;
    std::vector<std::shared_ptr<TGadgetAnimator>> gadgetAnimatorList;
    int enableMultipleCalls = 0;
    // Clock of the last auto-repeat call and the number of calls since the press.
    int callStart = 0;
    int callSpeedLevel = 0;
    int actionKeyId = 0;
    int alsoDoActionIfHided = 0;

    // The state shared by all wrappers, with its initial values.
    struct ClassState {
        // Not owned: the hub given to Init, whose activeColor pair is the normal tint pair.
        std::weak_ptr<TGUI> currentGUI;
        std::vector<std::shared_ptr<TGUIGadget>> gadgetList;
        int guiWidth = 0;
        int guiHeight = 0;
        int toolTipDisabled = 0;
        std::shared_ptr<TImageRect> toolTipImage;
        platform::ImageFontPtr toolTipFont;
        std::array<int, 2> toolTipOffset = {0, 20};
        // Not owned: the requester of the tooltip drawn or waiting (none for
        // the alternate tooltip).
        std::weak_ptr<platform::Object> toolTipOwner;
        int toolTipWaitTime = 1000;
        int toolTipStartTime = 0;
        float toolTipFade = 0;
        int toolTipBorderWidth = 4;
        float toolTipAnimSpeed = 0;
        float toolTipAlpha = 1.0f;
        uint8_t toolTipAnimEnabled = 1;
        std::array<uint8_t, 3> toolTipTextColor = {0, 0, 0};
        std::weak_ptr<TTouchObject> hoverObject;
        std::weak_ptr<TTouchObject> lastHoverObject;
        std::vector<std::shared_ptr<TEscapingGadget>> escapingGadgets;
        int iconUseIntPosition = 1;
        // Made once: a face tinted with them is recognised by identity for as
        // long as the program runs.
        std::array<std::shared_ptr<TCRGBA>, 2> hoverColors = {TCRGBA::Create(255, 255, 255, 1.0f),
                                                              TCRGBA::Create(180, 180, 180, 1.0f)};
        int showHover = 0;
    };
    // Back to the initial values with the rest of the game's state (ResetGameState).
    static ClassState classState;

    int setMultipleCallsState(int on);
    int getMultipleCallsState() const { return enableMultipleCalls; }
    int setKeyAction(int keyCode, int alsoWhenHidden);
    static int setShowHover(int on);
    static int setToolTipAlpha(float alpha);
    static int setToolTipTextColor(uint8_t red, uint8_t green, uint8_t blue);
    static int SetToolTipFont(const platform::ImageFontPtr& font);
    static int SetToolTipBorderWidth(int pixels);
    static int SetToolTipAnimSpeed(int milliseconds);
    static int SetToolTipEnable(uint8_t on);
    static int SetToolTipAnimEnable(uint8_t on);
    static int SetToolTipWaitTime(int milliseconds);
    // 1 and the box replaced when the image loads; else 0 and the old box stays.
    static int LoadToopTipImg(const std::string& path);
    // Starts a new interface on the hub: empty lists, the hub's screen size.
    static int Init(const std::shared_ptr<TGUI>& gui);
    int SetAutoCorrectPositionEnable(uint8_t on);
    uint8_t isAutoCorrectPositionEnabled() const { return bCorrectPosition; }
    // Splits at every backslash-n, keeping empty pieces; "" gives no lines.
    int SetTooltip(const std::string& text);
    // Update of every listed wrapper, then the flying copies that ran out are dropped.
    static int updateAll(const KeyHits& keyHits);
    // Flying copies, hover tints and at most one tooltip; returns none.
    static TTouchObjectPtr drawAll(const Pointer& pointer, const Lines& alternateLines,
                                   const std::string& alternateId);
    // None when the touch gadget is none; otherwise a listed wrapper.
    static std::shared_ptr<TGUIGadget> Create(const TTGUIGadgetPtr& gadget,
                                              const std::string& tooltipText,
                                              const std::vector<float>& iconPosition);
    int setFunc(Func f);
    int setGameFunc(GameFunc f, const platform::ObjectPtr& object);
    int Update(const KeyHits& keyHits);
    static int updateEscapingGadgets();
    int callFunc();
    int callGameFunc();
    // Shows the tooltip when hover is this gadget's touch object, and then
    // empties the pointer so no later wrapper shows one in the same frame.
    int Draw(Pointer& pointer, const TTouchObjectPtr& hover);
    int updateHover(const TTouchObjectPtr& target);
    static int drawtooltip(const Lines& lines, int x, int y, int immediate,
                           const platform::ObjectPtr& owner);
    // Leaves the list and takes the touch gadget out of the tree.
    int remove();
    // Empties the list (the touch gadgets stay in the tree).
    static int Clear();
    // 0 when the image is none (a non-empty tooltip is set all the same).
    int setIcon(const platform::ImagePtr& image, const std::string& tooltipText);
    // The event function of ring segments: radio toggles that open and close
    // their children.
    static int RingEventAction(TTGUIGadget* g);
    static int _drawEscapingGadgets();
    int _addAnimator(const std::shared_ptr<TGadgetAnimator>& animator);
    int addAnimator(int durationMs, float turns, float strength);
    // Ends every animation of every listed wrapper at once: each gadget stands
    // at its rest place, so positions read now (the layout saved at the end)
    // carry no wobble of a panel shown a moment ago.
    static int finishAllAnimations();
    // A copy of the gadget and its shown children flies up and fades out.
    int addAsEscapingGadget();
    // The formation of the face under the icon at a state, or none when the
    // state's content is not a group (no icon).
    static TCFormationPtr getButtonFormation(const TGUIGadget& wrapper, int stateIndex);

    // Whether the wrapper is in the class-wide list.
    bool isListed() const { return listed_; }

private:
    std::shared_ptr<TGUIGadget> self();
    // Empties the list; the wrappers know they left it.
    static void unlistAll();
    // Moves the gadget (or its faces' handle) to its rest place plus the
    // animators' offset; the rest place is kept exactly, so a finished
    // animation leaves no rounding drift behind.
    void applyAnimationOffset(float offsetX, float offsetY);

    bool listed_ = false;
    float appliedX_ = 0;
    float appliedY_ = 0;
    float restX_ = 0;
    float restY_ = 0;
    float setX_ = 0;
    float setY_ = 0;
    bool restKnown_ = false;
};

inline TGUIGadget::ClassState TGUIGadget::classState;

using TGUIGadgetPtr = std::shared_ptr<TGUIGadget>;
