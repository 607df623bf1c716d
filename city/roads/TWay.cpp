/*
 * Holds a route as an ordered tile list plus a pointer set for membership tests. Create keeps only
 * weak references to both buildings, and usePath rebuilds both containers on each call.
 */
#include "city/roads/TWay.h"

#include "city/roads/TRoad.h"

std::shared_ptr<TWay> TWay::Create(const std::vector<std::shared_ptr<TRoad>>& tiles,
                                   const std::shared_ptr<TBuilding>& start,
                                   const std::shared_ptr<TBuilding>& target)
{
    auto way = std::make_shared<TWay>();
    way->Start = start;
    way->target = target;
    way->usePath(tiles);
    return way;
}

void TWay::usePath(const std::vector<std::shared_ptr<TRoad>>& tiles)
{
    road = tiles;
    map.clear();
    for (const auto& tile : tiles) {
        if (tile) map.insert(tile.get());
    }
    // Length counts every entry, null tiles included.
    Length = static_cast<int>(tiles.size());
}

int TWay::containsRoad(const TRoad* tile) const
{
    return map.count(tile) ? 1 : 0;
}
