// The building layer's buildings and cars: kind lists, placing and removing
// buildings, the daily schedule, job candidates, monthly sums, the
// construction drawing, previews and the cars' spawning and upkeep.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/config/TConfig.h"
#include "city/map/DrawFrame.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TVehicle.h"
#include "datautil/TFastRandom.h"
#include "platform/Graphics.h"
#include "platform/Truncate.h"

namespace {

// Bounds the segment loops of scaffolding and crane masts whatever height
// they are asked for.
constexpr float MaxSegments = 128.0f;

void DrawFrame(const std::vector<platform::ImagePtr>& images, int index, float x, float y,
               int frame)
{
    // An index outside the list draws nothing, so a plugin kind or colour code with no loaded
    // image is skipped silently instead of reading past the vector.
    if (index < 0 || index >= static_cast<int>(images.size())) return;
    DrawFrameIfLoaded(images[static_cast<size_t>(index)], x, y, frame);
}

}  // namespace

// Kind lists.

void TBuildingLayer::_addAward(const std::shared_ptr<TPicturePlugin>& plugin)
{
    // Each call appends, so the list keeps the order plugins were handed over, and a plugin added
    // twice appears twice.
    State().awardPlugins.push_back(plugin);
}

void TBuildingLayer::_addComercialBuilding(const std::shared_ptr<TPicturePlugin>& plugin)
{
    State().commercialPlugins.push_back(plugin);
}

void TBuildingLayer::_addIndustrialBuilding(const std::shared_ptr<TPicturePlugin>& plugin)
{
    State().industrialPlugins.push_back(plugin);
}

void TBuildingLayer::_addPublicBuilding(const std::shared_ptr<TPicturePlugin>& plugin)
{
    State().publicBuildingPlugins.push_back(plugin);
}

void TBuildingLayer::_addPublicPark(const std::shared_ptr<TPicturePlugin>& plugin)
{
    State().publicParkPlugins.push_back(plugin);
}

void TBuildingLayer::_addResidentalBuilding(const std::shared_ptr<TPicturePlugin>& plugin)
{
    State().residentialPlugins.push_back(plugin);
}

// Placing and removing.

void TBuildingLayer::_SetTile(int x, int y, const std::shared_ptr<TPicturePlugin>& plugin)
{
    // Only checks that the whole footprint lies on the map; whether its tiles are free is not
    // tested here, so whatever stood on them is overwritten by _SetTile_.
    if (!plugin || !_PicturePluginOnMap(*plugin, x, y)) return;
    const auto b = TBuilding::Create(plugin, x, y, this);
    if (!b) return;
    // The corner tile gets the building itself and every other footprint tile its TBuildingPlace,
    // the layout arr and _GetTile rely on.
    _SetTile_(x, y, b);
    for (const auto& place : b->places) _SetTile_(place->X, place->Y, place);
    // Registered last, after its tiles are stored, so the schedule reset in _addbuild sees the
    // complete building.
    _addbuild(b);
}

void TBuildingLayer::_addbuild(const std::shared_ptr<TBuilding>& b)
{
    arrBuilding.push_back(b);
    // Any day other than -1 differs from this, so the next UpdateBuildings rebuilds its due list,
    // whose stored indices into arrBuilding would otherwise be stale.
    _dueDay = -1;
}

void TBuildingLayer::_delBuild(const std::shared_ptr<TBuilding>& b)
{
    // The destroy mode hands a building over once per footprint tile: only
    // the first call has anything to do.
    if (!b || !b->IsValid()) return;
    // Destroy runs first, which ends the building's validity so a repeated call returns at the
    // check above; then its tiles clear and its cars fade (fade 1). Faded cars stay in arrCar
    // until __UpdateCars drops them.
    b->Destroy();
    _removebuildplaces(*b);
    _removecars(b, 1);
    arrBuilding.erase(std::remove(arrBuilding.begin(), arrBuilding.end(), b), arrBuilding.end());
    _dueDay = -1;
}

void TBuildingLayer::_removebuildplaces(const TBuilding& b)
{
    // A tile is cleared only while it still holds this very object, so anything placed there since
    // is left alone.
    const auto clearIf = [this](int x, int y, const platform::Object* thing) {
        if (!_OnMap(x, y, 1, 1)) return;
        if (arr[static_cast<size_t>(x)][static_cast<size_t>(y)].get() == thing)
            _SetTile_(x, y, nullptr);
    };
    clearIf(b.x, b.y, &b);
    for (const auto& place : b.places) clearIf(place->X, place->Y, place.get());
}

void TBuildingLayer::_removecars(const std::shared_ptr<TBuilding>& b, int fade)
{
    // Iterates a copy because _delCar erases from b->car while the loop runs.
    for (const auto& car : std::vector(b->car)) {
        if (fade) {
            car->fadeOut();
        } else {
            _delCar(car);
        }
    }
}

void TBuildingLayer::_delCar(const std::shared_ptr<TCar>& car)
{
    // The local copy keeps the car alive through the erasures and the remove() call even when
    // arrCar and b->car held the only other references.
    const auto keep = car;  // the lists below may hold the last references
    arrCar.erase(std::remove(arrCar.begin(), arrCar.end(), keep), arrCar.end());
    keep->remove();
    if (const auto b = keep->b.lock())
        b->car.erase(std::remove(b->car.begin(), b->car.end(), keep), b->car.end());
}

void TBuildingLayer::_callRoadDeleted(const std::shared_ptr<TRoad>& road)
{
    // A copy of arrBuilding is walked so the loop stays valid if a building's handler changes the
    // list.
    for (const auto& b : std::vector(arrBuilding)) b->callRoadDeleted(road.get());
}

int TBuildingLayer::_PicturePluginOnMap(const TPicturePlugin& plugin, int x, int y) const
{
    // Entry 0 of SizeX and SizeY is the footprint size used for every map test of a plugin.
    return _OnMap(x, y, plugin.SizeX[0], plugin.SizeY[0]);
}

int TBuildingLayer::_PicturePluginIsFree(const TPicturePlugin& plugin, int x, int y,
                                         int treesBlock) const
{
    return _IsFree(x, y, plugin.SizeX[0], plugin.SizeY[0], treesBlock);
}

// Daily schedule and accounts.

void TBuildingLayer::UpdateBuildings(int day, float dayPart)
{
    // The list is rebuilt on a new day, after _dueDay was reset, or when the building count no
    // longer matches the one it was built for.
    if (day != _dueDay || arrBuilding.size() != _dueCount) {
        _dueList.clear();
        for (size_t i = 0; i < arrBuilding.size(); ++i) {
            const TBuilding& b = *arrBuilding[i];
            // A building already updated today (or later) gets no entry.
            if (b.lastUpdateDay >= day) continue;
            // A building that missed a whole day is due at once.
            const float part = day - b.lastUpdateDay > 1 ? -1.0f : b.updatePart;
            _dueList.push_back({part, i, &b});
        }
        // The stable sort puts -1 entries first and keeps placement order among buildings with
        // equal parts.
        std::stable_sort(
            _dueList.begin(), _dueList.end(),
            [](const DueBuilding& a, const DueBuilding& b) { return a.part < b.part; });
        _dueDay = day;
        _dueCount = arrBuilding.size();
        _dueCursor = 0;
    }
    // The buildings due in this frame, updated in placement order.
    std::vector<size_t> due;
    // The cursor only moves forward within a day; an entry is due once dayPart strictly exceeds
    // its part, so with part 0.3 a frame at dayPart 0.3 still waits and the first frame above it
    // takes the building.
    while (_dueCursor < _dueList.size() &&
           (_dueList[_dueCursor].part < 0 || dayPart > _dueList[_dueCursor].part)) {
        const DueBuilding& entry = _dueList[_dueCursor++];
        // An entry is used only if its index still holds the same building, so a removal not yet
        // followed by a rebuild cannot update the wrong one.
        if (entry.index < arrBuilding.size() && arrBuilding[entry.index].get() == entry.building)
            due.push_back(entry.index);
    }
    // Sorting the indices updates this frame's due buildings in placement order, not time-of-day
    // order.
    std::sort(due.begin(), due.end());
    for (const size_t i : due) {
        // A local shared_ptr keeps the building alive while its update runs, even if that update
        // removes it from arrBuilding.
        const auto b = arrBuilding[i];
        // Re-checked because an update earlier in this loop may already have brought this building
        // up to date.
        if (b->lastUpdateDay >= day) continue;
        _UpdateBuild(b, day);
        b->lastUpdateDay = day;
    }
}

void TBuildingLayer::_UpdateBuild(const std::shared_ptr<TBuilding>& b, int day)
{
    // The road test runs before Update so the building sees today's haveroad and noneededroad;
    // cars come last.
    _CheckBuildingForRoad(*b);
    b->Update(day);
    _UpdateCars(b);
}

int TBuildingLayer::_BuildingHasRoad(const TBuilding& b) const
{
    // Without a road layer every building counts as having no road.
    if (!layer || !layer->RoadLayer) return 0;
    // The ring of TRoadLayer::_RoadEnclosed without its corners, stopping at
    // the first road and building no list: this runs for every building daily.
    const TRoadLayer& roads = *layer->RoadLayer;
    const int w = b.p->SizeX[0];
    const int h = b.p->SizeY[0];
    // Example: a 2 by 1 building at (5, 5) tests (5, 4), (6, 4), (5, 6), (6, 6) in this loop and
    // (4, 5), (7, 5) in the next; the four corners are never tested.
    for (int i = b.x; i < b.x + w; ++i) {
        if (roads._GetTile(i, b.y - 1) || roads._GetTile(i, b.y + h)) return 1;
    }
    for (int j = b.y; j < b.y + h; ++j) {
        if (roads._GetTile(b.x - 1, j) || roads._GetTile(b.x + w, j)) return 1;
    }
    return 0;
}

void TBuildingLayer::_CheckBuildingForRoad(TBuilding& b)
{
    b.haveroad = _BuildingHasRoad(b);
    // noneededroad is 1 only for a building lacking a road whose plugin needs one;
    // _getPossibleWorkBuildings skips such buildings.
    b.noneededroad = (!b.haveroad && !b.p->noroadneeded) ? 1 : 0;
}

float TBuildingLayer::getAlimony() const
{
    float sum = 0;
    for (const auto& b : arrBuilding) {
        // Buildings still under construction pay no upkeep.
        if (!b->inBuildMode) sum += static_cast<float>(b->p->alimony);
    }
    return sum;
}

float TBuildingLayer::getHabitantTaxes() const
{
    float sum = 0;
    for (const auto& b : arrBuilding) {
        if (!b->habitants.empty()) sum += b->calcTaxMoney();
    }
    return sum;
}

std::vector<std::shared_ptr<TBuilding>> TBuildingLayer::_getPossibleWorkBuildings(
    float x, float y, int techlevel) const
{
    // Without a road layer the radius is 0, so only buildings whose truncated offset is zero
    // qualify.
    const float radius = layer && layer->RoadLayer ? layer->RoadLayer->way_radius : 0.0f;
    // A stable sort by distance gives the order of inserting each candidate
    // behind the ones at most as far (TPosBuilding::AddSortedToList) without
    // its quadratic cost in a dense city.
    std::vector<std::pair<float, std::shared_ptr<TBuilding>>> found;
    for (const auto& b : arrBuilding) {
        if (b->inBuildMode || b->noneededroad) continue;
        if (techlevel != -1 && b->p->techlevel != techlevel) continue;
        // A building with no jobs (maxWorkers 0 or less) or with every job taken is skipped.
        if (b->maxWorkers <= 0 || static_cast<int>(b->workers.size()) >= b->maxWorkers) continue;
        // Offsets are measured to the building's corner tile and truncated toward zero: x 3.7
        // against b->x 2 gives dx 1, not 1.7.
        const float dx = std::trunc(x - static_cast<float>(b->x));
        const float dy = std::trunc(y - static_cast<float>(b->y));
        const float dis = std::sqrt(dx * dx + dy * dy);
        // The radius is inclusive.
        if (dis <= radius) found.emplace_back(dis, b);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<TBuilding>> result;
    result.reserve(found.size());
    for (auto& entry : found) result.push_back(std::move(entry.second));
    return result;
}

// Construction drawing.

void TBuildingLayer::drawBuildingGround(int frame, float x, float y, int w, int h)
{
    float scale = 1, scaleY = 1;
    platform::GetScale(scale, scaleY);
    const float tw = static_cast<float>(Config().tileWidth);
    const float th = static_cast<float>(Config().tileHeight);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            // Each footprint tile shifts half a tile per step: j 1, i 0 lands at x + tw/2, y +
            // th/2, while i 1, j 0 lands at x + tw/2, y - th/2. frame picks the zone image, and an
            // unknown frame draws nothing.
            DrawFrame(State().zoneImages, frame, x + 0.5f * static_cast<float>(j + i) * tw * scale,
                      y + 0.5f * static_cast<float>(j - i) * th * scale, 0);
        }
    }
}

void TBuildingLayer::_getDrawPos(float& x, float& y, float a, float b) const
{
    const float sx = layer && layer->iso ? layer->iso->ScaleX : 1.0f;
    const float sy = layer && layer->iso ? layer->iso->ScaleY : 1.0f;
    // Example: a 1, b 0 moves half a tile right and half a tile up; a 0, b 1 moves half a tile
    // right and down.
    x += 0.5f * (a + b) * static_cast<float>(Config().tileWidth) * sx;
    y += 0.5f * (b - a) * static_cast<float>(Config().tileHeight) * sy;
}

// The first index of _getDrawPos walks along tile y, so the rows run over the
// footprint's depth h and the columns over its width w (see TBuilding's
// scaffolding).
void TBuildingLayer::_drawBuildingGround(float x, float y, int w, int h, int frame)
{
    // Rows with larger a sit higher on screen, further back, so drawing a from h-1 down to 0
    // paints back to front.
    for (int a = h - 1; a >= 0; --a) {
        for (int b = 0; b < w; ++b) {
            float px = x, py = y;
            _getDrawPos(px, py, static_cast<float>(a), static_cast<float>(b));
            _drawBuildingGroundTile(px, py, frame);
        }
    }
}

void TBuildingLayer::_drawBuildingGroundTile(float x, float y, int frame)
{
    DrawFrame(State().buildStageImages, frame, x, y, 0);
}

void TBuildingLayer::_drawBuildingStage(float x, float y, float height, int kind)
{
    const float step = 8.0f * (layer && layer->iso ? layer->iso->ScaleY : 1.0f);
    // The height is clamped to 0..128; a fractional rest draws a last partial segment, so 2.5
    // draws segments with h 2.5, 1.5 and 0.5.
    float h = std::min(std::max(height, 0.0f), MaxSegments);
    while (h > 0) {
        _drawBuildingStageSegment(x, y, h, kind);
        y -= step;
        h -= 1;
    }
}

void TBuildingLayer::_drawBuildingStageSegment(float x, float y, float height, int kind)
{
    // At least one frame, so the frame computation and clamp below never work with zero frames.
    const int frames = std::max(State().progressImageFrames, 1);
    // A full segment (h 1 or more) uses the last frame; a partial one scales down, e.g. h 0.5 with
    // 4 frames gives frame 1. The clamp holds any result inside 0..frames-1.
    const int frame = TruncateToInt(std::min(height, 1.0f) * static_cast<float>(frames) - 1.0f);
    DrawFrame(State().progressImages, kind, x, y, std::clamp(frame, 0, frames - 1));
}

void TBuildingLayer::_DrawTowerCrane(float x, float y, int frame, float height, int kind)
{
    _drawTowerCraneTower(x, y, frame, height, kind);
    _DrawTowerCraneTop(x, y, frame, height, kind);
}

void TBuildingLayer::_drawTowerCraneTower(float x, float y, int frame, float height, int kind)
{
    const float step = 8.0f * (layer && layer->iso ? layer->iso->ScaleY : 1.0f);
    // The loop below runs while h is 0 or more, so a height of 3 draws 4 mast segments.
    int h = TruncateToInt(std::min(height, MaxSegments));
    while (h >= 0) {
        _drawTowerCraneSegment(x, y, frame, kind);
        y -= step;
        h -= 1;
    }
}

void TBuildingLayer::_drawTowerCraneSegment(float x, float y, int frame, int kind)
{
    DrawFrame(State().craneImages, kind, x, y, frame);
}

void TBuildingLayer::_DrawTowerCraneTop(float x, float y, int frame, float height, int kind)
{
    const float sy = layer && layer->iso ? layer->iso->ScaleY : 1.0f;
    // The top sits height times 8 scaled pixels above the base and uses the image's frame + 2 from
    // the same crane strip.
    DrawFrame(State().craneImages, kind, x, y - std::min(height, MaxSegments) * 8.0f * sy,
              frame + 2);
}

// Cars.

void TBuildingLayer::_UpdateCars(const std::shared_ptr<TBuilding>& b)
{
    // Only working buildings get cars, and only when the map has a random source.
    if (!b->work || !layer || !layer->random) return;
    const float wanted = b->getMaxCars();
    const float have = static_cast<float>(b->car.size());
    int count = 0;
    // A building with no cars gets its whole wanted count at once; one with some tops up only on a
    // 0 draw out of 0..9. Example: wanted 3.7, have 1 gives 2 new cars.
    if (b->car.empty() && wanted > 0) {
        count = TruncateToInt(wanted);
    } else if (have < wanted) {
        if (layer->random->GetIntIn(0, 9) != 0) return;
        count = TruncateToInt(wanted - have);
    }
    if (count <= 0) return;

    // The plugin's own vehicles come first, then the registry's list for its tech level 1..6, else
    // every level's list joined.
    const std::vector<std::shared_ptr<TCarVehicle>>* vehicles = &b->p->car;
    std::vector<std::shared_ptr<TCarVehicle>> joined;
    if (vehicles->empty()) {
        const CarsByLevel& byLevel = TVehicle::Registry().carsByLevel;
        const int level = b->p->techlevel;
        if (level >= 1 && level <= 6 && !byLevel[static_cast<size_t>(level - 1)].empty()) {
            vehicles = &byLevel[static_cast<size_t>(level - 1)];
        } else {
            for (const auto& list : byLevel) joined.insert(joined.end(), list.begin(), list.end());
            vehicles = &joined;
        }
    }
    const auto added = _AddCars(count, *vehicles, b->x, b->y, b);
    // The new cars are already in arrCar via _AddCar_; here they also join the building's own
    // list.
    b->car.insert(b->car.end(), added.begin(), added.end());
}

std::vector<std::shared_ptr<TCar>> TBuildingLayer::_AddCars(
    int count, const std::vector<std::shared_ptr<TCarVehicle>>& vehicles, int x, int y,
    const std::shared_ptr<TBuilding>& b)
{
    std::vector<std::shared_ptr<TCar>> cars;
    if (vehicles.empty() || !layer || !layer->random) return cars;
    const int last = static_cast<int>(vehicles.size()) - 1;
    for (int i = 0; i < count; ++i) {
        // The clamp keeps a random value outside 0..last from indexing past the vehicle list.
        const int index = std::clamp(layer->random->GetIntIn(0, last), 0, last);
        auto car = _AddCar(vehicles[static_cast<size_t>(index)], x, y, b);
        // A plugin's car count is outside input: once a car finds no free
        // lane there is no point in trying the rest today.
        if (!car) break;
        cars.push_back(car);
        // A car that is not active right after creation ends the batch too, although it is still
        // returned.
        if (!car->IsActive()) break;
    }
    return cars;
}

std::vector<int> TBuildingLayer::_GetPlaceForCar(int x, int y) const
{
    if (!layer || !layer->RoadLayer) return {};
    const TRoadLayer& roads = *layer->RoadLayer;
    // (-1, -1) asks for any free road tile, drawn at random, or the first one when there is no
    // random source.
    if (x == -1 && y == -1) {
        std::vector<const TRoad*> free;
        for (const auto& road : roads.arrRoad) {
            if (road && road->CarFree()) free.push_back(road.get());
        }
        if (free.empty()) return {};
        const int last = static_cast<int>(free.size()) - 1;
        const int index = layer->random ? std::clamp(layer->random->GetIntIn(0, last), 0, last) : 0;
        return {free[static_cast<size_t>(index)]->x, free[static_cast<size_t>(index)]->y};
    }
    // The nearest free road, and of equally near ones the one laid last. The
    // rings around (x, y) are searched outward until no tile further out can
    // be as near, so a car costs what the neighbourhood holds, not the map.
    const TRoad* best = nullptr;
    float bestDistance = 0;
    const auto consider = [&](int i, int j) {
        const TRoad* road = roads.TileAt(i, j);
        if (!road || !road->CarFree()) return;
        const float dx = static_cast<float>(road->x - x);
        const float dy = static_cast<float>(road->y - y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (!best || distance < bestDistance ||
            (distance == bestDistance && road->serial > best->serial)) {
            best = road;
            bestDistance = distance;
        }
    };
    // reach is the largest distance from (x, y) to a map edge along one axis, so rings up to it
    // cover the whole map; 64-bit math keeps the subtractions from overflowing.
    const int64_t reach = std::max({int64_t{x}, int64_t{layer->Width} - 1 - x, int64_t{y},
                                    int64_t{layer->Height} - 1 - y, int64_t{0}});
    // Every tile on ring r is at least r away, so once r exceeds the best distance no further ring
    // can win; a ring at exactly that distance is still searched for a tie with a higher serial.
    for (int64_t r = 0; r <= reach && !(best && static_cast<float>(r) > bestDistance); ++r) {
        const int ring = static_cast<int>(r);
        if (ring == 0) {
            consider(x, y);
            continue;
        }
        // The top and bottom edges span the full ring width; the side loop below leaves out their
        // end tiles so corners are not checked twice.
        for (int i = x - ring; i <= x + ring; ++i) {
            consider(i, y - ring);
            consider(i, y + ring);
        }
        for (int j = y - ring + 1; j <= y + ring - 1; ++j) {
            consider(x - ring, j);
            consider(x + ring, j);
        }
    }
    if (!best) return {};
    return {best->x, best->y};
}

std::shared_ptr<TCar> TBuildingLayer::_AddCar(const std::shared_ptr<TCarVehicle>& vehicle, int x,
                                              int y, const std::shared_ptr<TBuilding>& b)
{
    const auto place = _GetPlaceForCar(x, y);
    // An empty place means no free road tile, so no car.
    if (place.size() < 2) return nullptr;
    return _AddCar_(vehicle, place[0], place[1], b);
}

std::shared_ptr<TCar> TBuildingLayer::_AddCar_(const std::shared_ptr<TCarVehicle>& vehicle, int x,
                                               int y, const std::shared_ptr<TBuilding>& b)
{
    if (!layer || !layer->RoadLayer || !_OnMap(x, y, 1, 1)) return nullptr;
    // A tile holding a building, place or tree takes no car, and the tile must also have a road.
    if (arr[static_cast<size_t>(x)][static_cast<size_t>(y)]) return nullptr;
    const auto road = layer->RoadLayer->_GetTile(x, y);
    if (!road) return nullptr;
    auto car = TCar::Create(vehicle, road, layer->RoadLayer->arr, b, -1);
    if (car) arrCar.push_back(car);
    return car;
}

void TBuildingLayer::__UpdateCars()
{
    if (arrCar.empty() || !layer || !layer->RoadLayer) return;
    const auto& roads = layer->RoadLayer->arr;
    // A car's step moves only that car; one that is removed leaves the next
    // in its place.
    for (size_t i = 0; i < arrCar.size();) {
        // The reference points into arrCar; _delCar copies the pointer before erasing, and i stays
        // put so the next car is checked in this slot.
        const std::shared_ptr<TCar>& car = arrCar[i];
        if (car->IsActive() && !car->mustDeleted) {
            // Each car moves one step on the road grid within the map's width and height.
            car->Update(roads, layer->Width, layer->Height);
            ++i;
        } else {
            _delCar(car);
        }
    }
}
