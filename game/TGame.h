#pragma once

// The game (TGame) and its floating money texts (TBuildingMoneyInfo).

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class TApplication;
class TLayer;
class TContent;
class TRoad;
class TBuilding;
class TGameArea;
class TGameGUIElements;

// One floating money text over a building or road tile.
class TBuildingMoneyInfo : public platform::Object {
public:
    float money = 0;
    std::shared_ptr<TBuilding> building;  // the building it belongs to, or none
    std::shared_ptr<TRoad> road;          // the road tile it belongs to, or none
    std::shared_ptr<TContent> con;
    int ms = 0;

    static std::shared_ptr<TBuildingMoneyInfo> Create(float money,
                                                      std::shared_ptr<TBuilding> building,
                                                      std::shared_ptr<TContent> content);
};

// One running city: the map, the play area and the interface panels, the
// money rules and formats it registers with the map, the frame loop and the
// input that belongs to no panel (scrolling, zoom, info mode, screenshots,
// the F1 console).
class TGame : public platform::Object {
public:
    TApplication* app = nullptr;  // back reference
    std::shared_ptr<TLayer> layer;
    std::shared_ptr<TGameArea> gameArea;
    std::shared_ptr<TGameGUIElements> guiElements;
    int _haveToBeStopped = 0;
    float gameSpeed = 0;
    float money = 0;  // unused: the map holds the money
    std::vector<std::string> alternateTooltipp;
    std::string alternateTooltippId;
    int _doScreenshot = 0;
    int infoMode = 0;
    std::list<std::shared_ptr<TBuildingMoneyInfo>> listLayerInfos;

    // None when the map cannot be loaded; why (when given) then says why.
    static std::shared_ptr<TGame> CreateFromImage(TApplication* app, const std::string& path,
                                                  std::string* why = nullptr);
    static std::shared_ptr<TGame> Create(std::shared_ptr<TLayer> map, TApplication* app);
    int generate(std::shared_ptr<TLayer> map, TApplication* application);
    int run();
    int onExit();
    int _stop()
    {
        _haveToBeStopped = 1;
        return 0;
    }
    // Escape or a close request ends the game; an Escape typed into the text
    // entry only cancels the entry.
    int _endRequested() const;
    int _render();
    int _updateLayer();
    int _updateRightClickMovement();
    int _updateMouseWheelZoom();
    int _updateMouseInCornerMovement();
    int _updateKeyMovement();
    int _updateInfoMode();
    int _updateAfterRendering();
    int _callFlashLight();

    int MouseX() const;
    int MouseY() const;
    // 1 when the button was hit this frame with the pointer on the map.
    int MouseHit(int button) const;
    // The pointer position, or empty while a button is held (unless forced).
    std::vector<int> getTooltipMousePos(int force) const;
    int saveGadgetSettings();
    int enoughMoneyToBuy(float price) const;
    int expendMoney(float amount);
    int zoomIn();
    int zoomOut();
    int gameExit() { return _stop(); }
    int centerMap();
    // Money in German notation: 100000 -> "100.000,00"; cents are cut, not rounded.
    static std::string GetRealMoney(float amount);
    // "Mo. 1.1. Jahr 1".
    static std::string GetRealDate(int weekday, int day, int month, int year);
    // The picture is the next frame, saved after it is drawn.
    int takeScreenShot();
    int changeInfoModeState()
    {
        infoMode = 1 - infoMode;
        return 0;
    }
    int inInfoMode() const { return infoMode; }
    int AddShowMoneyInfo(platform::Object* thing, float amount);
    int ShowMoneyInfo();
    int startProgrammingCheats() { return 0; }

    // Class functions handed out as callbacks; each does nothing for an
    // object that is not a game.
    static int _enoughMoneyToBuy(platform::Object* object, float price);
    static int _expendMoney(platform::Object* object, float amount);
    static int _zoomIn(platform::Object* object);
    static int _zoomOut(platform::Object* object);
    static int _exitGame(platform::Object* object);
    static int _centerMap(platform::Object* object);
    static int _takeScreenShot(platform::Object* object);
    static int _changeInfoModeState(platform::Object* object);
    static int _inInfoMode(platform::Object* object);
    // The display went away under the running game: the layout is saved as
    // on a close request, since the game cannot run its frames to the end.
    static int _saveOnDisplayLoss(platform::Object* object);
    static std::string _getRealMoney(platform::Object* object, float amount);
    static std::string _getRealDate(platform::Object* object, int weekday, int day, int month,
                                    int year);
    // The console: the two command words (any case); else 0 so the field stays open.
    static int _cheatCallback(platform::Object* object, const std::string& text);
    static int _showMoneyInfo(platform::Object* thing, float amount, platform::Object* object);
};
