/*
 * Creates the projection with unit scale and zero offset, copies it, and maps between tile and
 * screen positions using halves of the tile size.
 */
#include "city/map/TISO.h"

std::shared_ptr<TISO> TISO::Create(float w, float h)
{
    auto iso = std::make_shared<TISO>();
    iso->width = w;
    iso->Height = h;
    iso->ScaleX = 1.0f;
    iso->ScaleY = 1.0f;
    return iso;
}

int TISO::ToIso(float x, float y, float& sx, float& sy, uint8_t noMove) const
{
    // With 32 × 16 tiles at scale 1 and no offset, tile (1, 0) lands at (16, 8) and tile (0, 1) at
    // (16, -8).
    sx = 0.5f * (x + y) * width * ScaleX;
    sy = 0.5f * (x - y) * Height * ScaleY;
    if (!noMove) {
        sx += moveX;
        sy += moveY;
    }
    return 0;
}

int TISO::ToIsoMin(float x, float y, float& sx, float& sy) const
{
    sx = 0.5f * (x + y) * width;
    sy = 0.5f * (x - y) * Height;
    return 0;
}

int TISO::FromIso(float sx, float sy, float& x, float& y) const
{
    // u and v come back as (x + y) / 2 and (x - y) / 2, so their sum and difference recover x and
    // y.
    float u = (sx - moveX) / (width * ScaleX);
    float v = (sy - moveY) / (Height * ScaleY);
    x = u + v;
    y = u - v;
    return 0;
}

std::shared_ptr<TISO> TISO::Copy() const
{
    return std::make_shared<TISO>(*this);
}
