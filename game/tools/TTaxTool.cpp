/*
 * Runs the tax panel: a move button with OK, level up and down, a bar showing the current level's
 * picture and rate, and rate step buttons. The panel works on one level at a time; currentLevel is
 * 0-based while the habitant pool takes level + 1. Rates are stored as fractions and shown as
 * whole percent through Percent, and the visibility of the step buttons is read back from the pool
 * on every frame. Editing opens the shared text field with a TChangeTaxContainer that holds the
 * tool weakly and the level at opening time. The static underscored functions route plain object
 * pointers to the members.
 */
#include "game/tools/TTaxTool.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "city/buildings/THabitantPool.h"
#include "city/map/TLayer.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/ToolButton.h"
#include "platform/Callback.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"

std::shared_ptr<TChangeTaxContainer> TChangeTaxContainer::Create(
    const std::shared_ptr<TTaxTool>& tool, int level)
{
    auto record = std::make_shared<TChangeTaxContainer>();
    record->taxTool = tool;
    record->techlevel = level;
    return record;
}

std::shared_ptr<TTaxTool> TTaxTool::Create(const TGUIPtr& gui, float radius, TLayer* layer,
                                           const std::shared_ptr<TTextFieldTool>& tft)
{
    auto tool = std::make_shared<TTaxTool>();
    return tool->generate(gui, radius, layer, tft) ? tool : nullptr;
}

int TTaxTool::generate(const TGUIPtr& hub, float radius, TLayer* map,
                       const std::shared_ptr<TTextFieldTool>& entry)
{
    gui = hub;
    buttonRadius = radius;
    layer = map;
    tft = entry;
    // Without a gui nothing is built and Create returns none.
    if (!gui) return 0;
    const float r = radius;
    // 1.732 is about √3: in cmdMove's coordinates Ok at (r, 1.732r) is 2r from both the move
    // button at (0, 0) and level+ at (2r, 0), so buttons of radius r touch in a triangle; level-
    // at (3r, 1.732r) is likewise 2r from level+.
    const float below = 1.732f * r;
    const platform::ObjectPtr self = shared_from_this();
    cmdMove = AddToolButton(*gui, 400, 300, r, nullptr, 1, gui->moveImg, "Verschieben");
    if (!cmdMove) return 0;
    _mainGadget = cmdMove;
    cmdOk = AddToolButton(*gui, r, below, r, cmdMove, 0, gui->buttonOkImg, "Ok",
                          &TTaxTool::_onCmdOk, self);
    cmdLvlUp = AddToolButton(*gui, 2 * r, 0, r, cmdMove, 0, nullptr, "Level +",
                             &TTaxTool::_cmdLevelUp, self);
    cmdLvlDown = AddToolButton(*gui, 3 * r, below, r, cmdMove, 0, nullptr, "Level -",
                               &TTaxTool::_cmdLevelDown, self);

    cmdEdit = gui->AddBarButton(6 * r, 0, r, cmdMove, 0, 0, 0, nullptr, panelWidth, panelHeight);
    if (!cmdEdit) return 0;
    cmdEdit->SetTooltip("Bearbeiten");
    cmdEdit->setGameFunc(&TTaxTool::_onCmdEdit, self);
    // The level picture and the rate drawn over the bar's face.
    std::shared_ptr<TCFunc> panel = TCFunc::Load(&TTaxTool::_drawPanel);
    panel->setContainer(self);
    AddOnTopOfFaces(cmdEdit->gadget, panel);

    const float w = panelWidth;
    cmdUp = AddToolButton(*gui, 6 * r + w, 0, r, cmdMove, 0, gui->buttonTaxesUp, "Vergrößern",
                          &TTaxTool::_onCmdTaxesUp, self);
    // Down at 4r + w and up at 6r + w lie 2r apart, so these two buttons touch as well.
    cmdDown = AddToolButton(*gui, 4 * r + w, 0, r, cmdMove, 0, gui->buttonTaxesDown, "Verkleinern",
                            &TTaxTool::_onCmdTaxesDown, self);
    cmdUp->setMultipleCallsState(1);
    cmdDown->setMultipleCallsState(1);
    currentLevel = 1;
    // This returns at once while the tool is hidden; Update sets the buttons right once it is
    // shown.
    _updateLevelButtons();
    return 1;
}

int TTaxTool::Percent(float rate)
{
    const double shown = std::trunc(static_cast<double>(rate) * 100);
    // The clamp comes before the cast, since converting an out-of-range double to int is
    // undefined. The value is truncated, not rounded: 0.25 gives 25, 0.199 gives 19.
    return shown >= INT_MAX ? INT_MAX : shown <= INT_MIN ? INT_MIN : static_cast<int>(shown);
}

float TTaxTool::getTaxes(int level) const
{
    if (!layer || !layer->habitantPool) return 0;
    return layer->habitantPool->getTaxes(level + 1);
}

int TTaxTool::setTaxes(int level, float rate)
{
    if (layer && layer->habitantPool) layer->habitantPool->setTaxes(level + 1, rate);
    return 0;
}

int TTaxTool::_updateLevelButtons()
{
    if (isVisible() == 0) return 0;
    cmdLvlUp->gadget->SHOW();
    cmdLvlDown->gadget->SHOW();
    // Up is hidden on the last level and down on level 0; only one check can hold unless there is
    // a single level.
    if (currentLevel == Levels - 1)
        cmdLvlUp->gadget->HIDE();
    else if (currentLevel == 0)
        cmdLvlDown->gadget->HIDE();
    return 0;
}

int TTaxTool::_updateTaxButtons()
{
    if (isVisible() == 0) return 0;
    cmdUp->gadget->SHOW();
    cmdDown->gadget->SHOW();
    const int shown = Percent(getTaxes(currentLevel));
    // A rate shown as 0 % hides the down step, one shown as 100 % or more hides the up step.
    if (shown <= 0)
        cmdDown->gadget->HIDE();
    else if (shown >= 100)
        cmdUp->gadget->HIDE();
    return 0;
}

int TTaxTool::updateTool()
{
    _updateLevelButtons();
    // Every frame, not only after a step: a new level or a typed rate
    // changes which steps are possible too.
    return _updateTaxButtons();
}

int TTaxTool::Update()
{
    return updateTool();
}

int TTaxTool::onCmdOk()
{
    return hideTool();
}

int TTaxTool::hideTool()
{
    TGUIElement::hideTool();
    // The text field is only cancelled if it is open with one of this tool's records, so an entry
    // opened by another tool stays.
    if (tft && tft->isVisible() != 0 &&
        dynamic_cast<TChangeTaxContainer*>(tft->gameFunc.object()) != nullptr)
        tft->onCmdCancel();
    return 0;
}

int TTaxTool::cmdLevelUp()
{
    // This wraps to level 0 past the last level, although the up button is hidden there.
    currentLevel = (currentLevel + 1) % Levels;
    _updateLevelButtons();
    return _updateTaxButtons();
}

int TTaxTool::cmdLevelDown()
{
    // Adding Levels keeps the operand non-negative, since % of a negative number stays negative in
    // C++: level 0 goes to Levels − 1.
    currentLevel = (currentLevel - 1 + Levels) % Levels;
    _updateLevelButtons();
    return _updateTaxButtons();
}

int TTaxTool::onCmdEdit()
{
    if (!tft) return 0;
    // openEntry keeps the record alive, as the text field receives only its raw pointer; the
    // record keeps the level at opening, so switching levels during the edit still writes the
    // level that was opened.
    openEntry = TChangeTaxContainer::Create(std::static_pointer_cast<TTaxTool>(shared_from_this()),
                                            currentLevel);
    tft->startTool(platform::IntToText(Percent(getTaxes(currentLevel))) + "%", "Steuern verändern",
                   "", "", {&TTaxTool::_onEditCallback, openEntry.get()}, {}, 0, 1.0f);
    tft->setEditFunc({&TTaxTool::_TftEditFunc, this});
    return 0;
}

int TTaxTool::stepTaxes(int points)
{
    // In double precision, stored in single: from 20 one point down shows 18,
    // as 0.19 in single precision lies below 0.19.
    const double rate = (static_cast<double>(getTaxes(currentLevel)) * 100 + points) / 100;
    setTaxes(currentLevel, static_cast<float>(rate));
    return _updateTaxButtons();
}

int TTaxTool::onCmdTaxesUp()
{
    return stepTaxes(1);
}

int TTaxTool::onCmdTaxesDown()
{
    return stepTaxes(-1);
}

int TTaxTool::onEditCallback(const std::string& text, int level)
{
    // Saturating: a typed number too large for an int would otherwise wrap
    // to a negative rate.
    setTaxes(level, static_cast<float>(platform::TextToIntSaturated(text) / 100.0));
    _updateTaxButtons();
    return 1;
}

int TTaxTool::drawPanel(float x, float y)
{
    const float w = panelWidth;
    const float r = buttonRadius;
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    if (currentLevel >= 0 && static_cast<size_t>(currentLevel) < gui->techlevelImg.size()) {
        if (const platform::ImagePtr& picture =
                gui->techlevelImg[static_cast<size_t>(currentLevel)]) {
            // With w = 200 and r = 30 the picture's left edge is at x − 85 and the rate's right
            // edge at x + 85, both centred on y; the picture is placed on whole pixels.
            platform::DrawImage(*picture, std::trunc(x - w / 2 + r / 2),
                                std::trunc(y - static_cast<float>(picture->Height()) / 2), 0);
        }
    }
    platform::SetImageFont(gui->bigFont);
    if (gui->textCol_default) gui->textCol_default->Use(1, 1);
    const std::string text = platform::IntToText(Percent(getTaxes(currentLevel))) + "%";
    const float height = static_cast<float>(platform::TextHeight(""));
    platform::DrawText(text, x + w / 2 - r / 2 - static_cast<float>(platform::TextWidth(text)),
                       y - height / 2);
    return 0;
}

int TTaxTool::txtEditFunc(std::string& text, int& cursor) const
{
    // The magnitude in 64 bits: the saturated minimum has no positive int.
    const int64_t value = platform::TextToIntSaturated(text);
    // The sign is dropped: a typed -15 is rewritten as "15%", and the saturated minimum becomes
    // INT_MAX.
    const int64_t magnitude = std::min<int64_t>(value < 0 ? -value : value, INT_MAX);
    text = platform::IntToText(magnitude) + "%";
    // The cursor is kept at or before the index of the trailing '%': for "15%" at most 2.
    cursor = std::min(cursor, static_cast<int>(text.size()) - 1);
    return 0;
}

int TTaxTool::_onCmdOk(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::onCmdOk);
}

int TTaxTool::_cmdLevelUp(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::cmdLevelUp);
}

int TTaxTool::_cmdLevelDown(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::cmdLevelDown);
}

int TTaxTool::_onCmdEdit(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::onCmdEdit);
}

int TTaxTool::_onCmdTaxesUp(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::onCmdTaxesUp);
}

int TTaxTool::_onCmdTaxesDown(platform::Object* object)
{
    return platform::CallOn<TTaxTool>(object, &TTaxTool::onCmdTaxesDown);
}

int TTaxTool::_onEditCallback(platform::Object* container, const std::string& text)
{
    // A record from another tool is ignored, and an expired tool writes nothing.
    auto* record = dynamic_cast<TChangeTaxContainer*>(container);
    if (!record) return 0;
    const std::shared_ptr<TTaxTool> tool = record->taxTool.lock();
    return tool ? tool->onEditCallback(text, record->techlevel) : 0;
}

platform::ObjectPtr TTaxTool::_drawPanel(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    // A container that is not a TTaxTool draws nothing.
    if (auto tool = std::dynamic_pointer_cast<TTaxTool>(content->getContainer()))
        tool->drawPanel(x, y);
    return nullptr;
}

int TTaxTool::_TftEditFunc(platform::Object* object, std::string& text, int& cursor)
{
    if (const auto* tool = dynamic_cast<const TTaxTool*>(object)) tool->txtEditFunc(text, cursor);
    return 0;
}
