/*
 * Keeps one program-wide registry of vehicle kinds and files cars into it. createFromPlugin copies
 * a car plugin's fields, turns its nine structure-type flags into kinds in TVehicle::kinds order,
 * and then files the car. TCarVehicle::_add files the car by tech level, both overall and per kind
 * (or under "other"), and then calls TVehicle::_add. TVehicle::_add appends the car to the flat
 * vehicle list and to the per-kind vehicle lists. The pointer tables in CarsOfKind and
 * VehiclesOfKind must follow the order of kinds, because a kind's index picks its list.
 */
#include "city/roads/TVehicle.h"

#include <cstring>

#include "city/plugins/TCarPlugin.h"

namespace {

TVehicleRegistry& Current()
{
    // This function-local static is built on the first call, and Registry and every filing method
    // share it.
    static TVehicleRegistry registry;
    return registry;
}

// The lists of one kind, by its index in TVehicle::kinds.
CarsByLevel& CarsOfKind(TVehicleRegistry& r, size_t kind)
{
    // The order must match TVehicle::kinds. The index must be below 9, so callers pass only
    // KindIndex results after rejecting -1.
    CarsByLevel* lists[] = {
        &r.groundCarsByLevel,         &r.publicParkCarsByLevel, &r.roadCarsByLevel,
        &r.residentialCarsByLevel,    &r.commercialCarsByLevel, &r.industrialCarsByLevel,
        &r.publicBuildingCarsByLevel, &r.awardCarsByLevel,      &r.waterCarsByLevel};
    return *lists[kind];
}

std::vector<std::shared_ptr<TVehicle>>& VehiclesOfKind(TVehicleRegistry& r, size_t kind)
{
    std::vector<std::shared_ptr<TVehicle>>* lists[] = {
        &r.groundVehicles,         &r.publicParkVehicles, &r.roadVehicles,
        &r.residentialVehicles,    &r.commercialVehicles, &r.industrialVehicles,
        &r.publicBuildingVehicles, &r.awardVehicles,      &r.waterVehicles};
    return *lists[kind];
}

// The index of a kind in TVehicle::kinds; -1 for one that is none of the nine.
int KindIndex(StructureKind kind)
{
    // This is a linear scan over the nine kinds, and the first match wins.
    for (size_t i = 0; i < TVehicle::kinds.size(); ++i)
        if (kind == TVehicle::kinds[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

const std::array<StructureKind, 9> TVehicle::kinds = {
    StructureKind::Ground,         StructureKind::PublicPark, StructureKind::Road,
    StructureKind::Residential,    StructureKind::Commercial, StructureKind::Industrial,
    StructureKind::PublicBuilding, StructureKind::Award,      StructureKind::Water};

TVehicleRegistry& TVehicle::Registry()
{
    return Current();
}

void TVehicle::_add(const std::shared_ptr<TVehicle>& vehicle)
{
    if (!vehicle) return;
    TVehicleRegistry& r = Current();
    r.vehicles.push_back(vehicle);
    // A vehicle none of whose kinds is known, including one with empty structureTypes, lands in
    // otherVehicles.
    bool filed = false;
    // A kind listed twice in structureTypes files the vehicle twice in that kind's list.
    for (const StructureKind kind : vehicle->structureTypes) {
        const int index = KindIndex(kind);
        if (index < 0) continue;
        VehiclesOfKind(r, static_cast<size_t>(index)).push_back(vehicle);
        filed = true;
    }
    if (!filed) r.otherVehicles.push_back(vehicle);
}

std::shared_ptr<TCarVehicle> TCarVehicle::createFromPlugin(const TCarPlugin& plugin)
{
    auto car = std::make_shared<TCarVehicle>();
    car->Name = plugin.Name;
    car->id = plugin.id;
    car->picture = plugin.image;
    car->level = plugin.techLevel;
    // The flags follow the order of kinds, so flags[i] means kinds[i]. For example, only bSTRoad
    // and bSTWater set gives structureTypes {Road, Water}.
    const uint8_t flags[] = {plugin.bSTGround,
                             plugin.bSTPublicPark,
                             plugin.bSTRoad,
                             plugin.bSTResidentalBuilding,
                             plugin.bSTCommercialBuilding,
                             plugin.bSTIndustrialBuilding,
                             plugin.bSTPublicBuilding,
                             plugin.bSTAward,
                             plugin.bSTWater};
    for (size_t i = 0; i < kinds.size(); ++i)
        if (flags[i]) car->structureTypes.push_back(kinds[i]);
    // Inside TCarVehicle this unqualified name finds TCarVehicle::_add, so the car is filed by
    // level as well.
    _add(car);
    return car;
}

void TCarVehicle::_add(const std::shared_ptr<TCarVehicle>& car)
{
    if (!car) return;
    TVehicleRegistry& r = Current();
    bool filed = false;
    // For example, level {0,1,1,0,0,0} puts the car in carsByLevel[1] and [2], which are tech
    // levels 2 and 3.
    for (size_t s = 0; s < car->level.size(); ++s)
        if (car->level[s]) r.carsByLevel[s].push_back(car);
    for (const StructureKind kind : car->structureTypes) {
        const int index = KindIndex(kind);
        if (index < 0) continue;
        filed = true;
        for (size_t s = 0; s < car->level.size(); ++s)
            if (car->level[s]) CarsOfKind(r, static_cast<size_t>(index))[s].push_back(car);
    }
    // A car whose level flags are all zero enters no by-level list but is still filed as a vehicle
    // below.
    if (!filed) {
        for (size_t s = 0; s < car->level.size(); ++s)
            if (car->level[s]) r.otherCarsByLevel[s].push_back(car);
    }
    TVehicle::_add(car);
}
