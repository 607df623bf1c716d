#pragma once

#include <cstdint>
#include <memory>

#include "platform/Object.h"

// A drawing colour with alpha, as the influence view tints tiles with it.
class BColor : public platform::Object {
public:
    uint8_t RED = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t Alpha = 0;

    static std::shared_ptr<BColor> Create(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);
    // Sets the drawing colour and the drawing alpha (Alpha / 255).
    void Use() const;
    // 0xAARRGGBB.
    uint32_t toARGB() const;
    // Opaque white.
    static void useDefault();
};

using BColorPtr = std::shared_ptr<BColor>;
