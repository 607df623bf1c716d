/*
 * Holds colour, scale and rotation values in vectors, pushes them into the drawing layer, and
 * counts frame ticks on the millisecond clock. TCRGBA, TCScale and TCRotation each keep their
 * numbers in a vector made in Create. That vector must exist before any setter has an effect,
 * because each setter skips a missing vector and each getter then reads 0. TCFormation holds one
 * of each part, applies all three in Use and copies them part by part. TCTimeEmitter measures
 * ticks from the last Reset, and Get and GetF share lasttick, so each call hands out only ticks
 * not yet delivered.
 */
#include "touchkit/TCFormation.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Graphics.h"

namespace {

// Truncation toward zero that stays defined for values outside int's range.
int Int(double value)
{
    // NaN would pass through the clamp unchanged, so non-finite values map to 0 first. Finite ones
    // are clamped, e.g. 3e9 becomes 2147483647, so the cast always has an int to land on.
    if (!std::isfinite(value)) return 0;
    value = std::clamp(value, -2147483648.0, 2147483647.0);
    return static_cast<int>(value);
}

// The low eight bits of the truncated value, so out-of-range components wrap: 256 gives 0, 300
// gives 44, and -1 gives 255.
uint32_t Byte(double value)
{
    return static_cast<uint32_t>(Int(value)) & 255u;
}

// Alpha is clamped to 0..1 before scaling, e.g. 0.5 gives 127 (127.5 truncated) and 1.7 gives 255;
// NaN fails the test below and gives 0.
uint32_t AlphaByte(double alpha)
{
    if (!(alpha > 0)) return 0;
    return static_cast<uint32_t>(Int(std::min(alpha, 1.0) * 255));
}

}  // namespace

// The vector is made before Set, since setComponent does nothing without one.
std::shared_ptr<TCRGBA> TCRGBA::Create(uint8_t red, uint8_t green, uint8_t blue, float alpha)
{
    auto c = std::make_shared<TCRGBA>();
    c->vec = TVector::CreateClearOne(4);
    c->Set(red, green, blue, alpha);
    return c;
}

std::shared_ptr<TCRGBA> TCRGBA::add(const std::shared_ptr<TCRGBA>& other) const
{
    return gen(other, _add);
}

std::shared_ptr<TCRGBA> TCRGBA::sub(const std::shared_ptr<TCRGBA>& other) const
{
    return gen(other, _sub);
}

std::shared_ptr<TCRGBA> TCRGBA::multiple(const std::shared_ptr<TCRGBA>& other) const
{
    return gen(other, _mltpl);
}

// Every component goes through f as a float; the colour results keep only their low byte while
// alpha is stored unwrapped. With _add, red 200 and 100 give 300, stored as 44, and alphas 0.8 and
// 0.5 give 1.3.
std::shared_ptr<TCRGBA> TCRGBA::gen(const std::shared_ptr<TCRGBA>& other, Combiner f) const
{
    if (!other || !f) return nullptr;
    const float a = f(GetAlpha(), other->GetAlpha());
    const uint8_t b = static_cast<uint8_t>(
        Int(f(static_cast<float>(getBlue()), static_cast<float>(other->getBlue()))) & 255);
    const uint8_t g = static_cast<uint8_t>(
        Int(f(static_cast<float>(getGreen()), static_cast<float>(other->getGreen()))) & 255);
    const uint8_t r = static_cast<uint8_t>(
        Int(f(static_cast<float>(getRed()), static_cast<float>(other->getRed()))) & 255);
    return Create(r, g, b, a);
}

// The colour goes over as ints truncated from the stored components; a flag of 0 leaves that part
// of the drawing layer as it was.
int TCRGBA::Use(int colour, int alpha) const
{
    if (colour != 0) platform::SetColor(Int(component(0)), Int(component(1)), Int(component(2)));
    if (alpha != 0) platform::SetAlpha(GetAlpha());
    return 0;
}

// Example: red 255, green 128, blue 0, alpha 0.5 gives 0xFF000000 | 0x800000 | 0x7F, that is
// 0xFF80007F before the cast to int.
int TCRGBA::ConvertToRGBA8888() const
{
    return static_cast<int>((Byte(component(0)) << 24) | (Byte(component(1)) << 16) |
                            (Byte(component(2)) << 8) | AlphaByte(component(3)));
}

int TCRGBA::ConvertToBGRA8888() const
{
    return static_cast<int>((Byte(component(2)) << 24) | (Byte(component(1)) << 16) |
                            (Byte(component(0)) << 8) | AlphaByte(component(3)));
}

// No alpha byte: the three channels fill the low 24 bits, e.g. 255, 128, 0 gives 0xFF8000.
int TCRGBA::ConvertToRGB888() const
{
    return static_cast<int>((Byte(component(0)) << 16) | (Byte(component(1)) << 8) |
                            Byte(component(2)));
}

int TCRGBA::ConvertToBGR888() const
{
    return static_cast<int>((Byte(component(2)) << 16) | (Byte(component(1)) << 8) |
                            Byte(component(0)));
}

// The mean of the three channels, truncated, e.g. 10, 20 and 31 average 20.33 and give 20.
uint8_t TCRGBA::ConvertToI8() const
{
    return static_cast<uint8_t>(Byte((component(0) + component(1) + component(2)) / 3));
}

uint8_t TCRGBA::ConvertToA8() const
{
    return static_cast<uint8_t>(AlphaByte(component(3)));
}

// Each From method reads as many bytes as its format names; a null pointer leaves the colour
// unchanged and still returns 0. Alpha byte 255 becomes 1.0.
int TCRGBA::ConvertFromRGBA8888(const uint8_t* bytes)
{
    if (!bytes) return 0;
    Set(bytes[0], bytes[1], bytes[2], bytes[3] / 255.0f);
    return 0;
}

int TCRGBA::ConvertFromBGRA8888(const uint8_t* bytes)
{
    if (!bytes) return 0;
    Set(bytes[2], bytes[1], bytes[0], bytes[3] / 255.0f);
    return 0;
}

int TCRGBA::ConvertFromRGB888(const uint8_t* bytes)
{
    if (!bytes) return 0;
    SetColor(bytes[0], bytes[1], bytes[2]);
    return 0;
}

int TCRGBA::ConvertFromBGR888(const uint8_t* bytes)
{
    if (!bytes) return 0;
    SetColor(bytes[2], bytes[1], bytes[0]);
    return 0;
}

// One grey byte goes into all three colour channels; alpha is kept.
int TCRGBA::ConvertFromI8(const uint8_t* bytes)
{
    if (!bytes) return 0;
    SetColor(bytes[0], bytes[0], bytes[0]);
    return 0;
}

// Only alpha changes, e.g. byte 51 becomes 0.2.
int TCRGBA::ConvertFromA8(const uint8_t* bytes)
{
    if (!bytes) return 0;
    SetAlpha(bytes[0] / 255.0f);
    return 0;
}

int TCRGBA::Set(uint8_t red, uint8_t green, uint8_t blue, float alpha)
{
    SetColor(red, green, blue);
    return SetAlpha(alpha);
}

int TCRGBA::Get(uint8_t& red, uint8_t& green, uint8_t& blue, float& alpha) const
{
    red = getRed();
    green = getGreen();
    blue = getBlue();
    alpha = GetAlpha();
    return 0;
}

int TCRGBA::setRed(uint8_t value)
{
    setComponent(0, value);
    return 0;
}

int TCRGBA::setGreen(uint8_t value)
{
    setComponent(1, value);
    return 0;
}

int TCRGBA::setBlue(uint8_t value)
{
    setComponent(2, value);
    return 0;
}

int TCRGBA::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    setComponent(0, red);
    setComponent(1, green);
    setComponent(2, blue);
    return 0;
}

int TCRGBA::SetAlpha(float alpha)
{
    setComponent(3, alpha);
    return 0;
}

float TCRGBA::GetAlpha() const
{
    return static_cast<float>(component(3));
}

// A source without a vector gives a copy without one, whose getters all read 0.
std::shared_ptr<TCRGBA> TCRGBA::Copy() const
{
    auto c = std::make_shared<TCRGBA>();
    c->vec = vec ? vec->Copy() : nullptr;
    return c;
}

// getRed, getGreen and getBlue read through here, truncating and wrapping the stored double to a
// byte.
uint8_t TCRGBA::channel(int i) const
{
    return static_cast<uint8_t>(Byte(component(i)));
}

// Indices at or beyond the vector's length, or no vector at all, read as 0 rather than failing.
double TCRGBA::component(int i) const
{
    if (!vec || i >= vec->countExtensions()) return 0.0;
    return (*vec->coords)[static_cast<size_t>(i)];
}

void TCRGBA::setComponent(int i, double value)
{
    if (vec) vec->SetOnePosition(i, value);
}

// Two slots, x then y, made before Set for the same reason as in TCRGBA::Create.
std::shared_ptr<TCScale> TCScale::Create(float x, float y)
{
    auto s = std::make_shared<TCScale>();
    s->vec = TVector::CreateClearOne(2);
    s->Set(x, y);
    return s;
}

int TCScale::Use() const
{
    platform::SetScale(getScaleX(), getScaleY());
    return 0;
}

int TCScale::Set(float x, float y)
{
    SetScaleX(x);
    return SetScaleY(y);
}

int TCScale::Get(float& x, float& y) const
{
    x = getScaleX();
    y = getScaleY();
    return 0;
}

int TCScale::SetScaleX(float x)
{
    if (vec) vec->SetOnePosition(0, x);
    return 0;
}

int TCScale::SetScaleY(float y)
{
    if (vec) vec->SetOnePosition(1, y);
    return 0;
}

// Falls back to 0 when the vector is missing or has no slot; getScaleY needs two slots.
float TCScale::getScaleX() const
{
    return vec && vec->countExtensions() > 0 ? static_cast<float>(vec->GetX()) : 0.0f;
}

float TCScale::getScaleY() const
{
    return vec && vec->countExtensions() > 1 ? static_cast<float>(vec->GetY()) : 0.0f;
}

std::shared_ptr<TCScale> TCScale::Copy() const
{
    auto s = std::make_shared<TCScale>();
    s->vec = vec ? vec->Copy() : nullptr;
    return s;
}

std::shared_ptr<TCRotation> TCRotation::Create(float angle)
{
    auto r = std::make_shared<TCRotation>();
    r->vec = TVector::CreateClearOne(1);
    r->Set(angle);
    return r;
}

int TCRotation::Use() const
{
    platform::SetRotation(Get());
    return 0;
}

int TCRotation::Set(float angle)
{
    if (vec) vec->SetOnePosition(0, angle);
    return 0;
}

float TCRotation::Get() const
{
    return vec && vec->countExtensions() > 0 ? static_cast<float>(vec->GetX()) : 0.0f;
}

std::shared_ptr<TCRotation> TCRotation::Copy() const
{
    auto r = std::make_shared<TCRotation>();
    r->vec = vec ? vec->Copy() : nullptr;
    return r;
}

// Colour components keep their low byte, e.g. 256 becomes 0 and -1 becomes 255; alpha, scale and
// rotation are stored as given.
TCFormationPtr TCFormation::Create(int red, int green, int blue, float alpha, float xScale,
                                   float yScale, float rotation)
{
    auto f = std::make_shared<TCFormation>();
    f->rgba = TCRGBA::Create(static_cast<uint8_t>(red & 255), static_cast<uint8_t>(green & 255),
                             static_cast<uint8_t>(blue & 255), alpha);
    f->Scale = TCScale::Create(xScale, yScale);
    f->rotation = TCRotation::Create(rotation);
    return f;
}

// Colour and alpha go in together, then scale, then rotation; a missing part leaves the drawing
// layer with whatever value an earlier Use set.
int TCFormation::Use() const
{
    if (rgba) rgba->Use(1, 1);
    if (Scale) Scale->Use();
    if (rotation) rotation->Use();
    return 0;
}

// Turns the handle offset (hx, hy) by the formation's rotation and subtracts it. At rotation 0
// this reduces to x -= hx, y -= hy, the same shift TContent::Draw makes without a formation.
int TCFormation::RecalcHandle(float& x, float& y, float hx, float hy) const
{
    const double r = GetRotation();
    x = static_cast<float>(x - (hx * CosDeg(r) - hy * SinDeg(r)));
    y = static_cast<float>(y - (hx * SinDeg(r) + hy * CosDeg(r)));
    return 0;
}

int TCFormation::SetColor(int red, int green, int blue)
{
    if (rgba) {
        rgba->SetColor(static_cast<uint8_t>(red & 255), static_cast<uint8_t>(green & 255),
                       static_cast<uint8_t>(blue & 255));
    }
    return 0;
}

int TCFormation::SetAlpha(float alpha)
{
    if (rgba) rgba->SetAlpha(alpha);
    return 0;
}

int TCFormation::SetScale(float x, float y)
{
    if (Scale) Scale->Set(x, y);
    return 0;
}

int TCFormation::SetRotation(float degrees)
{
    if (rotation) rotation->Set(degrees);
    return 0;
}

// The angle is not wrapped, e.g. 350 turned by 20 gives 370.
int TCFormation::Turn(float degrees)
{
    return SetRotation(GetRotation() + degrees);
}

// Without a colour the outputs keep whatever the caller put in them.
int TCFormation::GetColor(int& red, int& green, int& blue) const
{
    if (!rgba) return 0;
    red = rgba->getRed();
    green = rgba->getGreen();
    blue = rgba->getBlue();
    return 0;
}

float TCFormation::GetAlpha() const
{
    return rgba ? rgba->GetAlpha() : 0.0f;
}

float TCFormation::GetRotation() const
{
    return rotation ? rotation->Get() : 0.0f;
}

// Without a scale the outputs are left as passed in, which is why TContent::Draw starts them at 1.
int TCFormation::GetScale(float& x, float& y) const
{
    if (Scale) Scale->Get(x, y);
    return 0;
}

TCFormationPtr TCFormation::Copy() const
{
    auto f = std::make_shared<TCFormation>();
    f->rgba = rgba ? rgba->Copy() : nullptr;
    f->Scale = Scale ? Scale->Copy() : nullptr;
    f->rotation = rotation ? rotation->Copy() : nullptr;
    return f;
}

// Reset sets the start to now, so ticks count from creation.
TCTimeEmitterPtr TCTimeEmitter::Create(float fps)
{
    auto e = std::make_shared<TCTimeEmitter>();
    e->FPS = fps;
    e->Reset();
    return e;
}

// The period is milliseconds per tick, e.g. about 16.67 at 60 FPS, and the clock difference from
// startms is divided by it. A rate of 0 makes the period infinite and the count 0.
double TCTimeEmitter::ticksNow(int now) const
{
    const float period = 1000.0f / FPS;
    const float ticks = static_cast<float>(platform::MillisecsDiff(now, startms)) / period;
    return std::isfinite(ticks) ? ticks : 0.0;
}

// Compares the whole count since the reset with lasttick, so fractions carry over between calls:
// at 60 FPS, 40 ms gives n = 2 and returns 2; at 60 ms n is 3 and only 1 is returned. Calls within
// one tick return 0.
int TCTimeEmitter::Get()
{
    const int now = platform::Millisecs();
    const int n = Int(ticksNow(now));
    if (n > lasttick) {
        const int result = Int(n - lasttick);
        lasttick = static_cast<float>(n);
        lastms = now;
        return result;
    }
    return 0;
}

// Like Get but untruncated, so successive results sum to the ticks since the reset.
float TCTimeEmitter::GetF()
{
    const int now = platform::Millisecs();
    const float t = static_cast<float>(ticksNow(now));
    if (t > lasttick) {
        const float result = t - lasttick;
        lasttick = t;
        lastms = now;
        return result;
    }
    return 0.0f;
}

// Only the start and the delivered count reset; lastms keeps its value.
int TCTimeEmitter::Reset()
{
    startms = platform::Millisecs();
    lasttick = 0;
    return 0;
}

TCTimeEmitterPtr TCTimeEmitter::Copy() const
{
    return std::make_shared<TCTimeEmitter>(*this);
}
