#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Callback.h"
#include "platform/Object.h"

class TGroundLayer;
class TRoadLayer;
class TBuildingLayer;
class TInfluenceLayer;
class TWeatherLayer;
class TISO;
class TTicker;
class TStreet;
class TPicturePlugin;
class TMiniMap;
class THabitantPool;
class TTimeSystem;
class TFastRandom;
class TRoad;
class TBuilding;
class TWay;
class TDataFile;
class TCheat;

// The city map: the one object holding the whole simulated city. It owns the
// tile layers, the minimap, the resident pool, the clock and the projection
// that doubles as the camera; it keeps the money, the names, the editing modes
// and the callbacks through which the game supplies its rules. The game makes
// it from the map image and runs it with Update once per frame.
class TLayer : public platform::Object {
public:
    using RoadList = std::vector<std::shared_ptr<TRoad>>;
    // A build rule: (map, thing) -> non-zero when the thing may be built.
    using AllowToBuildFunc = int (*)(TLayer* map, platform::Object* thing);
    // The show-money callback gets the thing and the amount first and its
    // registered object last.
    using ShowMoneyFunc = int (*)(platform::Object* thing, float amount, platform::Object* object);
    // Loading progress: called with the path of each plugin file before it is read.
    using ProgressFunc = platform::Callback<int(const std::string& path)>;

    // Layers. The map owns them; each keeps a back reference to the map.
    std::shared_ptr<TGroundLayer> GroundLayer;
    std::shared_ptr<TRoadLayer> RoadLayer;
    std::shared_ptr<TBuildingLayer> BuildingLayer;
    std::shared_ptr<TInfluenceLayer> InfluenceLayer;
    std::shared_ptr<TWeatherLayer> WeatherLayer;
    int Width = 0;  // tiles along x
    int Height = 0;
    float _width = 0;  // unscaled pixel size of the map diamond
    float _height = 0;
    std::shared_ptr<TISO> iso;  // offset = camera, scale = zoom

    // Zoom glide: start scale, target scale, its ticker (none while idle).
    float asx = 0;
    float asy = 0;
    float tsx = 0;
    float tsy = 0;
    std::shared_ptr<TTicker> scaleTicker;

    // Road mode. The callbacks carry their object with them.
    int roadmode = 0;
    int rm_sx = 0;
    int rm_sy = 0;
    std::vector<int> rm_xy;
    int rm_x = 0;
    int rm_y = 0;
    std::shared_ptr<TStreet> rm_s;
    int rm_mode = 0;
    int rm_cost = 0;
    platform::Callback<int()> rm_func;

    // Build mode.
    int buildmode = 0;
    int bm_mode = 0;
    std::shared_ptr<TPicturePlugin> bm_p;
    int bm_cost = 0;
    int bm_x = 0;
    int bm_y = 0;
    platform::Callback<int()> bm_func;

    // Destroy mode.
    int destroymode = 0;
    std::vector<int> dm_x;
    std::vector<int> dm_y;
    std::vector<std::vector<platform::ObjectPtr>> dm_obj;
    int dm_cost = 0;
    int dm_mode = 0;
    int dm_size = 0;
    platform::Callback<int()> dm_func;

    std::shared_ptr<TMiniMap> mm;
    std::shared_ptr<TTicker> opt;  // frame-time ticker, 60 a second
    float pr = 0;                  // last frame-time value
    float Time = 1.0f;             // 1/60-second steps since the previous frame

    platform::Callback<int(const RoadList& roads)> chooseBridgeFunc;
    std::vector<AllowToBuildFunc> allowToBuildFuncs;
    float speed = 1.0f;
    platform::Callback<int(float price)> _enoughMoneyToBuyGameFunc;
    platform::Callback<int(float amount)> _expendMoneyGameFunc;
    float money = 0;
    std::shared_ptr<THabitantPool> habitantPool;

    // Time.
    std::shared_ptr<TTimeSystem> timeSystem;
    float hour = 0;      // game hour read this frame
    int currentDay = 0;  // whole game day (-1 after Create)
    float currentDayPart = 0;
    int dateWeekDay = 0;  // all from 1
    int dateDay = 0;
    int dateMonth = 0;
    int dateYear = 0;
    float defaultHoursASecond = 4.8f;

    std::string cityName;
    std::string mayorName;
    platform::Callback<std::string(float amount)> _getRealMoneyFunc;
    platform::Callback<std::string(int weekDay, int day, int month, int year)> _getRealDateFunc;
    TFastRandom* random = nullptr;  // lent by the application
    std::vector<platform::Callback<int(const RoadList& roads)>> onRoadDestroyedFunc;

    // Camera glide; movementStartMS is -1 while idle.
    float startMovementX = 0;
    float startMovementY = 0;
    float targetMovementX = 0;
    float targetMovementY = 0;
    int movementStartMS = -1;

    ShowMoneyFunc showMoneyFunc = nullptr;
    platform::Object* showMoneyObj = nullptr;
    std::shared_ptr<TCheat> cheat;
    int optRender = 0;        // alternates between 0 and 1 every frame
    int enableRenderOpt = 0;  // draw ground and buildings only every other frame

    // The screen area the map draws into; set once (Init, or the display size
    // on first use).
    struct ClassState {
        int viewWidth = 0;
        int viewHeight = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Names.
    int setCityName(const std::string& name);
    std::string getCityName() const { return cityName; }
    int setMayorName(const std::string& name);
    std::string getMayorName() const { return mayorName; }

    // Money and formatting callbacks. The two money callbacks and the two
    // formatting callbacks are called without a test: the game sets them
    // before the first frame.
    int setGetRealDateFunc(const platform::Callback<std::string(int, int, int, int)>& func);
    int setGetRealMoneyFunc(const platform::Callback<std::string(float)>& func);
    int setShowMoneyFunc(ShowMoneyFunc func, platform::Object* object);
    int setEnoughMoneyToBuyFunc(const platform::Callback<int(float)>& func);
    int setExpendMoneyFunc(const platform::Callback<int(float)>& func);
    int enoughMoneyToBuy(float price);
    // 1 when the amount was taken.
    int expendMoney(float amount);
    int setMoney(float amount);
    float getMoney() const { return money; }
    // Floats an amount over a thing, when the show-money callback is set.
    int _callShowMoneyFunc(platform::Object* thing, float amount);
    std::string getRealDate(int weekDay, int day, int month, int year);
    std::string getRealDateOfDay(float day);
    std::string getRealMoney(float amount);

    // The ground layer's record of the map last drawn forgets this map.
    ~TLayer() override;
    // An empty map of width x height tiles with every layer, the clock at
    // day -1 and 4.8 game hours a second.
    static std::shared_ptr<TLayer> Create(int width, int height, TFastRandom* generator);
    // The ease curve 0.5 - 0.5 cos(180° t).
    static float smooth(float t);
    // Reads "cfg/quarvale.cfg", "cfg/options.cfg" and "cfg/gadgets.cfg". 0.
    static int LoadSettings();
    // Writes the panel layout to "cfg/gadgets.cfg". 0.
    static int SaveGagdgetSettings();
    // Loads all content once at start: street tables, plugins, the layers' images.
    static int Prepare(const ProgressFunc& progress);
    // Sets the view size. 0.
    static int Init(int width, int height);
    // The map from a map image: one pixel per tile, the bottom row is tile
    // row 0; water, trees and roads of street levels 0 and 1 by colour. None
    // when the image cannot be read or is wider or higher than maxMapSize;
    // why (when given) then says which.
    static std::shared_ptr<TLayer> LoadFromImage(const std::string& path, TFastRandom* generator,
                                                 std::string* why = nullptr);
    // The largest map side in tiles. A map takes about 4.5 KB of memory a
    // tile (mostly the pre-rendered ground), so 512 x 512 tiles need about
    // 1.3 GB; a 4096 x 4096 map ran out of memory after minutes.
    static constexpr int maxMapSize = 512;
    int SetRandomGenerator(TFastRandom* generator);

    // Editing modes. At most one is on; each runs once a frame from Update.
    // The build panel calls BeginRoadMode or BeginBuildMode every frame: a
    // repeated call for the mode that is on (same street, same plugin; destroy
    // mode always) changes nothing, so a drag or a pending change survives
    // it. Any other call ends the mode that is on and starts at state 0. An
    // unset hook counts as allowing the change. All return 0.
    int BeginRoadMode(const std::shared_ptr<TStreet>& street,
                      const platform::Callback<int()>& hook = {});
    int BeginBuildMode(const std::shared_ptr<TPicturePlugin>& plugin,
                       const platform::Callback<int()>& hook = {});
    int BeginDestroyMode(const platform::Callback<int()>& hook = {});
    // Leaves every mode; the state fields keep their values.
    int EndMode();
    int isRoadMode() const { return roadmode; }
    int isBuildMode() const { return buildmode; }
    int isDestroyMode() const { return destroymode; }
    // The side of the destroy square, clamped to 1..8. setDestroySize returns
    // 0, the other two the new size.
    int setDestroySize(int n);
    int getDestroySize() const { return dm_size; }
    int biggerDestroySize();
    int smallerDestroySize();
    // The mode frames: x, y the pointer's screen position, hit the primary
    // button pressed in this frame. 0.
    int _UpdateRoadMode(int x, int y, int hit);
    int _UpdateBuildMode(int x, int y, int hit);
    int _UpdateDestroyMode(int x, int y, int hit);

    // Callbacks of the modes. Each setter replaces the pair and returns 0.
    int setChooseBridgeFunc(const platform::Callback<int(const RoadList&)>& func);
    // Appends a callback told about every road the destroy mode removed. 0.
    int AddOnRoadDestroyedFunc(const platform::Callback<int(const RoadList&)>& func);
    // Hands newly built roads to the choose-bridge callback, when it is set. 0.
    int _callChooseBridgeFunc(const RoadList& roads);
    // Every road-destroyed callback in registration order, unless the list is empty. 0.
    int _callOnRoadDestroyed(const RoadList& roads);
    // Appends a build rule. 0.
    int regAllowToBuildFunction(AllowToBuildFunc rule);
    // Registers the built-in rule _ableToBuildBuilding. 0.
    int regSomeFuncs();
    // 1 when every build rule in order allows the thing; stops at the first refusal.
    int _allowedToBuild(platform::Object* thing);
    // The built-in rule: a picture plugin must find its needs met on every
    // tile of its footprint at the build mode's position; other things pass.
    static int _ableToBuildBuilding(TLayer* map, platform::Object* thing);
    // 1 when the influence mask state of the plugin is 1 on every footprint tile at (x, y).
    int _isInfMaskAllowingToBuild(const TPicturePlugin& plugin, int x, int y) const;
    // A tile holds no building (on any tile of its footprint) and no road;
    // trees do not count.
    int IsFree(int x, int y) const;
    // The placement test of a footprint corner: on the map, no water, a road
    // beside it unless none is needed, every tile free.
    int _CanBuild(const std::shared_ptr<TPicturePlugin>& plugin, float x, float y) const;
    // Places a building of the plugin around tile (x, y) when the footprint
    // there passes _CanBuild. 0.
    int _Build(const std::shared_ptr<TPicturePlugin>& plugin, int x, int y);
    // Clears every tile of the rectangle, column by column. 0.
    int ClearField(int x, int y, int w, int h);
    // Removes the road on the tile (its neighbours stop joining it) and what
    // stands there. 0.
    int ClearTile(int x, int y);

    // Time and speed.
    float getTimeSpeed() const { return Time; }
    float getGameSpeed() const { return speed; }
    // The clock runs at s x defaultHoursASecond game hours a second. 0.
    int setGameSpeed(float s);

    // Zoom: a glide to the current target (or scale) times the factor,
    // within [minMapScale, maxMapScale].
    int zoomIn(float n);
    int zoomOut(float n);
    int Scale(float fx, float fy);

    // Display switches for the next drawing pass only.
    int hideBuildings(int award, int commercial, int industrial, int publicBuilding, int park,
                      int residential, int trees);
    int HideSmoke();
    int HideCars();
    // Roads tinted by their traffic, and their direction masks, for the next pass.
    int ShowTrafficColors();
    int ShowRoadMask();
    // Objects near the tile under the screen point are drawn see-through.
    int HideThings(int sx, int sy);

    // Pixel size of the map diamond: mode 1 scaled, 0 unscaled, other 0.
    float getWidth(int mode) const;
    float getHeight(int mode) const;
    // Camera position: the screen offset of the map's centre from the view's.
    // With check set a position that puts the view centre off the map is
    // refused; with glide set the camera glides there in 200 ms.
    int SetPosition(float x, float y, int check, int glide);
    // Moves the camera offset unless the view centre would leave the map.
    int Move(float dx, float dy);
    // Centres the middle tile.
    int midPosition(int glide);
    int getMapTileSize(int& width, int& height) const;
    float GetX() const;
    float GetY() const;
    // The building, tree or road under a screen point, or none.
    platform::ObjectPtr getThingAtPos(float sx, float sy);
    // The building under a screen point (any tile of its footprint), or none.
    std::shared_ptr<TBuilding> getBuildingAtPos(float sx, float sy);
    // Highlights a building for this frame in a colour code (-1: its own colour).
    int markBuilding(const std::shared_ptr<TBuilding>& building, int colour, int flag);
    // Highlights a building with the commute routes of its residents (or workers).
    int _markBuildingWays(const std::shared_ptr<TBuilding>& building, int flag);
    // Highlights one route and the buildings at its ends other than `building`.
    int _markWay(const std::shared_ptr<TWay>& way, const std::shared_ptr<TBuilding>& building,
                 int flag);
    // Sets the zoom at once, clamped; with keepCentre the map point at the
    // view centre stays there.
    int SetMapScale(float sx, float sy, int keepCentre);
    // One frame: the active mode, drawing, simulation. 0.
    int Update(int x, int y, int hit, int blockedByGui);
    // Writes the map header and the layers' sections to a data file.
    int Save(const std::string& path);
    // Centres the camera on a thing found by getPosOfThis.
    int focusOnThis(const platform::ObjectPtr& thing, int glide);
    // The tile position of a car (its road tile), a tree, a building (the
    // middle of its footprint) or a road; 1 when found, else 0 with x and y
    // left as they were.
    int getPosOfThis(const platform::ObjectPtr& thing, float& x, float& y) const;
    // Releases the layers and parts the map owns.
    int Destroy();

    // Sets the view size from the display on first use.
    static int _init();
    int _onSave(TDataFile& file);
    int _updateScale();
    // Picks the tile's minimap colour: building or tree, else road, else
    // ground; 0 outside the map. Returns the colour.
    int _RedrawMM(int x, int y);
    // The map diamond's corners in minimap pixels (left, top, right, bottom).
    std::vector<float> _GetMiniMapOutline() const;
    // Draws the minimap into (x, y, w, h) (h < 0: keep the image's aspect) with
    // the view frame and the diamond's border; (ox, oy) is the camera position
    // that centres the view on the map point under (px, py). 1 when that point
    // lies on the diamond.
    int _UpdateMiniMap(float x, float y, float w, float h, int px, int py, float& ox, float& oy);
    int _GetMidTilePos(float& x, float& y) const;
    int _MoveInView(float moveX, float moveY) const;
    int _SetGround(int x, int y, int kind, const std::shared_ptr<TPicturePlugin>& plugin);
    float _WaterPercentage(int x, int y, int w, int h) const;
    int _PlantTree(int x, int y, int frame);
    // Lays one road tile of street level `level`, index `index` in that level;
    // nothing when the map image names a street that was not loaded.
    int _BuildRoad(int x, int y, int level, int index);
    int _Draw(int blockedByGui);
    int _Update();
    int _InField(int x, int y) const;
    // A tile drawn at screen (sx, sy), reaching `extra` unscaled pixels above
    // its tile, touches the view.
    int _InView(float sx, float sy, float extra) const;
    int _updateMovement();
    int _updateTime();
    int _updateNewDay();
    int _updateNewMonth();
    int _updateNewYear();
};

inline TLayer::ClassState& TLayer::State()
{
    static ClassState state;
    return state;
}

using TLayerPtr = std::shared_ptr<TLayer>;
