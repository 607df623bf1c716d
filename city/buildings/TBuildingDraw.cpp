/*
 * Draws one building for its corner tile each frame. Draw first recomputes work and, only while
 * working, advances the animation counters from the tickers. A building under construction gets
 * its ground, back scaffolding, an optional crane, its picture fading in with progress, then front
 * scaffolding drawn over it. A finished building gets its picture, at most one of the no-road and
 * unhappy symbols, the job and worker symbols, decorations and smoke. The alpha in force on entry
 * is saved and put back before each return.
 */
#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TSmoke.h"
#include "city/config/TConfig.h"
#include "city/map/DrawFrame.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/time/TTicker.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Truncate.h"

namespace {

// Frame counter advanced by the whole ticks passed. A strip of one frame has
// nothing to advance, and most buildings have one: their ticker is not asked.
int Advance(int frame, TTicker* ticker, int frames)
{
    // Advancing a strip of one frame would always give 0, so the ticker is skipped.
    if (frames <= 1) return 0;
    const int ticks = ticker ? ticker->Get() : 0;
    // Widening to 64 bits keeps frame + ticks from overflowing; frame 3, 5 ticks and 4 frames give
    // (3 + 5) % 4 = 0.
    return static_cast<int>((static_cast<int64_t>(frame) + ticks) % frames);
}

}  // namespace

void TBuilding::Draw(float px, float py, uint8_t showZone, float scaleX, float scaleY,
                     int showSmoke, float windX)
{
    const int w = p->SizeX[0];
    const int h = p->SizeY[0];
    const platform::ImagePtr& picture = p->picture[0];
    // work is recomputed on every draw, so it follows the road and build state as of the last
    // drawn frame.
    work = (noneededroad == 0 && inBuildMode == 0) ? 1 : 0;

    // The zone ground is drawn fully opaque even when the building itself is faded, and the fade
    // is restored afterwards.
    if (showZone && !inBuildMode) {
        const float a = platform::GetAlpha();
        platform::SetAlpha(1);
        TBuildingLayer::drawBuildingGround(getFrame(), px, py, w, h);
        platform::SetAlpha(a);
    }

    // Animations stand still while the building lacks a needed road or is still going up.
    if (work) {
        animFrame = Advance(animFrame, animTicker.get(), p->animframes);
        if (p->decoanimframes > 0)
            decoAnimFrame = Advance(decoAnimFrame, decoAnimTicker.get(), p->decoanimframes);
    }

    const float a = platform::GetAlpha();
    if (inBuildMode) {
        platform::SetAlpha(1);
        if (buildingLayer) buildingLayer->_drawBuildingGround(px, py, w, h, getFrame());
        platform::SetAlpha(a);

        // The extra height is at least 1, so the division cannot be by zero.
        const float extra =
            static_cast<float>(std::max(TBuildingLayer::State().progressImageExtraHeight, 1));
        // Height 3 with 8 extra pixels gives 3 * 32 / 8 = 12 steps, capped at maxStageSteps.
        const float full =
            std::clamp(static_cast<float>(p->Height) * 32.0f / extra, 0.0f, maxStageSteps);
        float stage = buildingProgress * full;
        // The scaffolding rises and then falls again: with 12 steps, progress 0.25 gives 3, and
        // 0.75 gives 12 - 9 = 3.
        if (buildingProgress > 0.5f) stage = full - stage;
        stage = std::clamp(stage, 0.0f, maxStageSteps);

        DrawBackBuildingStage(px, py, stage);
        if (w >= 2 && h >= 2 && buildingLayer) {
            // Gives crane frame 0 or 1. updatePart differs per building, so cranes at the same
            // stage can show different frames.
            const int frame = TruncateToInt(std::fmod(stage * 74935.0f * updatePart, 2.0f));
            buildingLayer->_DrawTowerCrane(px, py, frame, stage + 4.0f, buildingCraneKind);
        }
        // The picture fades in with progress, scaled by the alpha of the caller.
        platform::SetAlpha(buildingProgress * a);
        // The animation counter is clamped to the picture's own frame count, which can be smaller
        // than animframes.
        if (picture)
            DrawFrameIfLoaded(picture, px, py, std::clamp(animFrame, 0, picture->Frames() - 1));
        if (decoframe >= 0) DrawFrameIfLoaded(p->deco, px, py, decoframe);
        platform::SetAlpha(a);
        // Drawn after the picture so the front columns cover it.
        DrawFrontBuildingStage(px, py, stage);
        return;
    }

    if (picture)
        DrawFrameIfLoaded(picture, px, py, std::clamp(animFrame, 0, picture->Frames() - 1));
    // A missing road hides the unhappy symbol; both would sit at the same spot.
    if (noneededroad) {
        _DrawNoRoadSymbol(px, py, scaleX, scaleY);
    } else if (getSatisfaction() < 0.8f) {
        _DrawIsUnhappy(px, py, scaleX, scaleY);
    }
    const float jobs = getJobPercentage();
    // The symbol grows stronger as fewer residents work: 25% employed draws it at alpha 0.75.
    if (jobs < 1.0f) {
        platform::SetAlpha(1.0f - jobs);
        _DrawNoWorkSymbol(px, py, scaleX, scaleY);
        platform::SetAlpha(a);
    }
    // Shown only while worker slots are free and no job offer is pending.
    if (maxWorkers > static_cast<int>(workers.size()) && !cJob)
        _DrawNoWorkersSymbol(px, py, scaleX, scaleY);
    if (decoframe >= 0) DrawFrameIfLoaded(p->deco, px, py, decoframe);
    if (p->decoanim && p->decoanimframes > 0) DrawFrameIfLoaded(p->decoanim, px, py, decoAnimFrame);
    // Smoke needs a working, occupied building and the smoke option on.
    if (showSmoke && work && getPeopleFullness() > 0) {
        for (const auto& emitter : smoke) emitter->Draw(px, py, scaleX, scaleY, a, windX);
    }
    platform::SetAlpha(a);
}

void TBuilding::_GetSymbolPos(float& px, float& py, float sx, float sy) const
{
    // Without a picture the width counts as 0, so the symbol is not shifted sideways.
    const float width = p->picture[0] ? static_cast<float>(p->picture[0]->Width()) : 0.0f;
    px += sx * 0.5f * width;
    // Example: a picture 64 pixels wide with Height 3 at scale 1 moves the point 32 right and 48
    // up.
    py -= sy * 16.0f * static_cast<float>(p->Height);
}

void TBuilding::_DrawNoWorkSymbol(float px, float py, float sx, float sy) const
{
    _GetSymbolPos(px, py, sx, sy);
    DrawFrameIfLoaded(TBuildingLayer::State().noJobImage, px, py, 0);
    if (Config().showJobSymbolCounts) {
        // The number shown is maxHabitans minus the current residents.
        platform::DrawText(
            "No Work!(" + platform::IntToText(maxHabitans - static_cast<int>(habitants.size())) +
                ")",
            px, py);
    }
}

void TBuilding::_DrawIsUnhappy(float px, float py, float sx, float sy) const
{
    _GetSymbolPos(px, py, sx, sy);
    DrawFrameIfLoaded(TBuildingLayer::State().unhappyImage, px, py, 0);
}

void TBuilding::_DrawNoRoadSymbol(float px, float py, float sx, float sy) const
{
    _GetSymbolPos(px, py, sx, sy);
    DrawFrameIfLoaded(TBuildingLayer::State().noRoadImage, px, py, 0);
}

void TBuilding::_DrawNoWorkersSymbol(float px, float py, float sx, float sy) const
{
    _GetSymbolPos(px, py, sx, sy);
    // Only text is drawn, and only when the configuration turns job counts on.
    if (Config().showJobSymbolCounts) {
        platform::DrawText("No Workers!(" +
                               platform::IntToText(maxWorkers - static_cast<int>(workers.size())) +
                               ")",
                           px, py);
    }
}

// The scaffolding columns stand on the footprint's edge tiles. The first
// index of _getDrawPos walks along tile y and the second along tile x, so
// the loops run the first over the footprint's depth (SizeY) and the second
// over its width (SizeX); non-square footprints thus get their scaffolding
// on their own edges.
void TBuilding::DrawBackBuildingStage(float sx, float sy, float h) const
{
    if (!buildingLayer) return;
    const int w = p->SizeX[0];
    const int d = p->SizeY[0];
    // Back edge along tile index 0 of the second axis, farthest first. Each column gets a fixed
    // jitter below one step from GetRNDAspect.
    for (int i = d - 1; i >= 1; --i) {
        float px = sx, py = sy;
        buildingLayer->_getDrawPos(px, py, static_cast<float>(i), 0);
        buildingLayer->_drawBuildingStage(px, py, h + GetRNDAspect(static_cast<float>(i), 0),
                                          buildingKind);
    }
    // The far end of the other back edge; its last tile is left for the front pass.
    for (int j = 1; j <= w - 2; ++j) {
        float px = sx, py = sy;
        buildingLayer->_getDrawPos(px, py, static_cast<float>(d - 1), static_cast<float>(j));
        buildingLayer->_drawBuildingStage(
            px, py, h + GetRNDAspect(static_cast<float>(d - 1), static_cast<float>(j)),
            buildingKind);
    }
}

void TBuilding::DrawFrontBuildingStage(float sx, float sy, float h) const
{
    if (!buildingLayer) return;
    const int w = p->SizeX[0];
    const int d = p->SizeY[0];
    // Front columns sit half a step lower than the back ones at the same stage.
    const float front = h - 0.5f;
    for (int i = d - 1; i >= 1; --i) {
        float px = sx, py = sy;
        buildingLayer->_getDrawPos(px, py, static_cast<float>(i), static_cast<float>(w - 1));
        buildingLayer->_drawBuildingStage(
            px, py, front + GetRNDAspect(static_cast<float>(i), static_cast<float>(w - 1)),
            buildingKind);
    }
    // With the loop above, this covers the remaining edge tiles, both corners of this edge
    // included.
    for (int j = 0; j <= w - 1; ++j) {
        float px = sx, py = sy;
        buildingLayer->_getDrawPos(px, py, 0, static_cast<float>(j));
        buildingLayer->_drawBuildingStage(px, py, front + GetRNDAspect(0, static_cast<float>(j)),
                                          buildingKind);
    }
}
