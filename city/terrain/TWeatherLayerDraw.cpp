/*
 * Draws the weather over the finished view on each frame. Draw asks drawnMode for the eased mode
 * and derives four strengths from it: a tint t that is positive below mode 2 and negative above
 * mode 3, a rain strength r1 that rises from mode 4 to 5, and a lightning strength r2 that rises
 * from mode 5 to 6. Each effect sets its blend, scale and colour, then fills or tiles the view. It
 * puts blend back to Alpha and alpha back to 1 afterwards, so drawing that follows is unaffected.
 * The view size comes from TLayer's shared state; the day and the camera come from the map layer.
 */
#include <algorithm>
#include <cmath>

#include "city/map/TLayer.h"
#include "city/terrain/TWeatherLayer.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Random.h"
#include "platform/Truncate.h"

namespace {

// Covers the view with copies of the image, the grid shifted by the offset.
void TileOverView(const platform::Image& image, double offsetX, double offsetY)
{
    const double w = image.Width();
    const double h = image.Height();
    double startX = std::fmod(offsetX, w);
    // std::fmod keeps the sign of the offset, so a positive remainder is moved one tile to the
    // left. The first column then starts at or left of 0 and covers the edge. With width 256 and
    // offset 700, fmod gives 188 and the start becomes -68.
    if (startX > 0) startX -= w;
    double startY = std::fmod(offsetY, h);
    if (startY > 0) startY -= h;
    // Rows and columns run until they pass the view's size, so partly visible tiles at the right
    // and bottom edges are drawn too.
    for (double y = startY; y < TLayer::State().viewHeight; y += h)
        for (double x = startX; x < TLayer::State().viewWidth; x += w)
            platform::DrawImage(image, static_cast<float>(x), static_cast<float>(y), 0);
}

void FillView()
{
    platform::DrawRect(0, 0, static_cast<float>(TLayer::State().viewWidth),
                       static_cast<float>(TLayer::State().viewHeight));
}

}  // namespace

float TWeatherLayer::drawnMode() const
{
    // A change is easing only before untilChangeDay. The second test keeps the divisor below
    // positive.
    if (layer->currentDay < untilChangeDay && untilChangeDay > lastDay) {
        // For example, with lastDay 10, untilChangeDay 12, day 11 and half the day gone, progress
        // is (11.5 - 10) / 2 = 0.75. The result is lastMode plus smooth(0.75) times the step to
        // currentMode.
        float progress = (static_cast<float>(layer->currentDay) + layer->currentDayPart -
                          static_cast<float>(lastDay)) /
                         static_cast<float>(untilChangeDay - lastDay);
        return static_cast<float>(lastMode) +
               TLayer::smooth(progress) * static_cast<float>(currentMode - lastMode);
    }
    return static_cast<float>(currentMode);
}

int TWeatherLayer::Draw()
{
    // drawnMode reads through layer, so the null test has to come first.
    if (!layer) return 0;
    const float m = drawnMode();
    float t = 0;
    // Some tint values: mode 0 gives t = 1, mode 1 gives 0.5, modes 2 to 3 give 0 (nothing drawn),
    // mode 4 gives -0.5 and mode 6 gives -1.5.
    if (m < 2) t += 1.0f - 0.5f * m;
    if (m > 3) t += 1.5f - 0.5f * m;
    // r1 is 0 up to mode 4 and 1 from mode 5 on. r2 is 0 up to mode 5 and 1 at mode 6.
    const float r1 = std::clamp(m - 4.0f, 0.0f, 1.0f);
    const float r2 = std::clamp(m - 5.0f, 0.0f, 1.0f);

    if (t > 0) {
        // Sunny: a warm light added over the view.
        platform::SetScale(1, 1);
        platform::SetBlend(platform::BlendMode::Light);
        platform::SetColor(TruncateToInt(60 * t), TruncateToInt(40 * t), TruncateToInt(20 * t));
        FillView();
        platform::SetBlend(platform::BlendMode::Alpha);
    }
    if (t < 0) {
        // Overcast: darkened, then lifted towards blue.
        platform::SetScale(1, 1);
        platform::SetBlend(platform::BlendMode::Shade);
        // At t = -1.5 the shade grey is 255 - 82.5, truncated to 172. The light pass that follows
        // adds 82, 82, 97, so the darker the overcast, the bluer it gets.
        int grey = TruncateToInt(255 + 55 * t);
        platform::SetColor(grey, grey, grey);
        FillView();
        platform::SetBlend(platform::BlendMode::Light);
        platform::SetColor(TruncateToInt(-55 * t), TruncateToInt(-55 * t), TruncateToInt(-65 * t));
        FillView();
        platform::SetBlend(platform::BlendMode::Alpha);
    }
    if (r1 > 0) {
        // Two sheets of rain that move with the map, falling at 50 and 100
        // pixels a second and drifting right at 5 and 10.
        platform::SetAlpha(r1);
        platform::SetScale(1, 1);
        platform::SetColor(255, 255, 255);
        // Without a rain image only the alpha is set and restored. The camera position is added to
        // both offsets, so the sheets stay fixed to the map as it scrolls.
        if (State().rainImage) {
            const double ms = platform::Millisecs();
            const double camX = layer->GetX();
            const double camY = layer->GetY();
            TileOverView(*State().rainImage, camX + ms / 200, camY + ms / 20);
            TileOverView(*State().rainImage, camX + ms / 100, camY + ms / 10);
        }
        platform::SetAlpha(1);
    }
    if (r2 > 0) {
        // The draw's upper bound falls from 50 towards 40 as r2 grows; r2 = 0.5 gives Rand(0, 45).
        // Flashes therefore come more often in a full storm. Each flash lasts a single frame, with
        // a brightness of 100 * r2.
        if (platform::Rand(0, TruncateToInt(50 - 10 * r2)) == 0) {
            platform::SetBlend(platform::BlendMode::Light);
            int grey = TruncateToInt(100 * r2);
            platform::SetColor(grey, grey, grey);
            FillView();
            platform::SetBlend(platform::BlendMode::Alpha);
        }
    }
    return 0;
}
