#pragma once

// The building family: TBuilding, the footprint tiles it stands on besides its
// corner (TBuildingPlace) and a building with a distance (TPosBuilding).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Object.h"

class TBuilding;
class TBuildingLayer;
class TPicturePlugin;
class TCar;
class TTicker;
class TSmoke;
class THabitant;
class TJob;
class TRoad;
class TInfluenceMask;

// A footprint tile of a multi-tile building other than its corner tile.
class TBuildingPlace : public platform::Object {
public:
    std::weak_ptr<TBuilding> b;  // not owning: the building owns its places
    int X = 0;
    int Y = 0;

    static std::shared_ptr<TBuildingPlace> Create(const std::shared_ptr<TBuilding>& b, int x,
                                                  int y);
};

// Routes from one building to work buildings (empty where none leads), by
// work building.
using KnownRoutes = std::vector<std::pair<const TBuilding*, std::vector<std::shared_ptr<TRoad>>>>;

// One placed building of a picture plugin: it goes up over its construction
// time; once finished it refreshes its road state, satisfaction, residents
// (homes) or jobs and cars once a game day, and it draws itself every frame
// with scaffolding, animations, decorations, smoke and status symbols.
class TBuilding : public platform::Object {
public:
    // The scaffolding of an absurdly tall plugin would loop for ever: the
    // construction drawing counts at most this many 8-pixel steps.
    static constexpr float maxStageSteps = 64.0f;

    TBuildingLayer* buildingLayer = nullptr;  // back reference
    std::shared_ptr<TPicturePlugin> p;        // rotation 0 is the one used
    std::string Name;
    int x = 0;  // corner tile of the footprint
    int y = 0;
    float mx = 0;  // footprint middle, in tiles
    float my = 0;
    std::vector<std::shared_ptr<TBuildingPlace>> places;
    std::vector<std::shared_ptr<TCar>> car;
    int maxcars = 0;
    int decoframe = -1;
    int animFrame = 0;
    int decoAnimFrame = 0;
    std::shared_ptr<TTicker> animTicker;
    std::shared_ptr<TTicker> decoAnimTicker;
    int _col = 0;  // cached minimap colour
    std::vector<std::shared_ptr<TSmoke>> smoke;
    int haveroad = 0;
    int noneededroad = 0;  // needs a road and has none
    int lastUpdateDay = 0;
    int work = 0;          // finished and not lacking a needed road; refreshed when drawn
    float updatePart = 0;  // own time of day of the daily update, 0..1
    int alive = 1;
    int buildStartDay = -1;
    int inBuildMode = 0;
    float buildingProgress = 0;
    int buildingKind = 0;  // scaffolding colour
    int buildingCraneKind = 0;
    float satisfactionAverage = 0;
    std::vector<std::shared_ptr<THabitant>> habitants;  // homes only
    std::shared_ptr<TJob> cJob;                         // a job offer found, handed on at once
    int maxHabitans = 0;
    std::vector<std::shared_ptr<THabitant>> workers;
    platform::ImagePtr workerImg;  // nothing sets it
    int maxWorkers = 0;

    // A new building under construction; the random draws come from the map's
    // generator in a fixed order (decoration, smoke, scaffolding, crane, time of day).
    static std::shared_ptr<TBuilding> Create(const std::shared_ptr<TPicturePlugin>& p, int x, int y,
                                             TBuildingLayer* layer);
    // One place per footprint tile except the corner (x, y).
    static std::vector<std::shared_ptr<TBuildingPlace>> _CreatePlaces(
        const std::shared_ptr<TBuilding>& b, int x, int y, int w, int h);
    std::string GetName() const { return Name; }
    void setName(const std::string& name) { Name = name; }
    float getMaxCars() const;
    // Draws the building for its corner tile at screen (x, y) with the current alpha.
    void Draw(float x, float y, uint8_t showZone, float scaleX, float scaleY, int showSmoke,
              float windX);
    // Share of residents with a job; 1.0 for a building without residents.
    float getJobPercentage() const;
    int isResidentalBuilding() const;
    float getPeopleFullness() const;
    platform::ImagePtr getWorkerPic() const;
    std::string getWorkerName() const;
    void _DrawNoWorkSymbol(float x, float y, float sx, float sy) const;
    void _DrawIsUnhappy(float x, float y, float sx, float sy) const;
    void _DrawNoRoadSymbol(float x, float y, float sx, float sy) const;
    void _DrawNoWorkersSymbol(float x, float y, float sx, float sy) const;
    // Where symbols and floating money texts go above the building.
    void _GetSymbolPos(float& x, float& y, float sx, float sy) const;
    // A fixed pseudo-random value in [0, 1) per footprint tile.
    float GetRNDAspect(float a, float b) const;
    void DrawBackBuildingStage(float x, float y, float h) const;
    void DrawFrontBuildingStage(float x, float y, float h) const;
    // Residents and workers leave (back to the pool, jobs released); the
    // building is no longer valid.
    void Destroy();
    int IsValid() const { return alive; }
    // 0 home, 1 commercial, 2 industrial, 3 any other kind.
    int getFrame() const;
    int GetCol();
    // The daily update: construction progress, or residents and satisfaction.
    void Update(int day);
    float getSatisfaction() const { return satisfactionAverage; }
    float getTaxes() const { return 0.0f; }
    float otherFactor() const { return 1.0f; }
    void UpdateHabitants();
    // The resident pool hands over a resident.
    void poolCallbackFuncRegHabitant(const std::shared_ptr<THabitant>& h);
    void AddHabitantFromPool(const std::shared_ptr<THabitant>& h);
    // The first work building, nearest first, that the roads lead to becomes
    // the job offer cJob. Routes already searched are taken from known, and
    // new ones are added to it; the caller keeps it only while the roads and
    // this building stay as they are.
    void _FindJob(KnownRoutes* known = nullptr);
    void UpdateWorkers() {}
    // Residents whose commute used the destroyed road leave.
    void callRoadDeleted(const TRoad* road);
    // The resident leaves its job (if any) and this home.
    void removeHabitant(const std::shared_ptr<THabitant>& h);
    float getCurrentHour() const;
    float calcTaxMoney() const;
    // Fulfilment 0..1 of one influence (0..14) over the footprint.
    float getInfluenceFor(int index) const;
    void _recalculateInfluence();
    float _calculateInfluenceFor(int x, int y, const TInfluenceMask& mask) const;
    void _regHabitant(const std::shared_ptr<THabitant>& h);
    void _regWorker(const std::shared_ptr<THabitant>& h);
    void _delHabitant(const std::shared_ptr<THabitant>& h);
    void _delWorker(const std::shared_ptr<THabitant>& h);
};

// A building with a distance, for the job candidates sorted by distance.
class TPosBuilding : public platform::Object {
public:
    std::shared_ptr<TBuilding> building;
    float dis = 0;

    static std::shared_ptr<TPosBuilding> Create(const std::shared_ptr<TBuilding>& building,
                                                float dis);
    // Inserts before the first entry farther away, so equal distances keep
    // their insertion order.
    static void AddSortedToList(const std::shared_ptr<TPosBuilding>& entry,
                                std::vector<std::shared_ptr<TPosBuilding>>& list);
};

using TBuildingPtr = std::shared_ptr<TBuilding>;
using TBuildingPlacePtr = std::shared_ptr<TBuildingPlace>;
