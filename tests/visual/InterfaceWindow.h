#pragma once

#include <cstdio>
#include <memory>

#include "game/GameState.h"
#include "game/TApplication.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/visual/VisualProgram.h"

namespace visual {

// An application's interface hub without a game, in a window of its own on a
// hand-moved clock: what the interface programs draw their scenes with.
class InterfaceWindow {
public:
    // Starts at 0; the programs' frames move it.
    platform::ManualClock clock{0};
    std::shared_ptr<TApplication> app;

    // Opens the window and fills the interface hub; false after saying why.
    bool Open(const char* title, int width, int height)
    {
        if (!OpenWindow(title, width, height)) return false;
        app = TApplication::Create();
        app->xmax = width;
        app->ymax = height;
        if (app->_prepareGUI()) return true;
        std::fprintf(stderr, "the interface hub could not be filled\n");
        return false;
    }

    // Releases the application, puts the game's class state back and closes
    // the window; the scene has let go of what it made first.
    void Close()
    {
        app.reset();
        ResetGameState();
        platform::CloseGraphics();
    }
};

}  // namespace visual
