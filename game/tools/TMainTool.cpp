/*
 * Builds the status panel and keeps its bars current. generate makes the move button, three bars
 * and five speed buttons, and wraps each bar's faces so that an empty overlay group is drawn on
 * top; updateTool clears and refills those overlays from the map. Selecting a speed button leads
 * through speedEvent to the map's game speed. A press on the name bar hands the city name to the
 * text entry with _setCityName as its confirm callback.
 */
#include "game/tools/TMainTool.h"

#include <cmath>

#include "city/buildings/THabitantPool.h"
#include "city/map/TLayer.h"
#include "game/gui/TCOutlinedText.h"
#include "game/gui/TGUI.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/ToolButton.h"
#include "platform/Callback.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "touchkit/TContent.h"
#include "touchkit/TTGUIGadget.h"

using platform::IntToText;

namespace {

// The content's handle in whole pixels, cut toward zero: the point of the
// content that lands on the bar's middle.
void PlaceBy(TContent& content, float hx, float hy)
{
    content.SetHandle(std::trunc(hx), std::trunc(hy));
}

// A text in the given font whose formation carries the given colour; used for the bar texts that
// need no outline.
std::shared_ptr<TCText> Text(const std::string& text, const platform::ImageFontPtr& font,
                             const std::shared_ptr<TCRGBA>& colour)
{
    auto t = TCText::Create(text, font, -1);
    t->formation->rgba = colour;
    return t;
}

// One row of the speed table: the member pointers let one loop in generate pick the hub's image
// and fill the tool's field. 1.732 is about √3, so every button sits √(1 + 3) = 2 radii from the
// move button's centre.
struct SpeedButton {
    TGUIGadgetPtr TMainTool::*field;
    float x, y;  // in button radii
    platform::ImagePtr TGUI::*icon;
    const char* tooltip;
    float speed;
};

// Round the move button, two radii out: Pause below right, then clockwise
// on the screen's left side to Hyper above right.
const SpeedButton kSpeedButtons[] = {
    {&TMainTool::cmdSpeedPause, 1, 1.732f, &TGUI::speedPauseImg, "Pause", 0},
    {&TMainTool::cmdSpeedSlow, -1, 1.732f, &TGUI::speedSlowImg, "Langsam", 0.5f},
    {&TMainTool::cmdSpeedDefault, -2, 0, &TGUI::speedDefaultImg, "Normal", 1},
    {&TMainTool::cmdSpeedFast, -1, -1.732f, &TGUI::speedFastImg, "Schnell", 2},
    {&TMainTool::cmdSpeedHyper, 1, -1.732f, &TGUI::speedVerryFastImg, "Sehr schnell", 4},
};

}  // namespace

std::shared_ptr<TMainTool> TMainTool::Create(const std::shared_ptr<TGUI>& hub, float radius,
                                             const std::shared_ptr<TLayer>& map,
                                             const std::shared_ptr<TTextFieldTool>& textField)
{
    auto tool = std::make_shared<TMainTool>();
    if (tool->generate(hub, radius, map, textField) == 0) return nullptr;
    return tool;
}

int TMainTool::generate(const std::shared_ptr<TGUI>& hub, float radius,
                        const std::shared_ptr<TLayer>& map,
                        const std::shared_ptr<TTextFieldTool>& textField)
{
    gui = hub;
    buttonRadius = radius;
    layer = map;
    tft = textField;
    if (!hub) return 0;
    // shared_from_this needs the tool to be held by a shared_ptr already, as Create ensures; the
    // callbacks get it as their object.
    const platform::ObjectPtr self = shared_from_this();
    const float r = radius;

    cmdMove = AddToolButton(*hub, 0, 0, r, nullptr, 1, hub->moveImg, "Verschieben");
    if (!cmdMove) return 0;
    _mainGadget = cmdMove;

    // A bar reports its size when made (its width comes from the bar
    // image), so each is placed once made.
    float w = 0;
    float h = 0;
    const auto place = [&](const TGUIGadgetPtr& g, float x, float y) {
        if (hub->useInt != 0) {
            x = std::trunc(x);
            y = std::trunc(y);
        }
        g->gadget->SetPosition(x, y, 0);
    };
    const auto bar = [&](const char* tooltip, TGUIGadget::GameFunc callback) {
        // Made at the origin with w and h filled from the bar image; the tooltip and callback are
        // set only when the bar exists.
        TGUIGadgetPtr b = hub->AddBarButton(0, 0, r, cmdMove, 0, 0, 0, nullptr, w, h);
        if (b) {
            b->SetTooltip(tooltip);
            b->setGameFunc(callback, self);
        }
        return b;
    };

    cmdName = bar("Stadtname und Bürgermeister", &TMainTool::_onCmdName);
    if (!cmdName) return 0;
    // A bar's left end is 2r from the move button's centre (r for the money bar, so it touches),
    // and 0.866 ≈ √3/2 puts the name and residents bars above and below; for r = 20, w = 200, h =
    // 40 the centres are (140, −34.6), (120, 0) and (140, 34.6).
    place(cmdName, 2 * r + w / 2, -0.866f * h);
    layerName = _createLayerForGadget(cmdName);
    cmdMoney = bar("Geld und Datum", &TMainTool::_onCmdMoney);
    if (!cmdMoney) return 0;
    place(cmdMoney, r + w / 2, 0);
    layerMoney = _createLayerForGadget(cmdMoney);
    // The overlay sizes come from the last bar made, cut to whole pixels.
    layerWidth = static_cast<int>(w);
    layerHeight = static_cast<int>(h);
    // Its centre at w + 2r is r past the money bar's right end at r + w, so the two touch.
    cmdMFT =
        AddToolButton(*hub, w + 2 * r, 0, r, cmdMove, 0, hub->infFireDepartmentImg, "Nonsense");
    if (!cmdMFT) return 0;
    cmdHabitants = bar("Einwohner und Co", &TMainTool::_onCmdHabitants);
    if (!cmdHabitants) return 0;
    place(cmdHabitants, 2 * r + w / 2, 0.866f * h);
    layerHabitants = _createLayerForGadget(cmdHabitants);

    for (const SpeedButton& s : kSpeedButtons) {
        TGUIGadgetPtr b = AddToolButton(*hub, s.x * r, s.y * r, r, cmdMove, 0, (*hub).*(s.icon),
                                        s.tooltip, &TMainTool::_SpeedEvent, self);
        if (!b) return 0;
        // Replaced after AddToolButton, so the speed buttons act as radio buttons.
        b->gadget->EventFunc = &TMainTool::_cmdSpeedAction;
        this->*(s.field) = b;
    }

    // The panel starts at normal speed, and this selection sets the map's speed to 1 at once;
    // updateTool fills the overlays before the first frame.
    selectSpeedButton(SpeedDefault);
    updateTool();
    return 1;
}

std::shared_ptr<TCGroup> TMainTool::_createLayerForGadget(const TGUIGadgetPtr& gadget)
{
    auto overlay = TCGroup::Create();
    if (!gadget || !gadget->gadget || !gadget->gadget->content) return overlay;
    // face is a reference into the content list, so each face is replaced in place by a group that
    // draws it and then the overlay. The one overlay is shared by every state's face, so a single
    // refill shows in all of them.
    for (TContentPtr& face : *gadget->gadget->content) {
        if (!face) continue;
        auto both = TCGroup::Create();
        both->addContent(face);
        both->addContent(overlay);
        face = both;
    }
    return overlay;
}

int TMainTool::setLayerNameText(const std::string& city, const std::string& mayor)
{
    const auto hub = gui.lock();
    if (!layerName || !hub) return 0;
    const float LH = static_cast<float>(layerHeight);
    // Cleared first: the overlay is refilled every frame and would otherwise pile up texts.
    layerName->Clear();
    auto name = TCOutlinedText::CreateOutlinedText(city, hub->bigFont, -1);
    name->formation->rgba = hub->textCol_white;
    name->outlineFormation->rgba = hub->textCol_default;
    // The name's centre sits 0.15 bar heights off the bar's middle, the mayor's 0.2 bar heights
    // the other way.
    PlaceBy(*name, name->Width * 0.5f, name->Height * 0.5f + 0.15f * LH);
    auto mayorText = Text(mayor, hub->DefaultFont, hub->textCol_light);
    // Its right end under the city name's.
    PlaceBy(*mayorText, mayorText->Width - name->Width * 0.5f,
            mayorText->Height * 0.5f - 0.2f * LH);
    layerName->addContent(name);
    layerName->addContent(mayorText);
    return 0;
}

int TMainTool::setLayerMoneyText(const std::string& money, const std::string& date, float dayPart)
{
    const auto hub = gui.lock();
    if (!layerMoney || !hub) return 0;
    const float LW = static_cast<float>(layerWidth);
    const float LH = static_cast<float>(layerHeight);
    layerMoney->Clear();
    auto moneyText = Text(money, hub->DefaultFont, hub->textCol_default);
    // A handle at width − 0.35 LW puts each text's right end 0.35 bar widths right of the middle,
    // so money and date are right-aligned, 0.15 bar heights either side of it.
    PlaceBy(*moneyText, moneyText->Width - 0.35f * LW, moneyText->Height * 0.5f - 0.15f * LH);
    auto dateText = Text(date, hub->DefaultFont, hub->textCol_default);
    PlaceBy(*dateText, dateText->Width - 0.35f * LW, dateText->Height * 0.5f + 0.15f * LH);
    layerMoney->addContent(moneyText);
    layerMoney->addContent(dateText);

    auto clock = TCGroup::Create();
    if (hub->clockFaceImg) {
        auto face = TCPicture::Load(hub->clockFaceImg, -1, -1);
        face->MidIntHandle();
        clock->addContent(face);
    }
    if (hub->clockNeedleImg) {
        // Drawn at exact positions, so the turning needle does not wobble.
        auto needle = TCPicture::Load(hub->clockNeedleImg, -1, 0);
        needle->MidHandle();
        // A dayPart of 0.25 turns the needle 90 degrees.
        needle->formation->SetRotation(dayPart * 360.0f);
        clock->addContent(needle);
    }
    // With both pictures centred on the group's origin, the clock's centre lands 0.35 bar heights
    // inside the bar's left end; for LW = 200 and LH = 40 the handle is 86, so the centre is at
    // −86 and the end at −100.
    PlaceBy(*clock, 0.5f * LW - 0.35f * LH, 0);
    layerMoney->addContent(clock);
    return 0;
}

int TMainTool::setLayerHabitantsText(int residents, float satisfaction)
{
    const auto hub = gui.lock();
    if (!layerHabitants || !hub) return 0;
    const float LW = static_cast<float>(layerWidth);
    const float LH = static_cast<float>(layerHeight);
    layerHabitants->Clear();
    auto count = Text("Einwohner: " + IntToText(residents), hub->DefaultFont, hub->textCol_default);
    // Both lines start 0.4 bar widths left of the middle, 0.15 bar heights above and below it.
    PlaceBy(*count, 0.4f * LW, count->Height * 0.5f + 0.15f * LH);
    auto happy = Text("Zufriedenheit: " + TGUI::SatisfactionText(satisfaction), hub->DefaultFont,
                      hub->textCol_default);
    PlaceBy(*happy, 0.4f * LW, happy->Height * 0.5f - 0.15f * LH);
    layerHabitants->addContent(count);
    layerHabitants->addContent(happy);
    return 0;
}

platform::ObjectPtr TMainTool::_drawTCImage(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    if (const auto image = std::dynamic_pointer_cast<platform::Image>(content->getContainer()))
        platform::DrawImage(*image, x, y, 0);
    return nullptr;
}

int TMainTool::updateTool()
{
    const auto map = layer.lock();
    if (!map) return 0;
    setLayerNameText(map->getCityName(), map->getMayorName());
    setLayerMoneyText(GetMoney(), GetDate(), map->currentDayPart);
    // Without a pool the residents overlay keeps what it showed last.
    if (map->habitantPool) {
        setLayerHabitantsText(map->habitantPool->countActiveHabitants(),
                              map->habitantPool->getSatisfaction());
    }
    return 0;
}

std::string TMainTool::GetMoney() const
{
    const auto map = layer.lock();
    return map ? map->getRealMoney(map->getMoney()) : std::string();
}

std::string TMainTool::GetDate() const
{
    const auto map = layer.lock();
    return map ? map->getRealDate(map->dateWeekDay, map->dateDay, map->dateMonth, map->dateYear)
               : std::string();
}

int TMainTool::Update()
{
    return updateTool();
}

TGUIGadgetPtr TMainTool::speedButton(int index) const
{
    // An index out of range, negative included, gives none.
    if (index < 0 || index >= static_cast<int>(std::size(kSpeedButtons))) return nullptr;
    return this->*(kSpeedButtons[index].field);
}

int TMainTool::speedEvent()
{
    const int selected = getSelectedSpeedButton();
    // No selected button stops the game, like Pause.
    const float speed = selected < 0 ? 0.0f : kSpeedButtons[selected].speed;
    if (const auto map = layer.lock()) map->setGameSpeed(speed);
    return 0;
}

int TMainTool::selectSpeedButton(int index)
{
    // The others are not cleared and the first selected one wins: with Pause still set, selecting
    // Fast leaves the speed at 0; an index of 7 selects Default.
    const TGUIGadgetPtr b = speedButton(index % 5);
    if (b && b->gadget) b->gadget->State = 1;
    return speedEvent();
}

int TMainTool::getSelectedSpeedButton() const
{
    for (int i = 0; i < 5; ++i) {
        const TGUIGadgetPtr b = speedButton(i);
        if (b && b->gadget && b->gadget->State != 0) return i;
    }
    return -1;
}

std::string TMainTool::getCityName() const
{
    const auto map = layer.lock();
    return map ? map->getCityName() : std::string();
}

int TMainTool::setCityName(const std::string& name)
{
    const auto map = layer.lock();
    if (name.empty() || !map) return 0;
    map->setCityName(name);
    return 1;
}

int TMainTool::_onCmdMoney(platform::Object* object)
{
    return platform::CallOn<TMainTool>(object, &TMainTool::onCmdMoney);
}

int TMainTool::_onCmdHabitants(platform::Object* object)
{
    return platform::CallOn<TMainTool>(object, &TMainTool::onCmdHabitants);
}

int TMainTool::_setCityName(platform::Object* object, const std::string& name)
{
    // Passes setCityName's answer back to the text entry.
    return platform::AnswerOf<TMainTool>(object, &TMainTool::setCityName, name);
}

int TMainTool::_SpeedEvent(platform::Object* object)
{
    return platform::CallOn<TMainTool>(object, &TMainTool::speedEvent);
}

int TMainTool::_cmdSpeedAction(TTGUIGadget* gadget)
{
    // The speed buttons share their parent with the bars and the menu button.
    return SelectOneOfSiblings(gadget);
}

int TMainTool::onCmdName()
{
    const auto textField = tft.lock();
    if (!textField) return 0;
    // Empty tooltips keep the entry's own for its confirm and cancel buttons;
    // a refused (empty) name keeps the entry open.
    textField->startTool(getCityName(), "Stadtnamen verändern", "", "",
                         TTextFieldTool::ConfirmFunc(&TMainTool::_setCityName, this),
                         TTextFieldTool::CancelFunc(), 0, 0.0f);
    return 0;
}

int TMainTool::_onCmdName(platform::Object* object)
{
    return platform::CallOn<TMainTool>(object, &TMainTool::onCmdName);
}
