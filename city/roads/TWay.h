#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/Object.h"

class TRoad;
class TBuilding;

// A route of road tiles between two buildings, kept for a commuting resident.
class TWay : public platform::Object {
public:
    std::set<const TRoad*> map;                // the route's tiles, for lookups
    std::vector<std::shared_ptr<TRoad>> road;  // the tiles in route order
    std::weak_ptr<TBuilding> Start;            // not owning: a way never keeps a building alive
    std::weak_ptr<TBuilding> target;
    int Length = 0;

    static std::shared_ptr<TWay> Create(const std::vector<std::shared_ptr<TRoad>>& tiles,
                                        const std::shared_ptr<TBuilding>& start,
                                        const std::shared_ptr<TBuilding>& target);
    // Replaces the route; empty entries are kept in the list but not in the set.
    void usePath(const std::vector<std::shared_ptr<TRoad>>& tiles);
    int containsRoad(const TRoad* tile) const;
};

using TWayPtr = std::shared_ptr<TWay>;
