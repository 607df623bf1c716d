/*
 * Shows one map tile through a picture plugin's images. Draw paints them on screen and, unless
 * told not to, queues the static ones for the pre-rendered panel. Create marks water tiles from
 * the plugin kind and starts a timer for them. On animated tiles Draw calls _UpdateWater every
 * frame, which swaps in a random water plugin once the timer reports it has run out and then
 * restarts it.
 */
#include "city/terrain/TGround.h"

#include "city/config/TConfig.h"
#include "city/map/DrawFrame.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/terrain/TGroundLayer.h"
#include "city/time/TWaiter.h"
#include "datautil/TFastRandom.h"
#include "platform/Graphics.h"
#include "platform/Random.h"

using platform::ImagePtr;

std::shared_ptr<TGround> TGround::Create(const std::shared_ptr<TPicturePlugin>& p, int x, int y,
                                         TGroundLayer* groundLayer)
{
    auto g = std::make_shared<TGround>();
    g->p = p;
    g->groundLayer = groundLayer;
    g->water = p && p->kind == StructureKind::Water ? 1 : 0;
    if (g->water) {
        g->_PrepareWater();
        g->wateranim = platform::Rand(0, 4) == 0 ? 1 : 0;
    }
    g->waterframe = -1;
    g->x = x;
    g->y = y;
    return g;
}

void TGround::_PrepareWater()
{
    if (!w_waiter) w_waiter = TWaiter::Create(0);
    const ConfigValues& cfg = Config();
    TFastRandom* random = groundLayer && groundLayer->layer ? groundLayer->layer->random : nullptr;
    // Without a layer random source, the interval is the configured minimum.
    const int ms = random ? random->GetIntIn(cfg.waterTileTimerImageChangeMin,
                                             cfg.waterTileTimerImageChangeMax)
                          : cfg.waterTileTimerImageChangeMin;
    w_waiter->Reset(ms);
}

void TGround::_UpdateWater()
{
    // The plugin changes only when the waiter reports a non-negative value and the option is on.
    if (w_waiter && w_waiter->Get() >= 0 && Config().showWaterImageChange) {
        _ChangeWaterTile();
        _PrepareWater();
    }
}

void TGround::_ChangeWaterTile()
{
    const auto& plugins = TGroundLayer::State().waterPlugins;
    TFastRandom* random = groundLayer && groundLayer->layer ? groundLayer->layer->random : nullptr;
    // With no water plugins or no random source, the tile keeps its plugin.
    if (plugins.empty() || !random) return;
    p = plugins[static_cast<size_t>(random->GetIntIn(0, static_cast<int>(plugins.size()) - 1))];
}

int TGround::GetCol()
{
    // 0 means "not computed yet". None of the three colours is 0, so the colour is worked out once
    // until TGroundLayer resets it.
    if (_col == 0) {
        if (water)
            _col = waterColour;
        else if (waterframe >= 0)
            _col = bankColour;
        else
            _col = landColour;
    }
    return _col;
}

int TGround::Draw(float sx, float sy, int leftFrontEdge, int rightFrontEdge, int noQueue, float mx,
                  float my)
{
    // taken starts at 1 and is ANDed with each queue result, so one refused image makes Draw
    // return 0. Images lacking the frame are skipped without counting.
    int taken = 1;
    const auto queue = [&](const ImagePtr& image, float px, float py, int frame, int skipQueue,
                           float qx) {
        if (!HasFrame(image, frame)) return;
        taken &= drawImageAndQueue(image, px, py, frame, skipQueue, qx, my, 1);
    };
    if (p) {
        if (leftFrontEdge) queue(p->picture[1], sx, sy, 0, noQueue, mx);
        if (rightFrontEdge) queue(p->picture[2], sx, sy, 0, noQueue, mx);
        // An animated tile's main picture changes over time, so it is drawn but never queued.
        queue(p->picture[0], sx, sy, 0, noQueue || wateranim, mx);
    }
    if (waterframe >= 0) {
        queue(TGroundLayer::State().riverBankImage, sx, sy, waterframe, noQueue, mx);
        if (leftFrontEdge)
            queue(TGroundLayer::State().riverBankEarthImage, sx, sy, 2 * waterframe, noQueue, mx);
        if (rightFrontEdge) {
            float scaleX = 1, scaleY = 1;
            platform::GetScale(scaleX, scaleY);
            const float half = 0.5f * static_cast<float>(Config().tileWidth);
            // The screen offset follows the current scale, while the panel offset stays unscaled.
            // For example, with tileWidth 64 and scale 2, the image goes at sx + 64 on screen and
            // mx + 32 in the panel.
            queue(TGroundLayer::State().riverBankEarthImage, sx + half * scaleX, sy,
                  2 * waterframe + 1, noQueue, mx + half);
        }
    }
    if (wateranim) _UpdateWater();
    return taken;
}
