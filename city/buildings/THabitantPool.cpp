/*
 * Keeps one map's residents in two lists, waiting (poolHabitant) and housed (activeHabitant), and
 * runs them through a daily Update. Homes register through regHouseForHabitant during the day.
 * Update hands waiting residents to random registered homes, grows or trims the waiting list
 * toward requests[0], and then recomputes satisfaction and per-level requests through the
 * THabitantControl. Those requests steer the next Update and getPoolHabitant.
 */
#include "city/buildings/THabitantPool.h"

#include <algorithm>

#include "city/buildings/TBuilding.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/TNameGenerator.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "datautil/TFastRandom.h"
#include "platform/Log.h"

namespace {

// Erases every copy of the pointer, so a resident listed twice leaves no stray entry.
void RemoveAll(std::vector<std::shared_ptr<THabitant>>& list,
               const std::shared_ptr<THabitant>& resident)
{
    list.erase(std::remove(list.begin(), list.end(), resident), list.end());
}

}  // namespace

std::shared_ptr<THabitant> THabitantControl::getHabitant(const TBuilding& home,
                                                         THabitantPool& pool) const
{
    // When home.p is null the level is 0, for which getPoolHabitant returns null.
    return pool.getPoolHabitant(home.p ? home.p->techlevel : 0);
}

void THabitantControl::updateHabitant(THabitant& resident, THabitantPool&) const
{
    if (const auto home = resident.home.lock()) {
        if (const auto work = resident.jobBuilding()) {
            // The two averages multiply: 0.8 at home and 0.5 at work give 0.4. A resident whose
            // home is gone keeps its old value.
            resident.satisfaction = home->satisfactionAverage * work->satisfactionAverage;
        } else {
            resident.satisfaction = home->satisfactionAverage;
        }
    }
    // Every updated resident is marked as wanting to move up, so _recalcRequests counts each
    // housed one.
    resident.lvlUp = 1;
}

float THabitantControl::getLevel1Request(const THabitantPool&) const
{
    // Update multiplies this by 100, so the pool aims at 100 housed residents.
    return 1.0f;
}

std::shared_ptr<THabitantPool> THabitantPool::Create(TLayer* map)
{
    auto pool = std::make_shared<THabitantPool>();
    if (!pool->generate(map)) return nullptr;
    return pool;
}

int THabitantPool::generate(TLayer* map)
{
    availableHomes.clear();
    layer = map;
    std::string why;
    nameGenerator = TNameGenerator::CreateFromFile(nameFile, &why);
    if (!nameGenerator) {
        platform::LogWarning(std::string("No resident names: \"") + nameFile +
                             "\" cannot be used: " + why + "; residents stay nameless.");
    }
    // Sized before _setDefaultTaxes, because setTaxes ignores levels beyond taxes.size().
    taxes.assign(countTechlevel, 0.0f);
    requests.assign(countTechlevel + 1, 0.0f);
    _setDefaultTaxes();
    hbtCrtl = std::make_shared<THabitantControl>();
    return 1;
}

void THabitantPool::Destroy()
{
    layer = nullptr;
    availableHomes.clear();
    activeHabitant.clear();
    poolHabitant.clear();
    nameGenerator = nullptr;
    taxes.clear();
    requests.clear();
}

void THabitantPool::setHabitantControl(const std::shared_ptr<THabitantControl>&) {}

void THabitantPool::_setDefaultTaxes()
{
    for (int level = 1; level <= countTechlevel; ++level) setTaxes(level, defaultTaxes);
}

void THabitantPool::setTaxes(int level, float rate)
{
    if (level >= 1 && level <= static_cast<int>(taxes.size()))
        taxes[static_cast<size_t>(level - 1)] = rate;
}

float THabitantPool::getTaxes(int level) const
{
    if (level < 1 || level > static_cast<int>(taxes.size())) return 0;
    return taxes[static_cast<size_t>(level - 1)];
}

float THabitantPool::getRequestForLvl(int level) const
{
    if (level < 1 || level > static_cast<int>(requests.size())) return 0;
    return requests[static_cast<size_t>(level - 1)];
}

void THabitantPool::regHouseForHabitant(const std::shared_ptr<TBuilding>& home)
{
    if (home) availableHomes.push_back(home);
}

float THabitantPool::calcTaxMoneyForHabitant(const THabitant& resident) const
{
    if (!resident.job) return 0;
    const int level = resident.GetLevel();
    // Level L yields getTaxes(L) * (L + 1) * (L + 1): at level 2 with rate 0.2, that is 0.2 * 3 *
    // 3 = 1.8. A resident without a home is level 0, and getTaxes answers 0 for it.
    const float factor = static_cast<float>(level + 1);
    const float rate = getTaxes(level) * factor;
    return rate * factor;
}

void THabitantPool::Update()
{
    if (!poolHabitant.empty() && !availableHomes.empty()) {
        // A home demolished since it asked takes nobody.
        availableHomes.erase(
            std::remove_if(availableHomes.begin(), availableHomes.end(),
                           [](const std::shared_ptr<TBuilding>& home) { return !home->IsValid(); }),
            availableHomes.end());
        // Iterates over a copy, so a home's callback may take the resident out of poolHabitant
        // without breaking the loop.
        const auto waiting = poolHabitant;
        for (const auto& resident : waiting) {
            if (availableHomes.empty()) break;
            const int last = static_cast<int>(availableHomes.size()) - 1;
            const int index = std::clamp(layer->random->GetIntIn(0, last), 0, last);
            const auto home = availableHomes[static_cast<size_t>(index)];
            home->poolCallbackFuncRegHabitant(resident);
            // Removes only one occurrence, so a home registered twice can take a second resident
            // later in this loop.
            availableHomes.erase(std::find(availableHomes.begin(), availableHomes.end(), home));
        }
    }

    const int active = countActiveHabitants();
    // Uses requests[0] from the previous Update. Right after generate it is 0, so the first Update
    // creates nobody; _recalcRequests then sets it to 1, which gives a target of 100.
    const float wanted = requests.empty() ? 0.0f : requests[0] * 100.0f;
    if (static_cast<float>(active) < wanted) {
        _addPoolHabitant(_createNewHabitant());
    } else if (static_cast<float>(active) > wanted && !poolHabitant.empty()) {
        // Over target, the oldest waiting resident is dropped; housed residents are never removed
        // here, and at most one resident is added or dropped per Update.
        poolHabitant.erase(poolHabitant.begin());
    }

    _recalcSatisfaction();
    _recalcRequests();
    // Registrations last one day only, so a home must ask again before the next Update.
    availableHomes.clear();
}

void THabitantPool::_recalcSatisfaction()
{
    if (activeHabitant.empty()) {
        // With no housed residents the average is set to 0.5 instead of dividing by zero.
        satisfaction = 0.5f;
        return;
    }
    float sum = 0;
    for (const auto& resident : activeHabitant) {
        // updateHabitant first rewrites each resident's satisfaction and lvlUp, so this average
        // and the following _recalcRequests see fresh values.
        hbtCrtl->updateHabitant(*resident, *this);
        sum += resident->getSatisfaction();
    }
    satisfaction = sum / static_cast<float>(activeHabitant.size());
}

void THabitantPool::_recalcRequests()
{
    requests.assign(countTechlevel + 1, 0.0f);
    std::vector<int> count(countTechlevel, 0);
    for (const auto& resident : activeHabitant) {
        const int level = resident->GetLevel();
        // Level 0 (no home) and levels above countTechlevel stay out of the counts.
        if (level < 1 || level > countTechlevel) continue;
        if (resident->wantToLevelUp()) requests[static_cast<size_t>(level)] += 1;
        count[static_cast<size_t>(level - 1)] += 1;
    }
    for (int k = 1; k <= countTechlevel; ++k) {
        const int n = count[static_cast<size_t>(k - 1)];
        // Turns counts into shares: 3 of 4 level-2 residents wanting up give requests[2] = 0.75,
        // and a level with nobody gets 0.
        requests[static_cast<size_t>(k)] =
            n > 0 ? requests[static_cast<size_t>(k)] / static_cast<float>(n) : 0.0f;
    }
    requests[0] = hbtCrtl->getLevel1Request(*this);
}

std::shared_ptr<THabitant> THabitantPool::getPoolHabitantForHome(const TBuilding& home)
{
    return hbtCrtl->getHabitant(home, *this);
}

std::shared_ptr<THabitant> THabitantPool::getPoolHabitant(int level) const
{
    // A level 1 home takes the oldest waiting resident. A home of level 2 to 6 takes a housed
    // resident one level below who wants up, searching from the newest arrival.
    if (level == 1) return poolHabitant.empty() ? nullptr : poolHabitant.front();
    if (level < 2 || level > countTechlevel + 1) return nullptr;
    for (auto it = activeHabitant.rbegin(); it != activeHabitant.rend(); ++it) {
        if ((*it)->GetLevel() == level - 1 && (*it)->wantToLevelUp()) return *it;
    }
    return nullptr;
}

std::string THabitantPool::generateName()
{
    // Both draws are made with or without names, so the game's random
    // sequence does not depend on the names file.
    const float f = layer->random->GetFloatIn(1.0f, 0.0f);
    // The drawn code becomes a one-character initial, followed by ". " and the picked name.
    const int letter = layer->random->GetIntIn(65, 90);
    if (!nameGenerator) return "";
    return std::string(1, static_cast<char>(letter)) + ". " + nameGenerator->pickName(f);
}

void THabitantPool::kickToActiveHabitant(const std::shared_ptr<THabitant>& resident)
{
    // Removes every pool entry before appending, so activeHabitant keeps arrival order for
    // getPoolHabitant's newest-first search.
    _removePoolHabitant(resident);
    _addActiveHabitant(resident);
}

void THabitantPool::kickToPoolHabitant(const std::shared_ptr<THabitant>& resident)
{
    _removeActiveHabitant(resident);
    _addPoolHabitant(resident);
}

std::shared_ptr<THabitant> THabitantPool::_createNewHabitant()
{
    auto resident = std::make_shared<THabitant>();
    resident->id = counter;
    resident->Name = generateName();
    resident->satisfaction = 1.0f;
    counter += 1;
    return resident;
}

void THabitantPool::_addPoolHabitant(const std::shared_ptr<THabitant>& resident)
{
    poolHabitant.push_back(resident);
}

void THabitantPool::_removePoolHabitant(const std::shared_ptr<THabitant>& resident)
{
    RemoveAll(poolHabitant, resident);
}

void THabitantPool::_addActiveHabitant(const std::shared_ptr<THabitant>& resident)
{
    activeHabitant.push_back(resident);
}

void THabitantPool::_removeActiveHabitant(const std::shared_ptr<THabitant>& resident)
{
    RemoveAll(activeHabitant, resident);
}
