/*
 * Checks escaping copies of gadgets. TEscapingGadget::Create snapshots a gadget and its shown
 * children through TGadgetCopy. On each draw the copy moves vertically under a start speed and
 * gravity and fades linearly over its life time, after which IsValid turns 0. The copies get their
 * own contents and formations but share the live pictures' images, so fading never touches the
 * originals. TGadgetCopy's content copying and alpha setting are also tested directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TCOutlinedText.h"
#include "game/gui/TEscapingGadget.h"
#include "game/gui/TGadgetCopy.h"
#include "tests/game/gui/GuiFixture.h"

using namespace platform;
using gui_test::GuiTest;
using gui_test::MakeImage;

namespace {

// A panel at (100, 50) under the root with a plain picture face (handle 0),
// a shown child at (10, 5) and a hidden child with a child of its own.
class FlyingCopyTest : public GuiTest {
protected:
    // The hidden child is hidden before any copy is made, so a copy taken of the panel sees only
    // one shown child.
    void SetUp() override
    {
        GuiTest::SetUp();
        root_ = gui_->root->root;
        panelFace_ = TCPicture::Load(MakeImage(30, 20), -1);
        panel_ = TTGUIGadget::Create(100, 50, root_, nullptr, panelFace_);
        shownFace_ = TCPicture::Load(MakeImage(8, 8), -1);
        shown_ = TTGUIGadget::Create(10, 5, panel_, nullptr, shownFace_);
        hidden_ = TTGUIGadget::Create(20, 5, panel_, nullptr, TCPicture::Load(MakeImage(8, 8), -1));
        below_ = TTGUIGadget::Create(1, 1, hidden_, nullptr, TCPicture::Load(MakeImage(8, 8), -1));
        hidden_->HIDE();
    }
    // Records exactly what one draw of the copy puts on the screen.
    std::vector<DrawRecord> Drawn(const std::shared_ptr<TEscapingGadget>& copy)
    {
        StartRecording(640, 480);
        copy->Draw();
        return StopRecording();
    }

    TTGUIGadgetPtr root_, panel_, shown_, hidden_, below_;
    std::shared_ptr<TCPicture> panelFace_, shownFace_;
};

}  // namespace

TEST_F(FlyingCopyTest, RisesStopsAndFallsWhileItFadesAndLivesItsLifeTime)
{
    // The expected dy = -200 t + 1500 t²/2. At t = 0.1 s that gives dy = -20 + 7.5 = -12.5.
    auto copy = TEscapingGadget::Create(panel_, 200, 1500, 500);
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->start_x, 100);
    EXPECT_FLOAT_EQ(copy->start_y, 50);
    // dy = -200 t + 750 t^2 pixels, alpha 1 - t / 0.5, t in seconds.
    struct Step {
        int at;
        float dy, alpha;
    };
    // The rise stops at t = 200 / 1500 ≈ 0.133 s, so at 250 ms the copy is already falling back,
    // though still 3.125 above its start. At 500 ms the alpha reaches exactly 0.
    const Step steps[] = {
        {0, 0, 1}, {100, -12.5f, 0.8f}, {250, -3.125f, 0.5f}, {400, 40, 0.2f}, {500, 87.5f, 0},
    };
    const int64_t start = clock_.Now();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock_.Set(start + s.at);
        std::vector<DrawRecord> r = Drawn(copy);
        ASSERT_EQ(r.size(), 2u) << "the panel and its shown child";
        EXPECT_FLOAT_EQ(r[0].x, 100);
        EXPECT_NEAR(r[0].y, 50 + s.dy, 1e-4);
        EXPECT_NEAR(r[0].alpha, s.alpha, 1e-6);
        EXPECT_NEAR(r[1].x, 110, 1e-4);
        EXPECT_NEAR(r[1].y, 55 + s.dy, 1e-4);
        EXPECT_NEAR(r[1].alpha, s.alpha, 1e-6);
        EXPECT_EQ(copy->IsValid(), 1);
    }
    // At exactly its life time the copy is still valid; one millisecond later it is not.
    clock_.Set(start + 501);
    EXPECT_EQ(copy->IsValid(), 0);
}

TEST_F(FlyingCopyTest, HiddenChildrenStayOutAndTheLiveFacesNeverFade)
{
    auto copy = TEscapingGadget::Create(panel_, 200, 1500, 500);
    // Only the shown child was copied; the hidden child and its own child are left out.
    ASSERT_EQ(copy->GadgetCopy->children.size(), 1u);
    // Showing the hidden child after copying changes nothing, because the copy is a snapshot.
    hidden_->SHOW();
    clock_.Advance(250);
    std::vector<DrawRecord> r = Drawn(copy);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[1].x, 110) << "only the child that was shown";
    // The originals keep alpha 1 while the copy is at 0.5.
    EXPECT_FLOAT_EQ(panelFace_->formation->GetAlpha(), 1);
    EXPECT_FLOAT_EQ(shownFace_->formation->GetAlpha(), 1);
    // The copies share the pictures' images.
    auto face = std::dynamic_pointer_cast<TCPicture>(copy->GadgetCopy->con);
    ASSERT_TRUE(face);
    EXPECT_NE(face, panelFace_);
    EXPECT_EQ(face->img, panelFace_->img);
    EXPECT_EQ(r[0].image, panelFace_->img.get());
}

TEST_F(FlyingCopyTest, FactoryFacesWithIconsKeepTheirSharedTints)
{
    // A round button's face is tinted by the hub's shared colour formations, which the copy must
    // not fade.
    TGUIGadgetPtr button = gui_->AddRoundButton(200, 200, 20, nullptr, 0, 0, 0, nullptr);
    button->setIcon(gui_->moveImg, "");
    // Registers a copy in classState.escapingGadgets, which the static draw and the per-frame
    // update both walk.
    button->addAsEscapingGadget();
    ASSERT_EQ(TGUIGadget::classState.escapingGadgets.size(), 1u);
    clock_.Advance(400);
    StartRecording(640, 480);
    TGUIGadget::_drawEscapingGadgets();
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 2u) << "face and icon";
    // Alpha 0.2 after 400 ms matches a fade over 500 ms.
    EXPECT_NEAR(r[0].alpha, 0.2f, 1e-6);
    // The shared active tint stays at 1, so the copied face had its formation replaced rather than
    // modified.
    EXPECT_FLOAT_EQ(gui_->activeColor[0]->GetAlpha(), 1);
    auto live = std::dynamic_pointer_cast<TCGroup>(button->gadget->getState0Content());
    EXPECT_FLOAT_EQ(live->getContent(0)->formation->GetAlpha(), 1);
    EXPECT_FLOAT_EQ(live->getContent(1)->formation->GetAlpha(), 1);

    // Dropped by the first update after its life time.
    clock_.Advance(100);
    // At 500 ms the copy is still listed. One more millisecond and the next update drops it.
    Frame();
    EXPECT_EQ(TGUIGadget::classState.escapingGadgets.size(), 1u);
    clock_.Advance(1);
    Frame();
    EXPECT_TRUE(TGUIGadget::classState.escapingGadgets.empty());
}

namespace {

// A container that counts how often the callback reached it.
struct Holder : Object {
    int calls = 0;
};

// A TCFunc draw callback. It counts a call on a Holder container and returns the container it
// found.
ObjectPtr Remember(TCFunc* content, float, float)
{
    ObjectPtr container = content->getContainer();
    if (auto holder = std::dynamic_pointer_cast<Holder>(container)) ++holder->calls;
    return container;
}

}  // namespace

TEST(GadgetCopyContentTest, CallbacksKeepTheirContainerAndOutlinedTextsKeepTheirText)
{
    auto holder = std::make_shared<Holder>();
    auto func = TCFunc::Load(&Remember);
    func->setContainer(holder);
    auto text = TCOutlinedText::CreateOutlinedText("Quarvale", nullptr, -1);
    text->outlineFormation->SetColor(0, 0, 0);
    auto group = TCGroup::Create();
    group->addContent(func);
    group->addContent(text);
    // The null entry checks that copying skips empty slots.
    group->addContent(nullptr);

    // A second argument of 1 copies the group's contents; 0 returns an empty group.
    auto copy = std::dynamic_pointer_cast<TCGroup>(TGadgetCopy::_copyContent(group, 1));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->countContents(), 2) << "empty entries are skipped";
    auto funcCopy = std::dynamic_pointer_cast<TCFunc>(copy->getContent(0));
    ASSERT_TRUE(funcCopy);
    EXPECT_EQ(funcCopy->getContainer(), holder);
    // The copied callback gets a fresh formation but keeps the same container.
    EXPECT_NE(funcCopy->formation, func->formation);
    auto textCopy = std::dynamic_pointer_cast<TCOutlinedText>(copy->getContent(1));
    ASSERT_TRUE(textCopy);
    ASSERT_TRUE(textCopy->Text);
    EXPECT_EQ(textCopy->Text->str, "Quarvale");
    auto shallow = std::dynamic_pointer_cast<TCGroup>(TGadgetCopy::_copyContent(group, 0));
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->countContents(), 0);

    // Alpha is applied to each child's formation, including the outline formation, but not to the
    // group's own formation.
    TGadgetCopy::_setContentAlpha(copy, 0.25f);
    EXPECT_FLOAT_EQ(funcCopy->formation->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(textCopy->formation->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(textCopy->outlineFormation->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(text->formation->GetAlpha(), 1);
    EXPECT_FLOAT_EQ(text->outlineFormation->GetAlpha(), 1);
    EXPECT_FLOAT_EQ(copy->formation->GetAlpha(), 1) << "the group's own formation stays";

    StartRecording(200, 100);
    copy->Draw(50, 50);
    std::vector<DrawRecord> r = StopRecording();
    // Drawing the copy runs the copied callback once, and that call reaches the original
    // container.
    EXPECT_EQ(holder->calls, 1);
    ASSERT_EQ(r.size(), 5u) << "outline four times, then the text";
    EXPECT_EQ(r[4].text, "Quarvale");
    EXPECT_EQ(r[0].r, 0) << "the outline keeps its colour";
    EXPECT_FLOAT_EQ(r[0].alpha, 0.25f);
}
