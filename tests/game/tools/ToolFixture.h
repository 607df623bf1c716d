#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "tests/game/gui/GuiFixture.h"
#include "touchkit/TCFormation.h"

namespace tools_test {

using gui_test::MakeImage;
using gui_test::MousePress;

// The tools' shared set-up: a hub with every interface image made in memory
// (sizes like the content pack's where a tool measures them) and the text
// colours, and a map of MapSize() tiles whose view is 640 x 480.
class PanelTest : public gui_test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Measured by the tools: the sizes of the content pack's.
        gui_->button_BarImg = MakeImage(160, 40);
        gui_->textfieldImg = MakeImage(240, 40);
        for (const TGUI::ImageSlot& slot : gui_->imageSlots()) {
            if (*slot.field) continue;
            if (slot.frames > 0)
                *slot.field = MakeImage(slot.cellWidth, slot.cellHeight, 0xFFE0C040u, slot.frames);
            else if (slot.file == "tut.png")
                *slot.field = MakeImage(320, 180);
            else
                *slot.field = MakeImage(28, 28, 0xFF4060A0u);
        }
        gui_->textCol_default = TCRGBA::Create(40, 40, 40, 1.0f);
        gui_->textCol_red = TCRGBA::Create(100, 40, 40, 1.0f);
        gui_->textCol_green = TCRGBA::Create(40, 100, 40, 1.0f);
        gui_->textCol_yellow = TCRGBA::Create(100, 100, 40, 1.0f);
        TLayer::Init(640, 480);
        random_.setSeed(99);
    }
    void TearDown() override
    {
        if (map_) map_->Destroy();
        map_ = nullptr;
        GuiTest::TearDown();
    }

    TLayer& Map(int size = 128)
    {
        if (!map_) map_ = TLayer::Create(size, size, &random_);
        return *map_;
    }

    // Where a wrapper's gadget is on the screen.
    static float X(const TGUIGadgetPtr& g) { return g->gadget->GetX(1); }
    static float Y(const TGUIGadgetPtr& g) { return g->gadget->GetY(1); }
    void ClickOn(const TGUIGadgetPtr& g) { Click(X(g), Y(g)); }

    TFastRandom random_;
    std::shared_ptr<TLayer> map_;
};

}  // namespace tools_test
