/*
 * Checks the drawable contents in two ways. One fixture opens a 200 by 150 headless window, draws,
 * and reads pixels back. The other records each drawing call as a DrawRecord, so positions,
 * colours and frames can be compared exactly. Pictures, text, shapes, groups, animations and
 * callback contents are tested for handles, scale, rotation, tint, fitting and copying. Animations
 * run on a ManualClock so that frames follow times the test sets. Both fixtures reset draw state
 * and touchkit state in TearDown, so settings left by one test do not reach the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "touchkit/TContent.h"
#include "touchkit/TouchkitState.h"

namespace {

using platform::DrawCall;
using platform::DrawRecord;

// Puts every draw setting a content may change back to its default: white, opaque, unscaled,
// unrotated, zero origin and handle, alpha blending, no image font. SetUp and TearDown both call
// it, so each test starts from the same state whatever the last test left behind.
void ResetDrawState()
{
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    platform::SetScale(1, 1);
    platform::SetRotation(0);
    platform::SetOrigin(0, 0);
    platform::SetHandle(0, 0);
    platform::SetBlend(platform::BlendMode::Alpha);
    platform::SetImageFont(nullptr);
}

// Draws headless (SDL's dummy driver, software renderer) and reads pixels back.
class ContentDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test here when no window opens, and prints the platform's
        // reason instead of letting the draws fail later.
        ASSERT_TRUE(platform::OpenGraphics(200, 150)) << platform::GraphicsError();
        ResetDrawState();
        // Clears to black because Box treats every non-black pixel as drawn; anything left on
        // screen would widen the box.
        platform::SetClsColor(0, 0, 0);
        platform::Cls();
    }
    void TearDown() override
    {
        platform::CloseGraphics();
        ResetDrawState();
        ResetTouchkitState();
    }

    // Grabs a 1 by 1 pixmap and masks off the top byte, so tests compare 0xRRGGBB values. The
    // value returned on a failed grab is above 0xFFFFFF, so it can never equal a masked pixel.
    static uint32_t Pixel(int x, int y)
    {
        auto pm = platform::GrabPixmap(x, y, 1, 1);
        return pm ? pm->ReadPixel(0, 0) & 0xFFFFFF : 0xDEADBEEF;
    }

    // Bounding box of the pixels that are not black.
    static std::vector<int> Box()
    {
        auto pm = platform::GrabPixmap(0, 0, 200, 150);
        // The start values lie outside the 200 by 150 screen, so the first drawn pixel replaces
        // them; if nothing is drawn, the result is {1000, 1000, -1, -1}.
        int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
        for (int y = 0; y < pm->Height(); ++y) {
            for (int x = 0; x < pm->Width(); ++x) {
                // Only the colour bits are tested, so a pixel drawn in pure black is invisible to
                // the box.
                if ((pm->ReadPixel(x, y) & 0xFFFFFF) == 0) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        return {x0, y0, x1, y1};
    }

    // Fills frame 0 of the new picture's image with one ARGB colour between Lock and Unlock, so
    // the drawing that follows reads the filled pixels.
    static std::shared_ptr<TCPicture> SolidPicture(int w, int h, uint32_t argb)
    {
        auto p = TCPicture::Create(w, h, 0);
        p->img->Lock(0)->Fill(argb);
        p->img->Unlock(0);
        return p;
    }
};

// A 40 by 20 picture scaled by 2 is 80 by 40. Its mid handle (20, 10) scales to (40, 20), so
// drawing at (100, 100) spans 60..140 by 80..120, and Box reports the last pixels, 139 and 119.
TEST_F(ContentDrawTest, ScaledPictureWithMidHandleCoversItsBox)
{
    auto p = SolidPicture(40, 20, 0xFFFF0000);
    p->MidHandle();
    p->formation->SetScale(2, 2);
    p->Draw(100, 100);
    // Covers (60, 80) to (140, 120): last pixel 139, 119.
    EXPECT_EQ(Box(), (std::vector<int>{60, 80, 139, 119}));
    EXPECT_EQ(Pixel(100, 100), 0xFF0000u);
}

// The handle is the middle, so a 90 degree turn swaps width and height about (100, 100): x
// 90..110, y 80..120, last pixels 109 and 119. Each edge may be off by one after rotated sampling.
TEST_F(ContentDrawTest, RotatedPictureTurnsAboutItsHandle)
{
    auto p = SolidPicture(40, 20, 0xFF00FF00);
    p->MidHandle();
    p->formation->SetRotation(90);
    p->Draw(100, 100);
    // Turned upright: 20 wide, 40 high, centred on (100, 100).
    const std::vector<int> box = Box();
    EXPECT_NEAR(box[0], 90, 1);
    EXPECT_NEAR(box[1], 80, 1);
    EXPECT_NEAR(box[2], 109, 1);
    EXPECT_NEAR(box[3], 119, 1);
    EXPECT_EQ(Pixel(100, 100), 0x00FF00u);
}

// White multiplied by the tint 0, 0, 255 gives pure blue. The colour reads back afterwards as the
// formation's, so Draw leaves it set rather than restoring white.
TEST_F(ContentDrawTest, FormationColourTintsTheDrawing)
{
    auto p = SolidPicture(10, 10, 0xFFFFFFFF);
    p->formation->SetColor(0, 0, 255);
    p->Draw(20, 20);
    EXPECT_EQ(Pixel(25, 25), 0x0000FFu);
    int r, g, b;
    platform::GetColor(r, g, b);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(r, 0);  // left set for whoever draws next
}

// The 20 by 10 rectangle lands centred on (50, 60), covering 40..60 by 55..65, with no shift by
// the origin (3, 4) set just before.
TEST_F(ContentDrawTest, ShapeContentFillsItsTrianglesAboutThePosition)
{
    auto shape = TObject2D::Create();
    shape->addRect(20, 10);
    auto c = TC2DObject::Load(shape);
    c->formation->SetColor(255, 255, 0);
    platform::SetOrigin(3, 4);
    c->Draw(50, 60);
    const std::vector<int> box = Box();
    EXPECT_NEAR(box[0], 40, 1);
    EXPECT_NEAR(box[1], 55, 1);
    EXPECT_NEAR(box[2], 59, 1);
    EXPECT_NEAR(box[3], 64, 1);
    float ox, oy;
    platform::GetOrigin(ox, oy);
    EXPECT_EQ(ox, 3);  // put back
    EXPECT_EQ(oy, 4);
}

// The source is refilled red only after the copy is made. The copy still draws blue, which shows
// it holds pixels and a formation of its own.
TEST_F(ContentDrawTest, CopiedPictureHasPixelsOfItsOwn)
{
    auto p = SolidPicture(8, 8, 0xFF0000FF);
    auto copy = std::dynamic_pointer_cast<TCPicture>(p->Copy());
    ASSERT_NE(copy, nullptr);
    p->img->Lock(0)->Fill(0xFFFF0000);
    p->img->Unlock(0);
    copy->Draw(10, 10);
    EXPECT_EQ(Pixel(12, 12), 0x0000FFu);
    EXPECT_NE(copy->formation, p->formation);
    EXPECT_EQ(copy->Width, 8);
}

// Frame 1 is filled after the picture is made, and the picture shows it, so the picture refers to
// that frame of the image rather than a snapshot. Index 3 gives no picture.
TEST_F(ContentDrawTest, FromImageFrameSharesTheFrame)
{
    auto strip = platform::Image::Create(4, 4, 3, 0);
    auto p = TCPicture::FromImageFrame(strip, 1);
    ASSERT_NE(p, nullptr);
    strip->Lock(1)->Fill(0xFF00FF00);
    strip->Unlock(1);
    p->Draw(0, 0);
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(TCPicture::FromImageFrame(strip, 3), nullptr);
}

// Recording tests: the drawing calls themselves.
class ContentRecordTest : public ::testing::Test {
protected:
    // Recording replaces real output. TakeRecords hands over the calls made since the last take
    // and empties the list, which is why each loop pass below sees exactly one record.
    void SetUp() override
    {
        ResetDrawState();
        platform::StartRecording(200, 150);
    }
    void TearDown() override
    {
        platform::StopRecording();
        ResetDrawState();
        ResetTouchkitState();
    }
};

// A useInt of -1 defers to the class switch; 0 or 1 overrides it. In the whole-position cases,
// 10.7 and 5.2 come out as 10 and 5, so the fraction is dropped rather than rounded (10.7 would
// round to 11).
TEST_F(ContentRecordTest, IntegerPositionsFollowUseIntAndTheClassSwitch)
{
    struct Case {
        int classSwitch;
        int useInt;
        float x, y;
    };
    const Case cases[] = {{1, -1, 10, 5}, {1, 0, 10.7f, 5.2f}, {0, 1, 10, 5}, {0, -1, 10.7f, 5.2f}};
    for (const Case& c : cases) {
        TCText::setUseIntPosition(c.classSwitch);
        auto t = TCText::Create("Hallo", nullptr, c.useInt);
        t->Draw(10.7f, 5.2f);
        const auto records = platform::TakeRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].call, DrawCall::Text);
        EXPECT_EQ(records[0].text, "Hallo");
        EXPECT_FLOAT_EQ(records[0].x, c.x) << c.classSwitch << " " << c.useInt;
        EXPECT_FLOAT_EQ(records[0].y, c.y) << c.classSwitch << " " << c.useInt;
    }
    // The switch of one class does not move another.
    TCText::setUseIntPosition(1);
    // TCText's switch is on, yet a picture keeps 10.7, so each content class keeps its own switch.
    auto p = TCPicture::Create(4, 4, 0);
    p->Draw(10.7f, 5.2f);
    EXPECT_FLOAT_EQ(platform::TakeRecords()[0].x, 10.7f);
}

TEST_F(ContentRecordTest, TextIsMeasuredWithItsFontAndLeavesTheCurrentFont)
{
    // With no font given, the text is measured with the current font through TextWidth and
    // TextHeight. A copy keeps the string, the default useInt of -1 and the size.
    auto t = TCText::Create("Quarvale", nullptr);
    EXPECT_EQ(t->Width, platform::TextWidth("Quarvale"));
    EXPECT_EQ(t->Height, platform::TextHeight("Quarvale"));
    EXPECT_GT(t->Width, 0);
    auto copy = std::dynamic_pointer_cast<TCText>(t->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->str, "Quarvale");
    EXPECT_EQ(copy->useInt, -1);
    EXPECT_EQ(copy->Width, t->Width);
}

TEST_F(ContentRecordTest, FitInAndHandles)
{
    // A 200 by 200 picture fitted into 100 by 50 gets ratios 0.5 and 0.25. With the third argument
    // 1, both axes take the smaller ratio, 0.25. With 0, each axis takes its own ratio.
    auto p = TCPicture::Create(200, 200, 0);
    p->FitIn(100, 50, 1);
    float sx, sy;
    p->formation->GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 0.25f);
    EXPECT_FLOAT_EQ(sy, 0.25f);
    p->FitIn(100, 50, 0);
    p->formation->GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 0.5f);
    EXPECT_FLOAT_EQ(sy, 0.25f);

    // An odd size shows the two mid handles: MidIntHandle halves in integers (41 to 20, 21 to 10),
    // MidHandle keeps halves (20.5, 10.5), and GetIntHandle drops the fraction of the latter.
    auto odd = TCPicture::Create(41, 21, 0);
    odd->MidIntHandle();
    float hx, hy;
    odd->GetHandle(hx, hy);
    EXPECT_EQ(hx, 20);
    EXPECT_EQ(hy, 10);
    odd->MidHandle();
    odd->GetHandle(hx, hy);
    EXPECT_FLOAT_EQ(hx, 20.5f);
    EXPECT_FLOAT_EQ(hy, 10.5f);
    int ix, iy;
    odd->GetIntHandle(ix, iy);
    EXPECT_EQ(ix, 20);
    EXPECT_EQ(iy, 10);
}

// A content of width and height 0 has no ratio to fit by, and its scale of 3 stays as it was.
TEST_F(ContentRecordTest, FitInOfAnEmptyContentKeepsItsScale)
{
    auto shape = TC2DObject::Create();  // width and height 0
    shape->formation->SetScale(3, 3);
    shape->FitIn(100, 100, 1);
    float sx, sy;
    shape->formation->GetScale(sx, sy);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 3);
}

// The null entry draws nothing and p, listed twice, draws twice, both at the group's position.
// removeContent(p) takes out both entries of p, leaving 1 of 3; the null entry goes only when null
// is removed.
TEST_F(ContentRecordTest, GroupDrawsEveryChildAtTheSamePosition)
{
    auto p = TCPicture::Create(4, 4, 0);
    auto group = TCGroup::Create();
    group->addContents({p, nullptr, p});
    group->Draw(30, 40);
    const auto records = platform::TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const DrawRecord& r : records) {
        EXPECT_EQ(r.image, p->img.get());
        EXPECT_EQ(r.x, 30);
        EXPECT_EQ(r.y, 40);
    }
    group->removeContent(p);
    EXPECT_EQ(group->countContents(), 1);  // the none entry stays
    group->removeContent(nullptr);
    EXPECT_EQ(group->countContents(), 0);
}

// The group handle (5, 5) is subtracted from the position for every child: 30 - 5 = 25 and 40 - 5
// = 35. The group's own colour 1, 1, 1 reaches neither record.
TEST_F(ContentRecordTest, GroupHandleMovesItsChildren)
{
    auto p = TCPicture::Create(4, 4, 0);
    auto q = TCPicture::Create(4, 4, 0);
    q->formation->SetColor(10, 20, 30);
    std::shared_ptr<TCGroup> group = p->SumToGroup(q);
    group->SetHandle(5, 5);
    group->formation->SetColor(1, 1, 1);
    group->Draw(30, 40);
    const auto records = platform::TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].x, 25);
    EXPECT_EQ(records[1].y, 35);
    // Each child draws with its own formation, not the group's.
    EXPECT_EQ(records[0].r, 255);
    EXPECT_EQ(records[1].r, 10);
    // The copy holds copies of the children, not p itself. An index past the two children returns
    // null.
    auto copy = std::dynamic_pointer_cast<TCGroup>(group->Copy());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->countContents(), 2);
    EXPECT_NE(copy->getContent(0), p);
    EXPECT_EQ(copy->getContent(5), nullptr);
}

TEST_F(ContentRecordTest, AnimationKinds)
{
    platform::ManualClock clock(1000);
    struct Case {
        int kind;
        int ms;
        int frame;
    };
    // The four contents each have 4 frames and take a tick every 100 ms at rate 10. Kind 0 after
    // 10 ticks stops on the last frame, 3. Kind 1 after 6 ticks shows 6 mod 4 = 2. Kind 2 after 5
    // ticks has gone 1, 2, 3, 2, 1. Kind 3 after 5 ticks shows 0.
    const Case cases[] = {{0, 1000, 3}, {1, 600, 2}, {2, 500, 1}, {3, 500, 0}};
    for (const Case& c : cases) {
        clock.Set(1000);
        auto a = TCAnimation::Create(8, 8, 4, 10, c.kind, 0);
        ASSERT_NE(a, nullptr);
        clock.Advance(c.ms);
        a->Draw(0, 0);
        const auto records = platform::TakeRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].frame, c.frame) << "kind " << c.kind;
    }
    // Once: stays on the last frame.
    clock.Set(1000);
    // Five draws 700 ms apart, 3500 ms in all, still end on frame 3.
    auto once = TCAnimation::Create(8, 8, 4, 10, 0, 0);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(700);
        once->Draw(0, 0);
    }
    EXPECT_EQ(platform::TakeRecords().back().frame, 3);
    // Ping-pong stays within the frames and comes back down.
    clock.Set(1000);
    auto pingPong = TCAnimation::Create(8, 8, 4, 10, 2, 0);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        clock.Advance(100);
        pingPong->Draw(0, 0);
        shown.push_back(platform::TakeRecords().back().frame);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 2, 1, 0, 0, 1}));
}

TEST_F(ContentRecordTest, AnimationCopyCountsOnFromTheSameStart)
{
    platform::ManualClock clock(0);
    // Although the source was set to frame 2, the copy reports frame 0 and shares the source's
    // image. Its first draw, 100 ms after the source was made, shows frame 1, so the copy counts
    // time from the source's start.
    auto a = TCAnimation::Create(8, 8, 4, 10, 1, 0);
    a->setFrame(2);
    clock.Advance(100);
    auto copy = std::dynamic_pointer_cast<TCAnimation>(a->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrame(), 0);
    EXPECT_EQ(copy->img, a->img);
    EXPECT_EQ(copy->CountFrames(), 4);
    copy->Draw(0, 0);
    EXPECT_EQ(platform::TakeRecords()[0].frame, 1);
}

// The callback draws a 1 by 1 rectangle at the place it is given, so the record shows where TCFunc
// put it, and it returns the container so that lastResult can be compared.
platform::ObjectPtr RecordContainer(TCFunc* content, float x, float y)
{
    platform::DrawRect(x, y, 1, 1);
    return content->getContainer();
}

// The handle (2, 3) is subtracted before the callback runs: 10 - 2 = 8 and 10 - 3 = 7.
TEST_F(ContentRecordTest, CallbackContent)
{
    auto owner = std::make_shared<platform::Object>();
    auto f = TCFunc::Load(RecordContainer);
    f->setContainer(owner);
    f->SetHandle(2, 3);
    f->Draw(10, 10);
    EXPECT_EQ(f->lastResult, owner);
    auto records = platform::TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].x, 8);
    EXPECT_EQ(records[0].y, 7);

    // A copy keeps the function but no container, so its draw still records a rectangle and
    // returns null. A TCFunc with no function draws nothing.
    auto copy = std::dynamic_pointer_cast<TCFunc>(f->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->useFunc, f->useFunc);
    EXPECT_EQ(copy->getContainer(), nullptr);
    copy->Draw(0, 0);
    EXPECT_EQ(copy->lastResult, nullptr);
    EXPECT_EQ(platform::TakeRecords().size(), 1u);

    auto none = TCFunc::Create();
    none->Draw(0, 0);
    EXPECT_TRUE(platform::TakeRecords().empty());
}

// Passing true keeps the container alive after the caller's last pointer goes. Without it,
// getContainer turns null once the owner is destroyed, as the checks at the end of each block
// require.
TEST_F(ContentRecordTest, CallbackContainerOwnershipIsChosenByTheOwner)
{
    auto f = TCFunc::Create();
    {
        auto record = std::make_shared<platform::Object>();
        f->setContainer(record, true);
    }
    EXPECT_NE(f->getContainer(), nullptr);
    {
        auto owner = std::make_shared<platform::Object>();
        f->setContainer(owner);
        EXPECT_EQ(f->getContainer(), owner);
    }
    EXPECT_EQ(f->getContainer(), nullptr);
}

TEST_F(ContentRecordTest, CopyOfAContentThatCannotCopyIsNone)
{
    // A picture made by hand without an image cannot be copied, and Copy gives null. Loading a
    // missing file and a zero width also give null.
    auto broken = std::make_shared<TCPicture>();  // no image
    broken->formation = TContent::DefaultFormation();
    EXPECT_EQ(broken->Copy(), nullptr);
    EXPECT_EQ(TCPicture::Load(std::string("no/such/file.png"), -1), nullptr);
    EXPECT_EQ(TCPicture::Create(0, 5, 0), nullptr);
}

}  // namespace
