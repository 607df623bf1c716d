/*
 * Checks that TTree::Create keeps a frame it is given, draws one from 0 to 14 when given -1, and
 * that GetCol gives one colour across the strip's frames but a bare value past it.
 */
#include <gtest/gtest.h>

#include <set>

#include "city/buildings/TTree.h"
#include "datautil/TFastRandom.h"

TEST(TTreeTest, AGivenFrameIsKeptAndANegativeOneDrawnFromTheFirstFifteen)
{
    TFastRandom random;
    EXPECT_EQ(TTree::Create(3, 4, 15, random)->Frame, 15);
    EXPECT_EQ(TTree::Create(3, 4, 0, random)->Frame, 0);
    std::set<int> frames;
    // Three hundred draws make missing one of the fifteen frames unlikely; the set's ends and size
    // then pin the range to exactly 0 through 14.
    for (int i = 0; i < 300; ++i) {
        auto tree = TTree::Create(5, 6, -1, random);
        EXPECT_EQ(tree->x, 5);
        EXPECT_EQ(tree->y, 6);
        frames.insert(tree->Frame);
    }
    EXPECT_EQ(*frames.begin(), 0);
    EXPECT_EQ(*frames.rbegin(), 14);
    EXPECT_EQ(frames.size(), 15u);
}

TEST(TTreeTest, MinimapColourIsTheForestGreenForEveryFrameOfTheStrip)
{
    TFastRandom random;
    for (int frame : {0, 8, 15})
        EXPECT_EQ(static_cast<uint32_t>(TTree::Create(0, 0, frame, random)->GetCol()), 0xFF706F4Du);
    // A frame beyond the strip has no colour of its own: the bare "$FF".
    EXPECT_EQ(TTree::Create(0, 0, 16, random)->GetCol(), 0xFF);
}
