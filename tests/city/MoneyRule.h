#pragma once

#include <utility>
#include <vector>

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

// A game's purse for a map driven without a game: the money rule on money of
// its own, the sum of every change it made, and each amount the map floated
// over a thing. With a map to follow, the map's own money is kept equal to
// the purse, as the game keeps it.
struct MoneyLedger : platform::Object {
    float money = 0;
    double changes = 0;  // the sum of all changes: credits add, payments take
    std::vector<std::pair<platform::Object*, float>> shown;
    TLayer* follower = nullptr;

    explicit MoneyLedger(float start = 0) : money(start) {}

    // Routes the map's questions and payments through this purse.
    void TakeMoneyFor(TLayer& map)
    {
        map.setEnoughMoneyToBuyFunc({[](platform::Object* o, float price) {
                                         return CanPay(static_cast<MoneyLedger*>(o)->money, price);
                                     },
                                     this});
        map.setExpendMoneyFunc({[](platform::Object* o, float amount) {
                                    auto* l = static_cast<MoneyLedger*>(o);
                                    if (!Pay(l->money, amount)) return 0;
                                    l->changes -= amount;
                                    if (l->follower) l->follower->setMoney(l->money);
                                    return 1;
                                },
                                this});
    }

    // Keeps each amount the map shows over a thing.
    void WatchShownMoney(TLayer& map)
    {
        map.setShowMoneyFunc(
            [](platform::Object* thing, float amount, platform::Object* o) {
                static_cast<MoneyLedger*>(o)->shown.emplace_back(thing, amount);
                return 0;
            },
            this);
    }
};

}  // namespace citymap_test
