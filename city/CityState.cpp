#include "city/CityState.h"

#include <cstring>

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

    TLayer::viewWidth = 0;
    TLayer::viewHeight = 0;
    TOPPanel::DePrepare();

    TGroundLayer::riverBankImage = TGroundLayer::riverBankEarthImage = nullptr;
    TGroundLayer::causticsImage1 = TGroundLayer::causticsImage2 = nullptr;
    TGroundLayer::blackTileImage = TGroundLayer::deleteMarkImage = nullptr;
    TGroundLayer::causticsOffset1 = TGroundLayer::causticsOffset2 = 0;
    TGroundLayer::waterPlugins.clear();
    TGroundLayer::groundPlugins.clear();
    TGroundLayer::groundDrawMap = nullptr;
    TWeatherLayer::rainImage = nullptr;
    TWeatherLayer::cloudsImage = nullptr;

    TBuildingLayer::awardPlugins.clear();
    TBuildingLayer::commercialPlugins.clear();
    TBuildingLayer::industrialPlugins.clear();
    TBuildingLayer::publicBuildingPlugins.clear();
    TBuildingLayer::publicParkPlugins.clear();
    TBuildingLayer::residentialPlugins.clear();
    TBuildingLayer::treeImage = nullptr;
    TBuildingLayer::zoneImages.clear();
    TBuildingLayer::noRoadImage = TBuildingLayer::unhappyImage = nullptr;
    TBuildingLayer::noJobImage = nullptr;
    TBuildingLayer::buildStageImages.clear();
    TBuildingLayer::progressImageExtraHeight = TBuildingLayer::progressImageFrames = 0;
    TBuildingLayer::progressImages.clear();
    TBuildingLayer::craneImages.clear();
    TBuildingLayer::defaultWorkerImage = nullptr;
    TSmoke::smokeImages.assign(TSmoke::ImageCount, nullptr);

    TRoadLayer::wayPathImage = nullptr;
    std::memset(TRoadLayer::wayPathFrames, 0, sizeof(TRoadLayer::wayPathFrames));
}
