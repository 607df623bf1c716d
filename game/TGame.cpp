/*
 * Runs one loaded map as the game: each pass of the loop checks for an end request and the F1
 * console, then _render updates the map from the pointer, updates the interface panels, applies
 * scrolling, zoom and info mode, and has TApplication finish the frame. The map reaches money
 * checks, spending, formatted money and dates, and floating money labels through static callbacks.
 * Each callback receives the game as an Object and forwards to a member. A screenshot spans one
 * render: takeScreenShot asks for a frame picture, and _updateAfterRendering saves it after the
 * render. onExit saves the gadget layout and then destroys the interface and the map.
 */
#include "game/TGame.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/THabitantPool.h"
#include "city/buildings/TTree.h"
#include "city/config/TConfig.h"
#include "city/map/TCheat.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TStreet.h"
#include "datautil/TFastRandom.h"
#include "game/TApplication.h"
#include "game/TFrameTimeLog.h"
#include "game/TRenderFilter.h"
#include "game/gui/TCOutlinedText.h"
#include "game/gui/TGUI.h"
#include "game/interface/TGameArea.h"
#include "game/interface/TGameGUIElements.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/TTouchMouseTool.h"
#include "platform/Callback.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Truncate.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TEventReceiver.h"

using namespace platform;

namespace {

// A text unique to an object, so the interface can tell a new thing from the same one.
std::string IdentityOf(const Object* thing)
{
    // Two live objects never share an address, so their texts differ.
    return FormatC("%p", static_cast<const void*>(thing));
}

// The names a screenshot tries, the first one free: "<stem>.png", then
// "<stem>-2.png", "<stem>-3.png" and so on.
constexpr int kScreenshotNames = 1000;

// Saves the picture as a new file under the first free name of the stem; a
// file that stands there (an earlier run's screenshot of the same
// millisecond, a pipe) is never replaced. The making of the file decides
// whether a name is free, so a file made meanwhile is not replaced either.
// False, and why, when it is not saved.
bool SaveScreenshot(const Pixmap& picture, const std::string& stem, std::string* why)
{
    // The PNG is encoded once, before any name is tried, so a failed encoding creates no file.
    const std::string bytes = picture.EncodePNG(5);
    if (bytes.empty()) {
        *why = "the picture for " + stem + ".png could not be encoded as PNG";
        return false;
    }
    // n = 1 tries "<stem>.png", n = 2 "<stem>-2.png", and so on up to n = 1000; only Taken moves
    // on, while Failed ends the search with why filled by WriteNewFile.
    for (int n = 1; n <= kScreenshotNames; ++n) {
        std::string path = stem;
        if (n > 1) path.append("-").append(IntToText(n));
        path.append(".png");
        switch (WriteNewFile(path, bytes, why, NewFileAccess::AsUmaskLets)) {
            case NewFileResult::Written:
                return true;
            case NewFileResult::Failed:
                return false;
            case NewFileResult::Taken:
                break;
        }
    }
    *why = stem + ".png and the " + IntToText(kScreenshotNames - 1) + " names after it are taken";
    return false;
}

}  // namespace

// Unlike AddShowMoneyInfo, this sets neither ms nor road.
std::shared_ptr<TBuildingMoneyInfo> TBuildingMoneyInfo::Create(float amount,
                                                               std::shared_ptr<TBuilding> building,
                                                               std::shared_ptr<TContent> content)
{
    auto info = std::make_shared<TBuildingMoneyInfo>();
    info->money = amount;
    info->building = std::move(building);
    info->con = std::move(content);
    return info;
}

std::shared_ptr<TGame> TGame::CreateFromImage(TApplication* application, const std::string& path,
                                              std::string* why)
{
    // On failure the loader fills why and null comes back; TMenu::run reports it.
    auto map = TLayer::LoadFromImage(path, application->random.get(), why);
    if (!map) return nullptr;
    return Create(map, application);
}

std::shared_ptr<TGame> TGame::Create(std::shared_ptr<TLayer> map, TApplication* application)
{
    auto game = std::make_shared<TGame>();
    if (!game->generate(std::move(map), application)) return nullptr;
    return game;
}

// The layer must not be null: it is used at once. The layer's money, date, bridge and road-removal
// hooks are bound to this game and its interface before play starts. Always returns 1.
int TGame::generate(std::shared_ptr<TLayer> map, TApplication* application)
{
    app = application;
    listLayerInfos.clear();
    layer = std::move(map);
    layer->setCityName("Quarvale City");
    layer->setMayorName("Varno");
    layer->midPosition(0);
    layer->setEnoughMoneyToBuyFunc(Callback<int(float)>(&TGame::_enoughMoneyToBuy, this));
    layer->setExpendMoneyFunc(Callback<int(float)>(&TGame::_expendMoney, this));
    layer->setGetRealMoneyFunc(Callback<std::string(float)>(&TGame::_getRealMoney, this));
    layer->setGetRealDateFunc(
        Callback<std::string(int, int, int, int)>(&TGame::_getRealDate, this));
    layer->setShowMoneyFunc(&TGame::_showMoneyInfo, this);
    layer->setMoney(100000);
    gameArea = TGameArea::Create(app->xmax, app->ymax);
    guiElements = TGameGUIElements::Create(this);
    layer->setChooseBridgeFunc(Callback<int(const TLayer::RoadList&)>(
        &TGameGUIElements::_runChooseBridge, guiElements.get()));
    layer->AddOnRoadDestroyedFunc(Callback<int(const TLayer::RoadList&)>(
        &TGameGUIElements::_callRoadRemoved, guiElements.get()));
    startProgrammingCheats();
    // Actions registered on the shared event receiver are dropped when a game is built.
    if (app->event) app->event->RemoveAllActions();
    return 1;
}

int TGame::run()
{
    // Cleared on every way out, an error's too: the program closes the
    // display after the game is gone, and a display lost then must not call
    // the hook on a freed game.
    struct ClearTheHook {
        ~ClearTheHook() { SetDisplayLostHook(Callback<int()>()); }
    } clearTheHook;
    SetDisplayLostHook(Callback<int()>(&TGame::_saveOnDisplayLoss, this),
                       "the layout cfg/gadgets.cfg");
    // An end request calls _stop, yet the pass still renders once before the loop condition is
    // tested again.
    while (_haveToBeStopped == 0) {
        if (_endRequested()) _stop();
        // While F1 is held, each frame queues the demand for levels 1 to 5 as percentages (a
        // request of 0.42 gives "42%"). The next frame's version display draws those lines and
        // clears them, so they show only while the key is down.
        if (app->event->KeyDown(KEY_F1)) {
            for (int level = 1; level <= 5; ++level) {
                float request = layer->habitantPool->getRequestForLvl(level);
                app->writeToStdOut("Nachfrage nach Level " + IntToText(level) + ": " +
                                   IntToText(static_cast<int64_t>(request * 100)) + "%");
            }
        }
        // A fresh F1 press also opens the console text field; the confirmed text goes to
        // _cheatCallback.
        if (app->event->KeyHit(KEY_F1) && guiElements && guiElements->textFieldTool) {
            guiElements->textFieldTool->startTool(
                "", "Konsole", "", "", TTextFieldTool::ConfirmFunc(&TGame::_cheatCallback, this),
                TTextFieldTool::CancelFunc(), 0, 0);
        }
        _render();
        // gameSpeed is read after the frame, so the scroll steps of each pass use the value from
        // the pass before.
        gameSpeed = layer->getTimeSpeed();
    }
    onExit();
    return 0;
}

int TGame::_endRequested() const
{
    const TEventReceiver& event = *app->event;
    if (event.AppTerminate() != 0) return 1;
    // Escape counts only as a fresh hit, not while it is held.
    if (event.KeyHit(KEY_ESCAPE) == 0) return 0;
    // The running city is never saved: an Escape that cancels a text entry
    // must not end the game as well.
    const bool typing = guiElements && guiElements->textFieldTool &&
                        guiElements->textFieldTool->haveToGrabKeys() != 0;
    return typing ? 0 : 1;
}

int TGame::onExit()
{
    // The layout is saved before guiElements is destroyed, because saveGadgetSettings collects the
    // configs from it.
    saveGadgetSettings();
    // Only now: while the hook is set, the layout counts as not yet written.
    SetDisplayLostHook(Callback<int()>());
    if (guiElements) guiElements->Destroy();
    guiElements = nullptr;
    if (layer) layer->Destroy();
    layer = nullptr;
    return 0;
}

int TGame::_render()
{
    // The map and money labels are handled before the interface update. The interface receives the
    // tooltip lines that the previous pass's _updateInfoMode built; they are then cleared for this
    // pass to refill, so info tooltips lag one frame.
    _updateLayer();
    ShowMoneyInfo();
    if (guiElements) {
        guiElements->Update(app->event->TouchPoints(), getTooltipMousePos(0), alternateTooltipp,
                            alternateTooltippId);
    }
    alternateTooltipp.clear();
    alternateTooltippId.clear();
    _updateRightClickMovement();
    _updateMouseWheelZoom();
    _updateMouseInCornerMovement();
    _updateKeyMovement();
    _updateInfoMode();
    // The zoom is recorded before render so that the frame time log files this frame under it.
    app->frameZoom = layer->iso->ScaleX;
    app->render(1, 1, 1, 1, 1, 1);
    // Called every frame; only the first call logs.
    if (app->frameTimes) app->frameTimes->MapFrameShown();
    // Runs after render, because only render captures the picture a screenshot asked for.
    _updateAfterRendering();
    return 0;
}

int TGame::_updateLayer()
{
    // While the touch pointer is shown, its hotspot is the map pointer and
    // its "Ok" presses are the clicks; it is never over a panel.
    const std::vector<float> pointer =
        guiElements && guiElements->tmt ? guiElements->tmt->getArrPosition() : std::vector<float>{};
    // With fewer than two coordinates from the touch pointer, the real mouse drives the map.
    if (pointer.size() >= 2) {
        layer->Update(static_cast<int>(pointer[0]), static_cast<int>(pointer[1]),
                      guiElements->tmt->hitEvent(), 0);
        return 0;
    }
    int x = MouseX(), y = MouseY();
    // The value is 1 only when a game area exists and its isOver returns 0 for the mouse point.
    int overPanel = gameArea && gameArea->isOver(static_cast<float>(x), static_cast<float>(y)) == 0;
    layer->Update(x, y, MouseHit(1), overPanel);
    return 0;
}

int TGame::_updateRightClickMovement()
{
    if (!Config().scrollWithRightMouse) return 0;
    // Only a drag that began on the map (not on a panel) moves it.
    if (app->event->MouseDown(2) && gameArea && gameArea->inTouch() != 0) {
        layer->Move(static_cast<float>(app->event->MouseXSpeed()),
                    static_cast<float>(app->event->MouseYSpeed()));
        // _drawMouse resets the mouse frame after every draw, so the move cursor must be set again
        // each frame while dragging.
        app->setMouseFrame(TApplication::MouseFrame_Move);
    }
    return 0;
}

int TGame::_updateMouseWheelZoom()
{
    if (!Config().zoomWithMouseWheel) return 0;
    // Only the sign counts: any wheel travel in a frame zooms by one step.
    int z = app->event->MouseZSpeed();
    if (z < 0)
        zoomOut();
    else if (z > 0)
        zoomIn();
    return 0;
}

int TGame::_updateMouseInCornerMovement()
{
    const ConfigValues& cfg = Config();
    if (cfg.scrollWithMouse == 0) return 0;
    int b = cfg.scrollBorderSize;
    float speed = cfg.scrollBorderSpeed * gameSpeed;
    int mx = MouseX(), my = MouseY();
    // Within b pixels of the left or top edge the step is +1, and near the right or bottom edge it
    // is −1. For example, with b 10 and xmax 800, x 5 gives 1, x 795 gives −1 and x 400 gives 0.
    // The left edge is tested first, so it wins if both apply.
    int dx = mx <= b ? 1 : (mx >= app->xmax - b ? -1 : 0);
    int dy = my <= b ? 1 : (my >= app->ymax - b ? -1 : 0);
    layer->Move(static_cast<float>(dx) * speed, static_cast<float>(dy) * speed);
    return 0;
}

int TGame::_updateKeyMovement()
{
    const ConfigValues& cfg = Config();
    if (!cfg.scrollWithKeys) return 0;
    const auto& ev = app->event;
    // Up wins over down, and left over right, when both keys are held.
    int dy = ev->KeyDown(KEY_UP) ? 1 : (ev->KeyDown(KEY_DOWN) ? -1 : 0);
    int dx = ev->KeyDown(KEY_LEFT) ? 1 : (ev->KeyDown(KEY_RIGHT) ? -1 : 0);
    float step = cfg.scrollKeySpeed * gameSpeed;
    // Each step is cut toward zero, so a step below 1 moves nothing; speed 2.5 times gameSpeed 1
    // moves 2.
    layer->Move(std::trunc(static_cast<float>(dx) * step),
                std::trunc(static_cast<float>(dy) * step));
    return 0;
}

int TGame::_updateInfoMode()
{
    if (infoMode != 1) return 0;
    // Any active road, build or destroy tool leaves info mode.
    if (layer->roadmode || layer->buildmode || layer->destroymode) {
        infoMode = 0;
        return 0;
    }
    // force 1 always returns the mouse position, so p has both entries.
    std::vector<int> p = getTooltipMousePos(1);
    ObjectPtr thing = layer->getThingAtPos(static_cast<float>(p[0]), static_cast<float>(p[1]));
    if (auto b = std::dynamic_pointer_cast<TBuilding>(thing)) {
        alternateTooltipp = {"Gebäude:", b->Name};
        if (b->inBuildMode != 0) {
            // A negative start day shows the building as not yet begun. Otherwise, with progress
            // 0.5 and a construction time of 30, the lines read "50% abgeschlossen" and "15 Tage
            // verbleiben".
            if (b->buildStartDay < 0) {
                alternateTooltipp.push_back("Bau wird vorbereitet");
            } else {
                alternateTooltipp.push_back(
                    "Im Bau, " + IntToText(static_cast<int64_t>(b->buildingProgress * 100)) +
                    "% abgeschlossen");
                alternateTooltipp.push_back(
                    IntToText(TruncateToInt((1 - b->buildingProgress) *
                                            static_cast<float>(b->p->constructionTime))) +
                    " Tage verbleiben");
            }
        } else {
            if (b->isResidentalBuilding())
                alternateTooltipp.push_back(
                    Join({"(", IntToText(static_cast<int64_t>(b->habitants.size())), "/",
                          IntToText(b->maxHabitans), " Einwohner)"}));
            else
                alternateTooltipp.push_back(
                    Join({"(", IntToText(static_cast<int64_t>(b->workers.size())), "/",
                          IntToText(b->maxWorkers), " Arbeiter)"}));
            alternateTooltipp.push_back("Gebäudezufriedenheit: " +
                                        TGUI::SatisfactionText(b->satisfactionAverage));
        }
        layer->_markBuildingWays(b, 0);
        // The identity lets the interface tell a new hovered thing from the one already shown.
        alternateTooltippId = IdentityOf(b.get());
        // MouseHit already requires the game area's atPos, so only a click that area accepts opens
        // the building's info tool.
        if (MouseHit(1) != 0 && guiElements) guiElements->runBuildingInfoTool(b);
    } else if (auto road = std::dynamic_pointer_cast<TRoad>(thing)) {
        alternateTooltipp = {
            "Straße:", road->s ? road->s->Name : std::string(),
            Join({"(", IntToText(static_cast<int64_t>(road->traffic * 100)), "% Belastung)"}),
            "Level " + IntToText(road->useLevel)};
        alternateTooltippId = IdentityOf(road.get());
    } else if (auto tree = std::dynamic_pointer_cast<TTree>(thing)) {
        alternateTooltipp = {"Baum:", "Frame " + IntToText(tree->Frame)};
        alternateTooltippId = IdentityOf(tree.get());
    }
    // Set every frame for the same reason as the move cursor: _drawMouse resets it.
    app->setMouseFrame(TApplication::MouseFrame_InfoMode);
    return 0;
}

int TGame::_updateAfterRendering()
{
    // Set only by takeScreenShot, so a save happens once for each request.
    if (_doScreenshot == 0) return 0;
    _doScreenshot = 0;
    // The folder "screens" is not created: without it the picture is lost
    // silently. With it, a picture not saved is named on standard error.
    const std::string stem = "screens/pic_" + CurrentDate() + "_" + IntToText(Millisecs());
    std::string why;
    if (PixmapPtr pixmap = app->takeFramePicture();
        pixmap && !SaveScreenshot(*pixmap, stem, &why) && FileType("screens") == FILETYPE_DIR)
        LogWarning("Screenshot not saved: " + why);
    // The flash is added after the picture was taken, so it never shows in the screenshot; it runs
    // whether the save succeeded or not.
    _callFlashLight();
    return 0;
}

int TGame::takeScreenShot()
{
    _doScreenshot = 1;
    // The picture is captured by the next app->render; when this is called from within _render,
    // that is the same pass's render.
    app->wantFramePicture();
    return 0;
}

int TGame::_callFlashLight()
{
    app->addFilter(TBlendInFilter::Create(Millisecs(), 500, TCRGBA::Create(255, 255, 255, 1.0f)));
    return 0;
}

int TGame::MouseX() const
{
    return app->event->MouseX();
}
int TGame::MouseY() const
{
    return app->event->MouseY();
}

int TGame::MouseHit(int button) const
{
    // The game area's atPos result is returned as the hit, so a click it rejects counts as 0.
    if (app->event->MouseHit(button) == 0 || !gameArea) return 0;
    return gameArea->atPos(MouseX(), MouseY());
}

std::vector<int> TGame::getTooltipMousePos(int force) const
{
    // A tooltip follows the mouse only when forced or while neither button is held; during a drag
    // the position is empty.
    if (force != 0 || (!app->event->MouseDown(1) && !app->event->MouseDown(2)))
        return {MouseX(), MouseY()};
    return {};
}

int TGame::saveGadgetSettings()
{
    // The interface's current configs are collected before the layout is written.
    if (guiElements) guiElements->_getConfigs();
    TLayer::SaveGagdgetSettings();
    return 0;
}

int TGame::enoughMoneyToBuy(float price) const
{
    // Prices of zero or less are always affordable: with money 100, a price of 150 gives 0 and a
    // price of −20 gives 1.
    return (layer->getMoney() - price >= 0 || price <= 0) ? 1 : 0;
}

int TGame::expendMoney(float amount)
{
    // Nothing is spent when the money does not cover the amount; the result says whether it was
    // spent.
    if (!enoughMoneyToBuy(amount)) return 0;
    layer->setMoney(layer->getMoney() - amount);
    return 1;
}

int TGame::zoomIn()
{
    return layer->zoomIn(1.0f);
}
int TGame::zoomOut()
{
    return layer->zoomOut(1.0f);
}
int TGame::centerMap()
{
    return layer->midPosition(1);
}

std::string TGame::GetRealMoney(float amount)
{
    std::string s = FloatToText(amount);
    // Nine significant digits turn into exponent form from 10^9 on (and for
    // tiny amounts), which would show as "1,00": write those in fixed point.
    // A float that large has no fractional part, so nothing is rounded.
    if (s.find_first_of("eE") != std::string::npos)
        s = FormatC("%.2f", static_cast<double>(amount));
    size_t dot = s.find('.');
    // Decimals are cut, not rounded: "12.345" becomes "12.34".
    if (dot != std::string::npos && s.size() > dot + 3) s.resize(dot + 3);
    size_t intEnd = dot == std::string::npos ? s.size() : dot;
    size_t intStart = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    std::string grouped;
    int count = 0;
    // Digits are walked from the end of the integer part, with a comma before every group of
    // three: "1234567.5" becomes "1,234,567.5".
    for (size_t i = intEnd; i > intStart; --i) {
        if (count > 0 && count % 3 == 0) grouped.insert(grouped.begin(), ',');
        grouped.insert(grouped.begin(), s[i - 1]);
        ++count;
    }
    std::string out = s.substr(0, intStart) + grouped + s.substr(intEnd);
    // Swapping the two marks gives the German form: "1,234,567.5" becomes "1.234.567,5".
    for (char& c : out) {
        if (c == '.')
            c = ',';
        else if (c == ',')
            c = '.';
    }
    return out;
}

std::string TGame::GetRealDate(int weekday, int day, int month, int year)
{
    static const char* const names[7] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    // A negative weekday would index before the table: take it into 0..6.
    int w = ((weekday % 7) + 7) % 7;
    // For example, weekday −1 maps to 6 and gives "So.", and weekday 8 gives "Di."; (0, 3, 5, 12)
    // gives "Mo. 3.5. Jahr 12".
    return std::string(names[w]) + " " + IntToText(day) + "." + IntToText(month) + ". Jahr " +
           IntToText(year);
}

int TGame::AddShowMoneyInfo(Object* thing, float amount)
{
    if (amount == 0) amount = 0;  // a negative zero shows as zero
    // The interface's default font; without a hub, the built-in one.
    ImageFontPtr font = app && app->gui ? app->gui->DefaultFont : nullptr;
    auto text = TCOutlinedText::CreateOutlinedText(GetRealMoney(amount), font, 1);
    // Without a text, nothing is queued.
    if (!text) return 0;
    text->MidHandle();
    // Gains show green, zero shows yellow and losses show red.
    if (amount > 0)
        text->formation->SetColor(50, 255, 50);
    else if (amount == 0)
        text->formation->SetColor(255, 255, 50);
    else
        text->formation->SetColor(255, 50, 50);
    text->formation->SetAlpha(1);
    text->outlineFormation->SetColor(0, 0, 0);
    text->outlineFormation->SetAlpha(1);
    auto info = std::make_shared<TBuildingMoneyInfo>();
    if (thing) {
        // thing must be owned by a shared_ptr for shared_from_this to work. A thing that is
        // neither a building nor a road leaves both links empty, and its label is placed at map
        // position 0, 0.
        ObjectPtr held = thing->shared_from_this();
        if (auto building = std::dynamic_pointer_cast<TBuilding>(held))
            info->building = building;
        else if (auto road = std::dynamic_pointer_cast<TRoad>(held))
            info->road = road;
    }
    info->con = text;
    info->money = amount;
    // The timestamp starts the two-second fade in ShowMoneyInfo.
    info->ms = Millisecs();
    listLayerInfos.push_back(info);
    return 0;
}

int TGame::ShowMoneyInfo()
{
    int now = Millisecs();
    for (auto it = listLayerInfos.begin(); it != listLayerInfos.end();) {
        const auto& info = *it;
        float tx = 0, ty = 0, ox = 0, oy = 0;
        if (info->building) {
            tx = static_cast<float>(info->building->x);
            ty = static_cast<float>(info->building->y);
        } else if (info->road) {
            tx = static_cast<float>(info->road->x);
            ty = static_cast<float>(info->road->y);
        }
        float sx = 0, sy = 0;
        layer->iso->ToIso(tx, ty, sx, sy, 0);
        // Buildings add their symbol offset at the current zoom scale; roads are drawn at their
        // map point itself.
        if (info->building)
            info->building->_GetSymbolPos(ox, oy, layer->iso->ScaleX, layer->iso->ScaleY);
        // f is the share of two seconds gone: at 1000 ms, f is 0.5, so the alpha is 0.5 and the
        // label has risen 25 pixels.
        float f = static_cast<float>(MillisecsDiff(now, info->ms)) / 2000.0f;
        // Only outlined text fades; any other content only rises.
        if (auto outlined = std::dynamic_pointer_cast<TCOutlinedText>(info->con)) {
            outlined->formation->SetAlpha(1 - f);
            outlined->outlineFormation->SetAlpha(1 - f);
        }
        if (info->con) info->con->Draw(sx + ox, sy + oy - 50 * f);
        // The label is drawn one last time at alpha zero or below before it is removed.
        if (f >= 1)
            it = listLayerInfos.erase(it);
        else
            ++it;
    }
    return 0;
}

// These static functions are the callbacks handed to the map and interface: object is the game the
// Callback was bound to, and AnswerOf forwards the call to the member on it.
int TGame::_enoughMoneyToBuy(Object* object, float price)
{
    return AnswerOf<TGame>(object, &TGame::enoughMoneyToBuy, price);
}

int TGame::_expendMoney(Object* object, float amount)
{
    return AnswerOf<TGame>(object, &TGame::expendMoney, amount);
}

int TGame::_zoomIn(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::zoomIn);
}

int TGame::_zoomOut(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::zoomOut);
}

int TGame::_exitGame(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::gameExit);
}

int TGame::_saveOnDisplayLoss(Object* object)
{
    // A cast instead of AnswerOf: an object that is not a game saves nothing and returns 0.
    auto* game = dynamic_cast<TGame*>(object);
    return game ? game->saveGadgetSettings() : 0;
}

int TGame::_centerMap(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::centerMap);
}

int TGame::_takeScreenShot(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::takeScreenShot);
}

int TGame::_changeInfoModeState(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::changeInfoModeState);
}

int TGame::_inInfoMode(Object* object)
{
    return AnswerOf<TGame>(object, &TGame::inInfoMode);
}

std::string TGame::_getRealMoney(Object* object, float amount)
{
    // GetRealMoney needs no game; the check only makes the text empty for an object that is not a
    // game.
    return dynamic_cast<TGame*>(object) ? GetRealMoney(amount) : std::string();
}

std::string TGame::_getRealDate(Object* object, int weekday, int day, int month, int year)
{
    return dynamic_cast<TGame*>(object) ? GetRealDate(weekday, day, month, year) : std::string();
}

int TGame::_cheatCallback(Object* object, const std::string& text)
{
    auto* game = dynamic_cast<TGame*>(object);
    // Returns 1 when the object is not a game; otherwise 1 for a recognised word and 0 for
    // anything else.
    if (!game) return 1;
    // Lowering the text makes both words match in any letter case.
    std::string word = ToLowerLatin1(text);
    if (word == "zapwel") {
        game->layer->cheat->immediatelyBuild = 1;
        PrintLine("Shut build time off...");
        return 1;
    }
    if (word == "gildwander") {
        game->layer->setMoney(game->layer->getMoney() + 100000);
        PrintLine("Donate you a little bit money...");
        return 1;
    }
    PrintLine("Can't interprete input!");
    return 0;
}

// thing is what the money is shown for, and object, the last argument, is the game the callback
// was bound to.
int TGame::_showMoneyInfo(Object* thing, float amount, Object* object)
{
    return AnswerOf<TGame>(object, &TGame::AddShowMoneyInfo, thing, amount);
}
