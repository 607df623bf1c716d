// The frame of TLayer: drawing order, simulation step and game time.

#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "city/time/TTicker.h"
#include "city/time/TTimeSystem.h"
#include "platform/Graphics.h"

namespace {

// Every layer starts from the same state: full alpha, white, no rotation and the map's scale. It
// is called again before the weather because the building pass may leave other values set.
void resetDrawingState(const TISO& iso)
{
    platform::SetAlpha(1.0f);
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0);
    platform::SetScale(iso.ScaleX, iso.ScaleY);
}

}  // namespace

// At most one editing mode takes the input each frame, with road mode first. Drawing comes before
// the simulation step, so a frame shows the state of the previous step.
int TLayer::Update(int x, int y, int hit, int blockedByGui)
{
    _init();
    if (roadmode)
        _UpdateRoadMode(x, y, hit);
    else if (buildmode)
        _UpdateBuildMode(x, y, hit);
    else if (destroymode)
        _UpdateDestroyMode(x, y, hit);
    _Draw(blockedByGui);
    _Update();
    return 0;
}

int TLayer::_Draw(int blockedByGui)
{
    _init();
    pr = opt->GetF(0);
    Time = pr;
    // optRender alternates between 0 and 1. With enableRenderOpt on, ground and buildings are
    // drawn only on frames where it is 1, while the weather is drawn every frame.
    optRender = (optRender + 1) % 2;
    resetDrawingState(*iso);
    if (!(enableRenderOpt && optRender == 0)) {
        GroundLayer->DrawBackground();
        BuildingLayer->Draw(blockedByGui);
    }
    resetDrawingState(*iso);
    if (WeatherLayer) WeatherLayer->Draw();
    return 0;
}

int TLayer::_Update()
{
    // The cars move and then the lights change, in the order the drawing
    // pass once ran them at its end.
    BuildingLayer->__UpdateCars();
    if (RoadLayer) RoadLayer->UpdateTrafficLights();
    BuildingLayer->UpdateBuildings(currentDay, currentDayPart);
    if (RoadLayer) RoadLayer->UpdateRoadTraffic();
    // Zoom and camera glides advance after the simulation, once per frame.
    _updateScale();
    _updateMovement();
    _updateTime();
    return 0;
}

int TLayer::setGameSpeed(float s)
{
    speed = s;
    timeSystem->setSpeedPerSecond(s * defaultHoursASecond);
    return 0;
}

// The whole part of the day value is the day and the rest is the part of the day: 12.25 gives day
// 12 and part 0.25. The date fields are made 1-based. Month and year events fire only when the day
// changes and the shown value differs, so a jump over several days fires each handler once.
int TLayer::_updateTime()
{
    const int previous = currentDay;
    hour = timeSystem->GetHour();
    const float d = TTimeSystem::getDay(hour);
    currentDay = static_cast<int>(d);
    currentDayPart = std::fmod(d, 1.0f);
    if (currentDay != previous) {
        const int shownMonth = dateMonth;
        const int shownYear = dateYear;
        dateWeekDay = TTimeSystem::GetDayWeek(hour) + 1;
        dateDay = TTimeSystem::GetDayOfMonth(hour) + 1;
        dateMonth = TTimeSystem::GetDayMonth(hour) + 1;
        dateYear = TTimeSystem::GetDayYear(hour) + 1;
        // Day handling runs before month handling, which runs before year handling.
        _updateNewDay();
        if (dateMonth != shownMonth) _updateNewMonth();
        if (dateYear != shownYear) _updateNewYear();
    }
    return 0;
}

int TLayer::_updateNewDay()
{
    if (habitantPool) habitantPool->Update();
    if (WeatherLayer) WeatherLayer->nextDay();
    return 0;
}

int TLayer::_updateNewMonth()
{
    // Upkeep may be refused when the money does not cover it; the taxes are
    // credited through the same expense with the negated amount.
    expendMoney(BuildingLayer->getAlimony());
    expendMoney(-BuildingLayer->getHabitantTaxes());
    // Only the per-building money display happens here; the money itself has already moved above.
    // Null buildings and buildings still in build mode are skipped.
    for (const auto& b : BuildingLayer->arrBuilding) {
        if (!b || b->inBuildMode) continue;
        _callShowMoneyFunc(b.get(), b->calcTaxMoney() - static_cast<float>(b->p->alimony));
    }
    return 0;
}

int TLayer::_updateNewYear()
{
    // The new-year step does nothing.
    return 0;
}
