#pragma once

// The resident pool (THabitantPool) and the daily per-resident rules it
// applies (THabitantControl).

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class TLayer;
class TBuilding;
class THabitant;
class THabitantPool;
class TNameGenerator;

// The per-resident rules the pool applies each day.
class THabitantControl : public platform::Object {
public:
    std::shared_ptr<THabitant> getHabitant(const TBuilding& home, THabitantPool& pool) const;
    // Satisfaction from the home (and the job's building), and the wish to move up.
    void updateHabitant(THabitant& resident, THabitantPool& pool) const;
    float getLevel1Request(const THabitantPool& pool) const;
};

// All residents of one map: those waiting for a home and those living in one.
// Creates new residents with names, moves waiting ones into the homes that
// asked, holds the tax rates per tech level and the figures the interface
// shows (average satisfaction, demand per tech level).
class THabitantPool : public platform::Object {
public:
    static constexpr int countTechlevel = 5;
    static constexpr float defaultTaxes = 0.2f;
    // The name file every map reads.
    static constexpr const char* nameFile = "data/names/name.dat";

    // Homes that asked for one more resident since the last daily update; a
    // home may stand here more than once.
    std::vector<std::shared_ptr<TBuilding>> availableHomes;
    TLayer* layer = nullptr;  // back reference; its random generator is used
    std::vector<std::shared_ptr<THabitant>> activeHabitant;  // with a home, in order of arrival
    std::vector<std::shared_ptr<THabitant>> poolHabitant;    // waiting, oldest first
    int counter = 0;                                         // id of the next resident
    std::shared_ptr<TNameGenerator> nameGenerator;           // none without a names file
    float satisfaction = 0;
    std::vector<float> taxes;     // rate of tech level L at L - 1
    std::vector<float> requests;  // [0] demand for level 1, [k] share wanting up from level k
    std::shared_ptr<THabitantControl> hbtCrtl;

    static std::shared_ptr<THabitantPool> Create(TLayer* map);
    // Reads the names file; a file that cannot be used (missing, empty, no
    // regular file) leaves no name generator (one warning that says why),
    // and new residents then get empty names.
    int generate(TLayer* map);
    void Destroy();
    // Keeps the control that generate made.
    void setHabitantControl(const std::shared_ptr<THabitantControl>& control);
    void _setDefaultTaxes();
    // Level 1 to 5.
    void setTaxes(int level, float rate);
    float getTaxes(int level) const;
    int countActiveHabitants() const { return static_cast<int>(activeHabitant.size()); }
    int countAvailableHabitants() const { return static_cast<int>(poolHabitant.size()); }
    // Level 1 to 6.
    float getRequestForLvl(int level) const;
    void regHouseForHabitant(const std::shared_ptr<TBuilding>& home);
    // The monthly tax of one resident: 0 without a job.
    float calcTaxMoneyForHabitant(const THabitant& resident) const;
    // The daily step: move-ins, one new or dropped waiting resident,
    // satisfaction and demand.
    void Update();
    void _recalcSatisfaction();
    void _recalcRequests();
    std::shared_ptr<THabitant> getPoolHabitantForHome(const TBuilding& home);
    std::shared_ptr<THabitant> getPoolHabitant(int level) const;
    std::string generateName();
    float getSatisfaction() const { return satisfaction; }
    void kickToActiveHabitant(const std::shared_ptr<THabitant>& resident);
    void kickToPoolHabitant(const std::shared_ptr<THabitant>& resident);
    std::shared_ptr<THabitant> _createNewHabitant();
    void _addPoolHabitant(const std::shared_ptr<THabitant>& resident);
    void _removePoolHabitant(const std::shared_ptr<THabitant>& resident);
    void _addActiveHabitant(const std::shared_ptr<THabitant>& resident);
    void _removeActiveHabitant(const std::shared_ptr<THabitant>& resident);
};

using THabitantPoolPtr = std::shared_ptr<THabitantPool>;
