/*
 * Gathers every piece of the city library's class-level state into one named list and resets them
 * in list order. The list is built once, on the first call, and every later call shares it.
 */
#include "city/CityState.h"

#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/map/TJump.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TWeatherLayer.h"

const std::vector<platform::StatePiece>& CityStates()
{
    using platform::WholeState;
    // A function-local static, so the pieces are made on first use and the order written here is
    // the order ResetCityState follows. The route search piece gives its reset directly and a test
    // that its state equals a fresh TJump::Search().
    static const std::vector<platform::StatePiece> pieces = {
        WholeState("configuration", Config),
        WholeState("plugin registry", TPlugin::Registry),
        WholeState("streets", TStreet::State),
        WholeState("vehicles", TVehicle::Registry),
        WholeState("map view", TLayer::State),
        WholeState("pre-render panel", TOPPanel::State),
        WholeState("ground layer", TGroundLayer::State),
        WholeState("weather layer", TWeatherLayer::State),
        WholeState("building layer", TBuildingLayer::State),
        WholeState("smoke", TSmoke::State),
        WholeState("road layer", TRoadLayer::State),
        // Read-only outside its class, which begins every search afresh.
        {"route search", TJump::Reset, [] { return TJump::State() == TJump::Search(); }},
    };
    return pieces;
}

void ResetCityState()
{
    // Reset runs front to back, so the configuration is put back before anything listed after it.
    for (const platform::StatePiece& piece : CityStates()) piece.reset();
}
