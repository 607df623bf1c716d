#pragma once

// The application shell: TApplication, the game runner (TMenu) and the
// program entry (TMain).

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Pixmap.h"
#include "platform/Timer.h"

class TEventReceiver;
class TFastRandom;
class TFPSCounter;
class TFrameTimeLog;
class TRenderFilter;
class TApplication;
class TGUI;

// Builds the one game the program plays and runs it between two fades.
class TMenu : public platform::Object {
public:
    TApplication* app = nullptr;  // back reference
    int _haveToBeStopped = 0;

    static std::shared_ptr<TMenu> Create(TApplication* app);
    uint8_t generate(TApplication* application);
    int run();
    int Close() { return 0; }
    int ExitMenu()
    {
        _haveToBeStopped = 1;
        return 0;
    }
};

// The program's spine outside the game loop: settings, display, loading
// screen, content and the end of every frame.
class TApplication : public platform::Object {
public:
    static constexpr int MouseFrame_Default = 0;
    static constexpr int MouseFrame_Move = 1;
    static constexpr int MouseFrame_InfoMode = 2;

    std::shared_ptr<TEventReceiver> event;
    platform::ImagePtr mouseImg;
    int mouseFrame = 0;
    std::shared_ptr<TMenu> menu;
    std::string appName;
    std::string Driver;
    int xmax = 0;
    int ymax = 0;
    int depth = 0;
    platform::TimerPtr timer;
    int Sync = 0;
    std::shared_ptr<TFPSCounter> FPS;
    // Frame times logged for measuring; none unless the environment asks.
    std::shared_ptr<TFrameTimeLog> frameTimes;
    float frameZoom = 1;  // the zoom the frame times are logged with
    platform::ImageFontPtr infoFont;
    platform::ImagePtr fingerLightImg;
    std::vector<std::string> stdOut;
    std::shared_ptr<TGUI> gui;
    std::shared_ptr<TFastRandom> random;
    std::list<std::shared_ptr<TRenderFilter>> currentFilterList;
    platform::ImagePtr loadingTitleImg;

    static std::shared_ptr<TApplication> Create();
    int generate();
    int Init();
    int Deinit();
    int InitWindow();
    int DeInitWindow();
    int loadResources(int showLoadingScreen);
    int prepareLoadingScreen();
    int drawLoadingScreen(const std::string& text);
    int releaseLoadingScreen();
    int run();
    int Stop();
    int render(int updateInputs, int drawPointer, int waitForTimer, int drawGamma, int drawFilters,
               int showVersion);
    int setMouseFrame(int frame)
    {
        mouseFrame = frame;
        return 0;
    }
    int writeToStdOut(const std::string& text);
    platform::PixmapPtr getPixmap();
    // Asks the next frame for a picture of itself without the full-screen
    // filters (the fade from black, a screenshot's flash), to be taken with
    // takeFramePicture once it is drawn.
    int wantFramePicture();
    // The picture the last frame took on request, handed out once; none
    // when no frame has been drawn since the request.
    platform::PixmapPtr takeFramePicture();
    int addFilter(std::shared_ptr<TRenderFilter> filter);

    int _updateInputs();
    int _showVersionAndFPS();
    int _renderFingerLights();
    int _drawMouse(int x, int y);
    int _renderFilter();
    int _renderGamma();
    // The interface hub, filled: 1, or 0 when an interface image or the
    // tooltip box is missing (each named on standard error).
    int _prepareGUI();
    // A missing font is named and the built-in font used.
    int _LoadGUIFonts();
    // The number of images that could not be loaded.
    int _LoadGUIImages();
    int _SetGuiTextColors();
    // 0 when the tooltip box is missing.
    int _PrepareTooltips();
    // Whether the last _prepareGUI found every file it needs.
    bool guiReady() const { return guiReady_; }

    // The progress callback handed to the map's content loading.
    static int _drawLoadingScreen(platform::Object* object, const std::string& text);

private:
    bool guiReady_ = false;
    bool pictureWanted_ = false;
    platform::PixmapPtr picture_;
};

// Holds the program's main function.
class TMain : public platform::Object {
public:
    // Runs the program; the arguments are ignored. Returns the exit code.
    static int Main(const std::vector<std::string>& arguments);
    // The process entry around Main: an uncaught misuse error ends the program
    // with its message on standard error and exit code -1, as any exception
    // does with a line of its own (platform::RunToTheEnd); a thread or timer
    // that could not start, with exit code 1.
    using Body = int (*)(const std::vector<std::string>& arguments);
    static int Run(const std::vector<std::string>& arguments, Body body = &TMain::Main);
};
