/*
 * Checks TFastRandom against a table of first draws for fixed seeds, and against rules that hold
 * for any seed. Seed 0 and plain construction share the default sequence, setSeed resets both
 * internal registers, and getSeed reports the current first register. Equal or NaN bounds return
 * without stepping, reversed bounds draw like ordered ones, and every draw stays inside its range.
 */
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "datautil/TFastRandom.h"

namespace {

// First draws of fresh generators, worked out once outside this code base
// from the multiply-with-carry step and the draw formulas.
struct FirstDraws {
    int seed;
    int ints[3];         // three GetInt in a row
    int64_t firstLong;   // GetLong of a fresh generator
    double firstDouble;  // GetDouble of a fresh generator
    float firstFloat;    // GetFloat of a fresh generator
    int fullRange;       // GetIntIn(INT_MIN, INT_MAX) of a fresh generator
    int reversed;        // GetIntIn(10, -10) of a fresh generator
};

// Each row holds the first draws for one seed, including 0, -1 and seeds above 16 bits.
const FirstDraws kFirstDraws[] = {
    {1,
     {1329579639, 26463750, 1678064738},
     158781700228727LL,
     0.61912214262777077,
     0.619122148f,
     -817904009,
     -7},
    {65536,
     {1054328439, 1189858822, 61291618},
     5349230199LL,
     0.49094440276889328,
     0.490944415f,
     -1093155209,
     -7},
    {0x12345678,
     {1212335735, 76926470, 1940995170},
     3514788394701342327LL,
     0.56452452914978701,
     0.564524531f,
     -935147913,
     -8},
    {-1,
     {778880631, 1802620422, 495926370},
     1182599068251506295LL,
     0.36267510738154524,
     0.362675101f,
     -1368603017,
     8},
    {0,
     {1713817207, 2017185286, 1403272290},
     2443527498430334583LL,
     0.79805216376886556,
     0.798052192f,
     -433666441,
     -6},
};

}  // namespace

TEST(TFastRandom, FirstDrawsMatchHandComputedTable)
{
    for (const auto& c : kFirstDraws) {
        SCOPED_TRACE(c.seed);
        auto g = TFastRandom::Create(c.seed);
        for (int v : c.ints) EXPECT_EQ(g->GetInt(), v);
        // Each later check starts from a fresh generator, so it compares the very first draw of
        // that kind.
        EXPECT_EQ(TFastRandom::Create(c.seed)->GetLong(), c.firstLong);
        EXPECT_DOUBLE_EQ(TFastRandom::Create(c.seed)->GetDouble(), c.firstDouble);
        EXPECT_EQ(TFastRandom::Create(c.seed)->GetFloat(), c.firstFloat);
        // The full int range works without overflow, and bounds given high to low still give a
        // value in range.
        EXPECT_EQ(TFastRandom::Create(c.seed)->GetIntIn(INT_MIN, INT_MAX), c.fullRange);
        EXPECT_EQ(TFastRandom::Create(c.seed)->GetIntIn(10, -10), c.reversed);
    }
}

// Plain construction, Create(0) and setSeed(0) after a draw all give the same 50 draws, and
// getSeed shows that seed 0 was replaced by def_a_seed.
TEST(TFastRandom, SeedZeroAndPlainConstructionGiveTheDefaultSequence)
{
    TFastRandom plain;
    auto zero = TFastRandom::Create(0);
    auto reseeded = TFastRandom::Create(12345);
    reseeded->GetInt();
    EXPECT_EQ(reseeded->setSeed(0), 0);
    EXPECT_EQ(zero->getSeed(), TFastRandom::def_a_seed);
    for (int i = 0; i < 50; ++i) {
        int v = plain.GetInt();
        EXPECT_EQ(zero->GetInt(), v);
        EXPECT_EQ(reseeded->GetInt(), v);
    }
}

TEST(TFastRandom, SeedingResetsTheSecondRegisterToo)
{
    auto a = TFastRandom::Create(777);
    for (int i = 0; i < 10; ++i) a->GetInt();
    // Matching 20 GetLong draws of a fresh generator shows that setSeed also reset the register
    // that the earlier GetInt steps had advanced.
    a->setSeed(777);
    auto b = TFastRandom::Create(777);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a->GetLong(), b->GetLong());
}

TEST(TFastRandom, GetSeedReturnsTheCurrentRegister)
{
    auto g = TFastRandom::Create(1);
    EXPECT_EQ(g->getSeed(), 1);
    g->GetInt();
    // One step of z = 1: 36969 * 1 + 0.
    EXPECT_EQ(g->getSeed(), 36969);
}

// Equal bounds, and the NaN cases, return one bound without drawing: the register is still 99, and
// the next GetInt matches an untouched generator.
TEST(TFastRandom, EqualBoundsReturnWithoutStepping)
{
    auto g = TFastRandom::Create(99);
    auto ref = TFastRandom::Create(99);
    EXPECT_EQ(g->GetIntIn(5, 5), 5);
    EXPECT_EQ(g->GetFloatIn(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(g->GetDoubleIn(-3.5, -3.5), -3.5);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(g->GetDoubleIn(nan, 4.0), 4.0);
    EXPECT_TRUE(std::isnan(g->GetDoubleIn(1.0, nan)));
    EXPECT_EQ(g->GetFloatIn(std::numeric_limits<float>::quiet_NaN(), 1.5f), 1.5f);
    EXPECT_EQ(g->getSeed(), 99);
    EXPECT_EQ(g->GetInt(), ref->GetInt());
}

// Swapped bounds consume the stream exactly like ordered ones, so two generators with the same
// seed stay in step for all 500 rounds.
TEST(TFastRandom, ReversedBoundsGiveTheSameDrawAsOrderedBounds)
{
    auto a = TFastRandom::Create(4242);
    auto b = TFastRandom::Create(4242);
    for (int i = 0; i < 500; ++i) {
        int v = a->GetIntIn(7, 3);
        EXPECT_EQ(v, b->GetIntIn(3, 7));
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 7);
        float f = a->GetFloatIn(4.0f, 1.0f);
        EXPECT_EQ(f, b->GetFloatIn(1.0f, 4.0f));
        EXPECT_GE(f, 1.0f);
        double d = a->GetDoubleIn(-1.0, -2.0);
        EXPECT_EQ(d, b->GetDoubleIn(-2.0, -1.0));
        EXPECT_GE(d, -2.0);
    }
}

TEST(TFastRandom, RangedIntegersHitEveryValueAndNoOther)
{
    // Five values over 2000 draws average 400 each; more than 300 of each shows that both ends of
    // the range are reached.
    auto g = TFastRandom::Create(31337);
    int seen[5] = {};
    for (int i = 0; i < 2000; ++i) {
        int v = g->GetIntIn(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        ++seen[v + 2];
    }
    for (int n : seen) EXPECT_GT(n, 300);
}

TEST(TFastRandom, DrawsStayInTheirRanges)
{
    for (int seed : {0, 1, -1, 65536, 0x7FFFFFFF}) {
        auto g = TFastRandom::Create(seed);
        for (int i = 0; i < 20000; ++i) {
            // Float and double draws may land a little above 1.0, so the upper checks allow a
            // small margin.
            float f = g->GetFloat();
            ASSERT_GE(f, 0.0f);
            ASSERT_LE(f, 1.0000306f);
            double d = g->GetDouble();
            ASSERT_GE(d, 0.0);
            ASSERT_LE(d, 1.0000306);
            ASSERT_GE(g->GetInt(), 0);
            ASSERT_GE(g->GetLong(), 0);
        }
    }
}
