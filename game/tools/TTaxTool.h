#pragma once

// The tax panel (TTaxTool) and the record its typed entry confirms to
// (TChangeTaxContainer).

#include <memory>
#include <string>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "touchkit/TContent.h"

class TLayer;
class TTextFieldTool;
class TTaxTool;

// What the typed entry's confirm callback holds: the panel (not owned) and
// the level that was selected when the entry was opened.
class TChangeTaxContainer : public platform::Object {
public:
    std::weak_ptr<TTaxTool> taxTool;
    int techlevel = 0;

    static std::shared_ptr<TChangeTaxContainer> Create(const std::shared_ptr<TTaxTool>& tool,
                                                       int level);
};

// Edits the tax rate of one tech level at a time: a bar with the level's
// picture and the rate in percent (a press types a new one into the shared
// text entry), buttons to step the level and to raise or lower the rate by a
// point, and "Ok". The rates live in the map's resident pool. The game makes
// it hidden and nothing opens it.
class TTaxTool : public TGUIElement {
public:
    static constexpr int Levels = 5;

    TGUIPtr gui;
    float buttonRadius = 0;
    TLayer* layer = nullptr;  // not owned
    std::shared_ptr<TTextFieldTool> tft;
    TGUIGadgetPtr cmdMove;
    TGUIGadgetPtr cmdOk;
    TGUIGadgetPtr cmdDown;
    TGUIGadgetPtr cmdEdit;
    TGUIGadgetPtr cmdUp;
    TGUIGadgetPtr cmdLvlUp;
    TGUIGadgetPtr cmdLvlDown;
    float panelWidth = 0;
    float panelHeight = 0;
    // The level index 0 .. 4, for tech level 1 .. 5.
    int currentLevel = 0;
    // The record of the typed entry opened last: the text entry does not own
    // its callback objects.
    std::shared_ptr<TChangeTaxContainer> openEntry;

    // None when the hub lacks the button faces.
    static std::shared_ptr<TTaxTool> Create(const TGUIPtr& gui, float radius, TLayer* layer,
                                            const std::shared_ptr<TTextFieldTool>& tft);
    int generate(const TGUIPtr& gui, float radius, TLayer* layer,
                 const std::shared_ptr<TTextFieldTool>& tft);
    float getTaxes(int level) const;
    int setTaxes(int level, float rate);
    int _getMaxLevel() const { return Levels; }
    int _updateLevelButtons();
    int _updateTaxButtons();
    int updateTool();
    int Update();
    int onCmdOk();
    // Hides the panel and cancels a tax entry still open.
    int hideTool() override;
    int cmdLevelUp();
    int cmdLevelDown();
    int onCmdEdit();
    int onCmdTaxesUp();
    int onCmdTaxesDown();
    // Sets the level's rate to the typed percentage; 1 (the entry closes).
    int onEditCallback(const std::string& text, int level);
    int drawPanel(float x, float y);
    // The typed entry's filter: a whole number of percent, the cursor
    // before the "%".
    int txtEditFunc(std::string& text, int& cursor) const;
    // The percentage shown for a rate.
    static int Percent(float rate);

    static int _onCmdOk(platform::Object* object);
    static int _cmdLevelUp(platform::Object* object);
    static int _cmdLevelDown(platform::Object* object);
    static int _onCmdEdit(platform::Object* object);
    static int _onCmdTaxesUp(platform::Object* object);
    static int _onCmdTaxesDown(platform::Object* object);
    static int _onEditCallback(platform::Object* container, const std::string& text);
    static platform::ObjectPtr _drawPanel(TCFunc* content, float x, float y);
    static int _TftEditFunc(platform::Object* object, std::string& text, int& cursor);

private:
    int stepTaxes(int points);
};

using TTaxToolPtr = std::shared_ptr<TTaxTool>;
