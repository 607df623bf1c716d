#include "city/CityState.h"

#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TWeatherLayer.h"

void ResetCityState()
{
    Config() = ConfigValues();
    TPlugin::Registry() = TPluginRegistry();
    TStreet::State() = TStreetState();
    TVehicle::Registry() = TVehicleRegistry();
    TLayer::State() = TLayer::ClassState();
    TOPPanel::State() = TOPPanel::ClassState();
    TGroundLayer::State() = TGroundLayer::ClassState();
    TWeatherLayer::State() = TWeatherLayer::ClassState();
    TBuildingLayer::State() = TBuildingLayer::ClassState();
    TSmoke::State() = TSmoke::ClassState();
    TRoadLayer::State() = TRoadLayer::ClassState();
}
