#include "city/map/TOPPanel.h"

#include <cmath>

#include "platform/Graphics.h"

using platform::ImagePtr;

std::deque<std::shared_ptr<TOPData>> TOPPanel::panelQueue;
int TOPPanel::panelQueueCount = 0;
std::array<TOPPanel::Grid, TOPPanel::panelLayers> TOPPanel::panelPixmaps;
int TOPPanel::panelRefused = 0;
std::array<platform::Callback<void(platform::Pixmap&, int, int)>, TOPPanel::panelLayers>
    TOPPanel::cellBase;
std::array<ImagePtr, TOPPanel::panelLayers> TOPPanel::emptyCell;

namespace {

constexpr float kHalfGrid = 0.5f * TOPPanel::panelGridSize;

// Cell index of an unscaled map coordinate; -1 when the coordinate lies
// beyond the grid (or is no number at all).
int cellIndex(float v)
{
    const double c = std::floor(static_cast<double>(v) / TOPPanel::panelPixmapSize + kHalfGrid);
    return c >= 0 && c < TOPPanel::panelGridSize ? static_cast<int>(c) : -1;
}

bool cellInGrid(int c)
{
    return c >= 0 && c < TOPPanel::panelGridSize;
}

}  // namespace

std::shared_ptr<TOPData> TOPData::Create(const ImagePtr& img, float x, float y, int frame,
                                         int layer)
{
    auto d = std::make_shared<TOPData>();
    d->img = img;
    d->x = x;
    d->y = y;
    d->Frame = frame;
    d->layer = layer;
    return d;
}

void TOPPanel::Prepare()
{
    panelQueue.clear();
    panelQueueCount = 0;
    panelRefused = 0;
    for (Grid& grid : panelPixmaps)
        for (auto& column : grid) column.fill(nullptr);
    cellBase.fill({});
    emptyCell.fill(nullptr);
}

void TOPPanel::DePrepare()
{
    Prepare();
}

int TOPPanel::addImage(const ImagePtr& image, float x, float y, int frame, int layer)
{
    if (!image || layer < 0 || layer >= panelLayers) return 0;
    // Pasting places the image's top left corner: taking the handle off here
    // makes a pasted image line up with the same image drawn singly at its
    // handle, whatever the handle is.
    const float left = x - image->HandleX();
    const float top = y - image->HandleY();
    if (!holds(left, top, image->Width(), image->Height())) {
        ++panelRefused;
        return 0;
    }
    panelQueue.push_back(TOPData::Create(image, left, top, frame, layer));
    ++panelQueueCount;
    return 1;
}

void TOPPanel::performRendering()
{
    while (!panelQueue.empty()) {
        std::shared_ptr<TOPData> d = panelQueue.front();
        panelQueue.pop_front();
        --panelQueueCount;
        reallyDrawImage(*d);
    }
}

ImagePtr TOPPanel::getPixmapForPos(float x, float y, int layer)
{
    if (layer < 0 || layer >= panelLayers) return nullptr;
    const int c = cellIndex(x);
    const int r = cellIndex(y);
    if (!cellInGrid(c) || !cellInGrid(r)) return nullptr;
    ImagePtr& cell =
        panelPixmaps[static_cast<size_t>(layer)][static_cast<size_t>(c)][static_cast<size_t>(r)];
    if (!cell) {
        cell = platform::Image::Create(panelPixmapSize, panelPixmapSize, 1, 0);
        const auto& base = cellBase[static_cast<size_t>(layer)];
        if (cell && base) {
            if (platform::PixmapPtr pixels = cell->Lock(0)) base(*pixels, c, r);
            cell->Unlock(0);
        }
    }
    return cell;
}

void TOPPanel::reallyDrawImage(const TOPData& d)
{
    if (!d.img || d.Frame < 0 || d.Frame >= d.img->Frames()) return;
    const platform::PixmapPtr source = d.img->FramePixmap(d.Frame);
    if (!source) return;
    const float w = static_cast<float>(d.img->Width());
    const float h = static_cast<float>(d.img->Height());
    // The image's top left corner lies in the first cell at (px, py); its
    // other corners may reach into the cells to the right and below.
    const float corners[4][2] = {
        {d.x, d.y}, {d.x + w - 1, d.y}, {d.x, d.y + h - 1}, {d.x + w - 1, d.y + h - 1}};
    const int size = panelPixmapSize;
    int px = static_cast<int>(std::fmod(std::floor(d.x), static_cast<float>(size)));
    int py = static_cast<int>(std::fmod(std::floor(d.y), static_cast<float>(size)));
    if (px < 0) px += size;
    if (py < 0) py += size;
    const int offsets[4][2] = {{px, py}, {px - size, py}, {px, py - size}, {px - size, py - size}};
    ImagePtr done[4];
    for (int k = 0; k < 4; ++k) {
        ImagePtr cell = getPixmapForPos(corners[k][0], corners[k][1], d.layer);
        if (!cell) continue;
        bool seen = false;
        for (int j = 0; j < k; ++j) seen = seen || done[j] == cell;
        done[k] = cell;
        if (seen) continue;
        platform::PixmapPtr target = cell->Lock(0);
        if (target) _drawOnPixmap(*source, *target, offsets[k][0], offsets[k][1]);
        cell->Unlock(0);
    }
}

void TOPPanel::_drawOnPixmap(const platform::Pixmap& source, platform::Pixmap& target, int px,
                             int py)
{
    const int x0 = std::max(0, -px);
    const int y0 = std::max(0, -py);
    const int x1 = std::min(source.Width(), target.Width() - px);
    const int y1 = std::min(source.Height(), target.Height() - py);
    for (int sy = y0; sy < y1; ++sy) {
        // Both rows start at the first pixel inside the target, so no
        // pointer ever points before a row.
        const uint32_t* from = source.Row(sy) + x0;
        uint32_t* to = target.Row(py + sy) + px + x0;
        for (int i = 0; i < x1 - x0; ++i) {
            // Alpha above 127 is the top bit; spread over the word it selects
            // the source pixel without a branch, so the loop vectorises.
            const uint32_t p = from[i];
            const uint32_t keep = static_cast<uint32_t>(static_cast<int32_t>(p) >> 31);
            to[i] = (p & keep) | (to[i] & ~keep);
        }
    }
}

void TOPPanel::Draw(float x, float y, int layer)
{
    performRendering();
    if (layer < 0 || layer >= panelLayers) return;
    float scaleX = 1, scaleY = 1;
    platform::GetScale(scaleX, scaleY);
    const float cellW = scaleX * panelPixmapSize;
    const float cellH = scaleY * panelPixmapSize;
    const float screenW = static_cast<float>(platform::GraphicsWidth());
    const float screenH = static_cast<float>(platform::GraphicsHeight());
    const Grid& grid = panelPixmaps[static_cast<size_t>(layer)];
    const ImagePtr& empty = emptyCell[static_cast<size_t>(layer)];
    for (int c = 0; c < panelGridSize; ++c) {
        const float sx = x + (c - kHalfGrid) * cellW;
        if (sx + cellW <= 0 || sx >= screenW) continue;
        for (int r = 0; r < panelGridSize; ++r) {
            const ImagePtr& made = grid[static_cast<size_t>(c)][static_cast<size_t>(r)];
            const ImagePtr& cell = made ? made : empty;
            if (!cell) continue;
            const float sy = y + (r - kHalfGrid) * cellH;
            if (sy + cellH > 0 && sy < screenH) platform::DrawImage(*cell, sx, sy, 0);
        }
    }
}

ImagePtr TOPPanel::cellImage(int layer, int column, int row)
{
    if (layer < 0 || layer >= panelLayers || !cellInGrid(column) || !cellInGrid(row))
        return nullptr;
    return panelPixmaps[static_cast<size_t>(layer)][static_cast<size_t>(column)]
                       [static_cast<size_t>(row)];
}

bool TOPPanel::holds(float left, float top, int width, int height)
{
    return cellInGrid(cellIndex(left)) && cellInGrid(cellIndex(top)) &&
           cellInGrid(cellIndex(left + static_cast<float>(width) - 1)) &&
           cellInGrid(cellIndex(top + static_cast<float>(height) - 1));
}

float TOPPanel::cellLeft(int column)
{
    return (static_cast<float>(column) - kHalfGrid) * panelPixmapSize;
}

int TOPPanel::cellOf(float v)
{
    return cellIndex(v);
}

int TOPPanel::cellCount()
{
    int n = 0;
    for (const Grid& grid : panelPixmaps)
        for (const auto& column : grid)
            for (const ImagePtr& cell : column) n += cell ? 1 : 0;
    return n;
}
