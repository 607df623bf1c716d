#pragma once

#include "city/map/TLayer.h"

// Shared by the city map tests and the benchmarks, which drive maps without
// a game.
namespace citymap_test {

// The game's money rule on the map's own money, for maps driven without a
// game: a price can be paid when money - price >= 0 or price <= 0, and an
// expense is taken under the same condition.
inline void UseMoneyRule(TLayer& map)
{
    map.setEnoughMoneyToBuyFunc({[](platform::Object* o, float price) {
                                     const auto* m = static_cast<TLayer*>(o);
                                     return m->getMoney() - price >= 0 || price <= 0 ? 1 : 0;
                                 },
                                 &map});
    map.setExpendMoneyFunc({[](platform::Object* o, float amount) {
                                auto* m = static_cast<TLayer*>(o);
                                if (m->getMoney() - amount < 0 && amount > 0) return 0;
                                m->setMoney(m->getMoney() - amount);
                                return 1;
                            },
                            &map});
}

}  // namespace citymap_test
