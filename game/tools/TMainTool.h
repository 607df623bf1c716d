#pragma once

#include <memory>
#include <string>

#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"

class TGUI;
class TLayer;
class TTextFieldTool;
class TCGroup;
class TCFunc;
class TTGUIGadget;

// The status panel: a move button with three bars beside it (city name and
// mayor; date, money and a clock; residents and satisfaction) and five
// speed buttons round it. The bars' texts are overlays rebuilt from the map
// every frame; the speed buttons are radio buttons whose release sets the
// map's speed. A click on the name bar renames the city through the shared
// text entry.
class TMainTool : public TGUIElement {
public:
    static constexpr int SpeedPause = 0;
    static constexpr int SpeedSlow = 1;
    static constexpr int SpeedDefault = 2;
    static constexpr int SpeedFast = 3;
    static constexpr int SpeedHyper = 4;

    // Not owned: the hub, the map and the text entry.
    std::weak_ptr<TGUI> gui;
    float buttonRadius = 0;
    std::weak_ptr<TLayer> layer;
    std::weak_ptr<TTextFieldTool> tft;
    TGUIGadgetPtr cmdMove;
    TGUIGadgetPtr cmdName;
    // Beside the money bar; has no action.
    TGUIGadgetPtr cmdMFT;
    TGUIGadgetPtr cmdMoney;
    TGUIGadgetPtr cmdHabitants;
    TGUIGadgetPtr cmdSpeedPause, cmdSpeedSlow, cmdSpeedDefault, cmdSpeedFast, cmdSpeedHyper;
    // The size of each bar in whole pixels.
    int layerWidth = 0;
    int layerHeight = 0;
    // Drawn over the bars in every state; refilled every frame.
    std::shared_ptr<TCGroup> layerName, layerMoney, layerHabitants;

    // None when the hub cannot make the panel's widgets.
    static std::shared_ptr<TMainTool> Create(const std::shared_ptr<TGUI>& hub, float radius,
                                             const std::shared_ptr<TLayer>& map,
                                             const std::shared_ptr<TTextFieldTool>& textField);
    int generate(const std::shared_ptr<TGUI>& hub, float radius, const std::shared_ptr<TLayer>& map,
                 const std::shared_ptr<TTextFieldTool>& textField);
    int setLayerNameText(const std::string& city, const std::string& mayor);
    // The clock's needle turns once per game day (dayPart 0 to 1).
    int setLayerMoneyText(const std::string& money, const std::string& date, float dayPart);
    int setLayerHabitantsText(int residents, float satisfaction);
    // A draw callback (TCFunc) that draws its content's container, when that
    // is an image, with frame 0; unused.
    static platform::ObjectPtr _drawTCImage(TCFunc* content, float x, float y);
    // The three overlays from the map.
    int updateTool();
    std::string GetMoney() const;
    std::string GetDate() const;
    // updateTool, shown or hidden; once a frame.
    int Update();
    // The map's speed from the selected button: 0, 0.5, 1, 2 or 4; 0 for none.
    int speedEvent();
    // Selects button index mod 5 (a negative remainder selects none) without
    // clearing the others, then sets the speed.
    int selectSpeedButton(int index);
    // The first selected button in the order Pause, Slow, Default, Fast,
    // Hyper; -1 for none.
    int getSelectedSpeedButton() const;
    // Opens the text entry with the city name.
    int onCmdName();
    int onCmdMoney() { return 0; }
    int onCmdHabitants() { return 0; }
    std::string getCityName() const;
    // 0 and no change for an empty name.
    int setCityName(const std::string& name);

    // Gadget callbacks; each does nothing for an object of another class.
    static int _onCmdName(platform::Object* object);
    static int _onCmdMoney(platform::Object* object);
    static int _onCmdHabitants(platform::Object* object);
    // The text entry's confirm callback; 0 keeps the entry open.
    static int _setCityName(platform::Object* object, const std::string& name);
    static int _SpeedEvent(platform::Object* object);
    // An empty group drawn over every face of the gadget.
    static std::shared_ptr<TCGroup> _createLayerForGadget(const TGUIGadgetPtr& gadget);
    // Event function of the speed buttons: a press selects this one and
    // clears the others; the button keeps its state when released.
    static int _cmdSpeedAction(TTGUIGadget* gadget);

private:
    // The five buttons in the order of their index.
    TGUIGadgetPtr speedButton(int index) const;
};

using TMainToolPtr = std::shared_ptr<TMainTool>;
