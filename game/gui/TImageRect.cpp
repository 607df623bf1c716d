/*
 * Loads a picture as nine equal frames and draws them as a stretchable box, with corners at tile
 * size and the edges and centre scaled to fill the space between them.
 */
#include "game/gui/TImageRect.h"

#include <algorithm>

#include "platform/Graphics.h"

using namespace platform;

std::shared_ptr<TImageRect> TImageRect::Load(const std::string& path)
{
    if (path.empty()) return nullptr;
    const ImagePtr whole = Image::Load(path);
    if (!whole) return nullptr;
    auto box = std::make_shared<TImageRect>();
    // Integer thirds: a 100 x 64 picture gives 33 x 21 tiles, and a side under 3 pixels gives 0.
    box->tilewidth = whole->Width() / 3;
    box->TileHeight = whole->Height() / 3;
    box->image = Image::LoadAnim(path, box->tilewidth, box->TileHeight, 0, 9);
    if (!box->image) return nullptr;
    return box;
}

int TImageRect::Draw(float x, float y, float width, float height) const
{
    if (!image) return 0;
    const float tw = static_cast<float>(tilewidth);
    const float th = static_cast<float>(TileHeight);
    // A box narrower or lower than two tiles leaves no room for the edges and
    // the centre; negative sizes would draw them mirrored outside it.
    const float middleWidth = std::max(width - 2 * tw, 0.0f);
    const float middleHeight = std::max(height - 2 * th, 0.0f);
    // For a 100 x 50 box with 16 x 16 tiles, the right corners sit at x + 84 and the bottom ones
    // at y + 34, and the middles are 68 wide and 18 high.
    const float right = x + width - tw;
    const float bottom = y + height - th;
    DrawImage(*image, x, y, 0);
    DrawImage(*image, right, y, 2);
    DrawImage(*image, x, bottom, 6);
    DrawImage(*image, right, bottom, 8);
    DrawImageRect(*image, x + tw, y, middleWidth, th, 1);
    DrawImageRect(*image, x, y + th, tw, middleHeight, 3);
    DrawImageRect(*image, right, y + th, tw, middleHeight, 5);
    DrawImageRect(*image, x + tw, bottom, middleWidth, th, 7);
    DrawImageRect(*image, x + tw, y + th, middleWidth, middleHeight, 4);
    return 0;
}
