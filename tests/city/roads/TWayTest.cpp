/*
 * Checks a way built from road tiles: the route keeps its given order, null entries included,
 * Length counts every entry, and containsRoad matches by pointer until usePath replaces the route.
 */
#include <gtest/gtest.h>

#include <memory>

#include "city/roads/TRoad.h"
#include "city/roads/TWay.h"

namespace {

std::shared_ptr<TRoad> roadAt(int x, int y)
{
    auto road = std::make_shared<TRoad>();
    road->x = x;
    road->y = y;
    return road;
}

}  // namespace

TEST(TWayTest, KeepsTheRouteInOrderAndAnswersMembership)
{
    const auto a = roadAt(1, 1);
    const auto b = roadAt(1, 2);
    const auto other = roadAt(5, 5);
    const auto way = TWay::Create({a, nullptr, b}, nullptr, nullptr);

    ASSERT_EQ(way->road.size(), 3u);
    EXPECT_EQ(way->road[0], a);
    EXPECT_EQ(way->road[2], b);
    EXPECT_EQ(way->Length, 3);
    EXPECT_EQ(way->containsRoad(a.get()), 1);
    EXPECT_EQ(way->containsRoad(b.get()), 1);
    EXPECT_EQ(way->containsRoad(other.get()), 0);
    // The route holds a null entry, yet asking about nullptr still answers 0.
    EXPECT_EQ(way->containsRoad(nullptr), 0);

    // A recalculated route forgets the tiles it no longer passes.
    way->usePath({other});
    EXPECT_EQ(way->Length, 1);
    EXPECT_EQ(way->containsRoad(a.get()), 0);
    EXPECT_EQ(way->containsRoad(other.get()), 1);
}
