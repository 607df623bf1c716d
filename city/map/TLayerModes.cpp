// Switching the map's editing modes, the destroy square's size, the callbacks
// of the modes and the build rules.

#include <algorithm>

#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/terrain/TInfluenceLayer.h"

// ---------------------------------------------------------------------------
// Callbacks and build rules

int TLayer::setChooseBridgeFunc(const platform::Callback<int(const RoadList&)>& func)
{
    // A single callback; a new one replaces the old.
    chooseBridgeFunc = func;
    return 0;
}

// Callbacks are only added, so one registered twice runs twice.
int TLayer::AddOnRoadDestroyedFunc(const platform::Callback<int(const RoadList&)>& func)
{
    onRoadDestroyedFunc.push_back(func);
    return 0;
}

// The callback's result is ignored.
int TLayer::_callChooseBridgeFunc(const RoadList& roads)
{
    if (chooseBridgeFunc) chooseBridgeFunc(roads);
    return 0;
}

int TLayer::_callOnRoadDestroyed(const RoadList& roads)
{
    // An empty list calls no one.
    if (roads.empty()) return 0;
    // A callback may register another one; the list as it stood is called.
    const auto funcs = onRoadDestroyedFunc;
    for (const auto& func : funcs) {
        if (func) func(roads);
    }
    return 0;
}

int TLayer::regAllowToBuildFunction(AllowToBuildFunc rule)
{
    allowToBuildFuncs.push_back(rule);
    return 0;
}

int TLayer::regSomeFuncs()
{
    return regAllowToBuildFunction(&TLayer::_ableToBuildBuilding);
}

// Every rule must allow the build, and the first refusal ends the check. Null entries are skipped,
// and with no rules the build is allowed.
int TLayer::_allowedToBuild(platform::Object* thing)
{
    for (AllowToBuildFunc rule : allowToBuildFuncs) {
        if (rule && rule(this, thing) == 0) return 0;
    }
    return 1;
}

// Things that are not picture plugins are allowed. A plugin is tested at the build mode's current
// bm_x and bm_y.
int TLayer::_ableToBuildBuilding(TLayer* map, platform::Object* thing)
{
    const auto* plugin = dynamic_cast<const TPicturePlugin*>(thing);
    if (!plugin) return 1;
    if (!map) return 0;
    return map->_isInfMaskAllowingToBuild(*plugin, map->bm_x, map->bm_y);
}

// Every tile of the footprint must reach a mask state of at least 1.0.
int TLayer::_isInfMaskAllowingToBuild(const TPicturePlugin& plugin, int x, int y) const
{
    // A plugin without a mask needs nothing.
    if (!plugin.influenceMask) return 1;
    if (!InfluenceLayer) return 0;
    for (int j = 0; j < plugin.SizeY[0]; ++j) {
        for (int i = 0; i < plugin.SizeX[0]; ++i) {
            if (InfluenceLayer->GetInfluenceMaskState(x + i, y + j, *plugin.influenceMask) < 1.0f)
                return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Mode control

int TLayer::BeginRoadMode(const std::shared_ptr<TStreet>& street,
                          const platform::Callback<int()>& hook)
{
    // Starting road mode again with the same street keeps its state. Otherwise the current mode
    // ends and the road points are reset to -1.
    if (roadmode != 0 && rm_s == street) return 0;
    EndMode();
    roadmode = 1;
    rm_sx = rm_sy = rm_x = rm_y = -1;
    rm_s = street;
    rm_mode = 0;
    rm_func = hook;
    return 0;
}

int TLayer::BeginBuildMode(const std::shared_ptr<TPicturePlugin>& plugin,
                           const platform::Callback<int()>& hook)
{
    // Starting build mode again with the same plugin keeps its state and hook.
    if (buildmode != 0 && bm_p == plugin) return 0;
    EndMode();
    buildmode = 1;
    bm_mode = 0;
    bm_p = plugin;
    bm_func = hook;
    return 0;
}

int TLayer::BeginDestroyMode(const platform::Callback<int()>& hook)
{
    // While destroy mode is active, a new hook is ignored.
    if (destroymode != 0) return 0;
    EndMode();
    destroymode = 1;
    dm_mode = 0;
    dm_func = hook;
    return 0;
}

// Only the mode flags are cleared; each mode's data stays as it was.
int TLayer::EndMode()
{
    roadmode = 0;
    buildmode = 0;
    destroymode = 0;
    return 0;
}

int TLayer::setDestroySize(int n)
{
    // With limits 1 and 5, a request for 9 becomes 5.
    dm_size = std::clamp(n, Config().minDestroySize, Config().maxDestroySize);
    return 0;
}

// At the limit the size stays put, and the clamped size is returned.
int TLayer::biggerDestroySize()
{
    setDestroySize(getDestroySize() + 1);
    return dm_size;
}

int TLayer::smallerDestroySize()
{
    setDestroySize(getDestroySize() - 1);
    return dm_size;
}
