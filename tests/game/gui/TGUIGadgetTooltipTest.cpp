/*
 * Checks the tooltip and hover-tint behaviour of GUI wrappers by calling TGUIGadget::drawAll frame
 * by frame with a pointer position and reading back the recorded drawing calls. TooltipTest sets
 * the static tooltip settings and makes one round button with a two-line tooltip. It also derives
 * the expected box size from the text metrics. Tests step clock_ between frames to pass the wait
 * and the unrolling. HoverTest compares colour pointers by identity to see which faces swap
 * between the GUI's active colours and the shared hover colours.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUIGadget.h"
#include "game/gui/TImageRect.h"
#include "platform/Graphics.h"
#include "tests/city/TempDir.h"
#include "tests/game/gui/GuiFixture.h"

using namespace platform;
using gui_test::GuiTest;

namespace {

// Wrappers with tooltips under a recording of the drawing calls, with the
// game's tooltip settings.
class TooltipTest : public GuiTest {
protected:
    void SetUp() override
    {
        // GuiTest::SetUp must run first because it provides gui_ and the recording used below;
        // 640×480 is the screen whose right and bottom edges the edge test pushes against.
        GuiTest::SetUp();
        StartRecording(640, 480);
        const std::string box = dir_ / "tooltip_box.png";
        // LoadToopTipImg takes a path, so the box image is first written into the temporary
        // directory; the load reports 1 on success.
        ASSERT_TRUE(gui_test::MakeImage(36, 36)->Lock(0)->SavePNG(box));
        ASSERT_EQ(TGUIGadget::LoadToopTipImg(box), 1);
        TGUIGadget::setToolTipAlpha(0.75f);
        TGUIGadget::SetToolTipAnimSpeed(1000);
        TGUIGadget::SetToolTipWaitTime(700);
        button_ = gui_->AddRoundButton(100, 100, 20, nullptr, 0, 0, 0, nullptr);
        // The source holds a backslash followed by n, not a newline, and the tests expect it split
        // into the two lines "Bauen" and "Strassen und Gebaeude".
        button_->SetTooltip("Bauen\\nStrassen und Gebaeude");
        lineHeight_ = TextHeight("");
        // The box adds 4 pixels of padding around the text: the widest line and two line heights
        // plus 8, with text at (104, 124) inside a box at (100, 120).
        width_ = TextWidth("Strassen und Gebaeude") + 8;
        height_ = 2 * lineHeight_ + 8;
    }

    // What one drawAll with the pointer at (x, y) draws.
    std::vector<DrawRecord> DrawAt(int x, int y, const std::vector<std::string>& alternate = {})
    {
        // The first TakeRecords drops whatever earlier calls left in the recording, so only this
        // frame's calls come back.
        TakeRecords();
        TGUIGadget::drawAll({x, y}, alternate, "");
        return TakeRecords();
    }
    std::vector<DrawRecord> DrawWithoutPointer()
    {
        TakeRecords();
        // An empty pointer stands for a held button, which suppresses the tooltip of the object
        // last under the pointer (see the click test).
        TGUIGadget::drawAll({}, {}, "");
        return TakeRecords();
    }
    static std::vector<DrawRecord> Texts(const std::vector<DrawRecord>& records)
    {
        std::vector<DrawRecord> texts;
        for (const DrawRecord& r : records)
            if (r.call == DrawCall::Text) texts.push_back(r);
        return texts;
    }
    static int Images(const std::vector<DrawRecord>& records)
    {
        int n = 0;
        for (const DrawRecord& r : records)
            n += r.call == DrawCall::Image || r.call == DrawCall::ImageRect ? 1 : 0;
        return n;
    }

    TempDir dir_;
    TGUIGadgetPtr button_;
    // Expected sizes derived in SetUp from the text metrics.
    int lineHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

TEST_F(TooltipTest, WaitsThenUnrollsAndFadesInUnderThePointer)
{
    // Seven frames 100 ms apart stay inside the 700 ms wait, so nothing is drawn yet.
    for (int t = 0; t < 700; t += 100) {
        EXPECT_TRUE(DrawAt(100, 100).empty()) << t;
        clock_.Advance(100);
    }
    // Frames 16 ms apart from the start: the progress adds the whole time
    // since the start in every frame. Nothing is unrolled in the first two,
    // and the clip hides everything.
    const float fades[] = {0, 0, 0.016f, 0.048f, 0.096f, 0.16f};
    // Each fade is the running total over the 1000 ms speed: the frames add 0, 0, 16, 32, 48 and
    // 64 ms, giving 0.016, 0.048, 0.096 and 0.16; the box alpha is 0.75 times the fade, the text
    // alpha the fade alone.
    for (float fade : fades) {
        std::vector<DrawRecord> records = DrawAt(100, 100);
        if (fade == 0) {
            EXPECT_TRUE(records.empty());
            clock_.Advance(16);
            continue;
        }
        ASSERT_FALSE(records.empty());
        const DrawRecord& box = records.front();
        EXPECT_EQ(box.call, DrawCall::Image);
        EXPECT_EQ(box.x, 100);
        // The box sits 20 pixels below the pointer; the alternate-lines test shows the same offset
        // away from any button.
        EXPECT_EQ(box.y, 120);
        EXPECT_NEAR(box.alpha, 0.75f * fade, 1e-6);
        EXPECT_EQ(box.viewportX, 100);
        EXPECT_EQ(box.viewportY, 120);
        // The clip starts at the box's corner and is as wide as the unrolled fraction of width_,
        // truncated.
        EXPECT_EQ(box.viewportWidth, static_cast<int>(std::trunc(fade * width_)));
        EXPECT_EQ(box.viewportHeight, height_);
        std::vector<DrawRecord> texts = Texts(records);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "Bauen");
        EXPECT_EQ(texts[1].text, "Strassen und Gebaeude");
        EXPECT_EQ(texts[0].x, 104);
        EXPECT_EQ(texts[0].y, 124);
        EXPECT_EQ(texts[1].y, 124 + lineHeight_);
        EXPECT_NEAR(texts[1].alpha, fade, 1e-6);
        EXPECT_EQ(std::vector<int>({texts[0].r, texts[0].g, texts[0].b}),
                  std::vector<int>({30, 30, 30}));
        clock_.Advance(16);
    }
    // Ten more frames push the running total well past 1000 ms, so the fade must be held at 1.
    for (int i = 0; i < 10; ++i) {
        DrawAt(100, 100);
        clock_.Advance(16);
    }
    std::vector<DrawRecord> full = DrawAt(100, 100);
    EXPECT_FLOAT_EQ(full.front().alpha, 0.75f);
    EXPECT_EQ(full.front().viewportWidth, width_);
    // The box is the whole tooltip; the clip shows the part unrolled.
    EXPECT_EQ(full.back().call, DrawCall::Text);
    // Drawing the tooltip clips the viewport, and drawAll must restore the full screen afterwards.
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GetViewport(vx, vy, vw, vh);
    EXPECT_EQ(std::vector<int>({vx, vy, vw, vh}), std::vector<int>({0, 0, 640, 480}));
}

TEST_F(TooltipTest, SlidesLeftWhileItUnrollsAtTheRightEdgeAndUpAtTheBottom)
{
    button_->gadget->SetPosition(630, 470, 1);
    Frame();
    DrawAt(630, 470);
    clock_.Advance(700);
    // The first frame starts the wait, the clock skips past it, and the next two frames unroll
    // nothing.
    for (int i = 0; i < 2; ++i) {
        DrawAt(630, 470);
        clock_.Advance(16);
    }
    int lastX = 1 << 30;
    int unrolled = -1;
    for (int i = 0; i < 20; ++i) {
        std::vector<DrawRecord> records = DrawAt(630, 470);
        const DrawRecord& box = records.front();
        // The visible part ends at the screen's edge once it reaches it.
        EXPECT_LE(box.viewportX + box.viewportWidth, 640);
        EXPECT_LE(box.viewportX, lastX);
        EXPECT_GE(box.viewportWidth, unrolled);
        // Near the bottom the box is pushed up so its bottom meets the 480-pixel edge instead of
        // lying 20 below the pointer.
        EXPECT_EQ(box.y, 480 - height_);
        lastX = box.viewportX;
        unrolled = box.viewportWidth;
        clock_.Advance(16);
    }
    // After 20 frames the unrolling is complete and the full-width box ends exactly at the right
    // edge.
    EXPECT_EQ(unrolled, width_);
    EXPECT_EQ(lastX, 640 - width_);
}

TEST_F(TooltipTest, SettingsOffSpeedZeroAndNoBox)
{
    TGUIGadget::SetToolTipEnable(0);
    // 100 frames of 16 ms outlast the wait and any unrolling, so with tooltips off nothing is ever
    // drawn.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(DrawAt(100, 100).empty()) << "tooltips off";
        clock_.Advance(16);
    }
    TGUIGadget::SetToolTipEnable(1);

    // Without a speed the tooltip shows whole at once.
    TGUIGadget::SetToolTipAnimSpeed(0);
    DrawAt(100, 100);
    clock_.Advance(700);
    std::vector<DrawRecord> records = DrawAt(100, 100);
    ASSERT_FALSE(records.empty());
    EXPECT_FLOAT_EQ(records.front().alpha, 0.75f);
    EXPECT_EQ(records.front().viewportWidth, width_);

    // No unrolling: the full width from the first frame, fading only.
    TGUIGadget::SetToolTipAnimSpeed(1000);
    TGUIGadget::SetToolTipAnimEnable(0);
    // Clearing the owner makes the same button's tooltip start over with a fresh wait.
    TGUIGadget::classState.toolTipOwner.reset();
    clock_.Advance(700);
    DrawAt(100, 100);
    clock_.Advance(700);
    records = DrawAt(100, 100);
    EXPECT_EQ(records.front().viewportWidth, width_);
    // Alpha 0 on the first shown frame shows the fade still starts from zero while only the
    // unrolling is off.
    EXPECT_FLOAT_EQ(records.front().alpha, 0);

    // Without a box the text is drawn alone.
    TGUIGadget::classState.toolTipImage = nullptr;
    clock_.Advance(100);
    records = DrawAt(100, 100);
    EXPECT_EQ(Images(records), 0);
    EXPECT_EQ(Texts(records).size(), 2u);
}

TEST_F(TooltipTest, AfterAClickNoneUntilThePointerWasOverAnotherObjectThenAtOnce)
{
    TGUIGadgetPtr other = gui_->AddRoundButton(300, 100, 20, nullptr, 0, 0, 0, nullptr);
    DrawAt(100, 100);
    clock_.Advance(700);
    for (int i = 0; i < 20; ++i) {
        DrawAt(100, 100);
        clock_.Advance(16);
    }
    ASSERT_EQ(Texts(DrawAt(100, 100)).size(), 2u);

    // Held button: the caller passes no pointer.
    DrawWithoutPointer();
    // The suppression lasts through 1.6 s over the same button; no wait ends it.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(Texts(DrawAt(100, 100)).empty());
        clock_.Advance(16);
    }
    // One frame over the other button clears the suppression; back over the first, its tooltip
    // appears in the next frame at full alpha, with no wait or fade.
    DrawAt(300, 100);
    std::vector<DrawRecord> back = Texts(DrawAt(100, 100));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FLOAT_EQ(back[0].alpha, 1.0f) << "shown at once and fully";
}

TEST_F(TooltipTest, AlternateLinesOnlyWhereNoWrapperClaimsThePointer)
{
    TGUIGadgetPtr silent = gui_->AddRoundButton(300, 100, 20, nullptr, 0, 0, 0, nullptr);
    // A touch object with no wrapper, a 100×100 rect at (500, 300) pushed behind the others.
    TTouchObjectPtr map = TTouchObject::Create(0, 0, 0, 0);
    map->addRect(100, 100, 0);
    map->SetPosition(500, 300);
    map->SetInBack();
    const std::vector<std::string> info = {"Wohnhaus", "Bewohner: 4"};

    // No wait: unrolling from the first frame on.
    DrawAt(510, 305, info);
    clock_.Advance(16);
    DrawAt(510, 305, info);
    clock_.Advance(16);
    // The third frame is the first with text; it lands 4 right of the pointer and 24 below it, 20
    // for the box offset and 4 for padding.
    std::vector<DrawRecord> overMap = Texts(DrawAt(510, 305, info));
    ASSERT_EQ(overMap.size(), 2u);
    EXPECT_EQ(overMap[0].text, "Wohnhaus");
    EXPECT_EQ(overMap[0].x, 514);
    EXPECT_EQ(overMap[0].y, 329);
    // Alternate lines are dropped when any wrapper is under the pointer, even one without a
    // tooltip, and when nothing is there.
    EXPECT_TRUE(Texts(DrawAt(300, 100, info)).empty()) << "a wrapper without tooltip";
    EXPECT_TRUE(Texts(DrawAt(10, 10, info)).empty()) << "nothing under the pointer";
    // Back over the button, its own tooltip replaces the alternate lines and needs the full wait
    // again.
    DrawAt(100, 100, info);
    clock_.Advance(700);
    for (int i = 0; i < 2; ++i) {
        DrawAt(100, 100, info);
        clock_.Advance(16);
    }
    std::vector<DrawRecord> overButton = Texts(DrawAt(100, 100, info));
    ASSERT_EQ(overButton.size(), 2u);
    EXPECT_EQ(overButton[0].text, "Bauen");
}

namespace {

class HoverTest : public GuiTest {
protected:
    TGUIGadgetPtr IconButton(float x)
    {
        TGUIGadgetPtr b = gui_->AddRoundButton(x, 100, 20, nullptr, 0, 0, 0, nullptr);
        b->setIcon(gui_->moveImg, "");
        return b;
    }
    // The tint of a state's face: the formation getButtonFormation finds, otherwise the state
    // content's own formation; pointers are compared, so an equal-valued copy would not match.
    TCRGBA* Tint(const TGUIGadgetPtr& b, int state)
    {
        TCFormationPtr f = TGUIGadget::getButtonFormation(*b, state);
        return f ? f->rgba.get() : b->gadget->_getContentAtIndex(state)->formation->rgba.get();
    }
    TCRGBA* Normal(int i) { return gui_->activeColor[static_cast<size_t>(i)].get(); }
    TCRGBA* Light(int i)
    {
        return TGUIGadget::classState.hoverColors[static_cast<size_t>(i)].get();
    }
};

}  // namespace

TEST_F(HoverTest, OnlyIconFacesWithASharedTintLightUpUnderThePointer)
{
    TGUIGadgetPtr icon = IconButton(100);
    TGUIGadgetPtr plain = gui_->AddRoundButton(200, 100, 20, nullptr, 0, 0, 0, nullptr);
    TGUIGadgetPtr own = IconButton(300);
    // Giving this face its own colour object means it no longer shares an active colour, so
    // hovering must leave it alone.
    TGUIGadget::getButtonFormation(*own, 0)->rgba = TCRGBA::Create(10, 20, 30, 1);
    TCRGBA* ownTint = Tint(own, 0);

    // Hover tints are off by default, so even with the pointer on the icon the shared normal
    // colour stays.
    TGUIGadget::drawAll({100, 100}, {}, "");
    EXPECT_EQ(Tint(icon, 0), Normal(0)) << "hover tints off";

    TGUIGadget::setShowHover(1);
    TGUIGadget::drawAll({100, 100}, {}, "");
    EXPECT_EQ(Tint(icon, 0), Light(0));
    EXPECT_EQ(Tint(icon, 1), Light(1)) << "the pressed face lights with the second colour";
    TGUIGadget::drawAll({200, 100}, {}, "");
    EXPECT_EQ(Tint(icon, 0), Normal(0));
    EXPECT_EQ(Tint(plain, 0), Normal(0)) << "no icon, no tint";
    TGUIGadget::drawAll({300, 100}, {}, "");
    EXPECT_EQ(Tint(own, 0), ownTint);

    // A pressed object keeps its tint while its tooltip is suppressed.
    TGUIGadget::drawAll({100, 100}, {}, "");
    TGUIGadget::drawAll({}, {}, "");
    TGUIGadget::drawAll({100, 100}, {}, "");
    EXPECT_EQ(Tint(icon, 0), Light(0));
}

TEST_F(HoverTest, AWrapperMadeDuringHoverLeavesTheTintWorking)
{
    TGUIGadget::setShowHover(1);
    TGUIGadgetPtr icon = IconButton(100);
    TGUIGadget::drawAll({100, 100}, {}, "");
    ASSERT_EQ(Tint(icon, 0), Light(0));
    IconButton(300);
    // Leaving must restore the first button's normal tint though another wrapper was added while
    // it was lit.
    TGUIGadget::drawAll({500, 400}, {}, "");
    EXPECT_EQ(Tint(icon, 0), Normal(0));
}
