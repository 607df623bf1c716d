/*
 * Drives one car through the lanes of road tiles. Create places it on a road and SetPosition
 * claims a lane; Update advances it each tick and, once a lane is done, moves it to the next lane
 * on the same or a neighbouring tile; Draw renders it along its road's lane path. A car is
 * registered with its road in two weak slot arrays: carpos by lane and car by direction. Other
 * cars read these to keep lanes and directions from overfilling. Each move releases the old road's
 * slots before claiming the target's, and remove does the same release.
 */
#include "city/roads/TCar.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TVehicle.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Graphics.h"

namespace {

// Per lane and direction: the step to the next tile and the lane reached.
struct Move {
    int dx;
    int dy;
    int lane;
};

// Indexed [lane][direction]. For example, lane 0 heading in direction 1 steps to the tile at x+1
// and enters its lane 3, while lane 0 heading in direction 2 stays on the tile (0, 0) and moves to
// lane 1.
constexpr Move Moves[4][4] = {
    {{0, -1, 1}, {1, 0, 3}, {0, 0, 1}, {0, 0, 3}},
    {{0, 0, 0}, {1, 0, 2}, {0, 1, 0}, {0, 0, 2}},
    {{0, 0, 3}, {0, 0, 1}, {0, 1, 3}, {-1, 0, 1}},
    {{0, -1, 2}, {0, 0, 0}, {0, 0, 2}, {-1, 0, 0}},
};

// Compares identity, so an expired slot or one now held by another car does not count as this
// car's.
bool Holds(const std::weak_ptr<TCar>& slot, const TCar* car)
{
    const auto held = slot.lock();
    return held && held.get() == car;
}

}  // namespace

std::shared_ptr<TCar> TCar::self()
{
    return std::static_pointer_cast<TCar>(shared_from_this());
}

// Uses the random generator of the building's map layer first and the road's layer as a fallback.
// When neither reaches a layer it is null, and callers then take lane 0, list index 0 or picture
// 0.
TFastRandom* TCar::random() const
{
    if (const auto building = b.lock()) {
        if (building->buildingLayer && building->buildingLayer->layer)
            return building->buildingLayer->layer->random;
    }
    if (_r && _r->roadLayer && _r->roadLayer->layer) return _r->roadLayer->layer->random;
    return nullptr;
}

std::shared_ptr<TCar> TCar::Create(const std::shared_ptr<TCarVehicle>& vehicle,
                                   const std::shared_ptr<TRoad>& road, const RoadGrid& roads,
                                   const std::shared_ptr<TBuilding>& building, int carFrame)
{
    if (!road) return nullptr;
    auto car = std::make_shared<TCar>();
    car->b = building;
    car->c = vehicle;
    car->ticker = TTicker::Create(60);
    car->SetPosition(road, roads);
    car->blendMode = blend_FadeIn;
    if (carFrame >= 0) {
        car->carFrame = carFrame;
    } else {
        const int pictures = vehicle ? static_cast<int>(vehicle->picture.size()) : 0;
        TFastRandom* random = car->random();
        car->carFrame = pictures > 0 && random ? random->GetIntIn(0, pictures - 1) : 0;
    }
    return car;
}

void TCar::SetPosition(const std::shared_ptr<TRoad>& road, const RoadGrid&)
{
    _r = road;
    TFastRandom* rng = random();
    _p = rng ? std::clamp(rng->GetIntIn(0, 3), 0, 3) : 0;
    const int direction = GetAlign(road->GetAlign(_p));
    // A lane that allows no direction at all cannot take a car: it stays
    // unregistered and the next car update removes it.
    _a = __a = std::max(direction, 0);
    // CarFree counts every lane slot of the tile, so a car created on a tile that holds any other
    // car keeps its lane and direction but is never registered.
    if (direction >= 0 && road->CarFree()) {
        const auto me = self();
        road->car[static_cast<size_t>(_a)] = me;
        road->carpos[static_cast<size_t>(_p)] = me;
    }
}

void TCar::Draw(float sx, float sy, float scaleX, float scaleY)
{
    if (!_r || !c) return;
    const float a = platform::GetAlpha();
    // The mode scales the caller's alpha, which is put back after drawing; an invisible car
    // returns before touching it.
    switch (blendMode) {
        case blend_FadeIn:
            platform::SetAlpha(_pr * a);
            break;
        case blend_FadeOut:
            platform::SetAlpha((1.0f - _pr) * a);
            break;
        case blend_InVisible:
            return;
        default:
            break;
    }
    if (carFrame >= 0 && carFrame < static_cast<int>(c->picture.size())) {
        const auto& picture = c->picture[static_cast<size_t>(carFrame)];
        const int frame = currentFrame();
        if (picture && frame >= 0 && frame < picture->Frames()) {
            float ox = 0, oy = 0;
            _r->GetPosition(_p, __a, _pr, ox, oy);
            // Truncation snaps the offset toward zero to whole pixels.
            if (!Config().carFloatPosition) {
                ox = std::trunc(ox);
                oy = std::trunc(oy);
            }
            platform::DrawImage(*picture, sx + ox * scaleX, sy + oy * scaleY, frame);
        }
    }
    platform::SetAlpha(a);
}

int TCar::currentFrame() const
{
    // Within a lane the car drives along the direction it arrived with (the
    // lane path runs that way), so it faces that direction all through it.
    return _frame[static_cast<size_t>(std::clamp(__a, 0, 3))];
}

void TCar::fadeOut()
{
    blendMode = blend_BeforeFadeOut;
}

void TCar::Update(const RoadGrid& roads, int width, int height)
{
    if (!_r) return;
    const float t = ticker ? ticker->GetF(0) : 1.0f;
    const float speed = c ? c->speed : 1.0f;
    // Progress grows by road speed times vehicle speed times the ticker's value and is capped at
    // 1. With a road speed of 0.05, vehicle speed 1 and a value of 1, a lane takes 20 updates.
    // Until it reaches 1 nothing else happens.
    _pr = std::min(_pr + _r->Speed() * speed * t, 1.0f);
    if (_pr < 1) return;

    // A fading-out car is marked for deletion as soon as it finishes a lane, whether or not it can
    // move on.
    if (blendMode == blend_FadeIn) {
        blendMode = blend_Solid;
    } else if (blendMode == blend_FadeOut) {
        blendMode = blend_InVisible;
        mustDeleted = 1;
    }

    const int startA = _a;
    // If jam is still 1, the previous attempt found no target, so a fresh direction is chosen from
    // the lane's allowed ones. jam then stays 1 until a move succeeds.
    if (jam) {
        const int fresh = GetAlign(_r->GetAlign(_p));
        if (fresh >= 0) _a = fresh;
    }
    jam = 1;

    const Move& move = Moves[std::clamp(_p, 0, 3)][std::clamp(_a, 0, 3)];
    std::shared_ptr<TRoad> target;
    int next = -1;
    // Leaving the tile needs a target inside both width × height and the grid, an allowed
    // direction there, a green light for the axis, room for that direction, and an empty lane
    // slot. Staying on the tile skips the light, and a JamPos road admits the car even when the
    // direction is full.
    if (move.dx != 0 || move.dy != 0) {
        const int tx = _r->x + move.dx;
        const int ty = _r->y + move.dy;
        if (tx >= 0 && ty >= 0 && tx < width && ty < height &&
            tx < static_cast<int>(roads.size()) &&
            ty < static_cast<int>(roads[static_cast<size_t>(tx)].size())) {
            const auto& t2 = roads[static_cast<size_t>(tx)][static_cast<size_t>(ty)];
            if (t2) {
                next = GetAlign(t2->GetAlign(move.lane));
                if (next >= 0 && t2->AllowToDrive(move.dx, move.dy) &&
                    t2->AlignAvailable(this, next) &&
                    !t2->carpos[static_cast<size_t>(move.lane)].lock())
                    target = t2;
            }
        }
    } else {
        next = GetAlign(_r->GetAlign(move.lane));
        if (next >= 0 && (_r->AlignAvailable(this, next) || _r->JamPos()) &&
            !_r->carpos[static_cast<size_t>(move.lane)].lock())
            target = _r;
    }

    // The car keeps its committed direction and stays at progress 1, retrying on every update.
    if (!target) {
        _a = startA;
        return;
    }
    // Releasing before claiming matters when the target is the same road: otherwise the new slots
    // would be cleared.
    for (auto& slot : _r->car) {
        if (Holds(slot, this)) slot.reset();
    }
    if (Holds(_r->carpos[static_cast<size_t>(_p)], this))
        _r->carpos[static_cast<size_t>(_p)].reset();
    const auto me = self();
    target->car[static_cast<size_t>(next)] = me;
    target->carpos[static_cast<size_t>(move.lane)] = me;
    _r = target;
    _p = move.lane;
    // The direction it left with becomes the one it drives along in the new lane, which decides
    // its frame and path.
    __a = _a;
    _a = next;
    _pr = 0;
    jam = 0;
    // A car asked to fade out only starts fading once it enters its next lane.
    if (blendMode == blend_BeforeFadeOut) blendMode = blend_FadeOut;
}

int TCar::GetAlign(const std::vector<int>& allowed)
{
    // For example, with a west neighbour at useLevel 2 and an east one at 5, prfALign becomes 1.
    // Ties keep the earlier neighbour in the order west, south, east, north. With no road
    // neighbours, prfALign keeps its last value.
    if (_r && _r->roadLayer) {
        // The neighbours in this order, each with the direction that leads to
        // it, so the preferred direction points to the busiest neighbour.
        static constexpr int Neighbours[4][3] = {{-1, 0, 3}, {0, 1, 2}, {1, 0, 1}, {0, -1, 0}};
        const auto& grid = _r->roadLayer->arr;
        bool found = false;
        int best = 0;
        for (const auto& n : Neighbours) {
            const int nx = _r->x + n[0];
            const int ny = _r->y + n[1];
            if (nx < 0 || ny < 0 || nx >= static_cast<int>(grid.size()) ||
                ny >= static_cast<int>(grid[static_cast<size_t>(nx)].size()))
                continue;
            const auto& road = grid[static_cast<size_t>(nx)][static_cast<size_t>(ny)];
            if (!road) continue;
            if (!found || road->useLevel > best) {
                found = true;
                best = road->useLevel;
                prfALign = n[2];
            }
        }
    }
    if (std::find(allowed.begin(), allowed.end(), prfALign) != allowed.end()) return prfALign;
    if (allowed.empty()) return -1;
    const int last = static_cast<int>(allowed.size()) - 1;
    TFastRandom* rng = random();
    const int index = rng ? std::clamp(rng->GetIntIn(0, last), 0, last) : 0;
    return allowed[static_cast<size_t>(index)];
}

void TCar::remove()
{
    if (!_r) return;
    for (auto& slot : _r->car) {
        if (Holds(slot, this)) slot.reset();
    }
    if (Holds(_r->carpos[static_cast<size_t>(std::clamp(_p, 0, 3))], this))
        _r->carpos[static_cast<size_t>(std::clamp(_p, 0, 3))].reset();
}

int TCar::IsActive() const
{
    // Returns 0 once the road is no longer valid or another car holds this car's lane slot.
    if (!_r || !_r->IsValid()) return 0;
    return Holds(_r->carpos[static_cast<size_t>(std::clamp(_p, 0, 3))], this) ? 1 : 0;
}
