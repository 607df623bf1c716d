/*
 * Checks that an outlined text draws its string five times. First come four copies in the outline
 * formation, offset by the radius to the right, below, left and above. Then the text itself is
 * drawn on top in its own formation, at the shared alpha.
 */
#include <gtest/gtest.h>

#include "game/gui/TCOutlinedText.h"
#include "platform/Graphics.h"

using namespace platform;

TEST(OutlinedTextTest, OutlineRightBelowLeftAboveThenTheTextOnTop)
{
    std::shared_ptr<TCText> made = TCOutlinedText::Create("1.234,50", nullptr, 0);
    auto text = std::dynamic_pointer_cast<TCOutlinedText>(made);
    ASSERT_TRUE(text) << "the text slot gives an outlined text";
    EXPECT_FLOAT_EQ(text->radius, 1);
    // The outlined text's formation is the same object as its inner Text's, so colouring one
    // colours the text that is drawn.
    EXPECT_EQ(text->formation, text->Text->formation);
    EXPECT_EQ(text->Width, TextWidth("1.234,50"));
    text->formation->SetColor(50, 255, 50);
    text->outlineFormation->SetColor(0, 0, 0);
    text->formation->SetAlpha(0.5f);
    text->outlineFormation->SetAlpha(0.5f);

    StartRecording(100, 100);
    text->Draw(10, 10);
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 5u);
    // With radius 1 drawn at (10, 10), the copies go right (11, 10), below (10, 11), left (9, 10),
    // above (10, 9), and then the text sits at the centre.
    const float at[5][2] = {{11, 10}, {10, 11}, {9, 10}, {10, 9}, {10, 10}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].text, "1.234,50");
        EXPECT_FLOAT_EQ(r[i].x, at[i][0]);
        EXPECT_FLOAT_EQ(r[i].y, at[i][1]);
        EXPECT_FLOAT_EQ(r[i].alpha, 0.5f);
        // The four outline copies are black (green 0), and only the final text is green 255.
        EXPECT_EQ(r[i].g, i < 4 ? 0 : 255);
    }
}

TEST(OutlinedTextTest, AHandleSetOnTheOutlinedTextAppliesToTheDrawing)
{
    auto text = TCOutlinedText::CreateOutlinedText("abc", nullptr, 0);
    text->setOutlineRadius(2);
    text->SetHandle(4, 3);
    StartRecording(100, 100);
    text->Draw(20, 20);
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 5u);
    // The handle (4, 3) is subtracted from every copy. Drawing at (20, 20) puts the centre at (16,
    // 17), and the first outline copy two pixels to the right at (18, 17).
    EXPECT_FLOAT_EQ(r[0].x, 18);
    EXPECT_FLOAT_EQ(r[0].y, 17);
    EXPECT_FLOAT_EQ(r[4].x, 16);
    EXPECT_FLOAT_EQ(r[4].y, 17);
}
