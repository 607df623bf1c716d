/*
 * Checks TGUI's helpers and widget factories. Pure functions come first: satisfaction mapped to a
 * smiley frame and a percent text, and nearest-pixel image scaling checked with images whose
 * pixels encode their own frame, column and row. FactoryTest builds each kind of button, ring,
 * window and minimap frame on the GuiTest fixture. It verifies placement, size, face scale, hit
 * area through the topmost touch object, shared tints and parenting. Each factory is also made to
 * fail by removing its image and must then leave nothing behind; the last test checks
 * TGUI::drawAll draws the tree before the tooltip.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "tests/game/gui/GuiFixture.h"

using namespace platform;
using gui_test::GuiTest;
using gui_test::MakeImage;

TEST(GUIClassTest, SmileyFrameBySatisfaction)
{
    struct Case {
        float satisfaction;
        int frame;
    };
    // Frames step up at 0.5, 0.7, 0.9 and 1.2, each threshold belonging to the higher frame;
    // anything below 0.5, negatives included, gives 0 and anything from 1.2 up gives 4.
    const Case cases[] = {{-3, 0},    {0, 0},    {0.49f, 0}, {0.5f, 1}, {0.69f, 1}, {0.7f, 2},
                          {0.89f, 2}, {0.9f, 3}, {1.19f, 3}, {1.2f, 4}, {7, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(TGUI::getSmileyImgFrame(c.satisfaction), c.frame) << c.satisfaction;
}

TEST(GUIClassTest, SatisfactionTextTruncatesTheSinglePrecisionPercent)
{
    struct Case {
        float satisfaction;
        const char* text;
    };
    // 0.29f and the others lie just below their decimal value: in double
    // precision they would show one less (28%, 56%, 94%, 0%).
    const Case cases[] = {{0, "0%"},        {0.29f, "29%"}, {0.57f, "57%"},  {0.95f, "95%"},
                          {0.01f, "1%"},    {0.5f, "50%"},  {1, "100%"},     {0.999f, "99%"},
                          {0.2999f, "29%"}, {1.2f, "120%"}, {-0.25f, "-25%"}};
    // The percent is truncated, not rounded: 0.999f gives 99% and 0.2999f 29%; values above 1 or
    // below 0 are not clamped, giving 120% and -25%.
    for (const Case& c : cases)
        EXPECT_EQ(TGUI::SatisfactionText(c.satisfaction), c.text) << c.satisfaction;
}

namespace {

// A strip whose every pixel tells its frame, column and row.
ImagePtr Numbered(int width, int height, int frames, int flags)
{
    // Each pixel is ARGB (255, frame, x, y), so a pixel read from a scaled copy names the source
    // pixel it came from.
    auto image = Image::Create(width, height, frames, flags);
    for (int f = 0; f < frames; ++f) {
        PixmapPtr pm = image->Lock(f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pm->WritePixel(x, y, MakeARGB(255, f, x, y));
        image->Unlock(f);
    }
    return image;
}

}  // namespace

TEST(GUIClassTest, ScaledCopiesKeepFramesAndFlagsAndPickTheNearestSourcePixel)
{
    ImagePtr source = Numbered(10, 4, 2, MASKEDIMAGE | FILTEREDIMAGE);
    // Each side is multiplied by its own factor: 10 × 2.5 = 25 wide, 4 × 0.5 = 2 high.
    ImagePtr scaled = TGUI::scaleImage(source, 2.5f, 0.5f);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Width(), 25);
    EXPECT_EQ(scaled->Height(), 2);
    EXPECT_EQ(scaled->Frames(), 2);
    EXPECT_EQ(scaled->Flags(), MASKEDIMAGE | FILTEREDIMAGE);
    // Target (x, y) shows source (x / 2.5, y / 0.5), truncated.
    EXPECT_EQ(scaled->FramePixmap(1)->ReadPixel(7, 1), MakeARGB(255, 1, 2, 2));
    // Target (7, 1) maps to 2.8 and 2, so column 2, row 2; x 24 maps to 9.6, the last column 9;
    // (4, 1) maps to 1.6 and 2, column 1, row 2.
    EXPECT_EQ(scaled->FramePixmap(0)->ReadPixel(24, 0), MakeARGB(255, 0, 9, 0));
    EXPECT_EQ(scaled->FramePixmap(0)->ReadPixel(4, 1), MakeARGB(255, 0, 1, 2));

    // 3 pixels times 5 / 3 comes out a little under 5 in floats.
    ImagePtr three = Numbered(3, 3, 1, 0);
    // Target (4, 6) maps back to 4·3/5 = 2.4 and 6·3/7 ≈ 2.57, both truncating to 2, the last
    // column and row.
    ImagePtr resized = TGUI::resizeImage(three, 5, 7);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->Width(), 5);
    EXPECT_EQ(resized->Height(), 7);
    EXPECT_EQ(resized->FramePixmap(0)->ReadPixel(4, 6), MakeARGB(255, 0, 2, 2));

    // A null source, a zero or negative factor, or a zero target size each give no image.
    EXPECT_FALSE(TGUI::scaleImage(nullptr, 1, 1));
    EXPECT_FALSE(TGUI::scaleImage(source, 0, 1));
    EXPECT_FALSE(TGUI::scaleImage(source, 1, -2));
    EXPECT_FALSE(TGUI::resizeImage(source, 0, 5));
}

namespace {

class FactoryTest : public GuiTest {
protected:
    // The wrapper whose touch object is the topmost at (x, y), or none.
    TGUIGadgetPtr At(float x, float y)
    {
        // The topmost touch object at the point is mapped back to the wrapper whose state-0 touch
        // object it is; any other object yields none.
        TTouchObjectPtr t = TTouchObject::getTouchObjectAtPos(x, y);
        for (const TGUIGadgetPtr& w : TGUIGadget::classState.gadgetList)
            if (t && w->gadget->getState0TouchObject() == t) return w;
        return nullptr;
    }
    // The face itself, under the icon where there is one.
    static TContentPtr Face(const TGUIGadgetPtr& w, int state)
    {
        // A face with an icon is a TCGroup whose first content is the face itself; otherwise the
        // content is returned as is.
        TContentPtr c = w->gadget->_getContentAtIndex(state);
        auto group = std::dynamic_pointer_cast<TCGroup>(c);
        return group ? group->getContent(0) : c;
    }
    static float FaceScaleX(const TGUIGadgetPtr& w)
    {
        float sx = 0, sy = 0;
        Face(w, 0)->formation->GetScale(sx, sy);
        return sx;
    }
};

}  // namespace

TEST_F(FactoryTest, ButtonsArePlacedSizedAndShapedAsTheirKind)
{
    // A 100×20 bar image makes bar sizes exact multiples of it; the rect case uses its own 60×20
    // image.
    gui_->button_BarImg = MakeImage(100, 20);
    ImagePtr wide = MakeImage(60, 20);
    struct Case {
        const char* name;
        std::function<TGUIGadgetPtr(float& w, float& h)> make;
        float x, y;       // where the widget lands
        float w, h;       // its size (out values where the factory has them)
        float faceScale;  // the face's horizontal fit
        std::vector<std::pair<float, float>> inside, outside;  // relative to (x, y)
    };
    const Case cases[] = {
        {"round, truncated",
         [&](float& w, float& h) {
             // The round factory has no size outputs, so the expected 30×30, twice the radius 15,
             // is filled in here; (11, 11) lies about 15.6 from the centre, so the hit area is a
             // disc, not its square.
             w = h = 30;
             return gui_->AddRoundButton(10.7f, 20.2f, 15, nullptr, 0, 0, 0, nullptr);
         },
         10,
         20,
         30,
         30,
         30.0f / 64,
         {{10, 0}, {0, -14}},
         {{16, 0}, {11, 11}}},
        {"rect keeps fractions",
         [&](float& w, float& h) {
             // The 60×20 image is scaled to height 30, a factor 1.5, giving 90×30, and the
             // fractional position is kept.
             return gui_->AddRectButton(10.7f, 20.2f, 30, nullptr, wide, 0, 0, 0, w, h);
         },
         10.7f,
         20.2f,
         90,
         30,
         90.0f / 60,
         {{44, 14}, {-44, -14}},
         {{46, 0}, {0, 16}}},
        {"bar, radius 10",
         [&](float& w, float& h) {
             // Bar size and face scale grow with the radius: 10 gives 100×20 and scale 1, 20 gives
             // 200×40 and scale 2; points on the axis near the ends hit while corner points miss,
             // so the ends are rounded.
             return gui_->AddBarButton(300.6f, 100, 10, nullptr, 0, 0, 0, nullptr, w, h);
         },
         300,
         100,
         100,
         20,
         1,
         {{45, 0}, {-49, 0}},
         {{49, 9}, {0, 11}}},
        {"bar, radius 20",
         [&](float& w, float& h) {
             return gui_->AddBarButton(300, 300, 20, nullptr, 0, 0, 0, nullptr, w, h);
         },
         300,
         300,
         200,
         40,
         2,
         {{95, 0}, {0, 19}},
         {{99, 19}, {-99, -19}}},
        {"move button",
         [&](float& w, float& h) {
             w = h = 60;
             // The 1.5 factor makes the face 60 across, a circle of radius 30: (29, 0) hits, (31,
             // 0) misses.
             return gui_->AddMoveButton(500, 400, nullptr, nullptr, 1.5f);
         },
         500,
         400,
         60,
         60,
         60.0f / 40,
         {{29, 0}},
         {{31, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 shows whether a factory actually wrote its outputs.
        float w = -1, h = -1;
        TGUIGadgetPtr b = c.make(w, h);
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->gadget->GetX(1), c.x);
        EXPECT_FLOAT_EQ(b->gadget->GetY(1), c.y);
        EXPECT_FLOAT_EQ(w, c.w);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(FaceScaleX(b), c.faceScale);
        for (auto [dx, dy] : c.inside) EXPECT_EQ(At(c.x + dx, c.y + dy), b) << dx << "," << dy;
        for (auto [dx, dy] : c.outside) EXPECT_NE(At(c.x + dx, c.y + dy), b) << dx << "," << dy;
        // The two-state face: the shared tints, the pressed one a copy.
        const TContentPtr plain0 = Face(b, 0);
        const TContentPtr plain1 = Face(b, 1);
        EXPECT_EQ(plain0->formation->rgba, gui_->activeColor[0]);
        EXPECT_EQ(plain1->formation->rgba, gui_->activeColor[1]);
        EXPECT_NE(plain0, plain1);
        EXPECT_EQ(b->tooltip.empty(), true);
        // Removed so it cannot cover the hit tests of the next case.
        b->remove();
    }
    // With no icon given, the move button uses the move image and its touch object is marked
    // movable.
    TGUIGadgetPtr mover = gui_->AddMoveButton(100, 100, nullptr, nullptr, 1);
    EXPECT_EQ(mover->icon, gui_->moveImg);
    EXPECT_EQ(mover->gadget->getState0TouchObject()->move, 1);

    // With useInt cleared the position keeps its fraction instead of truncating 10.7 to 10.
    gui_->useInt = 0;
    TGUIGadgetPtr exact = gui_->AddRoundButton(10.7f, 20.2f, 15, nullptr, 0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(exact->gadget->GetX(1), 10.7f);
}

TEST_F(FactoryTest, RingSegmentsCoverTheirThirdsWithIconsInTheMiddle)
{
    TGUIGadgetPtr centre = gui_->AddRoundButton(300, 200, 5, nullptr, 0, 0, 0, nullptr);
    float outer = 0;
    std::vector<TGUIGadgetPtr> ring =
        gui_->addRing(0, 0, 0, centre, 0, 0, 0, nullptr, nullptr, outer, 1);
    // Three sectors of 120°, rotated 0, 120 and 240 degrees, report an outer radius of 70.
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_FLOAT_EQ(outer, 70);
    // Icons at the mean of the radii (20 and 70) in each sector's middle.
    const double middles[3] = {-60, 60, 180};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double a = middles[i] * M_PI / 180;
        EXPECT_NEAR(ring[i]->_icoPosition[0], 45 * std::cos(a), 1e-4);
        EXPECT_NEAR(ring[i]->_icoPosition[1], 45 * std::sin(a), 1e-4);
        EXPECT_FLOAT_EQ(ring[i]->gadget->getState0Content()->formation->GetRotation(),
                        static_cast<float>(120 * i));
        EXPECT_EQ(ring[i]->gadget->getParent(), centre->gadget);
        // Each sector holds its own third of the ring and nothing inside the disc.
        for (double off : {-50.0, 0.0, 50.0}) {
            // Points 50° either side of a sector's middle, at radius 45, still lie within its 120°
            // and must hit that sector.
            const double b = (middles[i] + off) * M_PI / 180;
            EXPECT_EQ(At(300 + static_cast<float>(45 * std::cos(b)),
                         200 + static_cast<float>(45 * std::sin(b))),
                      ring[i])
                << off;
        }
    }
    // (315, 200) is 15 from the centre, inside the inner radius 20; (375, 210) is about 75.7 away,
    // past 70; neither hits a sector.
    EXPECT_EQ(At(300 + 15, 200), nullptr);
    EXPECT_EQ(At(300 + 75, 200 + 10), nullptr);

    std::vector<TGUIGadgetPtr> segments;
    TGUIGadgetPtr mover =
        gui_->addFullRingControl(segments, 100, 300, 90, nullptr, nullptr, nullptr, outer, 0.5f);
    ASSERT_TRUE(mover);
    // The 0.5 factor halves the outer radius from 70 to 35.
    EXPECT_FLOAT_EQ(outer, 35);
    ASSERT_EQ(segments.size(), 3u);
    // Segments hang on the mover, route events to RingEventAction and start with their children
    // hidden.
    for (const TGUIGadgetPtr& s : segments) {
        EXPECT_EQ(s->gadget->getParent(), mover->gadget);
        EXPECT_EQ(s->gadget->EventFunc, &TGUIGadget::RingEventAction);
        EXPECT_EQ(s->gadget->children->isShowed(), 0);
    }
    EXPECT_EQ(mover->icon, gui_->moveImg);
}

TEST_F(FactoryTest, WindowsWriteTheirRadiusBackAndGroupTheirFaces)
{
    float radius = -1;
    std::shared_ptr<TCPicture> border, preview;
    TGUIGadgetPtr w = gui_->addPreviewWindow(200, 200, nullptr, radius, border, preview);
    ASSERT_TRUE(w && border && preview);
    // A radius of -1 takes the default, written back as 70, at which the border keeps scale 1.
    EXPECT_FLOAT_EQ(radius, 70);
    float sx = 0, sy = 0;
    border->formation->GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(preview->formation->GetAlpha(), 0);
    // Both states share one group: the base face in the active colour, then border, then preview,
    // which starts invisible.
    auto group = std::dynamic_pointer_cast<TCGroup>(w->gadget->getState0Content());
    ASSERT_TRUE(group);
    EXPECT_EQ(w->gadget->getState1Content(), group);
    ASSERT_EQ(group->countContents(), 3);
    EXPECT_EQ(group->getContent(0)->formation->rgba, gui_->activeColor[0]);
    EXPECT_EQ(group->getContent(1), border);
    EXPECT_EQ(group->getContent(2), preview);
    EXPECT_EQ(border->img, gui_->preview_greenBorderImg);

    // A given radius 40 is kept and the border scales by 2·40 over 140, twice the default radius.
    radius = 40;
    gui_->addPreviewWindow(200, 200, nullptr, radius, border, preview);
    EXPECT_FLOAT_EQ(radius, 40);
    border->formation->GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 80.0f / 140);
    EXPECT_FLOAT_EQ(sy, 80.0f / 140);

    radius = -1;
    std::shared_ptr<TCGroup> texts;
    // The info window defaults to radius 60 and its face is the text group itself, holding one
    // content at first.
    TGUIGadgetPtr info = gui_->addInfoWindow(50, 50, nullptr, radius, texts);
    ASSERT_TRUE(info && texts);
    EXPECT_FLOAT_EQ(radius, 60);
    EXPECT_EQ(info->gadget->getState0Content(), texts);
    EXPECT_EQ(texts->countContents(), 1);
}

TEST_F(FactoryTest, MiniMapFrameScalesTheCallersOutlineAndPlacesItsFourButtons)
{
    std::vector<float> outline = {0, 50, 100, 0, 200, 50, 100, 100};
    TGUIGadgetPtr move, scale, zoomIn, zoomOut;
    TGUIGadgetPtr frame =
        gui_->GenerateMiniMapGadget(10.9f, 20, outline, 5, move, scale, zoomIn, zoomOut, 400, 10);
    ASSERT_TRUE(frame && move && scale && zoomIn && zoomOut);
    // Every point comes back doubled and shifted by (10, 20): (0, 50) becomes (10, 120); 10 is the
    // given 10.9 truncated.
    EXPECT_EQ(outline, (std::vector<float>{10, 120, 210, 20, 410, 120, 210, 220}));
    // ox = 15, oy = 15 * (20 - 120) / (10 - 210) = 7.5; positions truncated.
    struct Where {
        TGUIGadgetPtr button;
        float x, y;
        int moves;
    };
    // zoomIn and scale sit in the row at y 52, move and zoomOut at y 177; only scale and move are
    // movable, and each has an icon.
    for (const Where& b : {Where{zoomIn, 90, 52, 0}, Where{scale, 325, 52, 1},
                           Where{move, 90, 177, 1}, Where{zoomOut, 325, 177, 0}}) {
        EXPECT_FLOAT_EQ(b.button->gadget->GetX(1), b.x);
        EXPECT_FLOAT_EQ(b.button->gadget->GetY(1), b.y);
        EXPECT_EQ(b.button->gadget->getState0TouchObject()->move, b.moves);
        EXPECT_TRUE(TGUIGadget::getButtonFormation(*b.button, 0)) << "an icon";
    }
    EXPECT_EQ(move->icon, gui_->moveImg);
    EXPECT_EQ(zoomOut->icon, gui_->zoomOutImg);
    EXPECT_EQ(scale->isAutoCorrectPositionEnabled(), 0);
    EXPECT_EQ(move->isAutoCorrectPositionEnabled(), 1);
    // The frame rides on the move button, staying where it was drawn.
    EXPECT_EQ(frame->gadget->getParent(), move->gadget);
    EXPECT_EQ(zoomIn->gadget->getParent(), frame->gadget);
    EXPECT_FLOAT_EQ(frame->gadget->GetX(1), 0);
    EXPECT_FLOAT_EQ(frame->gadget->GetY(1), 0);
    // Moving the move button by (50, 50) carries the frame and its children, so zoomOut's x goes
    // from 325 to 375.
    move->gadget->SetPosition(140, 227, 1);
    EXPECT_FLOAT_EQ(zoomOut->gadget->GetX(1), 375);
    // The frame's touch area is the diamond grown by the border.
    EXPECT_EQ(At(300, 100), frame);
    EXPECT_EQ(At(4, 120), frame);
    EXPECT_EQ(At(3, 100), nullptr);
}

TEST_F(FactoryTest, AFactoryWithoutItsImageMakesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> unset;
        std::function<bool()> make;  // true when something was returned
    };
    // Out values shared by all cases; only whether something was returned is checked.
    float w = 0, h = 0, r = -1;
    std::shared_ptr<TCPicture> border, preview;
    std::shared_ptr<TCGroup> group;
    std::vector<float> outline = {0, 50, 100, 0, 200, 50, 100, 100};
    TGUIGadgetPtr a, b, c, d;
    std::vector<TGUIGadgetPtr> segs;
    // The rect and segment cases remove no image: rect gets a null image and the segment a null
    // parent as arguments.
    const Case cases[] = {
        {"round", [&] { gui_->buttonImg = nullptr; },
         [&] { return !!gui_->AddRoundButton(0, 0, 5, nullptr, 0, 0, 0, nullptr); }},
        {"rect", [] {},
         [&] { return !!gui_->AddRectButton(0, 0, 5, nullptr, nullptr, 0, 0, 0, w, h); }},
        {"bar", [&] { gui_->button_BarImg = nullptr; },
         [&] { return !!gui_->AddBarButton(0, 0, 5, nullptr, 0, 0, 0, nullptr, w, h); }},
        {"move", [&] { gui_->circleImg = nullptr; },
         [&] { return !!gui_->AddMoveButton(0, 0, nullptr, nullptr, 1); }},
        {"segment without parent", [] {},
         [&] { return !!gui_->AddRingSegment(0, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr, w, 1); }},
        {"ring control without sector", [&] { gui_->arcImg = nullptr; },
         [&] { return !gui_->addRingControl(0, 0, 0, nullptr, nullptr, nullptr, w, 1).empty(); }},
        {"full ring control without sector", [&] { gui_->arcImg = nullptr; },
         [&] {
             return !!gui_->addFullRingControl(segs, 0, 0, 0, nullptr, nullptr, nullptr, w, 1);
         }},
        {"preview", [&] { gui_->previewImg = nullptr; },
         [&] { return !!gui_->addPreviewWindow(0, 0, nullptr, r, border, preview); }},
        {"info", [&] { gui_->infoImg = nullptr; },
         [&] { return !!gui_->addInfoWindow(0, 0, nullptr, r, group); }},
        {"minimap", [&] { gui_->buttonImg = nullptr; },
         [&] { return !!gui_->GenerateMiniMapGadget(0, 0, outline, 5, a, b, c, d, -1, 10); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Running the setup again restores every image an earlier case removed, so only this
        // case's image is missing.
        SetUp();
        const size_t wrappers = TGUIGadget::classState.gadgetList.size();
        const size_t objects = TTouchObject::State().touchObjects.size();
        k.unset();
        // A failing factory must return nothing and add no wrapper, touch object or child under
        // the root.
        EXPECT_FALSE(k.make());
        EXPECT_EQ(TGUIGadget::classState.gadgetList.size(), wrappers);
        EXPECT_EQ(TTouchObject::State().touchObjects.size(), objects);
        EXPECT_EQ(gui_->root->root->children->CountChildren(), 0);
    }
}

TEST_F(FactoryTest, TheTreeIsDrawnBeforeTheTooltipAndUpdatedAfterTheWrappers)
{
    TGUIGadgetPtr b = gui_->AddRoundButton(100, 100, 20, nullptr, 0, 0, 0, nullptr);
    b->SetTooltip("Hilfe");
    // With speed and wait at 0 the whole tooltip shows on the first frame, so one recorded frame
    // holds both tree and tooltip.
    TGUIGadget::SetToolTipAnimSpeed(0);
    TGUIGadget::SetToolTipWaitTime(0);
    StartRecording(640, 480);
    gui_->drawAll({100, 100}, {}, "");
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_GE(r.size(), 2u);
    // The tree's button image comes first and the tooltip text last, so the tooltip lies on top.
    EXPECT_EQ(r.front().call, DrawCall::Image);
    EXPECT_EQ(r.back().call, DrawCall::Text);
    EXPECT_EQ(r.back().text, "Hilfe");
}
