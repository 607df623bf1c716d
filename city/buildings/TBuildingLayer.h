#pragma once

#include <memory>
#include <string>
#include <vector>

#include "city/plugins/StructureKind.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;
class TCar;
class TBuilding;
class TPicturePlugin;
class TTree;
class TDataFile;
class TRoad;
class TCarVehicle;

// Everything that stands on the map: the object grid (buildings, their
// footprint places, trees), the cars, the previews of the editing tools, and
// the back-to-front drawing scan of the whole map each frame.
class TBuildingLayer : public platform::Object {
public:
    TLayer* layer = nullptr;
    int transparency = 0;  // see-through view around (tx, ty) this frame
    float tx = 0;
    float ty = 0;
    // [x][y]: a TBuilding on its corner tile, a TBuildingPlace on its other
    // footprint tiles, a TTree, or none.
    std::vector<std::vector<platform::ObjectPtr>> arr;
    std::vector<std::vector<float>> arrPollution;  // [x][y], allocated only
    std::vector<std::shared_ptr<TCar>> arrCar;
    std::vector<std::shared_ptr<TBuilding>> arrBuilding;
    int showtrafficcolor = 0;
    // Previews queued for this frame, one entry per tile.
    int _bm_a = 0;
    std::vector<int> _bm_x;
    std::vector<int> _bm_y;
    std::vector<std::shared_ptr<TPicturePlugin>> _bm_p;  // none for a tree preview
    std::vector<int> _bm_t;                              // 1 for a tree preview
    // A tree preview's frame, or a building preview's colour code (0 green,
    // 1 red, 2 blue, 3 white, any other value 0xRRGGBB).
    std::vector<int> _bm_frame;
    int _bm_hidesmoke = 0;
    float _bm_windx = 0.5f;
    std::vector<int> _bm_ignVirtual;  // keeps full strength over the interface
    std::vector<int> _bm_animFrame;
    int hidecars = 0;
    std::vector<StructureKind> hideStructureTyp;  // drawn faded this frame
    int hidetrees = 0;

    // Class-level plugin lists and images (Prepare).
    struct ClassState {
        std::vector<std::shared_ptr<TPicturePlugin>> awardPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> commercialPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> industrialPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> publicBuildingPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> publicParkPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> residentialPlugins;
        platform::ImagePtr treeImage;
        std::vector<platform::ImagePtr> zoneImages;  // home, commercial, industrial, other
        platform::ImagePtr noRoadImage;
        platform::ImagePtr unhappyImage;
        platform::ImagePtr noJobImage;
        std::vector<platform::ImagePtr> buildStageImages;
        int progressImageExtraHeight = 0;
        int progressImageFrames = 0;
        std::vector<platform::ImagePtr> progressImages;
        std::vector<platform::ImagePtr> craneImages;
        platform::ImagePtr defaultWorkerImage;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Loads the images and sorts the building plugins by kind.
    static void Prepare();
    // One scaffolding strip; 1 when it loaded.
    static int _addBuildingProcessImg(const std::string& path);
    // One crane image; 1 when it loaded.
    static int _addBuildingTowerCraneImg(const std::string& path);
    // The start of a drawing pass: the minimap's influence layer, and the
    // influence layer's colour cache forgotten.
    void BeginDraw();
    // While the ground shows an influence mask (build mode) the influence
    // layer renders it into minimap layer 1, shown additively; otherwise that
    // layer is hidden.
    void RenderInfluenceMiniMap();
    // The frame's drawing of the whole map, back to front, then EndDraw.
    void Draw(int blockedByGui);
    // The main pass at one tile: the building or tree standing there, and
    // the road's bridge, traffic lights and cars.
    void _drawTileObjects(int i, int j);
    // The preview queued for tile (x, y), if any.
    void _drawPreviewAt(int x, int y, int blockedByGui);
    // Clears this frame's previews and switches and ends the layers' pass.
    void EndDraw();
    void Destroy() {}
    // Adds the (empty) section "buildung" to a data file.
    void _onSave(TDataFile& file);
    static std::shared_ptr<TBuildingLayer> _create(TLayer* map);
    // A building preview in a colour code, faint over the interface.
    void _drawYNPicture(const TPicturePlugin& plugin, float x, float y, int code, int faint,
                        int animFrame);
    // The tinted preview drawing: plain, tinted at half alpha, then additive.
    static void _drawColoredImage(const platform::ImagePtr& image, float x, float y, int frame);
    // Removes the building standing on the tile (any tile of its footprint)
    // or the tree there.
    void _Clear(int x, int y);
    // Queues a preview for this frame; 0 when the tile has one already.
    int _addbmthing(int x, int y, const std::shared_ptr<TPicturePlugin>& plugin, int frame,
                    int isTree, int ignVirtual, int animFrame);
    // The object on the tile; none off the map.
    platform::ObjectPtr _GetTile(int x, int y, int resolvePlace) const;
    // Plants a tree (replacing what stood there).
    void _PlantTree(int x, int y, int frame);
    // Stores an object on the tile and redraws the tile's minimap pixel.
    void _SetTile_(int x, int y, const platform::ObjectPtr& object);
    // Minimap colour of the tile's building (any tile of its footprint) or
    // tree, else 0.
    int _GetCol(int x, int y) const;
    void _delTree(const TTree& tree);
    int _OnMap(int x, int y, int w, int h) const;
    // 0 when the rectangle is off the map or holds a building (or a tree
    // while treesBlock is set).
    int _IsFree(int x, int y, int w, int h, int treesBlock) const;

    // Buildings and cars (TBuildingLayerBuildings.cpp).
    // Zone images under a footprint drawn at screen (x, y).
    static void drawBuildingGround(int frame, float x, float y, int w, int h);
    // Kind lists of the building plugins, in load order.
    static void _addAward(const std::shared_ptr<TPicturePlugin>& plugin);
    static void _addComercialBuilding(const std::shared_ptr<TPicturePlugin>& plugin);
    static void _addIndustrialBuilding(const std::shared_ptr<TPicturePlugin>& plugin);
    static void _addPublicBuilding(const std::shared_ptr<TPicturePlugin>& plugin);
    static void _addPublicPark(const std::shared_ptr<TPicturePlugin>& plugin);
    static void _addResidentalBuilding(const std::shared_ptr<TPicturePlugin>& plugin);
    // The road layer removed a tile: commuters over it lose their home.
    void _callRoadDeleted(const std::shared_ptr<TRoad>& road);
    void _DrawTowerCrane(float x, float y, int frame, float height, int kind);
    void _DrawTowerCraneTop(float x, float y, int frame, float height, int kind);
    void _drawTowerCraneTower(float x, float y, int frame, float height, int kind);
    void _drawTowerCraneSegment(float x, float y, int frame, int kind);
    // A scaffolding column of `height` 8-pixel segments.
    void _drawBuildingStage(float x, float y, float height, int kind);
    void _drawBuildingStageSegment(float x, float y, float height, int kind);
    // Construction ground under a footprint.
    void _drawBuildingGround(float x, float y, int w, int h, int frame);
    // Moves a screen position by footprint tile (b along x, a along y).
    void _getDrawPos(float& x, float& y, float a, float b) const;
    void _drawBuildingGroundTile(float x, float y, int frame);
    // Monthly upkeep of the finished buildings.
    float getAlimony() const;
    // Monthly taxes of all residents.
    float getHabitantTaxes() const;
    // Each building's daily update at its own time of day (every frame).
    void UpdateBuildings(int day, float dayPart);
    // Finished work buildings with free jobs of the tech level (-1: any)
    // within the road layer's way_radius of (x, y), nearest first.
    std::vector<std::shared_ptr<TBuilding>> _getPossibleWorkBuildings(float x, float y,
                                                                      int techlevel) const;
    // Road check, the building's daily update, its cars.
    void _UpdateBuild(const std::shared_ptr<TBuilding>& b, int day);
    int _BuildingHasRoad(const TBuilding& b) const;
    void _CheckBuildingForRoad(TBuilding& b);
    // [x, y] of the free road tile nearest to (x, y) (a random one for
    // (-1, -1)); empty when no road tile is free.
    std::vector<int> _GetPlaceForCar(int x, int y) const;
    std::shared_ptr<TCar> _AddCar(const std::shared_ptr<TCarVehicle>& vehicle, int x, int y,
                                  const std::shared_ptr<TBuilding>& b);
    // Up to count cars of random vehicles; stops at the first that finds no place.
    std::vector<std::shared_ptr<TCar>> _AddCars(
        int count, const std::vector<std::shared_ptr<TCarVehicle>>& vehicles, int x, int y,
        const std::shared_ptr<TBuilding>& b);
    std::shared_ptr<TCar> _AddCar_(const std::shared_ptr<TCarVehicle>& vehicle, int x, int y,
                                   const std::shared_ptr<TBuilding>& b);
    // Moves every car once; removes the inactive and faded ones. Part of the
    // map's simulation step, so cars drive also while nothing is drawn.
    void __UpdateCars();
    // A building's daily car upkeep.
    void _UpdateCars(const std::shared_ptr<TBuilding>& b);
    // Places a building of the plugin with its corner on (x, y).
    void _SetTile(int x, int y, const std::shared_ptr<TPicturePlugin>& plugin);
    void _addbuild(const std::shared_ptr<TBuilding>& b);
    // Destroys the building: residents and workers leave, its tiles clear,
    // its cars fade out. Calling it again for the same building does nothing more.
    void _delBuild(const std::shared_ptr<TBuilding>& b);
    // The building's cars fade out (fade set) or go at once.
    void _removecars(const std::shared_ptr<TBuilding>& b, int fade);
    void _delCar(const std::shared_ptr<TCar>& car);
    void _removebuildplaces(const TBuilding& b);
    int _PicturePluginOnMap(const TPicturePlugin& plugin, int x, int y) const;
    int _PicturePluginIsFree(const TPicturePlugin& plugin, int x, int y, int treesBlock) const;

    // The daily schedule keeps, per game day, the buildings still waiting for
    // their update ordered by the time of day they become due (-1: at once),
    // so a frame visits only the buildings that are due. Made anew each day
    // and whenever buildings come or go.
    struct DueBuilding {
        float part;
        size_t index;  // in arrBuilding
        const TBuilding* building;
    };
    int _dueDay = -1;
    size_t _dueCount = 0;
    size_t _dueCursor = 0;
    std::vector<DueBuilding> _dueList;

    // What stands on a tile, told once when it is stored: the drawing scan
    // reads the kind without a type test and without taking a reference.
    enum class CellKind : uint8_t { None, Building, Place, Tree, Other };
    struct Cell {
        CellKind kind = CellKind::None;
        platform::Object* thing = nullptr;
    };
    Cell _cellAt(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < _cellWidth && y < _cellHeight
                   ? _cells[static_cast<size_t>(x) * static_cast<size_t>(_cellHeight) +
                            static_cast<size_t>(y)]
                   : Cell{};
    }

private:
    std::vector<Cell> _cells;  // the objects of arr, not owning
    int _cellWidth = 0;
    int _cellHeight = 0;
};

inline TBuildingLayer::ClassState& TBuildingLayer::State()
{
    static ClassState state;
    return state;
}

using TBuildingLayerPtr = std::shared_ptr<TBuildingLayer>;
