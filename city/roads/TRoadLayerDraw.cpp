/*
 * Draws road tiles and a direction-mask overlay on tiles marked for the current frame, and keeps
 * each tile's traffic value as a running average refreshed about once a second. _MarkTile adds
 * marks to three parallel vectors (_rm_x, _rm_y, _rm_a) and sets _rm_u. DrawMask reads those
 * marks, and EndDraw clears them along with the mask and traffic-colour flags. UpdateRoadTraffic
 * rotates through the trafficDue_ queue, where the tile checked longest ago is at the front.
 */
#include <algorithm>

#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"

int TRoadLayer::Draw(int x, int y, float sx, float sy, int /*unused*/, int noQueue, float mapX,
                     float mapY)
{
    TRoad* tile = TileAt(x, y);
    // A missing tile and a bridge tile both report 1 without drawing anything here.
    if (!tile || tile->bridge) return 1;
    return tile->Draw(sx, sy, showtrafficcolors, noQueue, mapX, mapY);
}

int TRoadLayer::_isMarked(int x, int y, int* kind) const
{
    // Linear scan, bounded by the shorter of the two coordinate vectors; the kind falls back to 0
    // when _rm_a is shorter.
    for (size_t i = 0; i < _rm_x.size() && i < _rm_y.size(); ++i) {
        if (_rm_x[i] == x && _rm_y[i] == y) {
            if (kind) *kind = i < _rm_a.size() ? _rm_a[i] : 0;
            return 1;
        }
    }
    return 0;
}

void TRoadLayer::DrawMask(int x, int y, float sx, float sy, int alphaFlag)
{
    if (TRoad* tile = TileAt(x, y)) {
        tile->drawPath(sx, sy);
        if (!tile->bridge && mask) tile->DrawMask(sx, sy);
    }
    int kind = 0;
    // _rm_u is set only by _MarkTile, so DrawMask never scans the mark vectors when nothing is
    // marked.
    if (!_rm_u || !_isMarked(x, y, &kind)) return;
    const auto& image = TStreet::State().streetMaskImage;
    // The kind counts down from frame 17: kind 0 gives frame 17 and kind 2 gives frame 15. A kind
    // above 17, or a frame past the strip's end, draws nothing.
    const int frame = 17 - kind;
    if (!image || frame < 0 || frame >= image->Frames()) return;
    // The previous alpha is saved so that the 0.35 dimming affects only this image.
    const float alpha = platform::GetAlpha();
    if (alphaFlag) platform::SetAlpha(0.35f);
    platform::DrawImage(*image, sx, sy, frame);
    platform::SetAlpha(alpha);
}

int TRoadLayer::_MarkTile(int x, int y, int kind)
{
    const auto tile = _GetTile(x, y);
    // Returns 0 when there is no tile or the tile is already marked, and 1 once a mark has been
    // made.
    if (!tile || _isMarked(x, y, nullptr)) return 0;
    const auto mark = [this, kind](const TRoad& t) {
        if (_isMarked(t.x, t.y, nullptr)) return;
        _rm_x.push_back(t.x);
        _rm_y.push_back(t.y);
        _rm_a.push_back(kind);
    };
    // A bridge is marked as a whole: its parent (or itself, when it has none) and then each child.
    // mark skips tiles that are already present, so no coordinate appears twice.
    if (tile->bridge) {
        std::shared_ptr<TRoad> first = tile->b_parent.lock();
        if (!first) first = tile;
        mark(*first);
        for (const auto& child : first->b_childs) mark(*child);
    } else {
        mark(*tile);
    }
    _rm_u = 1;
    return 1;
}

void TRoadLayer::EndDraw()
{
    // Clears every mark and switches the mask and traffic colours off, so these last only until
    // the next EndDraw.
    _rm_u = 0;
    _rm_x.clear();
    _rm_y.clear();
    _rm_a.clear();
    mask = 0;
    showtrafficcolors = 0;
}

void TRoadLayer::UpdateTrafficLights()
{
    for (TRoad* tile : lights_) tile->UpdateTrafficLights();
}

void TRoadLayer::_UpdateRoadTraffic(TRoad& tile)
{
    // Exponential average with a weight of 0.1 on the current car count. For example, traffic 10
    // with 20 cars gives 9 + 2 = 11.
    tile.traffic = tile.traffic * 0.9f + static_cast<float>(tile.CountCars()) * 0.1f;
}

void TRoadLayer::UpdateRoadTraffic()
{
    // Read once, so every tile checked in this pass gets the same timestamp.
    const int now = platform::Millisecs();
    // The schedule runs from the longest unchecked tile: the first that is
    // not due yet ends the walk, and each tile checked goes to the back.
    for (size_t left = trafficDue_.size(); left > 0 && !trafficDue_.empty(); --left) {
        const std::shared_ptr<TRoad> tile = trafficDue_.front().lock();
        // Drops queue entries whose tile has expired or been destroyed, or is no longer the tile
        // at its coordinates.
        if (!tile || tile->destroyed || TileAt(tile->x, tile->y) != tile.get()) {
            trafficDue_.pop_front();
            continue;
        }
        // Tiles that are re-queued go to the back and left counts down from the starting size, so
        // no tile is checked twice in one call.
        if (platform::MillisecsDiff(now, tile->lastTrafficCheck) < 1000) break;
        trafficDue_.pop_front();
        _UpdateRoadTraffic(*tile);
        tile->lastTrafficCheck = now;
        trafficDue_.push_back(tile);
    }
}
