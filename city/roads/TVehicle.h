#pragma once

// Vehicle kinds: TVehicle, its car kind (TCarVehicle) and the kind lists
// (TVehicleRegistry).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "city/plugins/StructureKind.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TCarVehicle;
class TCarPlugin;
class TVehicle;

using CarsByLevel = std::array<std::vector<std::shared_ptr<TCarVehicle>>, 6>;

// The car registries. Slot s of a by-level list holds the cars that drive
// for tech level s + 1; the kind lists file each car under the structure
// types it drives for, or under "other" when it names none. The building
// layer reads carsByLevel only.
struct TVehicleRegistry {
    CarsByLevel carsByLevel;
    CarsByLevel groundCarsByLevel;
    CarsByLevel publicParkCarsByLevel;
    CarsByLevel roadCarsByLevel;
    CarsByLevel residentialCarsByLevel;
    CarsByLevel commercialCarsByLevel;
    CarsByLevel industrialCarsByLevel;
    CarsByLevel publicBuildingCarsByLevel;
    CarsByLevel awardCarsByLevel;
    CarsByLevel waterCarsByLevel;
    CarsByLevel otherCarsByLevel;

    std::vector<std::shared_ptr<TVehicle>> vehicles;
    std::vector<std::shared_ptr<TVehicle>> groundVehicles;
    std::vector<std::shared_ptr<TVehicle>> publicParkVehicles;
    std::vector<std::shared_ptr<TVehicle>> roadVehicles;
    std::vector<std::shared_ptr<TVehicle>> residentialVehicles;
    std::vector<std::shared_ptr<TVehicle>> commercialVehicles;
    std::vector<std::shared_ptr<TVehicle>> industrialVehicles;
    std::vector<std::shared_ptr<TVehicle>> publicBuildingVehicles;
    std::vector<std::shared_ptr<TVehicle>> awardVehicles;
    std::vector<std::shared_ptr<TVehicle>> waterVehicles;
    std::vector<std::shared_ptr<TVehicle>> otherVehicles;

    bool operator==(const TVehicleRegistry&) const = default;
};

// A kind of vehicle.
class TVehicle : public platform::Object {
public:
    // The structure kinds a vehicle may drive for, in this order.
    static const std::array<StructureKind, 9> kinds;

    std::string Name;
    std::string id;
    std::vector<StructureKind> structureTypes;

    // The registries of the running program.
    static TVehicleRegistry& Registry();
    // Appends it to vehicles, and to the list of each of its kinds or to otherVehicles.
    static void _add(const std::shared_ptr<TVehicle>& vehicle);
};

// A kind of car, made from a car plugin.
class TCarVehicle : public TVehicle {
public:
    static constexpr const char* FrameHeight = "24";

    std::array<uint8_t, 6> level{};  // flag s: drives for tech level s + 1
    std::vector<platform::ImagePtr> picture;
    float speed = 1.0f;

    // Takes over the plugin's name, id, pictures, levels and kinds, and files the car.
    static std::shared_ptr<TCarVehicle> createFromPlugin(const TCarPlugin& plugin);
    // Files it by level (overall and per kind) and then as a vehicle.
    static void _add(const std::shared_ptr<TCarVehicle>& car);
};

// Kinds of vehicle the game never creates.
class TTrainVehicle : public TVehicle {};
class TWaggonVehicle : public TVehicle {};

using TVehiclePtr = std::shared_ptr<TVehicle>;
using TCarVehiclePtr = std::shared_ptr<TCarVehicle>;
