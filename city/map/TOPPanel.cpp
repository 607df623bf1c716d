/*
 * Keeps a large static picture as a grid of square cell images per layer, centred on the map
 * origin, and draws only the cells on screen. addImage queues images in unscaled map coordinates,
 * and performRendering (run first by Draw) pastes them into each cell they reach. A paste into a
 * cell that does not exist yet is kept as Waiting and replayed by madeCell after the layer's base
 * painter fills the new cell. Cells are created only after something marks them held. seeThrough
 * turns cached per-cell opacity bitmaps into screen rectangles the panel does not cover. All of
 * this state lives in the shared State().
 */
#include "city/map/TOPPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Graphics.h"

using platform::ImagePtr;

namespace {

// Cell c starts at (c - kHalfGrid) * panelPixmapSize, so half the grid lies on each side of
// coordinate 0.
constexpr float kHalfGrid = 0.5f * TOPPanel::panelGridSize;

// Cell index of an unscaled map coordinate; -1 when the coordinate lies
// beyond the grid (or is no number at all).
int cellIndex(float v)
{
    // cellLeft is the inverse of this: cellIndex(cellLeft(c)) gives c. A NaN fails both
    // comparisons and gives -1.
    const double c = std::floor(static_cast<double>(v) / TOPPanel::panelPixmapSize + kHalfGrid);
    return c >= 0 && c < TOPPanel::panelGridSize ? static_cast<int>(c) : -1;
}

bool cellInGrid(int c)
{
    return c >= 0 && c < TOPPanel::panelGridSize;
}

// The same pixels as the rectangles, in rectangles that do not overlap: a
// picture drawn once within each is drawn once on every pixel. Slabs between
// the rectangles' top and bottom edges, merged runs in each, and equal runs
// of neighbouring slabs joined again.
void MakeDisjoint(std::vector<TOPPanel::ScreenRect>& rects)
{
    using Rect = TOPPanel::ScreenRect;
    // Example: (0,0,10,10) and (5,5,10,10) give edges 0, 5, 10 and 15. Slab 0 to 5 gives
    // (0,0,10,5). In slab 5 to 10 the runs merge to 0 to 15, which does not match the open run, so
    // a new (0,5,15,5) starts. Slab 10 to 15 gives (5,10,10,5). The result is three rectangles.
    std::vector<int> edges;
    for (const Rect& r : rects) {
        edges.push_back(r.y);
        edges.push_back(r.y + r.h);
    }
    std::sort(edges.begin(), edges.end());
    // Duplicate edges are removed so that no slab has zero height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Rect> out;
    std::vector<Rect> open;  // the previous slab's runs, still growing downwards
    std::vector<std::pair<int, int>> runs;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        runs.clear();
        for (const Rect& r : rects)
            if (r.y <= top && r.y + r.h >= bottom) runs.emplace_back(r.x, r.x + r.w);
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& run : runs) {
            // Runs that only touch, where one ends exactly where the next begins, are merged as
            // well.
            if (!merged.empty() && run.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, run.second);
            else
                merged.push_back(run);
        }
        std::vector<Rect> next;
        for (const auto& [from, to] : merged) {
            // A run extends an open rectangle only if it has the same left and right edges and
            // that rectangle ends exactly at this slab's top.
            const auto same = std::find_if(open.begin(), open.end(), [&](const Rect& r) {
                return r.x == from && r.x + r.w == to && r.y + r.h == top;
            });
            if (same != open.end()) {
                Rect grown = *same;
                grown.h = bottom - grown.y;
                open.erase(same);
                next.push_back(grown);
            } else {
                next.push_back({from, top, to - from, bottom - top});
            }
        }
        // Open rectangles that no run extended are finished here.
        out.insert(out.end(), open.begin(), open.end());
        open = std::move(next);
    }
    out.insert(out.end(), open.begin(), open.end());
    rects = std::move(out);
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
    // Resets all panel state: cells, queue, waiting pastes, caches and counters.
    State() = ClassState();
}

void TOPPanel::DePrepare()
{
    Prepare();
}

int TOPPanel::addImage(const ImagePtr& image, float x, float y, int frame, int layer)
{
    // Returns 1 when the image is queued, and 0 for a null image or a layer out of range.
    if (!image || layer < 0 || layer >= panelLayers) return 0;
    // Pasting places the image's top left corner: taking the handle off here
    // makes a pasted image line up with the same image drawn singly at its
    // handle, whatever the handle is.
    const float left = x - image->HandleX();
    const float top = y - image->HandleY();
    // Images whose corners fall outside the grid are counted in panelRefused and dropped.
    if (!holds(left, top, image->Width(), image->Height())) {
        ++State().panelRefused;
        return 0;
    }
    State().panelQueue.push_back(TOPData::Create(image, left, top, frame, layer));
    ++State().panelQueueCount;
    return 1;
}

void TOPPanel::performRendering()
{
    // Images are drained in the order they were queued, so later images paint over earlier ones.
    while (!State().panelQueue.empty()) {
        std::shared_ptr<TOPData> d = State().panelQueue.front();
        State().panelQueue.pop_front();
        --State().panelQueueCount;
        reallyDrawImage(*d);
    }
}

namespace {

template <typename T>
T& At(TOPPanel::PerCell<T>& cells, int layer, int column, int row)
{
    return cells[static_cast<size_t>(layer)][static_cast<size_t>(column)][static_cast<size_t>(row)];
}

}  // namespace

const ImagePtr& TOPPanel::madeCell(int layer, int column, int row)
{
    ClassState& s = State();
    ImagePtr& cell = s.panelPixmaps[static_cast<size_t>(layer)][static_cast<size_t>(column)]
                                   [static_cast<size_t>(row)];
    // A cell that has never been held stays null, so Draw shows the empty picture there instead of
    // creating a cell.
    if (cell || !At(s.held, layer, column, row)) return cell;
    At(s.covers, layer, column, row).known = false;
    cell = platform::Image::Create(panelPixmapSize, panelPixmapSize, 1, 0);
    std::vector<Waiting> waiting;
    // The waiting list is taken out before the image exists, so it is emptied whether or not
    // creation succeeds.
    waiting.swap(At(s.waiting, layer, column, row));
    if (!cell) return cell;
    if (platform::PixmapPtr pixels = cell->Lock(0)) {
        const auto& base = s.cellBase[static_cast<size_t>(layer)];
        // The layer's base painter fills the cell first, and the waiting pastes are drawn over it
        // in their queued order.
        if (base) base(*pixels, column, row);
        for (const Waiting& w : waiting)
            if (const platform::PixmapPtr source = w.image->FramePixmap(w.frame))
                _drawOnPixmap(*source, *pixels, w.x, w.y);
    }
    cell->Unlock(0);
    return cell;
}

const ImagePtr& TOPPanel::emptyCellOf(int layer)
{
    ClassState& s = State();
    ImagePtr& empty = s.emptyCell[static_cast<size_t>(layer)];
    const auto& base = s.emptyBase[static_cast<size_t>(layer)];
    // Made once per layer, and only when the layer has an empty-cell painter; otherwise this stays
    // null and such cells are skipped.
    if (empty || !base) return empty;
    empty = platform::Image::Create(panelPixmapSize, panelPixmapSize, 1, 0);
    if (!empty) return empty;
    if (platform::PixmapPtr pixels = empty->Lock(0)) base(*pixels);
    empty->Unlock(0);
    return empty;
}

void TOPPanel::holdCellAt(float x, float y, int layer)
{
    if (layer < 0 || layer >= panelLayers) return;
    const int c = cellIndex(x);
    const int r = cellIndex(y);
    // Marks the cell held without creating it; madeCell creates it the next time it is drawn or
    // asked for.
    if (cellInGrid(c) && cellInGrid(r)) At(State().held, layer, c, r) = true;
}

ImagePtr TOPPanel::getPixmapForPos(float x, float y, int layer)
{
    if (layer < 0 || layer >= panelLayers) return nullptr;
    const int c = cellIndex(x);
    const int r = cellIndex(y);
    if (!cellInGrid(c) || !cellInGrid(r)) return nullptr;
    // Unlike holdCellAt, this creates the cell at once.
    At(State().held, layer, c, r) = true;
    return madeCell(layer, c, r);
}

void TOPPanel::reallyDrawImage(const TOPData& d)
{
    if (!d.img || d.Frame < 0 || d.Frame >= d.img->Frames()) return;
    if (!d.img->FramePixmap(d.Frame)) return;
    if (d.layer < 0 || d.layer >= panelLayers) return;
    const float w = static_cast<float>(d.img->Width());
    const float h = static_cast<float>(d.img->Height());
    // The image's top left corner lies in the first cell at (px, py); its
    // other corners may reach into the cells to the right and below.
    const float corners[4][2] = {
        {d.x, d.y}, {d.x + w - 1, d.y}, {d.x, d.y + h - 1}, {d.x + w - 1, d.y + h - 1}};
    const int size = panelPixmapSize;
    // Example: with a cell size of 256 and d.x = -10, fmod gives -10 and adding 256 gives 246; the
    // cell to the right then gets offset -10 and receives the image's pixels from column 10 on.
    int px = static_cast<int>(std::fmod(std::floor(d.x), static_cast<float>(size)));
    int py = static_cast<int>(std::fmod(std::floor(d.y), static_cast<float>(size)));
    if (px < 0) px += size;
    if (py < 0) py += size;
    const int offsets[4][2] = {{px, py}, {px - size, py}, {px, py - size}, {px - size, py - size}};
    ClassState& s = State();
    int done[4][2];
    // Only the cells holding the image's four corners are pasted into.
    for (int k = 0; k < 4; ++k) {
        const int column = cellIndex(corners[k][0]);
        const int row = cellIndex(corners[k][1]);
        done[k][0] = column;
        done[k][1] = row;
        if (!cellInGrid(column) || !cellInGrid(row)) continue;
        bool seen = false;
        // Corners that fall in the same cell, as for an image inside a single cell, paste there
        // only once.
        for (int j = 0; j < k; ++j) seen = seen || (done[j][0] == column && done[j][1] == row);
        if (seen) continue;
        At(s.held, d.layer, column, row) = true;
        const ImagePtr& cell =
            s.panelPixmaps[static_cast<size_t>(d.layer)][static_cast<size_t>(column)]
                          [static_cast<size_t>(row)];
        // A cell that has not been made does not get created here; the paste is kept and replayed
        // by madeCell.
        if (!cell) {
            At(s.waiting, d.layer, column, row)
                .push_back(Waiting{d.img, d.Frame, offsets[k][0], offsets[k][1]});
            continue;
        }
        platform::PixmapPtr target = cell->Lock(0);
        if (target)
            _drawOnPixmap(*d.img->FramePixmap(d.Frame), *target, offsets[k][0], offsets[k][1]);
        cell->Unlock(0);
        // The cached opacity of this cell no longer matches its pixels.
        At(s.covers, d.layer, column, row).known = false;
    }
}

void TOPPanel::_drawOnPixmap(const platform::Pixmap& source, platform::Pixmap& target, int px,
                             int py)
{
    // x0..x1 and y0..y1 are the source pixels that land inside the target at offset (px, py).
    const int x0 = std::max(0, -px);
    const int y0 = std::max(0, -py);
    const int x1 = std::min(source.Width(), target.Width() - px);
    const int y1 = std::min(source.Height(), target.Height() - py);
    const int n = x1 - x0;
    if (n <= 0) return;
    for (int sy = y0; sy < y1; ++sy) {
        // Both rows start at the first pixel inside the target, so no
        // pointer ever points before a row.
        const uint32_t* from = source.Row(sy) + x0;
        uint32_t* to = target.Row(py + sy) + px + x0;
        // Tiles are mostly diamonds: the transparent ends of a row leave the
        // target as it is, and between them a row is mostly opaque throughout.
        int a = 0;
        while (a < n && !(from[a] >> 31)) ++a;
        if (a == n) continue;
        int b = n;
        while (!(from[b - 1] >> 31)) --b;
        uint32_t all = 0xFFFFFFFFu;
        // If the top alpha bit is set in every pixel between a and b, the whole stretch is opaque
        // and is copied in one go.
        for (int i = a; i < b; ++i) all &= from[i];
        if (all >> 31) {
            std::memcpy(to + a, from + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
            continue;
        }
        for (int i = a; i < b; ++i) {
            // Alpha above 127 is the top bit; spread over the word it selects
            // the source pixel without a branch, so the loop vectorises.
            const uint32_t p = from[i];
            // A pixel with alpha 128 or more is copied as it is, and one with less leaves the
            // target unchanged; there is no partial blending.
            const uint32_t keep = static_cast<uint32_t>(static_cast<int32_t>(p) >> 31);
            to[i] = (p & keep) | (to[i] & ~keep);
        }
    }
}

void TOPPanel::Draw(float x, float y, int layer)
{
    // Queued images are pasted first so they show in this draw.
    performRendering();
    if (layer < 0 || layer >= panelLayers) return;
    float scaleX = 1, scaleY = 1;
    platform::GetScale(scaleX, scaleY);
    const float cellW = scaleX * panelPixmapSize;
    const float cellH = scaleY * panelPixmapSize;
    const float screenW = static_cast<float>(platform::GraphicsWidth());
    const float screenH = static_cast<float>(platform::GraphicsHeight());
    for (int c = 0; c < panelGridSize; ++c) {
        const float sx = x + (c - kHalfGrid) * cellW;
        // Cells that lie entirely off screen are skipped, so they are neither drawn nor created.
        if (sx + cellW <= 0 || sx >= screenW) continue;
        for (int r = 0; r < panelGridSize; ++r) {
            const float sy = y + (r - kHalfGrid) * cellH;
            if (!(sy + cellH > 0 && sy < screenH)) continue;
            const ImagePtr& made = madeCell(layer, c, r);
            const ImagePtr& cell = made ? made : emptyCellOf(layer);
            if (cell) platform::DrawImage(*cell, sx, sy, 0);
        }
    }
}

ImagePtr TOPPanel::cellImage(int layer, int column, int row)
{
    if (layer < 0 || layer >= panelLayers || !cellInGrid(column) || !cellInGrid(row))
        return nullptr;
    return madeCell(layer, column, row);
}

bool TOPPanel::holds(float left, float top, int width, int height)
{
    // The image fits only if its first and last pixel columns and rows all fall inside the grid.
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

TOPPanel::Cover TOPPanel::coverOf(const platform::Image& cell)
{
    // For each block row there is one bitmask, and bit i is set when every pixel of block i has
    // alpha 255. A frame of the wrong size gives all zeros, which means see-through everywhere.
    Cover cover{};
    const platform::PixmapPtr pixels = cell.FramePixmap(0);
    if (!pixels || pixels->Width() != panelPixmapSize || pixels->Height() != panelPixmapSize)
        return cover;
    for (int j = 0; j < coverBlocks; ++j) {
        uint32_t opaque = (uint32_t{1} << coverBlocks) - 1;
        // A block row stops being scanned once none of its blocks can still be opaque.
        for (int y = j * coverBlock; y < (j + 1) * coverBlock && opaque; ++y) {
            const uint32_t* row = pixels->Row(y);
            for (int i = 0; i < coverBlocks; ++i) {
                if (!(opaque >> i & 1)) continue;
                uint32_t all = 0xFF000000u;
                for (int x = i * coverBlock; x < (i + 1) * coverBlock; ++x) all &= row[x];
                if ((all & 0xFF000000u) != 0xFF000000u) opaque &= ~(uint32_t{1} << i);
            }
        }
        cover[static_cast<size_t>(j)] = opaque;
    }
    return cover;
}

bool TOPPanel::seeThrough(float x, float y, int layer, std::vector<ScreenRect>& rects)
{
    rects.clear();
    if (layer < 0 || layer >= panelLayers) return false;
    float ox = 0, oy = 0;
    platform::GetOrigin(ox, oy);
    // When there is an origin, a rotation or no positive scale, the method gives up: it returns
    // false with rects empty.
    if (ox != 0 || oy != 0 || platform::GetRotation() != 0) return false;
    float scaleX = 1, scaleY = 1;
    platform::GetScale(scaleX, scaleY);
    if (!(scaleX > 0) || !(scaleY > 0)) return false;
    const float cellW = scaleX * panelPixmapSize;
    const float cellH = scaleY * panelPixmapSize;
    const int screenW = platform::GraphicsWidth();
    const int screenH = platform::GraphicsHeight();
    // Each cell's pixel edges as the drawing layer rounds them.
    const auto snap = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    struct Span {
        int index, from, to;
    };
    const auto spans = [&](float origin, float size, float scale, int screen) {
        std::vector<Span> list;
        for (int c = 0; c < panelGridSize; ++c) {
            const float at = origin + (c - kHalfGrid) * size;
            if (at + size <= 0 || at >= static_cast<float>(screen)) continue;
            list.push_back({c, snap(at), snap(at + scale * panelPixmapSize)});
        }
        return list;
    };
    const std::vector<Span> columns = spans(x, cellW, scaleX, screenW);
    const std::vector<Span> rows = spans(y, cellH, scaleY, screenH);
    // Only a panel that covers the whole screen is handled; if it leaves any edge uncovered the
    // method returns false.
    if (columns.empty() || rows.empty() || columns.front().from > 0 || rows.front().from > 0 ||
        columns.back().to < screenW || rows.back().to < screenH)
        return false;
    // Clips a rectangle to the screen and drops it if nothing is left.
    const auto add = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, screenW);
        y1 = std::min(y1, screenH);
        if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // Seams between cells that their rounding leaves.
    for (size_t k = 1; k < columns.size(); ++k)
        if (columns[k - 1].to < columns[k].from)
            add(columns[k - 1].to, 0, columns[k].from, screenH);
    for (size_t k = 1; k < rows.size(); ++k)
        if (rows[k - 1].to < rows[k].from) add(0, rows[k - 1].to, screenW, rows[k].from);
    auto& emptyCover = State().emptyCovers[static_cast<size_t>(layer)];
    const float blockW = scaleX * coverBlock;
    const float blockH = scaleY * coverBlock;
    for (const Span& col : columns) {
        for (const Span& row : rows) {
            const ImagePtr& made = madeCell(layer, col.index, row.index);
            const Cover* cover = &emptyCover.second;
            if (!made) {
                const ImagePtr& empty = emptyCellOf(layer);
                if (!empty) {
                    // Without an empty picture the whole unmade cell shows what lies behind it.
                    add(col.from, row.from, col.to, row.to);
                    continue;
                }
                // The empty picture's cover is cached per layer and recomputed only when that
                // image changes.
                if (emptyCover.first != empty.get()) emptyCover = {empty.get(), coverOf(*empty)};
            } else {
                KnownCover& known =
                    State().covers[static_cast<size_t>(layer)][static_cast<size_t>(col.index)]
                                  [static_cast<size_t>(row.index)];
                // Computed the first time it is needed and kept until a paste or madeCell marks it
                // unknown.
                if (!known.known) known = {true, coverOf(*made)};
                cover = &known.blocks;
            }
            // Runs of see-through blocks, one rectangle per run and block row.
            for (int j = 0; j < coverBlocks; ++j) {
                const uint32_t opaque = (*cover)[static_cast<size_t>(j)];
                // Each see-through block is widened by a pixel on every side to cover the rounding
                // of scaled blocks. Example: with blockH = 12, block row 1 spans row.from + 11 to
                // row.from + 25.
                const int y0 = row.from + static_cast<int>(std::floor(j * blockH)) - 1;
                const int y1 = row.from + static_cast<int>(std::ceil((j + 1) * blockH)) + 1;
                for (int i = 0; i < coverBlocks;) {
                    if (opaque >> i & 1) {
                        ++i;
                        continue;
                    }
                    int end = i;
                    while (end < coverBlocks && !(opaque >> end & 1)) ++end;
                    add(col.from + static_cast<int>(std::floor(i * blockW)) - 1, y0,
                        col.from + static_cast<int>(std::ceil(end * blockW)) + 1, y1);
                    i = end;
                }
            }
        }
    }
    // Overlapping rectangles are split up so that a caller drawing once into each rectangle draws
    // each pixel once.
    MakeDisjoint(rects);
    return true;
}

int TOPPanel::cellCount()
{
    const ClassState& s = State();
    int n = 0;
    for (int layer = 0; layer < panelLayers; ++layer)
        for (int c = 0; c < panelGridSize; ++c)
            for (int r = 0; r < panelGridSize; ++r) {
                const auto l = static_cast<size_t>(layer);
                const auto i = static_cast<size_t>(c);
                const auto j = static_cast<size_t>(r);
                // A cell counts when it has an image or has only been marked held.
                n += s.panelPixmaps[l][i][j] || s.held[l][i][j] ? 1 : 0;
            }
    return n;
}

int TOPPanel::madeCellCount()
{
    int n = 0;
    // Counts only cells whose image exists.
    for (const Grid& grid : State().panelPixmaps)
        for (const auto& column : grid)
            for (const ImagePtr& cell : column) n += cell ? 1 : 0;
    return n;
}
