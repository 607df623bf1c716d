#pragma once

// Small pieces the editing modes' frames share.

#include "city/buildings/TBuildingLayer.h"
#include "platform/Callback.h"

namespace layer_modes {

// The hook of a pending change; an unset one allows it.
inline int HookAllows(const platform::Callback<int()>& hook)
{
    return hook ? hook() : 1;
}

// Objects near the pointer's map position are drawn see-through this frame.
inline void SeeThrough(TBuildingLayer& buildings, float fx, float fy)
{
    buildings.transparency = 1;
    buildings.tx = fx;
    buildings.ty = fy;
}

}  // namespace layer_modes
