#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"

class TLayer;
class TBuilding;
class TRoad;
class TMiniMap;
class TInfluenceMask;
class BColor;

// The strength of the fifteen influences on every tile of the map: the
// services that working buildings spread around themselves and the
// pollutions that buildings and busy roads spread. A tile keeps the strongest
// value that reaches it, per influence. The values are rebuilt from scratch
// at most once a second, at the end of a drawing pass; they decide whether a
// building's needs are met, tint the ground in the influence view and fill
// the influence layer of the minimap.
class TInfluenceLayer : public platform::Object {
public:
    static constexpr int infWater = 0;
    static constexpr int infEnergy = 1;
    static constexpr int infMedic = 2;
    static constexpr int infReligion = 3;
    static constexpr int infSport = 4;
    static constexpr int infPolice = 5;
    static constexpr int infFireDepartment = 6;
    static constexpr int infCulture = 7;
    static constexpr int infFreeTime = 8;
    static constexpr int infLearn = 9;
    static constexpr int infRadio = 10;
    static constexpr int infTV = 11;
    static constexpr int infAirPollution = 12;
    static constexpr int infWaterPollution = 13;
    static constexpr int infNoise = 14;
    static constexpr int countInfluences = 15;
    static constexpr int waitTime = 1000;  // milliseconds between recomputations

    // Bytes 0 to 14 hold the values by influence index; byte 15 is set once
    // any value of the tile was written.
    using TileValues = std::array<uint8_t, 16>;
    static constexpr int flagByte = 15;

    TLayer* layer = nullptr;
    std::vector<std::vector<TileValues>> arr;  // [x][y]
    int lastCheck = 0;                         // clock value of the last recomputation
    // The minimap's influence layer shows the current values for lastRenderedMask.
    int bRendered = 0;
    std::shared_ptr<TInfluenceMask> lastRenderedMask;
    // Colour of a tile without influences, cached for one drawing pass.
    std::shared_ptr<BColor> defaultGroundColor;

    int Destroy();
    // Rebuilds every value from the buildings and roads when waitTime has
    // passed since the last time. 0.
    int reCalc();
    // Writes every tile's colour for the mask into the minimap layer, unless
    // the layer already shows the current values for this very mask. 0.
    int renderMiniMap(TMiniMap& minimap, const std::shared_ptr<TInfluenceMask>& mask, int index);
    // A working building spreads its fifteen values around its footprint's centre. 0.
    int useBuilding(const TBuilding& building);
    // A road spreads air pollution and noise in proportion to its traffic. 0.
    int useRoad(const TRoad& road);
    // The stored value; -1 off the map or for an influence outside 0..14.
    int getValue(int x, int y, int influence) const;
    // The tile's tint in the influence view of the mask; none without a mask
    // or off the map.
    std::shared_ptr<BColor> GetGroundColor(int x, int y,
                                           const std::shared_ptr<TInfluenceMask>& mask);
    // Forgets the cached colour of influence-free tiles. 0.
    int startNewGroundDrawing();
    // How well the tile meets the mask's needs, 0 to 1; 0 off the map.
    float GetInfluenceMaskState(int x, int y, const TInfluenceMask& mask) const;
    // End of a drawing pass: reCalc. 0.
    int EndDraw();
    // Spreads one value over the disc of the radius around (x, y); every tile
    // keeps the larger of its value and this one. 0.
    int addValue(float x, float y, int influence, int value, float radius);
    // Every value and flag back to 0. 0.
    int Clear();
    static std::shared_ptr<TInfluenceLayer> _create(TLayer* map);
    // On a tile of the map, stores the value when it is larger than the stored one. 0.
    int _addToField(int x, int y, int influence, int value);
    // Stores the value, limited to 0..255, and sets the tile's flag. 0.
    int _setValue(int x, int y, int influence, int value);
    static int _infExist(int influence);
    std::vector<std::vector<TileValues>> _generateEmptyArray() const;

private:
    int _inMap(int x, int y) const;
};

using TInfluenceLayerPtr = std::shared_ptr<TInfluenceLayer>;
