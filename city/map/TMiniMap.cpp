/*
 * Builds and draws the layered minimap. Create sizes every layer's image from the map's width and
 * height and clears it to transparent. Write turns a tile position into pixels through a 2 x 1
 * projection and paints them into a pixel buffer that it locks on first use and keeps locked.
 * _Draw unlocks the layer before drawing it, so writes show from the next draw on. All per-layer
 * settings sit in parallel vectors indexed through checkedLayer, which throws on a bad index.
 */
#include "city/map/TMiniMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "city/map/TISO.h"
#include "platform/Error.h"
#include "platform/Graphics.h"
#include "platform/Truncate.h"

namespace {

// The default blend mode for every layer, stored as a byte like the rest of blendmode.
constexpr uint8_t kAlphaBlend = static_cast<uint8_t>(platform::BlendMode::Alpha);
// White with alpha 0: a layer shows nothing where no tile was written.
constexpr uint32_t kClear = 0x00FFFFFFu;

// A stored mode from Mask through Shade is cast back unchanged; any other byte, such as one set
// through SetBlendMode out of that range, is drawn with alpha blending.
platform::BlendMode ToBlendMode(int mode)
{
    if (mode >= static_cast<int>(platform::BlendMode::Mask) &&
        mode <= static_cast<int>(platform::BlendMode::Shade))
        return static_cast<platform::BlendMode>(mode);
    return platform::BlendMode::Alpha;
}

}  // namespace

std::shared_ptr<TMiniMap> TMiniMap::Create(int width, int height, int layers)
{
    auto mm = std::make_shared<TMiniMap>();
    // A negative layer count makes a minimap with no layers, whose getWidth and getHeight are 0.
    size_t n = static_cast<size_t>(std::max(layers, 0));
    mm->image.resize(n);
    mm->_pixmap.resize(n);
    mm->blendmode.assign(n, kAlphaBlend);
    mm->visible.assign(n, 1);
    mm->Alpha.assign(n, 255);

    // Tile (x, y) lands on row trunc((x - y + height) / 2), which reaches
    // (width + height) / 2 for the right-hand corner tile when width + height
    // is odd: the height is rounded up so that row exists.
    int64_t imageWidth = static_cast<int64_t>(width) + height;
    // Example: a 64 x 64 map gives an image 128 wide and (128 + 1) / 2 = 64 high; a 5 x 4 map
    // gives 9 wide and 5 high.
    int64_t imageHeight = (imageWidth + 1) / 2;
    // The sum is taken in 64 bits, so two large int sizes cannot overflow before this check.
    if (imageWidth <= 0 || imageWidth > std::numeric_limits<int>::max()) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        mm->image[i] =
            platform::Image::Create(static_cast<int>(imageWidth), static_cast<int>(imageHeight), 1,
                                    platform::DYNAMICIMAGE | platform::FILTEREDIMAGE);
        // If any layer's image cannot be created, no minimap is returned at all.
        if (!mm->image[i]) return nullptr;
        // Every pixel starts as kClear, so tiles that are never written stay invisible.
        mm->image[i]->Lock(0)->Fill(kClear);
        mm->image[i]->Unlock(0);
    }
    mm->Width = width;
    mm->Height = height;
    // Two pixels across and one down per tile, which gives the doubled width and halved height
    // used in Create.
    mm->iso = TISO::Create(2, 1);
    return mm;
}

int TMiniMap::Destroy()
{
    _pixmap.clear();
    Alpha.clear();
    blendmode.clear();
    visible.clear();
    image.clear();
    iso = nullptr;
    return 0;
}

size_t TMiniMap::checkedLayer(int layer) const
{
    if (layer < 0 || static_cast<size_t>(layer) >= image.size())
        throw platform::RuntimeError("Minimap layer " + std::to_string(layer) + " does not exist!");
    return static_cast<size_t>(layer);
}

int TMiniMap::setVisible(int value, int layer)
{
    // Only the low byte of value is kept, and _Draw treats any nonzero byte as visible.
    visible[checkedLayer(layer)] = static_cast<uint8_t>(value);
    return 0;
}

int TMiniMap::isVisible(int layer) const
{
    return visible[checkedLayer(layer)];
}

int TMiniMap::GetBlendMode(int layer) const
{
    return blendmode[checkedLayer(layer)];
}

int TMiniMap::SetBlendMode(int mode, int layer)
{
    blendmode[checkedLayer(layer)] = static_cast<uint8_t>(mode);
    return 0;
}

float TMiniMap::GetAlpha(int layer) const
{
    // Example: a stored 128 reads back as about 0.502.
    return static_cast<float>(Alpha[checkedLayer(layer)]) / 255.0f;
}

int TMiniMap::SetAlpha(float alpha, int layer)
{
    size_t i = checkedLayer(layer);
    // Only the low 8 bits are kept, so a value above 1 (from the
    // configuration) would wrap round to an almost transparent layer.
    float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // Example: 0.5 gives 127.5, which is truncated to 127, so reading it back gives about 0.498
    // rather than exactly 0.5.
    Alpha[i] = static_cast<uint8_t>(TruncateToInt(clamped * 255.0f));
    return 0;
}

int TMiniMap::BeginWrite(int layer)
{
    size_t i = checkedLayer(layer);
    // Whether a buffer is present is the lock state, so a second BeginWrite does not lock the
    // image again.
    if (!_pixmap[i]) _pixmap[i] = image[i]->Lock(0);
    return 0;
}

int TMiniMap::EndWrite(int layer)
{
    size_t i = checkedLayer(layer);
    // Unlocks only a layer that is locked, so EndWrite may be called any number of times.
    if (_pixmap[i]) {
        _pixmap[i] = nullptr;
        image[i]->Unlock(0);
    }
    return 0;
}

int TMiniMap::Write(float x, float y, int colour, int layer)
{
    size_t i = checkedLayer(layer);
    if (!_pixmap[i]) BeginWrite(layer);
    float px = 0;
    float py = 0;
    iso->ToIso(x, y, px, py);
    // The half-height shift moves the tile (0, Height) edge of the diamond onto row 0. Example: on
    // a 64-high map, tile (0, 63) lands on row trunc((0 - 63 + 64) / 2) = 0.
    py += 0.5f * static_cast<float>(Height);
    platform::Pixmap& pixels = *_pixmap[i];
    int row = TruncateToInt(py);
    if (row < 0 || row >= pixels.Height()) return 0;
    // Each tile covers two neighbouring pixels, the projected column and the one to its right;
    // each is clipped on its own.
    for (int column : {TruncateToInt(px), TruncateToInt(px + 1.0f)}) {
        if (column >= 0 && column < pixels.Width())
            pixels.WritePixel(column, row, static_cast<uint32_t>(colour));
    }
    return 0;
}

std::vector<float> TMiniMap::Draw(float x, float y, float sx, float sy, int layer)
{
    // Drawing all layers goes in index order, so the map layer is drawn first and the influence
    // layer over it.
    if (layer >= 0) {
        _Draw(x, y, layer);
    } else {
        for (size_t i = 0; i < image.size(); ++i) _Draw(x, y, static_cast<int>(i));
    }
    // The last layer drawn may have left another blend mode set.
    platform::SetBlend(platform::BlendMode::Alpha);
    return _GetOutline(x, y, sx, sy);
}

int TMiniMap::_Draw(float x, float y, int layer)
{
    size_t i = checkedLayer(layer);
    // A hidden layer keeps its buffer locked, so writes made to it are not uploaded until it is
    // drawn while visible.
    if (!visible[i]) return 0;
    EndWrite(layer);
    platform::SetBlend(ToBlendMode(blendmode[i]));
    // The drawing alpha is not restored afterwards, so each drawn layer multiplies it further.
    platform::SetAlpha(platform::GetAlpha() * (static_cast<float>(Alpha[i]) / 255.0f));
    platform::DrawImage(*image[i], x, y, 0);
    return 0;
}

float TMiniMap::getWidth() const
{
    // Only layer 0 is measured, since every layer is created the same size.
    return image.empty() ? 0.0f : static_cast<float>(image[0]->Width());
}

float TMiniMap::getHeight() const
{
    return image.empty() ? 0.0f : static_cast<float>(image[0]->Height());
}

std::vector<float> TMiniMap::_GetOutline(float x, float y, float sx, float sy) const
{
    float w = getWidth();
    float h = getHeight();
    // The left and right corners sit half the map height down from the top and up from the bottom,
    // matching the half-height shift in Write.
    float halfHeight = 0.5f * static_cast<float>(Height);
    const float corners[8] = {
        0.0f,
        halfHeight,  // left
        static_cast<float>(Height),
        0.0f,  // top
        w - 1.0f,
        h - halfHeight,  // right
        static_cast<float>(Width),
        h - 1.0f,  // bottom
    };
    std::vector<float> outline(8);
    for (int k = 0; k < 4; ++k) {
        outline[2 * k] = corners[2 * k] * sx + x;
        outline[2 * k + 1] = corners[2 * k + 1] * sy + y;
    }
    return outline;
}
