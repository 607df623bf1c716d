#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;
class TCar;
class TBuilding;
class TPicturePlugin;
class TTree;
class TDataFile;

// Everything that stands on the map: the object grid (buildings, their
// footprint places, trees), the cars, the previews of the editing tools, and
// the back-to-front drawing scan of the whole map each frame.
//
// Operations are declared as they are implemented; the building, car and job
// parts add theirs to this class.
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
    std::vector<std::string> hideStructureTyp;  // drawn faded this frame
    int hidetrees = 0;

    // Class-level plugin lists and images (Prepare).
    static std::vector<std::shared_ptr<TPicturePlugin>> awardPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> commercialPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> industrialPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> publicBuildingPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> publicParkPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> residentialPlugins;
    static platform::ImagePtr treeImage;
    static std::vector<platform::ImagePtr> zoneImages;  // home, commercial, industrial, other
    static platform::ImagePtr noRoadImage;
    static platform::ImagePtr unhappyImage;
    static platform::ImagePtr noJobImage;
    static std::vector<platform::ImagePtr> buildStageImages;
    static int progressImageExtraHeight;
    static int progressImageFrames;
    static std::vector<platform::ImagePtr> progressImages;
    static std::vector<platform::ImagePtr> craneImages;
    static platform::ImagePtr defaultWorkerImage;
    // Drops the lists and images (tests).
    static void ResetClassState();

    // Loads the images and sorts the building plugins by kind.
    static void Prepare();
    // One scaffolding strip; 1 when it loaded.
    static int _addBuildingProcessImg(const std::string& path);
    // One crane image; 1 when it loaded.
    static int _addBuildingTowerCraneImg(const std::string& path);
    // The frame's drawing of the whole map, back to front, then EndDraw.
    void Draw(int blockedByGui);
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
    // Removes the tree on the tile.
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
    // Minimap colour of the tile's tree, else 0.
    int _GetCol(int x, int y) const;
    void _delTree(const TTree& tree);
    int _OnMap(int x, int y, int w, int h) const;
    // 0 when the rectangle is off the map or holds a building (or a tree
    // while treesBlock is set).
    int _IsFree(int x, int y, int w, int h, int treesBlock) const;
};

using TBuildingLayerPtr = std::shared_ptr<TBuildingLayer>;
