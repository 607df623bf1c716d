#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>

#include "city/buildings/TNameGenerator.h"
#include "platform/Files.h"
#include "tests/city/BuildingFixture.h"
#include "tests/city/TempDir.h"

using building_test::CityFixture;
using building_test::Home;
using building_test::Shop;

namespace {

struct PoolFixture : CityFixture {
    // Puts n residents straight into the active list, living in home.
    void Activate(const std::shared_ptr<TBuilding>& home, int n)
    {
        for (int i = 0; i < n; ++i) MoveIn(home);
    }

    // Days of the town: its buildings, then the pool.
    void Days(int count)
    {
        for (const int end = today + count; today < end;) {
            ++today;
            for (const auto& b : std::vector(layer->arrBuilding)) b->Update(today);
            pool->Update();
        }
    }

    int today = 0;
};

}  // namespace

TEST_F(PoolFixture, FirstDayCreatesNobodyThenOneResidentADay)
{
    EXPECT_FLOAT_EQ(pool->getRequestForLvl(1), 0.0f);
    pool->Update();
    EXPECT_EQ(pool->countAvailableHabitants(), 0);
    EXPECT_FLOAT_EQ(pool->getSatisfaction(), 0.5f);
    EXPECT_FLOAT_EQ(pool->getRequestForLvl(1), 1.0f);
    for (int day = 2; day <= 6; ++day) {
        pool->Update();
        EXPECT_EQ(pool->countAvailableHabitants(), day - 1);
    }
    // Each new resident has the next id and starts fully satisfied, homeless and jobless.
    ASSERT_EQ(pool->poolHabitant.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& h = pool->poolHabitant[static_cast<size_t>(i)];
        EXPECT_EQ(h->id, i);
        EXPECT_FLOAT_EQ(h->satisfaction, 1.0f);
        EXPECT_FALSE(h->home.lock());
        EXPECT_FALSE(h->job);
    }
    EXPECT_EQ(pool->counter, 5);
}

TEST_F(PoolFixture, HundredHousedResidentsStopTheInflowAndMoreDropTheOldestWaiting)
{
    const auto home = Finished(Home(200), 2, 2);
    pool->Update();  // demand for level 1 becomes 1.0 (100 residents)
    Activate(home, 100);
    pool->Update();
    EXPECT_EQ(pool->countActiveHabitants(), 100);
    EXPECT_EQ(pool->countAvailableHabitants(), 0);

    Activate(home, 1);
    pool->_addPoolHabitant(pool->_createNewHabitant());
    pool->_addPoolHabitant(pool->_createNewHabitant());
    const auto second = pool->poolHabitant[1];
    pool->Update();
    ASSERT_EQ(pool->countAvailableHabitants(), 1);
    EXPECT_EQ(pool->poolHabitant[0], second);
    pool->Update();
    EXPECT_EQ(pool->countAvailableHabitants(), 0);
    pool->Update();  // nobody left to drop
    EXPECT_EQ(pool->countActiveHabitants(), 101);
}

TEST_F(PoolFixture, WaitingResidentsMoveIntoTheHomesThatAsked)
{
    const auto a = Finished(Home(), 2, 2);
    const auto b = Finished(Home(), 5, 2);
    pool->Update();  // the first day: demand appears, nobody is created
    for (int i = 0; i < 3; ++i) pool->_addPoolHabitant(pool->_createNewHabitant());
    const auto third = pool->poolHabitant[2];
    pool->regHouseForHabitant(a);
    pool->regHouseForHabitant(b);
    map->hour = 30;
    pool->Update();
    EXPECT_EQ(a->habitants.size(), 1u);
    EXPECT_EQ(b->habitants.size(), 1u);
    EXPECT_TRUE(pool->availableHomes.empty());
    EXPECT_EQ(pool->countActiveHabitants(), 2);
    // The third still waits, now with the day's new resident behind it.
    ASSERT_EQ(pool->countAvailableHabitants(), 2);
    EXPECT_EQ(pool->poolHabitant[0], third);
    for (const auto& h : pool->activeHabitant) {
        EXPECT_FLOAT_EQ(h->movedToTownHour, 30);
        EXPECT_FLOAT_EQ(h->lastMoveHour, 30);
    }

    // A home registered twice receives two residents.
    pool->regHouseForHabitant(a);
    pool->regHouseForHabitant(a);
    pool->Update();
    EXPECT_EQ(a->habitants.size(), 3u);
    EXPECT_EQ(pool->countAvailableHabitants(), 1);
}

// How a town climbs a level. Residents never move up on their own, and the
// pool takes new ones in only while fewer than 100 have a home: homes of
// the next level built beside a town of 136 where nobody waits stay empty
// for a year and a half. Once lower homes are demolished, their residents
// wait and move into the free homes, one a day into each, and live at that
// home's level. In a town of fewer than 100 the newcomers fill them. The
// level-1 homes here are full, so that they take nobody.
TEST_F(PoolFixture, HigherHomesFillFromNewcomersOrFromDemolishedLowerHomesOnly)
{
    for (const int housed : {68, 30}) {  // in each of two level-1 homes
        SCOPED_TRACE("a town of " + std::to_string(2 * housed));
        TearDown();
        SetUp();
        const auto lower = Finished(Home(housed), 2, 2);
        const auto kept = Finished(Home(housed), 2, 6);
        std::vector<std::shared_ptr<TBuilding>> higher;
        for (int i = 0; i < 4; ++i) higher.push_back(Finished(Home(8, 2), 10 + 2 * i, 2));
        pool->Update();  // demand for level 1 appears
        Activate(lower, housed);
        Activate(kept, housed);
        int day = 0;
        const auto days = [&](int count) {
            for (const int end = day + count; day < end;) {
                ++day;
                for (const auto& b : std::vector(layer->arrBuilding)) b->Update(day);
                pool->Update();
            }
        };
        const auto housedInHigher = [&] {
            size_t n = 0;
            for (const auto& home : higher) {
                n += home->habitants.size();
                for (const auto& h : home->habitants) EXPECT_EQ(h->GetLevel(), 2);
            }
            return n;
        };
        if (2 * housed < 100) {
            // One newcomer a day, who moves in the day after.
            days(11);
            EXPECT_EQ(housedInHigher(), 10u);
            days(30);
            EXPECT_EQ(housedInHigher(), 32u);  // full
            EXPECT_EQ(kept->habitants.size(), static_cast<size_t>(housed));
            continue;
        }
        days(540);
        EXPECT_EQ(housedInHigher(), 0u);
        EXPECT_EQ(pool->countActiveHabitants(), 2 * housed);
        layer->_delBuild(lower);
        EXPECT_EQ(pool->countAvailableHabitants(), housed);
        days(1);
        EXPECT_EQ(housedInHigher(), higher.size());
        days(7);
        EXPECT_EQ(housedInHigher(), 32u);  // full
        // They came from the demolished home, not from outside.
        for (const auto& home : higher)
            for (const auto& h : home->habitants) EXPECT_LT(h->id, 2 * housed);
    }
}

// A town that grows slowly gathers newcomers in the pool while fewer than
// 100 have a home and no home has room for them. Past 100 nobody new comes
// and the one who waited longest leaves, one a day; homes of the next level
// built two months later still fill, from those who came while the town was
// smaller, until nobody waits. One built after that stays empty.
TEST_F(PoolFixture, HigherHomesBuiltPastTheHundredFillFromThoseStillWaiting)
{
    const auto lower = Finished(Home(45), 2, 2);
    const auto kept = Finished(Home(45), 2, 6);
    pool->Update();  // demand for level 1 appears
    Activate(lower, 45);
    Activate(kept, 45);
    Days(150);
    EXPECT_EQ(pool->countAvailableHabitants(), 150);
    const auto grown = Finished(Home(20), 6, 2);
    Days(20);
    ASSERT_EQ(grown->habitants.size(), 20u);
    ASSERT_EQ(pool->countActiveHabitants(), 110);
    const int came = pool->counter;
    const int waiting = pool->countAvailableHabitants();
    Days(60);
    EXPECT_EQ(pool->counter, came);
    ASSERT_EQ(pool->countAvailableHabitants(), waiting - 60);

    std::vector<std::shared_ptr<TBuilding>> higher;
    for (int i = 0; i < 4; ++i) higher.push_back(Finished(Home(8, 2), 10 + 2 * i, 2));
    Days(8);
    size_t housedInHigher = 0;
    for (const auto& home : higher) {
        housedInHigher += home->habitants.size();
        for (const auto& h : home->habitants) {
            EXPECT_EQ(h->GetLevel(), 2);
            EXPECT_GE(h->id, 90);  // a newcomer, from none of the lower homes
            EXPECT_LT(h->id, came);
        }
    }
    EXPECT_EQ(housedInHigher, 32u);  // full
    EXPECT_EQ(pool->countActiveHabitants(), 142);
    EXPECT_EQ(lower->habitants.size() + kept->habitants.size(), 90u);

    Days(pool->countAvailableHabitants());
    ASSERT_EQ(pool->countAvailableHabitants(), 0);
    const auto late = Finished(Home(8, 2), 18, 2);
    Days(60);
    EXPECT_TRUE(late->habitants.empty());
    EXPECT_EQ(pool->countActiveHabitants(), 142);
}

TEST_F(PoolFixture, ADemolishedHomeTakesNobody)
{
    const auto home = Finished(Home(), 2, 2);
    pool->_addPoolHabitant(pool->_createNewHabitant());
    pool->regHouseForHabitant(home);
    layer->_delBuild(home);
    pool->Update();
    EXPECT_EQ(pool->countActiveHabitants(), 0);
    EXPECT_EQ(pool->countAvailableHabitants(), 1);
    EXPECT_TRUE(home->habitants.empty());
    EXPECT_FALSE(pool->poolHabitant[0]->home.lock());
}

TEST_F(PoolFixture, SatisfactionAndDemandFollowTheHousedResidents)
{
    EXPECT_EQ(pool->getPoolHabitant(1), nullptr);
    pool->_recalcSatisfaction();
    EXPECT_FLOAT_EQ(pool->getSatisfaction(), 0.5f);

    const auto home = Finished(Home(8, 2), 2, 2);
    const auto shop = Finished(Shop(4, 2), 6, 2);
    home->satisfactionAverage = 0.8f;
    shop->satisfactionAverage = 0.5f;
    const auto worker = MoveIn(home);
    const auto idle = MoveIn(home);
    worker->job = std::make_shared<TJob>();
    worker->job->building = shop;
    pool->Update();
    EXPECT_FLOAT_EQ(worker->satisfaction, 0.4f);
    EXPECT_FLOAT_EQ(idle->satisfaction, 0.8f);
    EXPECT_FLOAT_EQ(pool->getSatisfaction(), 0.6f);
    EXPECT_EQ(worker->lvlUp, 1);
    EXPECT_FLOAT_EQ(pool->getRequestForLvl(1), 1.0f);
    EXPECT_FLOAT_EQ(pool->getRequestForLvl(2), 0.0f);
    EXPECT_FLOAT_EQ(pool->getRequestForLvl(3), 1.0f);  // those at level 2 want level 3
    // The last level-2 resident wanting up is the candidate for level 3.
    EXPECT_EQ(pool->getPoolHabitant(3), idle);
    EXPECT_EQ(pool->getPoolHabitant(2), nullptr);
}

TEST_F(PoolFixture, TaxPerLevelOnlyForResidentsWithAJob)
{
    const float expected[] = {0.8f, 1.8f, 3.2f, 5.0f, 7.2f};
    for (int level = 1; level <= 5; ++level) {
        const auto home = Finished(Home(8, level), 2 * level, 10);
        const auto h = MoveIn(home);
        EXPECT_FLOAT_EQ(pool->calcTaxMoneyForHabitant(*h), 0.0f) << level;
        h->job = std::make_shared<TJob>();
        EXPECT_NEAR(pool->calcTaxMoneyForHabitant(*h), expected[level - 1], 1e-5) << level;
    }
    pool->setTaxes(3, 0.5f);
    EXPECT_FLOAT_EQ(pool->getTaxes(3), 0.5f);
    EXPECT_FLOAT_EQ(pool->getTaxes(1), 0.2f);
}

TEST_F(PoolFixture, NamesAreAnInitialAndANameFromTheList)
{
    pool->nameGenerator = TNameGenerator::CreateFromText("Anna\nBert(3)\n");
    const std::regex form("[A-Z]\\. (Anna|Bert)?");
    for (int i = 0; i < 50; ++i) {
        const std::string name = pool->generateName();
        EXPECT_TRUE(std::regex_match(name, form)) << name;
    }
}

TEST_F(PoolFixture, MissingNamesFileWarnsOnceAndResidentsStayNameless)
{
    // The tests run outside the program folder, where there is no names file.
    testing::internal::CaptureStderr();
    auto other = TLayer::Create(8, 8, &random);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t first = log.find("data/names/name.dat");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("data/names/name.dat", first + 1), std::string::npos) << log;
    ASSERT_TRUE(other->habitantPool);
    EXPECT_FALSE(other->habitantPool->nameGenerator);
    for (int day = 0; day < 4; ++day) other->habitantPool->Update();
    ASSERT_EQ(other->habitantPool->countAvailableHabitants(), 3);
    EXPECT_EQ(other->habitantPool->poolHabitant[0]->Name, "");
    other->Destroy();
}

// The names file is named with the reason it cannot be used: what stands in
// its place is called what it is, not "missing".
TEST_F(PoolFixture, NamesFileThatCannotBeUsedIsNamedWithTheReason)
{
    const struct {
        const char* what;
        std::function<bool(const std::string&)> make;
        std::string why;
    } cases[] = {
        {"missing", [](const std::string&) { return true; }, "it does not exist"},
        {"empty", [](const std::string& path) { return platform::WriteFileAtomic(path, ""); },
         "it is empty"},
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
         "it is a folder, not a regular file"},
        {"named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
         "it is a named pipe, not a regular file"},
    };
    const std::string before = platform::CurrentDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        ASSERT_EQ(mkdir((folder / "data").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((folder / "data/names").c_str(), 0755), 0);
        ASSERT_TRUE(c.make(folder / "data/names/name.dat"));
        ASSERT_TRUE(platform::ChangeDir(folder.path()));
        testing::internal::CaptureStderr();
        auto other = TLayer::Create(8, 8, &random);
        const std::string log = testing::internal::GetCapturedStderr();
        platform::ChangeDir(before);
        ASSERT_TRUE(other && other->habitantPool);
        EXPECT_FALSE(other->habitantPool->nameGenerator);
        EXPECT_NE(log.find("No resident names: \"data/names/name.dat\" cannot be used: " + c.why +
                           "; residents stay nameless.\n"),
                  std::string::npos)
            << log;
        other->Destroy();
    }
}

TEST_F(PoolFixture, ListOperationsRemoveEveryEntryAndIgnoreStrangers)
{
    auto a = pool->_createNewHabitant();
    auto b = pool->_createNewHabitant();
    pool->_addPoolHabitant(a);
    pool->_addPoolHabitant(b);
    pool->_addPoolHabitant(a);
    pool->_removePoolHabitant(std::make_shared<THabitant>());
    EXPECT_EQ(pool->countAvailableHabitants(), 3);
    pool->kickToActiveHabitant(a);
    EXPECT_EQ(pool->poolHabitant, (std::vector<std::shared_ptr<THabitant>>{b}));
    EXPECT_EQ(pool->activeHabitant, (std::vector<std::shared_ptr<THabitant>>{a}));
    pool->kickToPoolHabitant(a);
    EXPECT_EQ(pool->poolHabitant, (std::vector<std::shared_ptr<THabitant>>{b, a}));
    EXPECT_EQ(pool->countActiveHabitants(), 0);
}

TEST_F(PoolFixture, JobTextsOfAResident)
{
    THabitant h;
    EXPECT_EQ(h.getJobName(), "Arbeitslos");
    const auto image = h.getJobImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 1);
    EXPECT_EQ(image->Height(), 1);
    EXPECT_EQ(image->Frames(), 1);

    auto p = Shop();
    p->workername = "Verkäufer";
    p->workerpic = platform::Image::Create(5, 5, 1);
    const auto shop = Finished(p, 3, 3);
    h.job = std::make_shared<TJob>();
    h.job->building = shop;
    EXPECT_EQ(h.getJobName(), "Verkäufer");
    EXPECT_EQ(h.getJobImage(), p->workerpic);
    EXPECT_FLOAT_EQ(h.job->getMoney(), 120.0f);  // tech level 1
}
