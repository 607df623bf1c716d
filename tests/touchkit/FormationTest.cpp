/*
 * Checks TCRGBA, TCFormation and TCTimeEmitter. TCRGBA keeps each colour channel in one byte, with
 * a float alpha. Its arithmetic wraps to the low byte and returns a new value without changing
 * either operand. Packing and unpacking follow the byte order in each method's name, with alpha
 * clamped to 0..1 when packed. TCFormation holds colour, alpha, scale and rotation, turns a handle
 * by its rotation, and copies deeply. TCTimeEmitter counts whole or fractional ticks on the clock
 * since its last reading, with the time set by a ManualClock.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Clock.h"
#include "touchkit/TCFormation.h"

namespace {

TEST(TCRGBATest, ComponentsAreStoredAsBytes)
{
    // 300 keeps only its low byte, 300 - 256 = 44, and -1 becomes 255.
    TCFormationPtr f = TCFormation::Create(300, -1, 255, 0.5f, 1, 1, 0);
    int r, g, b;
    f->GetColor(r, g, b);
    EXPECT_EQ(r, 44);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    EXPECT_FLOAT_EQ(f->GetAlpha(), 0.5f);
}

TEST(TCRGBATest, ArithmeticWrapsToTheLowByte)
{
    struct Case {
        TCRGBA::Combiner f;
        int red;
        float alpha;
    };
    // Red: 200 + 100 = 300 wraps to 44, 200 - 100 = 100, and 200 * 100 = 20000 keeps its low byte.
    // Alpha is not clamped: 1.2, -0.2 and 0.35.
    auto a = TCRGBA::Create(200, 10, 3, 0.5f);
    auto b = TCRGBA::Create(100, 20, 2, 0.7f);
    const Case cases[] = {{TCRGBA::_add, 44, 1.2f},
                          {TCRGBA::_sub, 100, -0.2f},
                          {TCRGBA::_mltpl, (200 * 100) & 255, 0.35f}};
    for (const Case& c : cases) {
        auto result = a->gen(b, c.f);
        EXPECT_EQ(result->getRed(), c.red);
        EXPECT_NEAR(result->GetAlpha(), c.alpha, 1e-6);
    }
    // Green 10 - 20 = -10 wraps to 246; blue 3 + 2 = 5 and 3 * 2 = 6.
    EXPECT_EQ(a->sub(b)->getGreen(), 246);
    EXPECT_EQ(a->add(b)->getBlue(), 5);
    EXPECT_EQ(a->multiple(b)->getBlue(), 6);
    // Neither operand changes.
    EXPECT_EQ(a->getRed(), 200);
    EXPECT_EQ(b->getRed(), 100);
}

TEST(TCRGBATest, PackingKeepsEachChannelInItsByte)
{
    auto c = TCRGBA::Create(0x12, 0x34, 0x56, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(c->ConvertToRGBA8888()), 0x123456FFu);
    EXPECT_EQ(static_cast<uint32_t>(c->ConvertToBGRA8888()), 0x563412FFu);
    EXPECT_EQ(c->ConvertToRGB888(), 0x123456);
    EXPECT_EQ(c->ConvertToBGR888(), 0x563412);
    // I8 is the integer mean of the three channels, and A8 is alpha scaled to 255.
    EXPECT_EQ(c->ConvertToI8(), (0x12 + 0x34 + 0x56) / 3);
    EXPECT_EQ(c->ConvertToA8(), 255);

    // An alpha outside 0..1 must not spill into the blue byte.
    c->SetAlpha(1.2f);
    EXPECT_EQ(static_cast<uint32_t>(c->ConvertToRGBA8888()), 0x123456FFu);
    EXPECT_EQ(c->ConvertToA8(), 255);
    c->SetAlpha(-0.5f);
    EXPECT_EQ(static_cast<uint32_t>(c->ConvertToRGBA8888()), 0x12345600u);
    EXPECT_EQ(c->ConvertToA8(), 0);
}

// From bytes 10, 20, 30, 51: BGRA takes blue from the first byte and red from the third, and alpha
// 51 / 255 = 0.2. RGB888 leaves alpha alone. I8 sets the channels from the one byte 30. RGBA puts
// the third byte, 30, into blue, and BGR puts the first, 10, into blue.
TEST(TCRGBATest, UnpackingReadsBytesInTheNamedOrder)
{
    auto c = TCRGBA::Create(0, 0, 0, 0.25f);
    const uint8_t bytes[4] = {10, 20, 30, 51};
    c->ConvertFromBGRA8888(bytes);
    EXPECT_EQ(c->getRed(), 30);
    EXPECT_EQ(c->getBlue(), 10);
    EXPECT_FLOAT_EQ(c->GetAlpha(), 0.2f);
    c->ConvertFromRGB888(bytes);
    EXPECT_EQ(c->getRed(), 10);
    EXPECT_FLOAT_EQ(c->GetAlpha(), 0.2f);  // unchanged
    c->ConvertFromI8(bytes + 2);
    EXPECT_EQ(c->getGreen(), 30);
    c->ConvertFromA8(bytes + 3);
    EXPECT_FLOAT_EQ(c->GetAlpha(), 0.2f);
    c->ConvertFromRGBA8888(bytes);
    EXPECT_EQ(c->getBlue(), 30);
    c->ConvertFromBGR888(bytes);
    EXPECT_EQ(c->getBlue(), 10);
}

TEST(TCFormationTest, RecalcHandleTurnsTheHandle)
{
    TCFormationPtr f = TCFormation::Create(255, 255, 255, 1, 1, 1, 0);
    float x = 100, y = 100;
    // Unrotated, the handle (10, 5) is simply subtracted: 100 - 10 = 90 and 100 - 5 = 95. At 90
    // degrees the handle (10, 0) turns to (0, 10), so y becomes 90 and x stays 100.
    f->RecalcHandle(x, y, 10, 5);
    EXPECT_FLOAT_EQ(x, 90);
    EXPECT_FLOAT_EQ(y, 95);

    f->SetRotation(90);
    x = 100;
    y = 100;
    f->RecalcHandle(x, y, 10, 0);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 90, 1e-4);
}

TEST(TCFormationTest, TurnDoesNotWrapAndCopyIsDeep)
{
    TCFormationPtr f = TCFormation::Create(1, 2, 3, 1, 2, 3, 350);
    // Turn adds to the angle without wrapping: 350 + 30 + 30 = 410. Changes to the copy leave the
    // source's scale and colour as they were.
    f->Turn(30);
    f->Turn(30);
    EXPECT_FLOAT_EQ(f->GetRotation(), 410);

    TCFormationPtr c = f->Copy();
    c->SetScale(5, 5);
    c->SetColor(9, 9, 9);
    float sx, sy;
    f->GetScale(sx, sy);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 3);
    int r, g, b;
    f->GetColor(r, g, b);
    EXPECT_EQ(r, 1);
}

TEST(TCTimeEmitterTest, CountsWholeTicksOnTheClock)
{
    // At rate 10 a tick is 100 ms. From 5000, a read at 5250 gives 2 ticks, a read at 5290 gives 0
    // and one at 5310 gives 1; lastms then reads 5310.
    platform::ManualClock clock(5000);
    auto e = TCTimeEmitter::Create(10);
    clock.Advance(250);
    EXPECT_EQ(e->Get(), 2);
    clock.Set(5290);
    EXPECT_EQ(e->Get(), 0);
    clock.Set(5310);
    EXPECT_EQ(e->Get(), 1);
    EXPECT_EQ(e->lastms, 5310);

    // At 5500 the copy and the source each give 2, so the copy counts on its own from the same
    // last reading.
    auto copy = e->Copy();
    clock.Set(5500);
    EXPECT_EQ(copy->Get(), 2);
    EXPECT_EQ(e->Get(), 2);

    // After Reset the count starts again from now: 0 at once, 1 after 100 ms.
    e->Reset();
    EXPECT_EQ(e->Get(), 0);
    clock.Advance(100);
    EXPECT_EQ(e->Get(), 1);
}

TEST(TCTimeEmitterTest, FractionalTicksAndZeroRate)
{
    platform::ManualClock clock(0);
    auto e = TCTimeEmitter::Create(10);
    // 25 ms is a quarter of a tick, 0.25. An immediate second read gives 0, so GetF also uses up
    // the time it reports.
    clock.Advance(25);
    EXPECT_NEAR(e->GetF(), 0.25f, 1e-6);
    EXPECT_EQ(e->GetF(), 0.0f);
    clock.Advance(50);
    EXPECT_NEAR(e->GetF(), 0.5f, 1e-6);

    // A rate of 0 never ticks, even after 100000 ms, in whole or fractional counts.
    auto never = TCTimeEmitter::Create(0);
    clock.Advance(100000);
    EXPECT_EQ(never->Get(), 0);
    EXPECT_EQ(never->GetF(), 0.0f);
}

}  // namespace
