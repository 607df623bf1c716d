/*
 * Checks the waving text, which draws each character separately. Each character advances along the
 * line by its own width and is shifted across the line by maxYDif times the cosine of a phase. The
 * phase grows with clock time since the text's creation, plus 360 degrees times the character's
 * offset over the whole text width, so one wave spans the text. Whole-pixel mode truncates
 * positions, and the offset turns with the formation's rotation.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/gui/TCWavingText.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"

using namespace platform;

TEST(WavingTextTest, CharactersBobOnAWaveThatTravelsFromCreation)
{
    ManualClock clock(2000);
    std::shared_ptr<TCText> made = TCWavingText::Create("ab", nullptr, 0);
    auto text = std::dynamic_pointer_cast<TCWavingText>(made);
    ASSERT_TRUE(text) << "the text slot gives a waving text";
    const float wa = static_cast<float>(TextWidth("a"));
    const float width = text->Width;
    ASSERT_GT(width, wa);
    // At 0.5 degrees per millisecond, 100 ms give 50 degrees. The default amplitude is one pixel,
    // so the first character sits at 20 + cos 50°.
    clock.Advance(100);  // 50 degrees of phase
    StartRecording(100, 100);
    text->Draw(10, 20);
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 2u);
    auto cosd = [](double deg) { return static_cast<float>(std::cos(deg * M_PI / 180)); };
    EXPECT_EQ(r[0].text, "a");
    EXPECT_FLOAT_EQ(r[0].x, 10);
    EXPECT_NEAR(r[0].y, 20 + cosd(50), 1e-4);
    EXPECT_EQ(r[1].text, "b");
    EXPECT_FLOAT_EQ(r[1].x, 10 + wa);
    // The second character starts one "a" width along the line, which adds 360·wa/width degrees to
    // its phase.
    EXPECT_NEAR(r[1].y, 20 + cosd(50 + 360 * wa / width), 1e-4);

    // Whole pixels: each position cut toward zero.
    auto whole = TCWavingText::CreateWavingText("ab", nullptr, 1);
    // The second text was created 100 ms after the first, so this advance gives it the same 50
    // degrees measured from its own creation.
    clock.Advance(100);
    StartRecording(100, 100);
    whole->Draw(10.5f, 20.5f);
    r = StopRecording();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].x, 10);
    EXPECT_EQ(r[0].y, std::trunc(20.5f + cosd(50)));
}

TEST(WavingTextTest, CharactersAreCodePointsAndTheOffsetTurnsWithTheLayer)
{
    ManualClock clock(2000);
    // The first two bytes form one UTF-8 code point and are drawn as a single piece, not byte by
    // byte.
    auto text = TCWavingText::CreateWavingText("\xc3\xa4x", nullptr, 0);
    text->maxYDif = 3;
    // A 90-degree rotation turns both the along-line advance and the across-line offset.
    text->formation->SetRotation(90);
    StartRecording(100, 100);
    text->Draw(50, 50);
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, "\xc3\xa4");
    // Phase 0 at creation: across the text by 3, turned a quarter: left by 3.
    EXPECT_NEAR(r[0].x, 47, 1e-4);
    EXPECT_NEAR(r[0].y, 50, 1e-4);
    // Along the text by the first character's width, turned: downwards.
    const double along = TextWidth("\xc3\xa4");
    // This is the across-line offset at the second character's phase, which the rotation turns
    // into a leftward shift of x.
    const double d = 3 * std::cos(360 * along / text->Width * M_PI / 180);
    EXPECT_NEAR(r[1].x, 50 - d, 1e-3);
    EXPECT_NEAR(r[1].y, 50 + along, 1e-3);
}
