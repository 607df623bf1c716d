/*
 * Checks how TLayer switches between its road, build and destroy modes, and which per-mode state
 * fields survive a repeated Begin or an EndMode. It also checks the object-plus-function callback
 * pairs the map calls: choosing a bridge, roads being destroyed and the three money hooks. Build
 * permission is checked as a chain of registered rules that stops at the first refusal, including
 * the built-in influence-mask rule, which needs every footprint tile served. Recorder, Purse and
 * the free Rule functions stand in for the game side and log what they are handed, so the tests
 * can compare call order and arguments.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TInfluenceLayer.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Error.h"
#include "tests/city/MoneyRule.h"

namespace {

// Records the calls it receives, for the callback pairs of the map.
class Recorder : public platform::Object {
public:
    std::vector<std::string> calls;
    std::vector<TLayer::RoadList> roads;
    // Value Hook returns, so a test can make the hook refuse.
    int answer = 1;

    // Static so it fits the callback pair; the object given with the callback is cast back, so it
    // must be a Recorder.
    static int Hook(platform::Object* o)
    {
        auto* self = static_cast<Recorder*>(o);
        self->calls.push_back("hook");
        return self->answer;
    }
    static int Roads(platform::Object* o, const TLayer::RoadList& list)
    {
        auto* self = static_cast<Recorder*>(o);
        self->calls.push_back("roads");
        self->roads.push_back(list);
        return 0;
    }
};

// Build rules log into this list, named by the rule.
std::vector<std::string>* ruleLog = nullptr;
// The rules write into ruleLog, which must point at a live list whenever a rule runs.
int RuleYes(TLayer*, platform::Object*)
{
    ruleLog->push_back("yes");
    return 1;
}
int RuleNo(TLayer*, platform::Object*)
{
    ruleLog->push_back("no");
    return 0;
}
// Returns 2, a nonzero answer other than 1, to show any nonzero result counts as allowed.
int RuleTwo(TLayer*, platform::Object*)
{
    ruleLog->push_back("two");
    return 2;
}

// Builds n new roads whose x is their index 0..n-1.
TLayer::RoadList SomeRoads(int n)
{
    TLayer::RoadList list;
    for (int i = 0; i < n; ++i) {
        list.push_back(std::make_shared<TRoad>());
        list.back()->x = i;
    }
    return list;
}

TEST(TLayerModes, BeginningAModeEndsTheOthersAndStartsAtStateZero)
{
    auto map = std::make_shared<TLayer>();
    auto street = std::make_shared<TStreet>();
    auto plugin = std::make_shared<TPicturePlugin>();
    Recorder r;

    // Preset to 2 so the check below shows BeginRoadMode resets the state to 0.
    map->rm_mode = 2;
    map->BeginRoadMode(street, platform::Callback<int()>(&Recorder::Hook, &r));
    EXPECT_EQ(map->isRoadMode(), 1);
    EXPECT_EQ(map->isBuildMode(), 0);
    EXPECT_EQ(map->isDestroyMode(), 0);
    EXPECT_EQ(map->rm_mode, 0);
    EXPECT_EQ(map->rm_s, street);
    // -1 in the start and end fields means no tile has been chosen yet.
    EXPECT_EQ(map->rm_sx, -1);
    EXPECT_EQ(map->rm_sy, -1);
    EXPECT_EQ(map->rm_x, -1);
    EXPECT_EQ(map->rm_y, -1);
    EXPECT_EQ(map->rm_func.object(), &r);

    map->bm_mode = 1;
    map->BeginBuildMode(plugin);
    EXPECT_EQ(map->isRoadMode(), 0);
    EXPECT_EQ(map->isBuildMode(), 1);
    EXPECT_EQ(map->bm_mode, 0);
    EXPECT_EQ(map->bm_p, plugin);
    // Begun without a callback, the build mode keeps an empty bm_func.
    EXPECT_FALSE(map->bm_func);

    map->dm_mode = 1;
    map->BeginDestroyMode(platform::Callback<int()>(&Recorder::Hook, &r));
    EXPECT_EQ(map->isBuildMode(), 0);
    EXPECT_EQ(map->isDestroyMode(), 1);
    EXPECT_EQ(map->dm_mode, 0);
    EXPECT_TRUE(map->dm_func);

    // Leaving keeps the state fields; only the switches go.
    map->dm_mode = 1;
    // EndMode turns off the switches but keeps dm_mode, bm_p and rm_s as they were.
    map->EndMode();
    EXPECT_EQ(map->isRoadMode() + map->isBuildMode() + map->isDestroyMode(), 0);
    EXPECT_EQ(map->dm_mode, 1);
    EXPECT_EQ(map->bm_p, plugin);
    EXPECT_EQ(map->rm_s, street);
}

TEST(TLayerModes, RepeatedBeginsForTheModeThatIsOnChangeNothing)
{
    auto map = std::make_shared<TLayer>();
    auto street = std::make_shared<TStreet>();
    auto other = std::make_shared<TStreet>();
    auto plugin = std::make_shared<TPicturePlugin>();
    auto plugin2 = std::make_shared<TPicturePlugin>();
    Recorder r;

    // A drag in progress survives the build panel's call every frame.
    map->BeginRoadMode(street);
    map->rm_mode = 1;
    map->rm_sx = 4;
    map->rm_sy = 5;
    // Same street while the mode is on: state is kept and even the new callback is ignored, so
    // rm_func stays empty.
    map->BeginRoadMode(street, platform::Callback<int()>(&Recorder::Hook, &r));
    EXPECT_EQ(map->rm_mode, 1);
    EXPECT_EQ(map->rm_sx, 4);
    EXPECT_FALSE(map->rm_func);
    // Another street starts over.
    map->BeginRoadMode(other);
    EXPECT_EQ(map->rm_mode, 0);
    EXPECT_EQ(map->rm_sx, -1);
    EXPECT_EQ(map->rm_s, other);

    // A pending building survives the same plugin, not another one.
    map->BeginBuildMode(plugin);
    map->bm_mode = 1;
    map->BeginBuildMode(plugin);
    EXPECT_EQ(map->bm_mode, 1);
    map->BeginBuildMode(plugin2);
    EXPECT_EQ(map->bm_mode, 0);
    EXPECT_EQ(map->bm_p, plugin2);

    map->BeginDestroyMode();
    map->dm_mode = 1;
    // Same rule for destroy mode: the repeated Begin keeps dm_mode and drops the offered callback.
    map->BeginDestroyMode(platform::Callback<int()>(&Recorder::Hook, &r));
    EXPECT_EQ(map->dm_mode, 1);
    EXPECT_FALSE(map->dm_func);

    // After leaving, the same street starts at state 0 again.
    map->BeginRoadMode(street);
    map->rm_mode = 2;
    map->EndMode();
    // After EndMode, the same street is a fresh start again.
    map->BeginRoadMode(street);
    EXPECT_EQ(map->rm_mode, 0);
}

TEST(TLayerModes, DestroySizeStaysWithinOneToEight)
{
    auto map = std::make_shared<TLayer>();
    // Pairs of {requested, stored}: anything below 1 becomes 1, anything above 8 becomes 8.
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {1000, 8}};
    for (const auto& c : cases) {
        // The setter returns 0 even when it clamps.
        EXPECT_EQ(map->setDestroySize(c[0]), 0);
        EXPECT_EQ(map->getDestroySize(), c[1]) << c[0];
    }
    map->setDestroySize(8);
    // At 8, growing stays at 8; at 1, shrinking stays at 1.
    EXPECT_EQ(map->biggerDestroySize(), 8);
    EXPECT_EQ(map->smallerDestroySize(), 7);
    map->setDestroySize(1);
    EXPECT_EQ(map->smallerDestroySize(), 1);
    EXPECT_EQ(map->biggerDestroySize(), 2);
    // The size survives mode changes.
    map->BeginDestroyMode();
    map->EndMode();
    map->BeginDestroyMode();
    // The 2 left by biggerDestroySize survives an EndMode and two BeginDestroyMode calls.
    EXPECT_EQ(map->getDestroySize(), 2);
}

TEST(TLayerModes, ChooseBridgeCallbackIsOptional)
{
    auto map = std::make_shared<TLayer>();
    // With no callback set, the call is skipped and 0 is returned.
    EXPECT_EQ(map->_callChooseBridgeFunc(SomeRoads(2)), 0);  // unset: skipped
    Recorder r;
    EXPECT_EQ(map->setChooseBridgeFunc({&Recorder::Roads, &r}), 0);
    const auto roads = SomeRoads(3);
    map->_callChooseBridgeFunc(roads);
    ASSERT_EQ(r.roads.size(), 1u);
    EXPECT_EQ(r.roads[0], roads);
    // A second setter replaces the pair.
    Recorder r2;
    // The new pair replaces the old one, so only r2 sees the second call.
    map->setChooseBridgeFunc({&Recorder::Roads, &r2});
    map->_callChooseBridgeFunc(roads);
    EXPECT_EQ(r.roads.size(), 1u);
    EXPECT_EQ(r2.roads.size(), 1u);
}

// Registers another callback while being called.
class Registrar : public platform::Object {
public:
    TLayer* map = nullptr;
    Recorder late;
    int calls = 0;
    // Adds another Recorder callback while the map is dispatching.
    static int Roads(platform::Object* o, const TLayer::RoadList&)
    {
        auto* self = static_cast<Registrar*>(o);
        ++self->calls;
        self->map->AddOnRoadDestroyedFunc({&Recorder::Roads, &self->late});
        return 0;
    }
};

TEST(TLayerModes, RoadDestroyedCallbacksRunInRegistrationOrder)
{
    auto map = std::make_shared<TLayer>();
    map->_callOnRoadDestroyed(SomeRoads(1));  // nothing registered: nothing happens
    std::vector<std::string> order;
    struct Named : platform::Object {
        std::string name;
        std::vector<std::string>* order = nullptr;
        TLayer::RoadList seen;
        static int F(platform::Object* o, const TLayer::RoadList& list)
        {
            auto* self = static_cast<Named*>(o);
            self->order->push_back(self->name);
            self->seen = list;
            return 0;
        }
    } a, b;
    a.name = "a";
    b.name = "b";
    a.order = b.order = &order;
    // b is registered before a, so the order "b", "a" follows registration, not names.
    map->AddOnRoadDestroyedFunc({&Named::F, &b});
    map->AddOnRoadDestroyedFunc({&Named::F, &a});

    // An empty list calls no callback at all.
    map->_callOnRoadDestroyed({});
    EXPECT_TRUE(order.empty());

    const auto roads = SomeRoads(4);
    EXPECT_EQ(map->_callOnRoadDestroyed(roads), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a.seen, roads);
    EXPECT_EQ(b.seen, roads);

    // A callback that registers another one while called does not disturb the call.
    Registrar reg;
    reg.map = map.get();
    map->AddOnRoadDestroyedFunc({&Registrar::Roads, &reg});
    // The callback registered during this dispatch does not run in it.
    map->_callOnRoadDestroyed(roads);
    EXPECT_EQ(reg.calls, 1);
    EXPECT_TRUE(reg.late.roads.empty());
    // Here reg registers late a second time, yet late holds one list, so only the registration
    // from the earlier dispatch ran.
    map->_callOnRoadDestroyed(roads);
    EXPECT_EQ(reg.late.roads.size(), 1u);
}

TEST(TLayerModes, BuildRulesAllUntilTheFirstRefusal)
{
    auto map = std::make_shared<TLayer>();
    std::vector<std::string> log;
    ruleLog = &log;
    platform::Object thing;
    // With no rules registered, everything is allowed.
    EXPECT_EQ(map->_allowedToBuild(&thing), 1);  // no rules: everything goes

    map->regAllowToBuildFunction(&RuleYes);
    map->regAllowToBuildFunction(&RuleTwo);
    // Both rules ran and passed; the 2 from RuleTwo comes out as 1.
    EXPECT_EQ(map->_allowedToBuild(&thing), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "two"}));

    log.clear();
    map->regAllowToBuildFunction(&RuleNo);
    map->regAllowToBuildFunction(&RuleYes);
    // RuleNo refuses, so the RuleYes registered after it never runs and the log ends with "no".
    EXPECT_EQ(map->_allowedToBuild(&thing), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "two", "no"}));
    ruleLog = nullptr;
}

// A map with an influence layer and a plugin of a w x h footprint needing 40 water.
struct NeedsMap {
    std::shared_ptr<TLayer> map = std::make_shared<TLayer>();
    std::shared_ptr<TPicturePlugin> plugin = std::make_shared<TPicturePlugin>();

    NeedsMap(int w, int h)
    {
        // A 10 x 10 map, so valid coordinates are 0..9.
        map->Width = 10;
        map->Height = 10;
        map->InfluenceLayer = TInfluenceLayer::_create(map.get());
        // Only the first entry carries the footprint under test; the others are 1.
        plugin->SizeX = {w, 1, 1, 1};
        plugin->SizeY = {h, 1, 1, 1};
        InfluenceBytes needs{};
        // Only water is needed; every other influence need stays 0.
        needs[TInfluenceLayer::infWater] = 40;
        plugin->influenceMask = TInfluenceMask::CreateFromValues(needs, 1);
    }
    void Water(int x, int y, int value)
    {
        map->InfluenceLayer->_setValue(x, y, TInfluenceLayer::infWater, value);
    }
};

TEST(TLayerModes, InfluenceRuleWantsEveryFootprintTileServed)
{
    NeedsMap m(3, 2);
    // Water 40 on x 2..4, y 6..7: exactly the 3 x 2 footprint placed at (2, 6).
    for (int x = 2; x < 5; ++x)
        for (int y = 6; y < 8; ++y) m.Water(x, y, 40);
    EXPECT_EQ(m.map->_isInfMaskAllowingToBuild(*m.plugin, 2, 6), 1);
    EXPECT_EQ(m.map->_isInfMaskAllowingToBuild(*m.plugin, 1, 6), 0);  // column 1 unserved
    EXPECT_EQ(m.map->_isInfMaskAllowingToBuild(*m.plugin, 2, 5), 0);  // row 5 unserved
    // 39 is one short of the need of 40.
    m.Water(4, 7, 39);
    EXPECT_EQ(m.map->_isInfMaskAllowingToBuild(*m.plugin, 2, 6), 0);  // the last tile checked

    // Off the map no need is met.
    NeedsMap edge(2, 2);
    for (int x = 8; x < 10; ++x)
        for (int y = 8; y < 10; ++y) edge.Water(x, y, 90);
    // A 2 x 2 footprint at (8, 8) covers 8..9 and stays on the map.
    EXPECT_EQ(edge.map->_isInfMaskAllowingToBuild(*edge.plugin, 8, 8), 1);
    // At (9, 9) the footprint reaches x and y = 10, past the map.
    EXPECT_EQ(edge.map->_isInfMaskAllowingToBuild(*edge.plugin, 9, 9), 0);
}

TEST(TLayerModes, BuiltInRuleChecksPicturePluginsAtTheBuildPosition)
{
    NeedsMap m(1, 1);
    // regSomeFuncs registers exactly one rule, the built-in one.
    m.map->regSomeFuncs();
    ASSERT_EQ(m.map->allowToBuildFuncs.size(), 1u);
    m.Water(3, 4, 50);
    // The built-in rule reads the build position from bm_x and bm_y, not from an argument.
    m.map->bm_x = 3;
    m.map->bm_y = 4;
    EXPECT_EQ(m.map->_allowedToBuild(m.plugin.get()), 1);
    m.map->bm_x = 4;
    EXPECT_EQ(m.map->_allowedToBuild(m.plugin.get()), 0);
    // Anything that is not a picture plugin passes the rule.
    auto street = std::make_shared<TStreet>();
    EXPECT_EQ(m.map->_allowedToBuild(street.get()), 1);
    // A null object passes the built-in rule too.
    EXPECT_EQ(TLayer::_ableToBuildBuilding(m.map.get(), nullptr), 1);
}

}  // namespace

namespace {

// The game's side of the money for a bare map: the rule of the game, on the
// map's own amount.
class Purse : public platform::Object {
public:
    TLayer* map = nullptr;
    std::vector<std::string> log;
    // Logs the price cut to an int and answers from the map's own amount.
    static int Enough(platform::Object* o, float price)
    {
        auto* self = static_cast<Purse*>(o);
        self->log.push_back("enough " + std::to_string(static_cast<int>(price)));
        return citymap_test::CanPay(self->map->getMoney(), price);
    }
    static int Expend(platform::Object* o, float amount)
    {
        auto* self = static_cast<Purse*>(o);
        self->log.push_back("expend " + std::to_string(static_cast<int>(amount)));
        float money = self->map->getMoney();
        // Pays from a copy and writes it back only on success, so a refused payment leaves the
        // map's money unchanged.
        if (!citymap_test::Pay(money, amount)) return 0;
        self->map->setMoney(money);
        return 1;
    }
    // The thing comes first, then the amount, and the purse arrives as the last argument.
    static int Show(platform::Object* thing, float amount, platform::Object* o)
    {
        auto* self = static_cast<Purse*>(o);
        self->log.push_back("show " + std::to_string(static_cast<int>(amount)) +
                            (thing == self ? " over me" : " over something"));
        return 0;
    }
};

TEST(TLayerModes, MoneyGoesThroughTheGamesCallbacks)
{
    auto map = std::make_shared<TLayer>();
    Purse purse;
    purse.map = map.get();
    // The two money callbacks must be set before they are needed.
    EXPECT_THROW(map->enoughMoneyToBuy(1), platform::RuntimeError);
    EXPECT_THROW(map->expendMoney(1), platform::RuntimeError);
    // Unlike those two, the show-money callback is optional: unset, it is skipped and 0 is
    // returned.
    EXPECT_EQ(map->_callShowMoneyFunc(&purse, 5), 0);  // unset: skipped
    EXPECT_TRUE(purse.log.empty());

    EXPECT_EQ(map->setEnoughMoneyToBuyFunc({&Purse::Enough, &purse}), 0);
    EXPECT_EQ(map->setExpendMoneyFunc({&Purse::Expend, &purse}), 0);
    EXPECT_EQ(map->setShowMoneyFunc(&Purse::Show, &purse), 0);
    EXPECT_EQ(map->setMoney(100), 0);
    struct Case {
        float amount;
        int enough, taken;
        float after;
    };
    // Starting from 100: 60 leaves 40; 41 is refused; 40 leaves 0; 0 is allowed at 0; -25 adds,
    // giving 25; 30 is more than 25 and is refused.
    const Case cases[] = {
        {60, 1, 1, 40}, {41, 0, 0, 40},  {40, 1, 1, 0},
        {0, 1, 1, 0},   {-25, 1, 1, 25}, {30, 0, 0, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->enoughMoneyToBuy(c.amount), c.enough) << c.amount;
        EXPECT_EQ(map->expendMoney(c.amount), c.taken) << c.amount;
        EXPECT_FLOAT_EQ(map->getMoney(), c.after) << c.amount;
    }
    // The show-money callback gets the thing and the amount, its own object last.
    platform::Object other;
    map->_callShowMoneyFunc(&purse, -120);
    map->_callShowMoneyFunc(&other, 7);
    // The second-to-last entry comes from the first of the two show calls.
    EXPECT_EQ(purse.log[purse.log.size() - 2], "show -120 over me");
    EXPECT_EQ(purse.log.back(), "show 7 over something");
}

}  // namespace
