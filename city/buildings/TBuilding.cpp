/*
 * Implements a building's life on the map: creation from a picture plugin with its footprint
 * places, smoke emitters and tickers; a daily update that first finishes construction and then
 * adjusts residents or workers; moving residents between homes, jobs and the map's habitant pool;
 * job search along road routes; and satisfaction from influence masks. Buildings share the map's
 * pool and random source through their layer, and the class-level images of TBuildingLayer.
 * Without a layer or map, the helpers return null, so randomness, pool moves and influence are
 * skipped.
 */
#include "city/buildings/TBuilding.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/THabitantPool.h"
#include "city/buildings/TSmoke.h"
#include "city/map/TCheat.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TWay.h"
#include "city/terrain/TInfluenceLayer.h"
#include "city/terrain/TInfluenceMask.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Truncate.h"

namespace {

TLayer* MapOf(const TBuildingLayer* layer)
{
    return layer ? layer->layer : nullptr;
}

TFastRandom* RandomOf(const TBuildingLayer* layer)
{
    const TLayer* map = MapOf(layer);
    return map ? map->random : nullptr;
}

THabitantPool* PoolOf(const TBuildingLayer* layer)
{
    const TLayer* map = MapOf(layer);
    return map ? map->habitantPool.get() : nullptr;
}

// Erase-remove drops every copy of the resident, and does nothing when it is absent.
void RemoveFrom(std::vector<std::shared_ptr<THabitant>>& list, const std::shared_ptr<THabitant>& h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Whether the resident ever lived somewhere: its home reference was set once,
// even if that building is gone by now.
bool HadHome(const THabitant& h)
{
    // Two weak pointers are equivalent in both directions only when they share ownership. So this
    // is false only for a home never assigned; an expired home still counts.
    const std::weak_ptr<TBuilding> none;
    return h.home.owner_before(none) || none.owner_before(h.home);
}

// The resident loses its job: the work building drops it and the commute's
// roads lose its use.
void ReleaseJob(THabitant& h, const std::shared_ptr<THabitant>& self)
{
    // The roads are released even when the work building is gone and the lock fails.
    if (!h.job) return;
    if (const auto work = h.job->building.lock()) work->_delWorker(self);
    h.job->unuseIt();
    h.job = nullptr;
}

}  // namespace

std::shared_ptr<TBuildingPlace> TBuildingPlace::Create(const std::shared_ptr<TBuilding>& b, int x,
                                                       int y)
{
    auto place = std::make_shared<TBuildingPlace>();
    place->b = b;
    place->X = x;
    place->Y = y;
    return place;
}

std::shared_ptr<TBuilding> TBuilding::Create(const std::shared_ptr<TPicturePlugin>& p, int x, int y,
                                             TBuildingLayer* layer)
{
    if (!p) return nullptr;
    auto b = std::make_shared<TBuilding>();
    TFastRandom* random = RandomOf(layer);
    b->buildingLayer = layer;
    b->p = p;
    b->Name = p->Name;
    b->x = x;
    b->y = y;
    b->mx = static_cast<float>(x) + p->mxpos[0];
    b->my = static_cast<float>(y) + p->mypos[0];
    // Footprint tiles other than the corner, which holds the building itself: a 2x3 plugin gives 5
    // places.
    b->places = _CreatePlaces(b, x, y, p->SizeX[0], p->SizeY[0]);
    if (p->decoframes > 0 && p->deco && random)
        b->decoframe = random->GetIntIn(0, p->decoframes - 1);

    // The shortest of the four parallel arrays bounds the loop, so every index below is valid in
    // all of them.
    const size_t emitters = std::min({p->smokehandlerid.size(), p->smokehandlerx.size(),
                                      p->smokehandlery.size(), p->smokehandlergeschw.size()});
    for (size_t i = 0; i < emitters; ++i) {
        if (p->smokehandlerid[i] < 0) continue;
        auto smoke = TSmoke::Create(static_cast<float>(p->smokehandlerx[i]),
                                    static_cast<float>(p->smokehandlery[i]), p->smokehandlerid[i],
                                    static_cast<float>(p->smokehandlergeschw[i]), random);
        if (smoke) b->smoke.push_back(smoke);
    }

    // The ticker is given the reciprocal of the speed: an animspeed of 4 gives 0.25.
    b->animTicker = TTicker::Create(1.0f / p->animspeed);
    b->decoAnimTicker = TTicker::Create(1.0f / p->decoanimspeed);
    b->inBuildMode = 1;
    b->buildingProgress = 0;
    // With no scaffolding strip or crane loaded there is nothing to choose from.
    const int stages = static_cast<int>(TBuildingLayer::State().progressImages.size());
    const int cranes = static_cast<int>(TBuildingLayer::State().craneImages.size());
    // The kinds are drawn only within the loaded image counts; with none loaded they keep their
    // defaults.
    if (random && stages > 0) b->buildingKind = random->GetIntIn(0, stages - 1);
    if (random && cranes > 0) b->buildingCraneKind = random->GetIntIn(0, cranes - 1);
    if (random) b->updatePart = random->GetFloatIn(0.0f, 1.0f);
    // The plugin's population is the capacity for residents in a home, and for workers otherwise.
    if (b->isResidentalBuilding()) {
        b->maxHabitans = p->population;
    } else {
        b->maxWorkers = p->population;
    }
    return b;
}

std::vector<std::shared_ptr<TBuildingPlace>> TBuilding::_CreatePlaces(
    const std::shared_ptr<TBuilding>& b, int x, int y, int w, int h)
{
    std::vector<std::shared_ptr<TBuildingPlace>> places;
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            if (i == 0 && j == 0) continue;
            places.push_back(TBuildingPlace::Create(b, x + i, y + j));
        }
    }
    return places;
}

float TBuilding::getMaxCars() const
{
    // Scales the plugin's car count by fullness: half full with maxcars 4 gives 2.
    return getPeopleFullness() * static_cast<float>(p->maxcars);
}

float TBuilding::getJobPercentage() const
{
    // No capacity or no residents reports full employment; 3 of 4 residents employed gives 0.75.
    if (maxHabitans <= 0 || habitants.empty()) return 1.0f;
    int employed = 0;
    for (const auto& h : habitants) {
        if (h->job) ++employed;
    }
    return static_cast<float>(employed) / static_cast<float>(habitants.size());
}

int TBuilding::isResidentalBuilding() const
{
    return p && p->kind == StructureKind::Residential ? 1 : 0;
}

float TBuilding::getPeopleFullness() const
{
    // A capacity of zero or less counts as full (1). Otherwise it is occupants over capacity: 3 of
    // 6 workers gives 0.5.
    if (isResidentalBuilding()) {
        if (maxHabitans <= 0) return 1.0f;
        return static_cast<float>(habitants.size()) / static_cast<float>(maxHabitans);
    }
    if (maxWorkers <= 0) return 1.0f;
    return static_cast<float>(workers.size()) / static_cast<float>(maxWorkers);
}

platform::ImagePtr TBuilding::getWorkerPic() const
{
    if (p && p->workerpic) return p->workerpic;
    return TBuildingLayer::State().defaultWorkerImage;
}

std::string TBuilding::getWorkerName() const
{
    return p ? p->workername : std::string();
}

float TBuilding::GetRNDAspect(float a, float b) const
{
    // fmod keeps the sign of its argument, so non-negative inputs give [0, 1): a=b=0 with
    // updatePart 0.3 gives 0.3.
    return std::fmod(a * 4.32789f + b * 8.89023f + updatePart, 1.0f);
}

void TBuilding::Destroy()
{
    // The lists are copied because removeHabitant and _delHabitant erase from them while the loop
    // runs. A worker with a living home goes through that home's removeHabitant; a homeless one
    // has its job released and returns to the pool.
    if (!habitants.empty()) {
        for (const auto& h : std::vector(habitants)) removeHabitant(h);
    } else {
        for (const auto& worker : std::vector(workers)) {
            if (const auto home = worker->home.lock()) {
                home->removeHabitant(worker);
            } else {
                ReleaseJob(*worker, worker);
                if (auto* pool = PoolOf(buildingLayer)) pool->kickToPoolHabitant(worker);
            }
        }
    }
    cJob = nullptr;
    alive = 0;
}

int TBuilding::getFrame() const
{
    return InfoOf(p ? p->kind : StructureKind::Other).frame;
}

int TBuilding::GetCol()
{
    // A cached 0 means not yet looked up, so a kind whose colour is 0 is looked up on every call.
    if (_col == 0)
        _col = static_cast<int>(InfoOf(p ? p->kind : StructureKind::Other).minimapColour);
    return _col;
}

void TBuilding::Update(int day)
{
    // While in build mode, the first update records the start day. Later updates compute elapsed
    // days over construction time: started on day 10, time 20, day 25 gives 0.75. The method
    // returns either way, so residents and workers wait until construction ends.
    if (inBuildMode) {
        if (buildStartDay < 0) {
            buildStartDay = day;
            buildingProgress = 0;
        } else if (p->constructionTime > 0) {
            buildingProgress =
                static_cast<float>(day - buildStartDay) / static_cast<float>(p->constructionTime);
        }
        // A construction time of 0 (or less) has nothing to wait for.
        if (!(p->constructionTime > 0)) buildingProgress = 1;
        const TLayer* map = MapOf(buildingLayer);
        if (map && map->cheat && map->cheat->immediatelyBuild) buildingProgress = 1;
        if (buildingProgress >= 1) {
            inBuildMode = 0;
            _recalculateInfluence();
        }
        return;
    }
    // Occupants are adjusted only while work is set, but influence is recalculated on every
    // post-construction day.
    if (work) {
        if (isResidentalBuilding()) {
            UpdateHabitants();
        } else {
            UpdateWorkers();
        }
    }
    _recalculateInfluence();
}

void TBuilding::UpdateHabitants()
{
    // With satisfaction 0.9, taxes 0.1 and otherFactor 1 the factor is 0.6, so a population of 10
    // targets 6. A negative factor is clamped to a target of 0.
    const float factor = (2.0f * satisfactionAverage - 1.0f) - 2.0f * getTaxes() * otherFactor();
    const int target = TruncateToInt(std::max(static_cast<float>(p->population) * factor, 0.0f));
    if (isResidentalBuilding()) {
        maxHabitans = target;
    } else {
        maxWorkers = target;
    }

    THabitantPool* pool = PoolOf(buildingLayer);
    // Below the target, the house registers with the pool to receive residents. Above it, one
    // random resident leaves per update; the index is clamped and is 0 without a random source.
    if (maxHabitans > 0) {
        const int count = static_cast<int>(habitants.size());
        if (count < maxHabitans) {
            if (pool)
                pool->regHouseForHabitant(std::static_pointer_cast<TBuilding>(shared_from_this()));
        } else if (count > maxHabitans) {
            TFastRandom* random = RandomOf(buildingLayer);
            const int index = std::clamp(random ? random->GetIntIn(0, count - 1) : 0, 0, count - 1);
            const auto leaving = habitants[static_cast<size_t>(index)];
            _delHabitant(leaving);
            ReleaseJob(*leaving, leaving);
            if (pool) pool->kickToPoolHabitant(leaving);
        }
        // Within this step the roads do not change: each route is searched
        // once, and once no job is found none is for the other residents.
        KnownRoutes known;
        // offered records whether a job was held before _FindJob, which then only rechecks it. If
        // a fresh search finds nothing, the loop stops. If a held offer was dropped as full, the
        // next resident searches afresh.
        for (const auto& h : std::vector(habitants)) {
            if (h->job) continue;
            const bool offered = cJob != nullptr;
            _FindJob(&known);
            if (!cJob && !offered) break;
            if (!cJob) continue;
            // The offer is handed over and cleared, so the next resident needs a search of its
            // own.
            h->job = cJob;
            cJob = nullptr;
            if (const auto employer = h->jobBuilding()) employer->_regWorker(h);
            h->job->useIt();
        }
    } else if (maxWorkers > 0 && static_cast<int>(workers.size()) > maxWorkers) {
        const auto last = workers.back();
        if (last->job) last->job->unuseIt();
        last->job = nullptr;
        _delWorker(last);
    }
}

void TBuilding::poolCallbackFuncRegHabitant(const std::shared_ptr<THabitant>& h)
{
    AddHabitantFromPool(h);
}

void TBuilding::AddHabitantFromPool(const std::shared_ptr<THabitant>& h)
{
    if (!h) return;
    THabitantPool* pool = PoolOf(buildingLayer);
    // This is taken before the home changes, so movedToTownHour is set only on a resident's first
    // home.
    const bool newToTown = !HadHome(*h);
    if (const auto oldHome = h->home.lock()) oldHome->_delHabitant(h);
    if (!newToTown || h->job) {
        ReleaseJob(*h, h);
        if (pool) pool->kickToPoolHabitant(h);
    }
    _regHabitant(h);
    h->home = std::static_pointer_cast<TBuilding>(shared_from_this());
    h->lastMoveHour = getCurrentHour();
    if (newToTown) h->movedToTownHour = getCurrentHour();
    if (pool) pool->kickToActiveHabitant(h);
}

void TBuilding::_FindJob(KnownRoutes* known)
{
    // A held offer is kept only while its building lives and has room below maxWorkers; no new
    // search is made.
    if (cJob) {
        const auto offered = cJob->building.lock();
        if (!offered || static_cast<int>(offered->workers.size()) >= offered->maxWorkers)
            cJob = nullptr;
        return;
    }
    if (!buildingLayer || !MapOf(buildingLayer) || !MapOf(buildingLayer)->RoadLayer) return;
    const TRoadLayer& roads = *MapOf(buildingLayer)->RoadLayer;
    const int w = p->SizeX[0];
    const int h = p->SizeY[0];
    // The footprint's centre: x=4 with width 3 gives 5.0.
    const float fx = static_cast<float>(x) + 0.5f * static_cast<float>(w - 1);
    const float fy = static_cast<float>(y) + 0.5f * static_cast<float>(h - 1);
    const auto self = std::static_pointer_cast<TBuilding>(shared_from_this());
    for (const auto& candidate : buildingLayer->_getPossibleWorkBuildings(fx, fy, p->techlevel)) {
        const std::vector<std::shared_ptr<TRoad>>* searched = nullptr;
        if (known) {
            for (const auto& [building, tiles] : *known)
                if (building == candidate.get()) searched = &tiles;
        }
        // Routes are cached per candidate, empty ones included, so an unreachable building is
        // searched once per step. The first candidate with a non-empty route becomes the offer.
        const auto route = searched ? *searched : roads._findWay(*this, *candidate);
        if (known && !searched) known->emplace_back(candidate.get(), route);
        if (route.empty()) continue;
        const auto way = TWay::Create(route, self, candidate);
        cJob = std::make_shared<TJob>();
        cJob->building = candidate;
        cJob->way = way;
        cJob->workerImg = candidate->workerImg;
        return;
    }
}

void TBuilding::callRoadDeleted(const TRoad* road)
{
    // The list is copied because removeHabitant erases from it; each resident whose commute uses
    // the road loses both home and job.
    for (const auto& h : std::vector(habitants)) {
        if (h->job && h->job->way && h->job->way->containsRoad(road)) removeHabitant(h);
    }
}

void TBuilding::removeHabitant(const std::shared_ptr<THabitant>& h)
{
    // A resident who loses its home or job this way is not left counted as
    // housed or employed: the job is released (with its road use) and the
    // resident waits in the pool for another home.
    ReleaseJob(*h, h);
    _delHabitant(h);
    if (auto* pool = PoolOf(buildingLayer)) pool->kickToPoolHabitant(h);
}

float TBuilding::getCurrentHour() const
{
    const TLayer* map = MapOf(buildingLayer);
    return map ? map->hour : 0.0f;
}

float TBuilding::calcTaxMoney() const
{
    const THabitantPool* pool = PoolOf(buildingLayer);
    // Without a pool, no tax is counted.
    if (!pool) return 0;
    float sum = 0;
    for (const auto& h : habitants) sum += pool->calcTaxMoneyForHabitant(*h);
    return sum;
}

float TBuilding::getInfluenceFor(int index) const
{
    if (!p->defaultInfluenceMask) return 1.0f;
    // Every influence but index is ignored on a copy; an index out of range ignores all of them.
    // The result is the minimum over footprint tiles, starting from 1.
    auto mask = p->defaultInfluenceMask->Copy(1);
    InfluenceBytes ignored;
    ignored.fill(1);
    if (index >= 0 && index < Influences::count) ignored[static_cast<size_t>(index)] = 0;
    mask->setIgnore(std::make_shared<InfluenceBytes>(ignored));
    float state = 1.0f;
    for (int i = 0; i < p->SizeX[0]; ++i) {
        for (int j = 0; j < p->SizeY[0]; ++j)
            state = std::min(state, _calculateInfluenceFor(x + i, y + j, *mask));
    }
    return state;
}

// Satisfaction is the worst footprint tile's mask state; with no mask it is 1.
void TBuilding::_recalculateInfluence()
{
    float state = 1.0f;
    if (p->defaultInfluenceMask) {
        for (int i = 0; i < p->SizeX[0]; ++i) {
            for (int j = 0; j < p->SizeY[0]; ++j) {
                state =
                    std::min(state, _calculateInfluenceFor(x + i, y + j, *p->defaultInfluenceMask));
            }
        }
    }
    satisfactionAverage = state;
}

float TBuilding::_calculateInfluenceFor(int tx, int ty, const TInfluenceMask& mask) const
{
    const TLayer* map = MapOf(buildingLayer);
    // Without a map or influence layer a tile gives 0, which pulls the minimum down to 0.
    if (!map || !map->InfluenceLayer) return 0;
    return map->InfluenceLayer->GetInfluenceMaskState(tx, ty, mask);
}

void TBuilding::_regHabitant(const std::shared_ptr<THabitant>& h)
{
    // There is no duplicate check; _delHabitant removes every copy.
    habitants.push_back(h);
}

void TBuilding::_regWorker(const std::shared_ptr<THabitant>& h)
{
    workers.push_back(h);
}

void TBuilding::_delHabitant(const std::shared_ptr<THabitant>& h)
{
    RemoveFrom(habitants, h);
}

void TBuilding::_delWorker(const std::shared_ptr<THabitant>& h)
{
    RemoveFrom(workers, h);
}

std::shared_ptr<TPosBuilding> TPosBuilding::Create(const std::shared_ptr<TBuilding>& building,
                                                   float dis)
{
    auto entry = std::make_shared<TPosBuilding>();
    entry->building = building;
    entry->dis = dis;
    return entry;
}

void TPosBuilding::AddSortedToList(const std::shared_ptr<TPosBuilding>& entry,
                                   std::vector<std::shared_ptr<TPosBuilding>>& list)
{
    // The entry is inserted before the first strictly greater distance, so the list stays
    // ascending and equal distances keep arrival order: 3 goes into [1,3,5] after the existing 3.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const auto& other) { return other->dis > entry->dis; });
    list.insert(at, entry);
}
