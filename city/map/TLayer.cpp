/*
 * The map's construction, content loading and bookkeeping. Prepare loads shared content once,
 * Create builds an empty map and hands each layer a raw back pointer to it, and LoadFromImage
 * fills a new map tile by tile from an image's colours. Tile edits, minimap colours and teardown
 * forward to the layers. Money, dates and text formatting go to callbacks the game registers. Save
 * writes the map header, then the ground, road and building sections, in that order.
 */
#include "city/map/TLayer.h"

#include <iterator>

#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitantPool.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/config/TGadgets.h"
#include "city/config/TSettings.h"
#include "city/map/TCheat.h"
#include "city/map/TISO.h"
#include "city/map/TMiniMap.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TInfluenceLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "city/time/TTicker.h"
#include "city/time/TTimeSystem.h"
#include "datautil/TDataFile.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Pixmap.h"

int TLayer::setCityName(const std::string& name)
{
    cityName = name;
    return 0;
}

int TLayer::setMayorName(const std::string& name)
{
    mayorName = name;
    return 0;
}

int TLayer::SetRandomGenerator(TFastRandom* generator)
{
    random = generator;
    return 0;
}

int TLayer::getMapTileSize(int& width, int& height) const
{
    width = Width;
    height = Height;
    return 0;
}

int TLayer::_InField(int x, int y) const
{
    // Half-open bounds: with Width 10, x = 9 is on the map and x = 10 is not.
    return x >= 0 && y >= 0 && x < Width && y < Height ? 1 : 0;
}

// ------------------------------------------------------ class functions

int TLayer::LoadSettings()
{
    TConfig::ReadIn("cfg");
    TSettings::ReadIn("cfg");
    TGadgets::ReadIn("cfg");
    return 0;
}

int TLayer::SaveGagdgetSettings()
{
    TGadgets::Save("cfg");
    return 0;
}

int TLayer::Prepare(const ProgressFunc& progress)
{
    const ConfigValues& cfg = Config();
    platform::AutoImageFlags(platform::MASKEDIMAGE);
    TPlugin::Init();
    TStreet::Init("data/gfx/verkehr", cfg.tileWidth, cfg.tileHeight);
    TPlugin::ReadIn("data/plugins", progress);
    // Asked to end while loading: what is left would only be thrown away.
    if (platform::EndRequested()) return 0;
    TPlugin::LinkCars();
    TPlugin::TellMissingGroundAndStreets();
    TGroundLayer::Prepare();
    TRoadLayer::Prepare();
    // A second check, so an end request during the ground and road preparation skips the building,
    // weather and smoke loading.
    if (platform::EndRequested()) return 0;
    TBuildingLayer::Prepare();
    TWeatherLayer::Prepare();
    TSmoke::Init("data/gfx/felder/smoke_");
    platform::AutoImageFlags(platform::MASKEDIMAGE | platform::FILTEREDIMAGE);
    return 0;
}

TLayer::~TLayer()
{
    // The pointer is cleared only when it names this map, so a record of another map is kept; a
    // pointer left here would dangle once this object is gone.
    if (TGroundLayer::State().groundDrawMap == this) TGroundLayer::State().groundDrawMap = nullptr;
}

int TLayer::Init(int width, int height)
{
    State().viewWidth = width;
    State().viewHeight = height;
    return 0;
}

int TLayer::_init()
{
    // The display size is used only when both view sides are still unset; one side set by an
    // earlier Init is enough to keep both values, e.g. 800 x 0 stays.
    if (State().viewWidth <= 0 && State().viewHeight <= 0)
        Init(platform::GraphicsWidth(), platform::GraphicsHeight());
    return 0;
}

std::shared_ptr<TLayer> TLayer::Create(int width, int height, TFastRandom* generator)
{
    // The view size must be known before the map and its layers are built.
    _init();
    auto map = std::make_shared<TLayer>();
    // Negative sizes become an empty 0-tile side.
    map->Width = std::max(width, 0);
    map->Height = std::max(height, 0);
    map->SetRandomGenerator(generator);
    const ConfigValues& cfg = Config();
    map->iso = TISO::Create(static_cast<float>(cfg.tileWidth), static_cast<float>(cfg.tileHeight));
    // Each layer gets the raw map pointer; the shared pointer owning them stays with the map, so a
    // layer must not outlive it.
    map->GroundLayer = TGroundLayer::_create(map.get());
    map->RoadLayer = TRoadLayer::_create(map.get());
    map->BuildingLayer = TBuildingLayer::_create(map.get());
    map->InfluenceLayer = TInfluenceLayer::_create(map.get());
    map->WeatherLayer = TWeatherLayer::_create(map.get());
    map->_width = map->getWidth(0);
    map->_height = map->getHeight(0);
    map->mm = TMiniMap::Create(map->Width, map->Height, 2);
    map->timeSystem = TTimeSystem::Create(8);
    map->currentDay = -1;
    map->timeSystem->setSpeedPerSecond(map->defaultHoursASecond);
    map->opt = TTicker::Create(60);
    map->setDestroySize(cfg.defaultDestroySize);
    // Registers the built-in build rule, so every new map starts with one rule in
    // allowToBuildFuncs.
    map->regSomeFuncs();
    map->cheat = std::make_shared<TCheat>();
    map->habitantPool = THabitantPool::Create(map.get());
    return map;
}

namespace {

// The colours of a map image (0xRRGGBB); any other colour is land.
constexpr uint32_t kMapWater = 0x008080;
constexpr uint32_t kMapDeepWater = 0x000080;
// A tree colour plants a tree with a random frame of its group.
struct MapTrees {
    uint32_t colour;
    int firstFrame, lastFrame;
};
// A tree colour is tried once per land pixel; the colours differ, so the break leaves at most one
// tree.
constexpr MapTrees kMapTrees[] = {
    {0x004000, 0, 8}, {0x005000, 9, 11}, {0x006000, 12, 13}, {0x007000, 14, 15}};
// A road colour builds the first street of its level (the index).
constexpr uint32_t kMapRoads[] = {0x282828, 0x636363};

}  // namespace

std::shared_ptr<TLayer> TLayer::LoadFromImage(const std::string& path, TFastRandom* generator,
                                              std::string* why)
{
    // The lambda's result is a null pointer, converted to the empty shared_ptr the function
    // returns; the reason is written only when why was given.
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (!generator) return fail("no random generator");
    // A pipe, a device or a folder is named for what it is, not as missing.
    if (std::string unreadable = platform::WhyNotReadable(path); !unreadable.empty())
        return fail(std::move(unreadable));
    // The size is checked before the image is decoded and the map allocated.
    int width = 0, height = 0;
    // When ReadSize fails the size check is skipped, and the decode below decides.
    if (platform::Pixmap::ReadSize(path, width, height) &&
        (width > maxMapSize || height > maxMapSize)) {
        // For example, a 600 x 400 image fails with "600 x 400 tiles, more than the 512 x 512 the
        // game can hold".
        const std::string most = platform::IntToText(maxMapSize);
        return fail(platform::IntToText(width) + " x " + platform::IntToText(height) +
                    " tiles, more than the " + most + " x " + most + " the game can hold");
    }
    // The exact colours of the file count, so read its pixels without the
    // mask colour or any other image treatment.
    platform::PixmapPtr pixels = platform::Pixmap::Load(path);
    if (!pixels) return fail("not a PNG, JPEG, BMP or TGA image that can be read");
    std::shared_ptr<TLayer> map = Create(pixels->Width(), pixels->Height(), generator);
    for (int y = 0; y < map->Height; ++y) {
        // Checked once per row; on an end request the partly filled map is dropped with the
        // returned null.
        if (platform::EndRequested()) return fail("the program was asked to end");
        for (int x = 0; x < map->Width; ++x) {
            // Rows are flipped: with Height 4, tile row 0 reads image row 3, the bottom one.
            const uint32_t p = pixels->ReadPixel(x, map->Height - 1 - y);
            // Repacks red, green and blue as 0xRRGGBB and drops any alpha, so the value compares
            // with the constants above.
            const uint32_t rgb = static_cast<uint32_t>(platform::RedOf(p)) << 16 |
                                 static_cast<uint32_t>(platform::GreenOf(p)) << 8 |
                                 static_cast<uint32_t>(platform::BlueOf(p));
            // Both water colours make ground kind 1 and skip the tree and road tests.
            if (rgb == kMapWater || rgb == kMapDeepWater) {
                map->_SetGround(x, y, 1, nullptr);
                continue;
            }
            // Every other colour is land of kind 0 before any tree or road is put on it.
            map->_SetGround(x, y, 0, nullptr);
            for (const MapTrees& trees : kMapTrees) {
                if (rgb == trees.colour) {
                    map->_PlantTree(x, y, generator->GetIntIn(trees.firstFrame, trees.lastFrame));
                    break;
                }
            }
            for (int level = 0; level < static_cast<int>(std::size(kMapRoads)); ++level) {
                if (rgb == kMapRoads[level]) map->_BuildRoad(x, y, level, 0);
            }
        }
    }
    // Runs once, after every road tile of the image is laid.
    map->RoadLayer->_garbageCollector();
    return map;
}

// ------------------------------------------------------ tiles

int TLayer::_SetGround(int x, int y, int kind, const std::shared_ptr<TPicturePlugin>& plugin)
{
    GroundLayer->_SetTile(x, y, kind, plugin);
    return 0;
}

float TLayer::_WaterPercentage(int x, int y, int w, int h) const
{
    return GroundLayer->_WaterPercentage(x, y, w, h);
}

int TLayer::_PlantTree(int x, int y, int frame)
{
    BuildingLayer->_PlantTree(x, y, frame);
    return 0;
}

int TLayer::_BuildRoad(int x, int y, int level, int index)
{
    const auto& byLevel = TStreet::State().streetsByLevel;
    // An out-of-range level or index lays nothing and still returns 0, so a colour naming an
    // unloaded street leaves plain land.
    if (level < 0 || index < 0 || static_cast<size_t>(level) >= byLevel.size()) return 0;
    const auto& streets = byLevel[static_cast<size_t>(level)];
    if (static_cast<size_t>(index) >= streets.size()) return 0;
    RoadLayer->_SetTile(streets[static_cast<size_t>(index)], x, y, {});
    return 0;
}

int TLayer::_RedrawMM(int x, int y)
{
    if (!_InField(x, y)) return 0;
    // Colour 0 means the layer has nothing there, so the next layer is asked: a tile with only a
    // road falls through the building layer and takes the road's colour.
    int colour = BuildingLayer ? BuildingLayer->_GetCol(x, y) : 0;
    if (colour == 0 && RoadLayer) colour = RoadLayer->_GetCol(x, y);
    if (colour == 0 && GroundLayer) colour = GroundLayer->_GetCol(x, y);
    // The colour is returned even when no minimap exists to take it.
    if (mm) mm->Write(static_cast<float>(x), static_cast<float>(y), colour, TMiniMap::Layer_Map);
    return colour;
}

int TLayer::Destroy()
{
    // Each part is torn down before its pointer is cleared; a second call finds those pointers
    // null and tests past them.
    if (BuildingLayer) BuildingLayer->Destroy();
    if (GroundLayer) GroundLayer->Destroy();
    if (RoadLayer) RoadLayer->Destroy();
    if (InfluenceLayer) InfluenceLayer->Destroy();
    if (mm) mm->Destroy();
    if (habitantPool) habitantPool->Destroy();
    BuildingLayer = nullptr;
    GroundLayer = nullptr;
    RoadLayer = nullptr;
    InfluenceLayer = nullptr;
    mm = nullptr;
    habitantPool = nullptr;
    iso = nullptr;
    timeSystem = nullptr;
    return 0;
}

// ------------------------------------------------------ money and texts

int TLayer::setGetRealDateFunc(const platform::Callback<std::string(int, int, int, int)>& func)
{
    _getRealDateFunc = func;
    return 0;
}

int TLayer::setGetRealMoneyFunc(const platform::Callback<std::string(float)>& func)
{
    _getRealMoneyFunc = func;
    return 0;
}

int TLayer::setShowMoneyFunc(ShowMoneyFunc func, platform::Object* object)
{
    showMoneyFunc = func;
    showMoneyObj = object;
    return 0;
}

int TLayer::setEnoughMoneyToBuyFunc(const platform::Callback<int(float)>& func)
{
    _enoughMoneyToBuyGameFunc = func;
    return 0;
}

int TLayer::setExpendMoneyFunc(const platform::Callback<int(float)>& func)
{
    _expendMoneyGameFunc = func;
    return 0;
}

int TLayer::enoughMoneyToBuy(float price)
{
    return _enoughMoneyToBuyGameFunc(price);
}

int TLayer::expendMoney(float amount)
{
    return _expendMoneyGameFunc(amount);
}

int TLayer::setMoney(float amount)
{
    money = amount;
    return 0;
}

int TLayer::_callShowMoneyFunc(platform::Object* thing, float amount)
{
    // Only this callback is tested; the registered object is passed last, after the thing and the
    // amount.
    if (showMoneyFunc) showMoneyFunc(thing, amount, showMoneyObj);
    return 0;
}

std::string TLayer::getRealDate(int weekDay, int day, int month, int year)
{
    return _getRealDateFunc(weekDay, day, month, year);
}

std::string TLayer::getRealDateOfDay(float day)
{
    // The day becomes an hour count, from which each calendar part is taken; the +1 makes every
    // part count from 1, so a zero-based week day 0 is passed as 1.
    const float h = TTimeSystem::GetHourFromDay(day);
    return getRealDate(TTimeSystem::GetDayWeek(h) + 1, TTimeSystem::GetDayOfMonth(h) + 1,
                       TTimeSystem::GetDayMonth(h) + 1, TTimeSystem::GetDayYear(h) + 1);
}

std::string TLayer::getRealMoney(float amount)
{
    return _getRealMoneyFunc(amount);
}

// ------------------------------------------------------ saving

int TLayer::Save(const std::string& path)
{
    std::shared_ptr<TDataFile> file = TDataFile::Create(path);
    // When the file cannot be created, nothing is written and 0 is returned.
    if (!file) return 0;
    // The map's own header goes first, then the layers' sections; WriteOut runs before Save, whose
    // result is returned.
    _onSave(*file);
    GroundLayer->_onSave(*file);
    RoadLayer->_onSave(*file);
    BuildingLayer->_onSave(*file);
    file->WriteOut();
    return file->Save();
}

int TLayer::_onSave(TDataFile& file)
{
    file.addHeader("main");
    file.addFlag("width", platform::IntToText(Width));
    file.addFlag("height", platform::IntToText(Height));
    // The camera offset and zoom of the projection are stored as text beside the tile size.
    file.addFlag("camx", platform::FloatToText(iso->moveX));
    file.addFlag("camy", platform::FloatToText(iso->moveY));
    file.addFlag("scalex", platform::FloatToText(iso->ScaleX));
    file.addFlag("scaley", platform::FloatToText(iso->ScaleY));
    return 0;
}
