#include "game/TApplication.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "game/TFPSCounter.h"
#include "game/TFrameTimeLog.h"
#include "game/TGame.h"
#include "game/TRenderFilter.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Callback.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TContent.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TMultiTouch.h"

using namespace platform;

namespace {
constexpr const char* kInfoFontPath = "data/gfx/gui/font.ttf";
}

// ---- TMenu ----

std::shared_ptr<TMenu> TMenu::Create(TApplication* application)
{
    auto menu = std::make_shared<TMenu>();
    if (!menu->generate(application)) return nullptr;
    return menu;
}

uint8_t TMenu::generate(TApplication* application)
{
    app = application;
    return 1;
}

int TMenu::run()
{
    const std::string map = "data/maps/128/001r.png";
    std::string why;
    auto game = TGame::CreateFromImage(app, map, &why);
    // A map left half built because the program was asked to end is no failure.
    // A program that could not make its game has failed: it ends with code
    // 1, not 0, so whoever started it can tell.
    int code = 0;
    if (!game && !EndRequested()) {
        // An error line: should standard output not take it now, it is
        // kept and given at the end, the last words a reader gets there.
        WriteLine(Stream::Output, "Error, Game could not be loaded!", LineKind::Error);
        LogError("The map " + map + " cannot be loaded: " + why);
        code = 1;
    } else if (game) {
        // Once the interface stands, an end request asked for while it was
        // built ends the game in its first frame, saving the layout.
        app->addFilter(TBlendInFilter::Create(Millisecs(), 1000, TCRGBA::Create(0, 0, 0, 1.0f)));
        game->run();
    }
    app->Stop();
    return code;
}

// ---- TApplication ----

std::shared_ptr<TApplication> TApplication::Create()
{
    auto app = std::make_shared<TApplication>();
    if (!app->generate()) return nullptr;
    return app;
}

int TApplication::generate()
{
    event = TEventReceiver::Create();
    SetMaskColor(255, 0, 255);
    mouseImg = Image::LoadOwnAnim("data/gfx/gui/mouse.png", 32, 32, 0, 3);
    if (mouseImg) mouseImg->MidHandle();
    menu = TMenu::Create(this);
    appName = "Quarvale - Tollumbra";
    FPS = TFPSCounter::Create();
    frameTimes = TFrameTimeLog::FromEnvironment();
    infoFont = ImageFont::Load(kInfoFontPath, 12, true);
    fingerLightImg = Image::LoadOwn("data/gfx/gui/fingerLight.png");
    if (fingerLightImg) fingerLightImg->MidHandle();
    random = TFastRandom::Create(Millisecs());
    currentFilterList.clear();
    return 1;
}

int TApplication::Init()
{
    TLayer::LoadSettings();
    const ConfigValues& cfg = Config();
    // The driver names of the original drawing layers all map onto SDL's
    // renderer; the name only chooses which one.
    Driver = ToLowerLatin1(cfg.graphicsDriver);
    if (Driver != "dx7" && Driver != "dx9" && Driver != "ogl") Driver = "dx9";
    SetGraphicsDriver(Driver);
    xmax = cfg.resolutionHorizontal;
    ymax = cfg.resolutionVertical;
    depth = cfg.graphicMode == 1 ? 32 : 0;
    // A frame rate of 0 or less would make the timer period meaningless.
    float fps = cfg.targetFPS > 0 ? cfg.targetFPS : 60.0f;
    timer = Timer::Create(fps);
    if (!timer) timer = Timer::Create(60);
    Sync = -1;
    TCPicture::setUseIntPosition(1);
    TCText::setUseIntPosition(1);
    return 0;
}

int TApplication::Deinit()
{
    TCPicture::setUseIntPosition(0);
    TCText::setUseIntPosition(0);
    return 0;
}

int TApplication::InitWindow()
{
    SetAppTitle(appName);
    SetGraphicsDriver(Driver);
    OpenGraphics(xmax, ymax, depth, 60);
    HideMouse();
    SetBlend(BlendMode::Alpha);
    SetClsColor(0, 0, 0);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetRotation(0);
    SetScale(1, 1);
    TMultiTouch::Init(1, 1, 0);
    return 0;
}

int TApplication::DeInitWindow()
{
    TMultiTouch::Deinit();
    ShowMouse();
    CloseGraphics();
    return 0;
}

int TApplication::loadResources(int showLoadingScreen)
{
    if (showLoadingScreen) {
        prepareLoadingScreen();
        TLayer::Prepare(Callback<int(const std::string&)>(&TApplication::_drawLoadingScreen, this));
        releaseLoadingScreen();
    } else {
        TLayer::Prepare(Callback<int(const std::string&)>());
    }
    if (EndRequested()) return 0;
    _prepareGUI();
    return 0;
}

int TApplication::prepareLoadingScreen()
{
    loadingTitleImg = Image::LoadOwn("data/gfx/gui/startlogo.jpg");
    return 0;
}

int TApplication::drawLoadingScreen(const std::string& text)
{
    Cls();
    double t = static_cast<double>(Millisecs());
    SetAlpha(static_cast<float>(0.75 + 0.25 * std::cos(0.25 * t * M_PI / 180.0)));
    SetColor(255, 255, 255);
    if (loadingTitleImg)
        DrawImageRect(*loadingTitleImg, 0, 0, static_cast<float>(xmax), static_cast<float>(ymax));
    SetAlpha(0.2f);
    SetColor(255, 255, 255);
    SetRotation(0);
    SetScale(1, 1);
    SetImageFont(infoFont);
    DrawText(text, 0, static_cast<float>(ymax - TextHeight(text)));
    render(1, 0, 0, 1, 1, 0);
    return 0;
}

int TApplication::releaseLoadingScreen()
{
    loadingTitleImg = nullptr;
    return 0;
}

int TApplication::run()
{
    return menu->run();
}

int TApplication::Stop()
{
    menu->Close();
    Deinit();
    DeInitWindow();
    return 0;
}

int TApplication::render(int updateInputs, int drawPointer, int waitForTimer, int drawGamma,
                         int drawFilters, int showVersion)
{
    if (showVersion) _showVersionAndFPS();
    if (drawPointer) {
        _renderFingerLights();
        _drawMouse(event->MouseX(), event->MouseY());
    }
    // A picture shows the frame itself, also while a fade or the flash of an
    // earlier picture runs: it is taken before the filters are drawn over
    // it. The gamma the player set belongs to the picture, so in that one
    // frame it goes under the filters instead of over them.
    const bool picture = pictureWanted_;
    if (picture) {
        pictureWanted_ = false;
        if (drawGamma) _renderGamma();
        picture_ = getPixmap();
    }
    if (drawFilters) _renderFilter();
    if (drawGamma && !picture) _renderGamma();
    Flip(Sync);
    if (frameTimes) frameTimes->FrameFlipped(frameZoom);
    if (waitForTimer && timer) timer->Wait();
    if (frameTimes) frameTimes->FrameStarts();
    FPS->Update();
    if (updateInputs) _updateInputs();
    return 0;
}

int TApplication::writeToStdOut(const std::string& text)
{
    stdOut.push_back(text);
    return 0;
}

PixmapPtr TApplication::getPixmap()
{
    return GrabPixmap(0, 0, xmax, ymax);
}

int TApplication::wantFramePicture()
{
    pictureWanted_ = true;
    return 0;
}

PixmapPtr TApplication::takeFramePicture()
{
    return std::exchange(picture_, nullptr);
}

int TApplication::addFilter(std::shared_ptr<TRenderFilter> filter)
{
    if (filter) currentFilterList.push_back(std::move(filter));
    return 0;
}

int TApplication::_updateInputs()
{
    return event->Update();
}

int TApplication::_showVersionAndFPS()
{
    SetImageFont(infoFont);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetRotation(0);
    SetScale(1, 1);
    const ConfigValues& cfg = Config();
    if (cfg.showFPSAndVersion != 0)
        DrawText(
            "Unreleased Version, current FPS: " + IntToText(static_cast<int64_t>(FPS->getFPS())), 0,
            0);
    if (cfg.showDebugInfo != 0 && !stdOut.empty()) {
        int h = TextHeight("");
        const std::string prefix = "Stdout: ";
        DrawText(prefix + stdOut[0], 0, static_cast<float>(h));
        int indent = TextWidth(prefix);
        for (size_t i = 1; i < stdOut.size(); ++i)
            DrawText(stdOut[i], static_cast<float>(indent), static_cast<float>(h * (i + 1)));
    }
    stdOut.clear();
    return 0;
}

int TApplication::_renderFingerLights()
{
    if (!Config().showFingerLights || !fingerLightImg) return 0;
    SetAlpha(0.5f);
    SetColor(255, 255, 255);
    SetRotation(0);
    SetScale(1, 1);
    SetBlend(BlendMode::Light);
    for (const auto& point : event->TouchPoints())
        if (point) DrawImage(*fingerLightImg, point->GetX(), point->GetY());
    SetBlend(BlendMode::Alpha);
    return 0;
}

int TApplication::_drawMouse(int x, int y)
{
    if (mouseImg) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (Config().showMouseShadow) {
            SetAlpha(0.15f);
            SetColor(0, 0, 0);
            SetRotation(0);
            SetScale(1, 1);
            DrawImage(*mouseImg, fx + 1, fy + 1, mouseFrame);
            DrawImage(*mouseImg, fx + 1, fy, mouseFrame);
            DrawImage(*mouseImg, fx + 1, fy + 2, mouseFrame);
            DrawImage(*mouseImg, fx, fy + 1, mouseFrame);
            DrawImage(*mouseImg, fx + 2, fy + 1, mouseFrame);
        }
        SetAlpha(1);
        SetColor(255, 255, 255);
        SetRotation(0);
        SetScale(1, 1);
        DrawImage(*mouseImg, fx, fy, mouseFrame);
    }
    mouseFrame = MouseFrame_Default;
    return 0;
}

int TApplication::_renderFilter()
{
    // A filter may add another while it draws; walk what is there now.
    std::vector<std::shared_ptr<TRenderFilter>> filters(currentFilterList.begin(),
                                                        currentFilterList.end());
    for (const auto& filter : filters) {
        filter->Draw();
        if (!filter->IsValid()) {
            filter->onDelete();
            currentFilterList.remove(filter);
        }
    }
    return 0;
}

int TApplication::_renderGamma()
{
    // Clamped so a wild value in the options cannot wrap the colour bytes.
    int g = std::clamp(Config().gamma, -255, 255);
    if (g > 0) {
        SetColor(g, g, g);
        SetAlpha(1);
        SetRotation(0);
        SetScale(1, 1);
        SetBlend(BlendMode::Light);
        DrawRect(0, 0, static_cast<float>(xmax), static_cast<float>(ymax));
        SetBlend(BlendMode::Alpha);
    } else if (g < 0) {
        SetColor(255 + g, 255 + g, 255 + g);
        SetAlpha(1);
        SetBlend(BlendMode::Shade);
        DrawRect(0, 0, static_cast<float>(xmax), static_cast<float>(ymax));
        SetBlend(BlendMode::Alpha);
    }
    return 0;
}

int TApplication::_prepareGUI()
{
    gui = TGUI::Create(xmax, ymax);
    TGUIGadget::Init(gui);
    _LoadGUIFonts();
    const int missingImages = _LoadGUIImages();
    _SetGuiTextColors();
    const int tooltipBox = _PrepareTooltips();
    guiReady_ = missingImages == 0 && tooltipBox != 0;
    return guiReady_ ? 1 : 0;
}

int TApplication::_LoadGUIFonts()
{
    ImageFontPtr* const fonts[4] = {&gui->smallFont, &gui->DefaultFont, &gui->bigFont,
                                    &gui->largeFont};
    const int sizes[4] = {12, 14, 18, 32};
    bool named = false;
    for (int i = 0; i < 4; ++i) {
        *fonts[i] = ImageFont::Load(kInfoFontPath, sizes[i], true);
        if (!*fonts[i] && !named) {
            WriteLine(Stream::Error, std::string("Quarvale: the interface font ") + kInfoFontPath +
                                         " could not be loaded; the built-in font is used");
            named = true;
        }
    }
    return 0;
}

int TApplication::_LoadGUIImages()
{
    int missing = 0;
    for (const TGUI::ImageSlot& slot : gui->imageSlots()) {
        const std::string path = std::string(TGUI::ImageFolder) + slot.file;
        *slot.field = slot.frames > 0
                          ? Image::LoadAnim(path, slot.cellWidth, slot.cellHeight, 0, slot.frames)
                          : Image::Load(path);
        if (!*slot.field) {
            WriteLine(Stream::Error,
                      "Quarvale: the interface image " + path + " could not be loaded: it " +
                          (slot.frames > 0 ? Image::WhyAnimUnusable(path, slot.cellWidth,
                                                                    slot.cellHeight, slot.frames)
                                           : Image::WhyUnusable(path, "cannot be used")),
                      LineKind::Error);
            ++missing;
        }
    }
    return missing;
}

int TApplication::_SetGuiTextColors()
{
    gui->textCol_default = TCRGBA::Create(40, 40, 40, 1.0f);
    gui->textCol_light = TCRGBA::Create(40, 40, 40, 0.5f);
    gui->textCol_dark = TCRGBA::Create(0, 0, 0, 1.0f);
    gui->textCol_red = TCRGBA::Create(100, 40, 40, 1.0f);
    gui->textCol_green = TCRGBA::Create(40, 100, 40, 1.0f);
    gui->textCol_yellow = TCRGBA::Create(100, 100, 40, 1.0f);
    gui->textCol_blue = TCRGBA::Create(40, 40, 100, 1.0f);
    gui->textCol_white = TCRGBA::Create(255, 255, 255, 1.0f);
    return 0;
}

int TApplication::_PrepareTooltips()
{
    const std::string box = std::string(TGUI::ImageFolder) + "tooltip.png";
    const int loaded = TGUIGadget::LoadToopTipImg(box);
    if (!loaded)
        WriteLine(Stream::Error, "Quarvale: the interface image " + box +
                                     " could not be loaded: it " +
                                     Image::WhyUnusable(box, "is smaller than 3 x 3 pixels"));
    TGUIGadget::setToolTipAlpha(0.75f);
    TGUIGadget::SetToolTipAnimSpeed(1000);
    const ConfigValues& cfg = Config();
    TGUIGadget::SetToolTipEnable(cfg.showTooltips != 0 ? 1 : 0);
    TGUIGadget::SetToolTipAnimEnable(1);
    TGUIGadget::SetToolTipWaitTime(700);
    TGUIGadget::SetToolTipFont(gui->DefaultFont);
    TGUIGadget::setShowHover(cfg.showGadgetHover);
    return loaded;
}

int TApplication::_drawLoadingScreen(Object* object, const std::string& text)
{
    return CallOn<TApplication>(object, &TApplication::drawLoadingScreen, text);
}

// ---- TMain ----

int TMain::Main(const std::vector<std::string>&)
{
    auto app = TApplication::Create();
    if (!app) return 0;
    app->Init();
    app->InitWindow();
    if (!GraphicsOpen()) {
        // Drawing into nothing helps no one: say why and stop, with where the
        // size came from (a size the system refuses is mended there).
        WriteLine(Stream::Error,
                  "Quarvale: the display could not be opened (" + IntToText(app->xmax) + " x " +
                      IntToText(app->ymax) +
                      " from \"Resolution horizontal\" and \"Resolution "
                      "vertical\" in cfg/options.cfg): " +
                      GraphicsError(),
                  LineKind::Error);
        return 1;
    }
    app->loadResources(1);
    if (EndRequested()) {
        // Asked to end while loading: nothing was built that would need
        // saving. (After a lost display, closing it ends the program.)
        app->Stop();
        return 0;
    }
    if (!app->guiReady()) {
        // The interface cannot be drawn without its images; the missing ones
        // were named while loading.
        app->Stop();
        return 1;
    }
    return app->run();
}

int TMain::Run(const std::vector<std::string>& arguments, Body body)
{
    int code = RunToTheEnd("Quarvale", [&] { return body(arguments); });
    // A thread or timer that could not start ended the game as a close
    // request does (it was named then): the game failed all the same.
    if (code == 0 && StartFailed()) code = 1;
    // Whatever ended the game, the display is closed here on the way out,
    // never by the exit handlers.
    CloseGraphics();
    return code;
}
