#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/contentgen/Canvas.h"

// The parts of the content pack. Each Make* function writes its files below
// the given data folder (the program folder's "data").
namespace cg {

constexpr int kTileW = 32;
constexpr int kTileH = 16;

// The isometric projection of the game: tile x runs toward the lower right,
// tile y toward the upper right, z is height in pixels. (lx, ly) is the
// screen position of the world origin (the left corner of tile (0, 0)).
struct Iso {
    double lx = 0;
    double ly = 0;
    P At(double u, double v, double z = 0) const
    {
        return {lx + 16.0 * (u + v), ly + 8.0 * (u - v) - z};
    }
};

// Pixel (x, y) of a 32 x 16 tile whose top row is oy lies on the diamond.
bool InDiamond(int x, int y, int oy = 0);
// Tile coordinates (u along x, v along y, both 0..1 on the tile) of a pixel
// centre of a tile image whose diamond's left corner is at (0, ly).
void TileUV(double px, double py, double ly, double& u, double& v);

// Parallelogram faces of an axis-aligned box in the isometric view.
void BoxFaces(Pixmap& pm, const Iso& iso, double u0, double v0, double u1, double v1, double z0,
              double z1, const Col& left, const Col& right, const Col& top);

// A strip of frames laid side by side.
std::shared_ptr<Pixmap> Strip(const std::vector<std::shared_ptr<Pixmap>>& frames);

void MakeTerrain(const std::string& data);
void MakeMap(const std::string& data);
void MakeStreets(const std::string& data);
void MakeCars(const std::string& data);
void MakeBuildings(const std::string& data);
void MakeConstruction(const std::string& data);
void MakeEffects(const std::string& data);
void MakeGui(const std::string& data);
// The editor's icon strip, written to the path (beside the editor, not in data).
void MakeEditorIcons(const std::string& path);

}  // namespace cg
