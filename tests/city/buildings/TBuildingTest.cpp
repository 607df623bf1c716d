/*
 * Tests buildings on a city map. They cover placement into the layer's tiles, construction over
 * daily updates, the resident target that follows satisfaction, the job search over road routes,
 * and what demolition, moving or road removal does to residents, jobs and road use. Fixture
 * helpers place a building (Place) or place it already finished (Finished), lay roads and move
 * residents in. The pool records free residents and homes asking for residents, and each road
 * tile's useLevel counts the commutes that cross it, so most tests read these three to see the
 * effect of one call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "city/map/TCheat.h"
#include "tests/city/BuildingFixture.h"

using building_test::CityFixture;
using building_test::Home;
using building_test::Shop;

namespace {

using BuildingFixture = CityFixture;

}  // namespace

TEST_F(BuildingFixture, CreateFillsFootprintAndTargets)
{
    auto p = Home(8, 2, 2, 3);
    const auto b = Place(p, 10, 10);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name, p->Name);
    EXPECT_FLOAT_EQ(b->mx, 11.25f);
    EXPECT_FLOAT_EQ(b->my, 11.25f);
    EXPECT_EQ(b->places.size(), 5u);
    EXPECT_EQ(b->maxHabitans, 8);
    EXPECT_EQ(b->maxWorkers, 0);
    EXPECT_EQ(b->inBuildMode, 1);
    // -1 marks construction not yet started; the first daily update sets the day.
    EXPECT_EQ(b->buildStartDay, -1);
    // updatePart is the time of day at which the building takes its daily update.
    EXPECT_GE(b->updatePart, 0.0f);
    EXPECT_LE(b->updatePart, 1.0f);
    EXPECT_EQ(Place(Shop(6), 2, 2)->maxWorkers, 6);
    // Every footprint tile resolves to the building; only the corner holds it.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(layer->_GetTile(10 + i, 10 + j, 1), b) << i << "," << j;
            // A level 1 lookup returns the building on every footprint tile; level 0 returns it
            // only at the corner it is stored under.
            EXPECT_EQ(layer->_GetTile(10 + i, 10 + j, 0) == b, i == 0 && j == 0);
        }
    EXPECT_EQ(layer->_GetCol(11, 12), static_cast<int>(0xFF26FF30u));
    // At (9, 9) the 2 x 3 footprint would overlap the placed one on x 10..11, y 10..12; at (12,
    // 10) it starts just right of it.
    EXPECT_EQ(layer->_PicturePluginIsFree(*p, 9, 9, 0), 0);
    EXPECT_EQ(layer->_PicturePluginIsFree(*p, 12, 10, 0), 1);
}

TEST_F(BuildingFixture, ResidentTargetFollowsSatisfaction)
{
    const struct {
        float satisfaction;
        int target;
    } cases[] = {{0.75f, 4}, {0.5f, 0}, {0.9f, 6}, {1.0f, 8}, {0.2f, 0}};
    for (const auto& c : cases) {
        const auto home = Finished(Home(8), 4, 4);
        home->satisfactionAverage = c.satisfaction;
        // Cleared so that the count below shows only this update's request.
        pool->availableHomes.clear();
        home->UpdateHabitants();
        EXPECT_EQ(home->maxHabitans, c.target) << c.satisfaction;
        // A home short of residents asks the pool for one more, once a day.
        EXPECT_EQ(pool->availableHomes.size(), c.target > 0 ? 1u : 0u) << c.satisfaction;
        // Removed so the next case's home can take the same tiles.
        layer->_delBuild(home);
    }
}

TEST_F(BuildingFixture, TooManyResidentsLeaveOneADayWithTheirJobs)
{
    RoadRow(5, 0, 20);
    const auto home = Finished(Home(8), 4, 4);
    const auto shop = Finished(Shop(8), 10, 4);
    for (int i = 0; i < 5; ++i) MoveIn(home);
    home->satisfactionAverage = 1;
    // With satisfaction 1 the target is 8, so nobody leaves and each of the five residents takes
    // one of the shop's eight jobs.
    home->UpdateHabitants();  // all five find jobs
    ASSERT_EQ(shop->workers.size(), 5u);
    // The road tile between home and shop carries one unit of use per commuter.
    const int roadUse = map->RoadLayer->arr[7][5]->useLevel;
    EXPECT_EQ(roadUse, 5);

    // A target of 4 under 5 residents: one leaves, and its job and its road use go with it.
    home->satisfactionAverage = 0.75f;  // target 4
    home->UpdateHabitants();
    EXPECT_EQ(home->habitants.size(), 4u);
    EXPECT_EQ(shop->workers.size(), 4u);
    EXPECT_EQ(map->RoadLayer->arr[7][5]->useLevel, 4);
    // The resident who left waits in the pool without a job.
    ASSERT_EQ(pool->countAvailableHabitants(), 1);
    const auto left = pool->poolHabitant[0];
    EXPECT_FALSE(left->job);
    EXPECT_EQ(pool->countActiveHabitants(), 4);

    // The home is now at its target, so nobody more leaves.
    home->UpdateHabitants();
    EXPECT_EQ(home->habitants.size(), 4u);

    // With a target of 0 the home keeps everybody and asks for nobody.
    home->satisfactionAverage = 0.5f;
    pool->availableHomes.clear();
    home->UpdateHabitants();
    EXPECT_EQ(home->habitants.size(), 4u);
    EXPECT_TRUE(pool->availableHomes.empty());
}

TEST_F(BuildingFixture, ConstructionTakesItsTimeInDailyUpdates)
{
    Road(3, 5);
    const auto b = Place(Home(), 4, 5);
    // With updatePart 0.5 and a frame time of 0.6, the building is due on every day below.
    b->updatePart = 0.5f;
    // Day 1 starts construction with no progress; each later day adds 1/30, so day 30 still builds
    // and day 31 finishes.
    layer->UpdateBuildings(1, 0.6f);
    EXPECT_EQ(b->buildStartDay, 1);
    EXPECT_FLOAT_EQ(b->buildingProgress, 0.0f);
    layer->UpdateBuildings(2, 0.6f);
    EXPECT_FLOAT_EQ(b->buildingProgress, 1.0f / 30.0f);
    for (int day = 3; day <= 30; ++day) layer->UpdateBuildings(day, 0.6f);
    EXPECT_EQ(b->inBuildMode, 1);
    layer->UpdateBuildings(31, 0.6f);
    EXPECT_EQ(b->inBuildMode, 0);
    EXPECT_FLOAT_EQ(b->buildingProgress, 1.0f);
    EXPECT_FLOAT_EQ(b->satisfactionAverage, 1.0f);  // computed as construction ends
}

TEST_F(BuildingFixture, ZeroConstructionTimeAndTheCheatFinishAtTheFirstUpdate)
{
    auto quick = Home();
    // The finite check covers a progress worked out with a construction time of 0.
    quick->constructionTime = 0;
    const auto a = Place(quick, 4, 4);
    a->Update(3);
    EXPECT_EQ(a->inBuildMode, 0);
    EXPECT_TRUE(std::isfinite(a->buildingProgress));

    const auto b = Place(Home(), 6, 4);
    // The cheat finishes a normal home at its first update as well.
    map->cheat->immediatelyBuild = 1;
    b->Update(3);
    EXPECT_EQ(b->inBuildMode, 0);
}

TEST_F(BuildingFixture, DailyUpdateAtItsOwnTimeOfDayOrAtOnceAfterAGap)
{
    const auto b = Place(Home(), 4, 4);
    b->updatePart = 0.7f;
    // On its placement day the building takes no update.
    layer->UpdateBuildings(0, 0.9f);  // placed on day 0: nothing that day
    EXPECT_EQ(b->buildStartDay, -1);
    layer->UpdateBuildings(1, 0.5f);
    EXPECT_EQ(b->buildStartDay, -1);
    // It is due once the frame's time of day passes its updatePart of 0.7.
    layer->UpdateBuildings(1, 0.71f);
    EXPECT_EQ(b->buildStartDay, 1);
    EXPECT_EQ(b->lastUpdateDay, 1);
    // A second frame the same day runs nothing.
    layer->UpdateBuildings(1, 0.95f);  // once a day only
    layer->UpdateBuildings(2, 0.1f);
    EXPECT_EQ(b->lastUpdateDay, 1);
    // After a gap the update runs in the first frame, whatever the time; progress counts the days
    // since start, 4 - 1 = 3, so 3/30.
    layer->UpdateBuildings(4, 0.1f);  // two days skipped: at once
    EXPECT_EQ(b->lastUpdateDay, 4);
    EXPECT_FLOAT_EQ(b->buildingProgress, 3.0f / 30.0f);

    // Placed on day 2 or later, the first update comes in the next frame.
    const auto late = Place(Home(), 8, 4);
    late->updatePart = 0.99f;
    // Time 0.0 is below updatePart 0.99, yet the first update comes in this frame.
    layer->UpdateBuildings(9, 0.0f);
    EXPECT_EQ(late->buildStartDay, 9);
}

TEST_F(BuildingFixture, RoadCheckDecidesWhetherABuildingWorks)
{
    const auto b = Finished(Home(), 4, 4);
    // With no road beside the footprint the building has no road and is flagged as needing one; a
    // road at (5, 4) next to it clears both.
    layer->_CheckBuildingForRoad(*b);
    EXPECT_EQ(b->haveroad, 0);
    EXPECT_EQ(b->noneededroad, 1);
    Road(5, 4);
    layer->_CheckBuildingForRoad(*b);
    EXPECT_EQ(b->haveroad, 1);
    EXPECT_EQ(b->noneededroad, 0);

    auto park = building_test::BuildingPlugin("publicpark", 1, 1, 0);
    // A kind that needs no road is never flagged.
    park->noroadneeded = 1;
    const auto p = Finished(park, 12, 12);
    layer->_CheckBuildingForRoad(*p);
    EXPECT_EQ(p->noneededroad, 0);
}

TEST_F(BuildingFixture, JobCandidatesNearestFirstOfTheLevelWithFreeJobs)
{
    // Candidate corners at distances 3, 3 and 2 from the home at (10, 10).
    const auto farA = Finished(Shop(), 13, 10);
    const auto farB = Finished(Shop(), 10, 7);
    const auto nearC = Finished(Shop(), 12, 10);
    const auto otherLevel = Finished(Shop(4, 2), 11, 10);
    const auto full = Finished(Shop(1), 10, 11);
    // One job and one worker: no free job left.
    full->workers.push_back(std::make_shared<THabitant>());
    const auto building = Place(Shop(), 9, 10);  // under construction
    const auto noRoad = Finished(Shop(), 10, 9);
    noRoad->noneededroad = 1;
    const auto far = Finished(Shop(), 10, 23);
    // far lies 13 tiles from the home, outside the radius of 12.
    map->RoadLayer->way_radius = 12;

    // Level 1 with free jobs, nearest first, with equal distances in placement order (farA before
    // farB); the shops of the other level, the full one, the unfinished one, the roadless one and
    // the far one are left out.
    const auto found = layer->_getPossibleWorkBuildings(10, 10, 1);
    EXPECT_EQ(found, (std::vector<std::shared_ptr<TBuilding>>{nearC, farA, farB}));
    // Level -1 accepts any level, so the other-level shop at distance 1 leads the four.
    const auto any = layer->_getPossibleWorkBuildings(10, 10, -1);
    EXPECT_EQ(any.front(), otherLevel);
    EXPECT_EQ(any.size(), 4u);

    std::vector<std::shared_ptr<TPosBuilding>> list;
    for (const float d : {3.0f, 3.0f, 2.0f, 5.0f, 3.0f})
        TPosBuilding::AddSortedToList(TPosBuilding::Create(nullptr, d), list);
    std::vector<float> order;
    for (const auto& e : list) order.push_back(e->dis);
    EXPECT_EQ(order, (std::vector<float>{2, 3, 3, 3, 5}));
}

TEST_F(BuildingFixture, JobSearchTakesTheNearestCandidateWithARoute)
{
    // The nearest shop has no road link to the home; the next one has.
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    const auto unreachable = Finished(Shop(), 4, 8);
    Road(4, 9);
    const auto reachable = Finished(Shop(), 10, 4);
    const auto h = MoveIn(home);
    home->UpdateHabitants();
    ASSERT_TRUE(h->job);
    // The nearest shop has no route, so it is passed over for the next candidate.
    EXPECT_EQ(h->job->building.lock(), reachable);
    EXPECT_TRUE(unreachable->workers.empty());
    EXPECT_EQ(reachable->workers, (std::vector<std::shared_ptr<THabitant>>{h}));
    EXPECT_FALSE(home->cJob);
    ASSERT_TRUE(h->job->way);
    // Each road on the commute carries this one commuter.
    for (const auto& road : h->job->way->road) EXPECT_EQ(road->useLevel, 1);
    // One resident with a job gives 1; one worker in the shop gives fullness 0.25; this employed
    // resident pays 0.8 in tax.
    EXPECT_FLOAT_EQ(home->getJobPercentage(), 1.0f);
    EXPECT_FLOAT_EQ(reachable->getPeopleFullness(), 0.25f);
    EXPECT_NEAR(home->calcTaxMoney(), 0.8f, 1e-6);
}

// The residents of one home look for work in one daily step: each route is
// searched once for all of them, so every resident's commute must still be
// the route to its own work building, and those left over stay unemployed.
TEST_F(BuildingFixture, ResidentsOfAHomeFindJobsInTurnWithTheirOwnRoutes)
{
    RoadRow(5, 0, 16);
    const auto home = Finished(Home(), 4, 4);
    const auto unreachable = Finished(Shop(2), 4, 8);
    Road(4, 9);
    const auto nearer = Finished(Shop(2), 8, 4);
    const auto farther = Finished(Shop(2), 14, 4);
    std::vector<std::shared_ptr<THabitant>> residents;
    for (int i = 0; i < 6; ++i) residents.push_back(MoveIn(home));
    // Each shop has two jobs: two residents go to each reachable shop, none to the unreachable
    // one, and two stay unemployed.
    home->UpdateHabitants();

    // Searches the route anew to compare with each resident's stored commute.
    const auto routeTo = [&](const std::shared_ptr<TBuilding>& work) {
        std::vector<std::pair<int, int>> tiles;
        for (const auto& road : map->RoadLayer->_findWay(*home, *work))
            tiles.emplace_back(road->x, road->y);
        return tiles;
    };
    std::map<const TBuilding*, int> employed;
    int unemployed = 0;
    for (const auto& h : residents) {
        if (!h->job) {
            ++unemployed;
            continue;
        }
        const auto work = h->job->building.lock();
        ASSERT_TRUE(work);
        employed[work.get()] += 1;
        std::vector<std::pair<int, int>> tiles;
        for (const auto& road : h->job->way->road) tiles.emplace_back(road->x, road->y);
        EXPECT_EQ(tiles, routeTo(work));
        EXPECT_FALSE(tiles.empty());
    }
    EXPECT_EQ(employed[nearer.get()], 2);
    EXPECT_EQ(employed[farther.get()], 2);
    EXPECT_EQ(employed[unreachable.get()], 0);
    EXPECT_EQ(unemployed, 2);
    // All four commutes leave along the road in front of the home.
    EXPECT_EQ(map->RoadLayer->arr[5][5]->useLevel, 4);
}

TEST_F(BuildingFixture, DemolishedHomeSendsItsResidentsBackWithJobsReleased)
{
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    const auto shop = Finished(Shop(), 10, 4);
    for (int i = 0; i < 3; ++i) MoveIn(home);
    home->UpdateHabitants();
    ASSERT_EQ(shop->workers.size(), 3u);

    // Clearing the home's corner tile removes it and returns its three residents to the pool
    // without jobs and with zero road use.
    layer->_Clear(4, 4);
    EXPECT_EQ(home->IsValid(), 0);
    EXPECT_TRUE(home->habitants.empty());
    EXPECT_TRUE(shop->workers.empty());
    EXPECT_EQ(pool->countActiveHabitants(), 0);
    EXPECT_EQ(pool->countAvailableHabitants(), 3);
    for (const auto& h : pool->poolHabitant) EXPECT_FALSE(h->job);
    for (const auto& road : map->RoadLayer->arrRoad) EXPECT_EQ(road->useLevel, 0);
    EXPECT_FALSE(layer->_GetTile(4, 4, 1));
    EXPECT_TRUE(std::find(layer->arrBuilding.begin(), layer->arrBuilding.end(), home) ==
                layer->arrBuilding.end());
}

TEST_F(BuildingFixture, DemolishedWorkplaceSendsItsWorkersBackToThePool)
{
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    auto big = Shop(4, 1, 2, 2);
    const auto shop = Finished(big, 10, 3);
    for (int i = 0; i < 2; ++i) MoveIn(home);
    home->UpdateHabitants();
    ASSERT_EQ(shop->workers.size(), 2u);

    // The destroy mode hands a building over once per footprint tile.
    for (int i = 0; i < 4; ++i) layer->_delBuild(shop);
    // After four hand-overs the two workers are in the pool once each, and none of the footprint
    // tiles holds the building any more.
    EXPECT_TRUE(home->habitants.empty());
    EXPECT_EQ(pool->countActiveHabitants(), 0);
    EXPECT_EQ(pool->countAvailableHabitants(), 2);
    for (const auto& h : pool->poolHabitant) EXPECT_FALSE(h->job);
    for (const auto& road : map->RoadLayer->arrRoad) EXPECT_EQ(road->useLevel, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_FALSE(layer->_GetTile(10 + i, 3 + j, 1));
}

TEST_F(BuildingFixture, RemovedRoadSendsItsCommutersBack)
{
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    const auto shop = Finished(Shop(), 10, 4);
    const auto h = MoveIn(home);
    home->UpdateHabitants();
    ASSERT_TRUE(h->job);
    // A road tile on the commute; removing a tile off the route leaves the job in place.
    const auto cut = h->job->way->road[2];
    layer->_callRoadDeleted(map->RoadLayer->arr[0][5]);  // not on the route
    EXPECT_TRUE(h->job);
    layer->_callRoadDeleted(cut);
    EXPECT_FALSE(h->job);
    EXPECT_TRUE(home->habitants.empty());
    EXPECT_TRUE(shop->workers.empty());
    EXPECT_EQ(pool->countAvailableHabitants(), 1);
}

TEST_F(BuildingFixture, MovingHomeReleasesTheOldJob)
{
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    const auto other = Finished(Home(), 6, 4);
    const auto shop = Finished(Shop(), 10, 4);
    // The hour at move-in becomes movedToTownHour; the hour at the second move becomes
    // lastMoveHour.
    map->hour = 10;
    const auto h = MoveIn(home);
    home->UpdateHabitants();
    ASSERT_TRUE(h->job);
    map->hour = 50;
    // Registering with another home moves the resident, drops its job and road use, and keeps the
    // hour it came to town.
    other->poolCallbackFuncRegHabitant(h);
    EXPECT_FALSE(h->job);
    EXPECT_EQ(h->home.lock(), other);
    EXPECT_TRUE(home->habitants.empty());
    EXPECT_TRUE(shop->workers.empty());
    EXPECT_FLOAT_EQ(h->movedToTownHour, 10);
    EXPECT_FLOAT_EQ(h->lastMoveHour, 50);
    EXPECT_EQ(pool->activeHabitant, (std::vector<std::shared_ptr<THabitant>>{h}));
    for (const auto& road : map->RoadLayer->arrRoad) EXPECT_EQ(road->useLevel, 0);
}

TEST_F(BuildingFixture, GettersOfAnEmptyBuilding)
{
    // A home for 0 residents counts as full, with a job share of 1.
    const auto home = Finished(Home(0), 4, 4);
    EXPECT_FLOAT_EQ(home->getPeopleFullness(), 1.0f);
    EXPECT_FLOAT_EQ(home->getJobPercentage(), 1.0f);
    // Removing a resident who never lived here leaves the list empty.
    home->_delHabitant(std::make_shared<THabitant>());
    EXPECT_TRUE(home->habitants.empty());

    const struct {
        const char* kind;
        int frame;
        unsigned colour;
    } kinds[] = {{"residentalbuilding", 0, 0xFF26FF30u},
                 {"commercialbuilding", 1, 0xFF205CFFu},
                 {"industrialbuilding", 2, 0xFFFFFC23u},
                 {"award", 3, 0xFFFF23FCu},
                 {"publicpark", 3, 0xFFB1B8C8u}};
    int x = 2;
    for (const auto& k : kinds) {
        const auto b = Place(building_test::BuildingPlugin(k.kind, 1, 1, 1), x, 10);
        x += 2;
        // Each kind has its own frame and map colour; the award and the public park share frame 3.
        EXPECT_EQ(b->getFrame(), k.frame) << k.kind;
        EXPECT_EQ(static_cast<unsigned>(b->GetCol()), k.colour) << k.kind;
    }
    // The scaffolding's height offset per footprint tile: fixed for a tile,
    // within [0, 1), and differing between tiles and between buildings of
    // another time of day. Worked out by hand: 4.32789 + 8.89023 + 0.25 =
    // 13.46812.
    const auto b = Place(Home(), 2, 14);
    b->updatePart = 0.25f;
    // The offset has the same value on every call for the same tile.
    EXPECT_NEAR(b->GetRNDAspect(1, 1), 0.46812f, 1e-4);
    EXPECT_EQ(b->GetRNDAspect(1, 1), b->GetRNDAspect(1, 1));
    std::set<float> offsets;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const float v = b->GetRNDAspect(static_cast<float>(i), static_cast<float>(j));
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
            offsets.insert(v);
        }
    // More than 30 distinct values among 36 tiles.
    EXPECT_GT(offsets.size(), 30u) << "the tiles of a footprint look alike";
    const float before = b->GetRNDAspect(2, 3);
    b->updatePart = 0.5f;
    // A different updatePart moves the offset of the same tile.
    EXPECT_NE(b->GetRNDAspect(2, 3), before);
}

TEST_F(BuildingFixture, RoadLayerReportsARemovedRoadToTheCommuters)
{
    RoadRow(5, 0, 12);
    const auto home = Finished(Home(), 4, 4);
    Finished(Shop(), 10, 4);
    const auto h = MoveIn(home);
    home->UpdateHabitants();
    ASSERT_TRUE(h->job);
    // Clearing a road tile on the route reports it to the buildings, so the commuter loses the job
    // and every road's use returns to 0.
    map->RoadLayer->_Clear(7, 5, 1);
    EXPECT_FALSE(h->job);
    EXPECT_EQ(pool->countAvailableHabitants(), 1);
    for (const auto& road : map->RoadLayer->arrRoad) EXPECT_EQ(road->useLevel, 0);
}

TEST_F(BuildingFixture, BuildingsDueInOneFrameUpdateInPlacementOrder)
{
    // Finished homes short of residents register with the pool as they update,
    // so the pool's list shows the order of the updates.
    for (int x = 2; x <= 12; ++x) Road(x, 3);
    // Placement order and updatePart order differ, so the pool's list tells which of the two the
    // updates follow.
    const float parts[] = {0.6f, 0.2f, 0.6f, 0.9f, 0.3f};
    std::vector<std::shared_ptr<TBuilding>> homes;
    for (int i = 0; i < 5; ++i) {
        homes.push_back(Finished(Home(), 2 + 2 * i, 4));
        homes.back()->updatePart = parts[i];
        homes.back()->lastUpdateDay = 4;
    }
    homes[4]->lastUpdateDay = 2;  // missed a whole day: due at once
    const auto order = [&]() {
        std::vector<int> seen;
        for (const auto& b : pool->availableHomes)
            seen.push_back(
                static_cast<int>(std::find(homes.begin(), homes.end(), b) - homes.begin()));
        pool->availableHomes.clear();
        return seen;
    };
    // At 0.1 on day 5 only the home with the gap is due.
    layer->UpdateBuildings(5, 0.1f);
    EXPECT_EQ(order(), (std::vector<int>{4}));
    // Homes 0, 1 and 2 come in placement order, not updatePart order: home 1 at 0.2 follows home 0
    // at 0.6 because both became due in this frame.
    layer->UpdateBuildings(5, 0.65f);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    // A building placed in the middle of the day joins at once.
    const auto late = Finished(Home(), 2, 6);
    late->updatePart = 0.5f;
    late->lastUpdateDay = 4;
    homes.push_back(late);
    // The late home's 0.5 is already passed, so it runs in the first frame after it is placed.
    layer->UpdateBuildings(5, 0.7f);
    EXPECT_EQ(order(), (std::vector<int>{5}));
    layer->UpdateBuildings(5, 0.95f);
    // Home 3 runs once the time passes its 0.9.
    EXPECT_EQ(order(), (std::vector<int>{3}));
    layer->UpdateBuildings(5, 0.99f);
    // Every home has run today, so no one is due.
    EXPECT_TRUE(order().empty());
    for (const auto& b : homes) EXPECT_EQ(b->lastUpdateDay, 5);
}
