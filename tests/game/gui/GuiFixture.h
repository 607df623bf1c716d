#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameState.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "touchkit/TContent.h"
#include "touchkit/TTouchObject.h"
#include "touchkit/TTouchPoint.h"

namespace gui_test {

// An image of one colour made in the test (no file).
inline platform::ImagePtr MakeImage(int width, int height, uint32_t argb = 0xFF808080u,
                                    int frames = 1)
{
    auto image = platform::Image::Create(width, height, frames, platform::FILTEREDIMAGE);
    for (int f = 0; f < frames; ++f) {
        image->Lock(f)->Fill(argb);
        image->Unlock(f);
    }
    return image;
}

// A mouse button acting as a touch point, as the multitouch module hands it
// out in the first frame of the press.
inline TTouchPointPtr MousePress(float x, float y, int button = 1)
{
    auto p = std::make_shared<TTouchPoint>();
    p->id = -10 * button;
    p->_x = p->x = p->lastx = p->FirstX = x;
    p->_y = p->y = p->lasty = p->FirstY = y;
    p->Active = 1;
    p->_n = 1;
    p->Flags = TTouchPoint::FlagsMouseNew;
    p->ExtraInfo = button;
    return p;
}

// A click pressed and released between two frames, in the frame it is handed out.
inline TTouchPointPtr QuickClick(float x, float y, int button)
{
    TTouchPointPtr p = MousePress(x, y, button);
    p->Active = 0;
    p->Flags = TTouchPoint::FlagsMouseUp;
    return p;
}

// A hub of the screen size with the default faces and icons made in memory,
// the wrappers' class state initialised on it, and a hand-moved clock.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAll();
        gui_ = TGUI::Create(640, 480);
        TGUIGadget::Init(gui_);
        gui_->buttonImg = MakeImage(64, 64);
        gui_->circleImg = MakeImage(40, 40);
        gui_->arcImg = MakeImage(140, 140);
        gui_->button_BarImg = MakeImage(100, 20);
        gui_->moveImg = MakeImage(16, 16);
        gui_->scaleImg = MakeImage(16, 16);
        gui_->zoomInImg = MakeImage(16, 16);
        gui_->zoomOutImg = MakeImage(16, 16);
        gui_->previewImg = MakeImage(140, 140);
        gui_->preview_greenBorderImg = MakeImage(140, 140);
        gui_->infoImg = MakeImage(120, 120);
    }
    void TearDown() override
    {
        if (platform::Recording()) platform::StopRecording();
        ResetAll();
    }
    static void ResetAll() { ResetGameState(); }

    // One interface frame as the game runs it: the touch objects take the
    // frame's new points, then the wrappers and the tree update.
    void Frame(const std::vector<TTouchPointPtr>& points = {},
               const std::vector<uint8_t>& keyHits = {})
    {
        TTouchObject::Update(points, 1);
        gui_->updateAll(keyHits);
        for (const TTouchPointPtr& p : points) {
            if (p) p->_n = 0;
        }
    }

    // A left click at (x, y): press, hold a frame, release; the wrapper fires
    // in the frame after the release, which this runs too.
    void Click(float x, float y)
    {
        TTouchPointPtr p = MousePress(x, y);
        Frame({p});
        Frame({p});
        p->Active = 0;
        Frame({p});
        Frame();
    }

    std::vector<uint8_t> KeyHit(int keyCode)
    {
        std::vector<uint8_t> keys(255, 0);
        keys[static_cast<size_t>(keyCode - 1)] = 1;
        return keys;
    }

    platform::ManualClock clock_{100000};
    TGUIPtr gui_;
};

}  // namespace gui_test
