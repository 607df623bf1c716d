#pragma once

#include "city/map/TLayer.h"

// Shared by the city map tests and the benchmarks, which drive maps without
// a game.
namespace citymap_test {

// The game's money rule: a price can be paid when money - price >= 0 or the
// price is not positive (a credit).
inline int CanPay(float money, float price)
{
    return money - price >= 0 || price <= 0 ? 1 : 0;
}

// Takes the amount from money when the rule allows it; 1 when it was taken.
inline int Pay(float& money, float amount)
{
    if (!CanPay(money, amount)) return 0;
    money -= amount;
    return 1;
}

// The game's money rule on the map's own money, for maps driven without a
// game.
inline void UseMoneyRule(TLayer& map)
{
    map.setEnoughMoneyToBuyFunc({[](platform::Object* o, float price) {
                                     return CanPay(static_cast<TLayer*>(o)->getMoney(), price);
                                 },
                                 &map});
    map.setExpendMoneyFunc({[](platform::Object* o, float amount) {
                                auto* m = static_cast<TLayer*>(o);
                                float money = m->getMoney();
                                if (!Pay(money, amount)) return 0;
                                m->setMoney(money);
                                return 1;
                            },
                            &map});
}

}  // namespace citymap_test
