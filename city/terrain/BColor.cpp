/*
 * Holds an RGBA colour that can become the current drawing colour or be packed as ARGB.
 */
#include "city/terrain/BColor.h"

#include "platform/Graphics.h"

std::shared_ptr<BColor> BColor::Create(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    auto color = std::make_shared<BColor>();
    color->RED = r;
    color->green = g;
    color->blue = b;
    color->Alpha = alpha;
    return color;
}

void BColor::Use() const
{
    platform::SetColor(RED, green, blue);
    // The alpha maps to 0..1; for example, 128 becomes about 0.502.
    platform::SetAlpha(static_cast<float>(Alpha / 255.0));
}

uint32_t BColor::toARGB() const
{
    return (static_cast<uint32_t>(Alpha) << 24) | (static_cast<uint32_t>(RED) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

void BColor::useDefault()
{
    platform::SetAlpha(1.0f);
    platform::SetColor(255, 255, 255);
}
