#pragma once

// How content is formed and timed: the formation (TCFormation) with its colour
// (TCRGBA), scale (TCScale) and rotation (TCRotation), and the frame counter
// (TCTimeEmitter).

#include <cstdint>
#include <memory>

#include "platform/Object.h"
#include "touchkit/TVector.h"

// A colour with alpha: components 0 red, 1 green, 2 blue (whole numbers 0 to
// 255 held as doubles), 3 alpha (1 = opaque; not clamped).
class TCRGBA : public platform::Object {
public:
    using Combiner = float (*)(float a, float b);

    TVectorPtr vec;

    static std::shared_ptr<TCRGBA> Create(uint8_t red, uint8_t green, uint8_t blue, float alpha);

    std::shared_ptr<TCRGBA> add(const std::shared_ptr<TCRGBA>& other) const;
    std::shared_ptr<TCRGBA> sub(const std::shared_ptr<TCRGBA>& other) const;
    std::shared_ptr<TCRGBA> multiple(const std::shared_ptr<TCRGBA>& other) const;
    // A new colour: alpha f(a, a'), each colour component the low byte of f(c, c').
    std::shared_ptr<TCRGBA> gen(const std::shared_ptr<TCRGBA>& other, Combiner f) const;
    // Puts the colour (colour != 0) and the alpha (alpha != 0) into the drawing layer.
    int Use(int colour, int alpha) const;

    // Packed pixels with the first-named channel in the highest byte. Alpha is
    // clamped to 0..1 so it never spills into a neighbouring channel.
    int ConvertToRGBA8888() const;
    int ConvertToBGRA8888() const;
    int ConvertToRGB888() const;
    int ConvertToBGR888() const;
    uint8_t ConvertToI8() const;
    uint8_t ConvertToA8() const;
    // Unpacking from consecutive bytes in the named order; each returns 0.
    int ConvertFromRGBA8888(const uint8_t* bytes);
    int ConvertFromBGRA8888(const uint8_t* bytes);
    int ConvertFromRGB888(const uint8_t* bytes);
    int ConvertFromBGR888(const uint8_t* bytes);
    int ConvertFromI8(const uint8_t* bytes);
    int ConvertFromA8(const uint8_t* bytes);

    int Set(uint8_t red, uint8_t green, uint8_t blue, float alpha);
    int Get(uint8_t& red, uint8_t& green, uint8_t& blue, float& alpha) const;
    int setRed(uint8_t value);
    int setGreen(uint8_t value);
    int setBlue(uint8_t value);
    int SetColor(uint8_t red, uint8_t green, uint8_t blue);
    int SetAlpha(float alpha);
    uint8_t getRed() const { return channel(0); }
    uint8_t getGreen() const { return channel(1); }
    uint8_t getBlue() const { return channel(2); }
    float GetAlpha() const;
    std::shared_ptr<TCRGBA> Copy() const;

    static float _add(float a, float b) { return a + b; }
    static float _sub(float a, float b) { return a - b; }
    static float _mltpl(float a, float b) { return a * b; }

private:
    uint8_t channel(int i) const;
    double component(int i) const;
    void setComponent(int i, double value);
};

// Scale factors: component 0 x, 1 y (1 = natural size).
class TCScale : public platform::Object {
public:
    TVectorPtr vec;

    static std::shared_ptr<TCScale> Create(float x, float y);
    int Use() const;
    int Set(float x, float y);
    int Get(float& x, float& y) const;
    int SetScaleX(float x);
    int SetScaleY(float y);
    float getScaleX() const;
    float getScaleY() const;
    std::shared_ptr<TCScale> Copy() const;
};

// A rotation in degrees, in the drawing layer's sense; not normalised.
class TCRotation : public platform::Object {
public:
    TVectorPtr vec;

    static std::shared_ptr<TCRotation> Create(float angle);
    int Use() const;
    int Set(float angle);
    float Get() const;
    std::shared_ptr<TCRotation> Copy() const;
};

// Colour, alpha, scale and rotation of a content, put into the drawing layer
// just before it draws. The formation owns its three parts.
class TCFormation : public platform::Object {
public:
    std::shared_ptr<TCRGBA> rgba;
    std::shared_ptr<TCScale> Scale;
    std::shared_ptr<TCRotation> rotation;

    // Colour components are taken as their low bytes.
    static std::shared_ptr<TCFormation> Create(int red, int green, int blue, float alpha,
                                               float xScale, float yScale, float rotation);
    // Leaves the drawing layer's colour, alpha, scale and rotation set.
    int Use() const;
    // Moves (x, y) back by (hx, hy) turned by the rotation, so the point the
    // handle names lands on (x, y) once the layer turns about the drawing position.
    int RecalcHandle(float& x, float& y, float hx, float hy) const;
    int SetColor(int red, int green, int blue);
    int SetAlpha(float alpha);
    int SetScale(float x, float y);
    int SetRotation(float degrees);
    int Turn(float degrees);
    int GetColor(int& red, int& green, int& blue) const;
    float GetAlpha() const;
    float GetRotation() const;
    int GetScale(float& x, float& y) const;
    std::shared_ptr<TCFormation> Copy() const;
};

using TCFormationPtr = std::shared_ptr<TCFormation>;

// Counts whole frames (ticks) at a rate on the millisecond clock since the
// last reset.
class TCTimeEmitter : public platform::Object {
public:
    float FPS = 0;
    int startms = 0;
    int lastms = 0;
    float lasttick = 0;

    static std::shared_ptr<TCTimeEmitter> Create(float fps);
    // Whole ticks since the previous delivery.
    int Get();
    // Fractional ticks since the previous delivery.
    float GetF();
    int Reset();
    // Goes on counting from the same start.
    std::shared_ptr<TCTimeEmitter> Copy() const;

private:
    // Ticks since the reset; 0 when the rate gives no finite count.
    double ticksNow(int now) const;
};

using TCTimeEmitterPtr = std::shared_ptr<TCTimeEmitter>;
