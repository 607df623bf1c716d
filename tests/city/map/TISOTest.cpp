/*
 * Checks the isometric projection: the expected values follow sx = moveX + ScaleX·(x + y)·width/2
 * and sy = moveY + ScaleY·(x − y)·Height/2. FromIso must undo ToIso, and Copy must give an object
 * that is independent of the original.
 */
#include <gtest/gtest.h>

#include "city/map/TISO.h"

TEST(TISO, TilesProjectOntoTheDiamondGrid)
{
    auto iso = TISO::Create(32.0f, 16.0f);
    EXPECT_EQ(iso->ScaleX, 1.0f);
    EXPECT_EQ(iso->ScaleY, 1.0f);
    iso->moveX = 100.0f;
    iso->moveY = 50.0f;
    struct Case {
        float x, y, sx, sy;
    };
    // With width 32 and height 16, a step in x adds 16 to sx and 8 to sy, and a step in y adds 16
    // and takes off 8. So (-2, 3) gives 100 + 16 = 116 and 50 − 40 = 10.
    const Case cases[] = {
        {0, 0, 100, 50},  // tile (0, 0) lies at the offset
        {1, 0, 116, 58},  // half a tile right and down
        {0, 1, 116, 42},  // half a tile right and up
        {1, 1, 132, 50}, {-2, 3, 116, 10}, {0.5f, 0.25f, 112, 52},
    };
    for (const Case& c : cases) {
        float sx = -1, sy = -1;
        EXPECT_EQ(iso->ToIso(c.x, c.y, sx, sy, 0), 0);
        EXPECT_EQ(sx, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(sy, c.sy) << c.x << "," << c.y;
    }

    iso->ScaleX = 2.0f;
    iso->ScaleY = 0.5f;
    float sx = 0, sy = 0;
    // One step in x becomes 16·2 = 32 across and 8·0.5 = 4 down.
    iso->ToIso(1, 0, sx, sy, 1);  // a distance: scaled, no offset
    EXPECT_EQ(sx, 32.0f);
    EXPECT_EQ(sy, 4.0f);
    // Without the last argument the offset is added: 100 + 32 and 50 + 4.
    iso->ToIso(1, 0, sx, sy);
    EXPECT_EQ(sx, 132.0f);
    EXPECT_EQ(sy, 54.0f);
    EXPECT_EQ(iso->ToIsoMin(1, 0, sx, sy), 0);  // neither scale nor offset
    EXPECT_EQ(sx, 16.0f);
    EXPECT_EQ(sy, 8.0f);
}

TEST(TISO, FromIsoInvertsToIso)
{
    struct View {
        float w, h, scaleX, scaleY, moveX, moveY;
    };
    // The views mix unequal scales, negative and large offsets, and non-square tiles. The round
    // trip must hold within 0.001, including for negative and fractional tiles.
    const View views[] = {
        {32, 16, 1, 1, 0, 0},
        {32, 16, 2, 2, 320, -240},
        {32, 16, 0.5f, 0.5f, -17.5f, 3.25f},
        {64, 32, 1.41421354f, 1.41421354f, 1000, 1000},
        {48, 20, 4, 0.75f, -0.125f, 9999},
    };
    const float tiles[][2] = {{0, 0}, {1, 0}, {0, 1}, {127, 127}, {-5, 64}, {3.5f, 0.25f}};
    for (const View& v : views) {
        auto iso = TISO::Create(v.w, v.h);
        iso->ScaleX = v.scaleX;
        iso->ScaleY = v.scaleY;
        iso->moveX = v.moveX;
        iso->moveY = v.moveY;
        for (const auto& t : tiles) {
            float sx, sy, x, y;
            iso->ToIso(t[0], t[1], sx, sy);
            EXPECT_EQ(iso->FromIso(sx, sy, x, y), 0);
            EXPECT_NEAR(x, t[0], 1e-3f) << v.w << " scale " << v.scaleX << " at " << t[0];
            EXPECT_NEAR(y, t[1], 1e-3f) << v.w << " scale " << v.scaleX << " at " << t[1];
        }
    }
}

TEST(TISO, CopyIsIndependent)
{
    // A default TISO holds zeros, while Create starts both scales at 1, as the copy shows.
    TISO blank;
    EXPECT_EQ(blank.width, 0.0f);
    EXPECT_EQ(blank.ScaleX, 0.0f);

    auto iso = TISO::Create(32, 16);
    iso->ScaleX = 2;
    iso->moveY = 7;
    auto copy = iso->Copy();
    ASSERT_NE(copy, iso);
    EXPECT_EQ(copy->width, 32.0f);
    EXPECT_EQ(copy->Height, 16.0f);
    EXPECT_EQ(copy->ScaleX, 2.0f);
    EXPECT_EQ(copy->ScaleY, 1.0f);
    EXPECT_EQ(copy->moveY, 7.0f);
    copy->moveY = 0;
    EXPECT_EQ(iso->moveY, 7.0f);
}
