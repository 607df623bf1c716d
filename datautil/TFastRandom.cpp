/*
 * Implements the seeded generator. setSeed loads both registers, and step advances each one as a
 * 16-bit multiply-with-carry: the low half times its factor, plus the high half as carry. Every
 * draw except an equal-bound or NaN-bound one steps exactly once and then combines the two
 * registers, so a seed always gives the same sequence. Integer draws join the registers into 31
 * bits. Floating draws first subtract 65537 and then scale by kScale. GetLong joins both full
 * registers into 63 bits.
 */
#include "datautil/TFastRandom.h"

#include <cmath>

namespace {

// 2^31 - 65537: the floating draws scale by its inverse, which lets them
// reach slightly above 1.
constexpr double kScale = 1.0 / 2147418111.0;
constexpr float kScaleF = static_cast<float>(1.0 / 2147418111.0);

}  // namespace

std::shared_ptr<TFastRandom> TFastRandom::Create(int seed)
{
    auto r = std::make_shared<TFastRandom>();
    r->setSeed(seed);
    return r;
}

int TFastRandom::setSeed(int seed)
{
    // A first register of 0 would stay 0 for ever, so seed 0 takes the default instead. Resetting
    // the second register means two generators given the same seed produce the same draws.
    a_seed = seed != 0 ? seed : def_a_seed;
    b_seed = def_b_seed;
    return 0;
}

void TFastRandom::step()
{
    uint32_t z = static_cast<uint32_t>(a_seed);
    uint32_t w = static_cast<uint32_t>(b_seed);
    // The largest possible result is 36970 × 65535, which is below 2^32, so the step never wraps.
    // For example, z = 0x00010002 gives 36969 × 2 + 1 = 73939.
    z = a_fac * (z & 0xFFFFu) + (z >> 16);
    w = b_fac * (w & 0xFFFFu) + (w >> 16);
    a_seed = static_cast<int>(z);
    b_seed = static_cast<int>(w);
}

uint32_t TFastRandom::intBits() const
{
    uint32_t z = static_cast<uint32_t>(a_seed);
    uint32_t w = static_cast<uint32_t>(b_seed);
    // The shift drops the top half of the first register, and the sum wraps modulo 2^32 before the
    // sign bit is masked off.
    return ((z << 16) + w) & 0x7FFFFFFFu;
}

// The floating draws subtract 65537 where the integer draws do not.
uint32_t TFastRandom::floatBits() const
{
    uint32_t z = static_cast<uint32_t>(a_seed);
    uint32_t w = static_cast<uint32_t>(b_seed);
    // The subtraction wraps in unsigned arithmetic: a sum of 0 becomes 0xFFFEFFFF, which masks to
    // 2147418111, and kScale turns that into exactly 1.
    return ((z << 16) + w - 65537u) & 0x7FFFFFFFu;
}

int TFastRandom::GetIntIn(int a, int b)
{
    if (a == b) return b;
    step();
    int64_t c = intBits();
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    // The span is taken in 64 bits: INT_MIN..INT_MAX would overflow 32.
    int64_t span = hi - lo + 1;
    // For example, a = 5 and b = 2 give lo = 2 and span = 4, so c = 10 yields 2 + 10 % 4 = 4.
    return static_cast<int>(lo + c % span);
}

double TFastRandom::GetDoubleIn(double a, double b)
{
    if (a == b || std::isnan(a) || std::isnan(b)) return b;
    step();
    double e = static_cast<double>(floatBits());
    // Either branch starts from the smaller bound and adds the positive width, so swapped bounds
    // give the same range.
    if (b > a) return a + (b - a) * e * kScale;
    return b + (a - b) * e * kScale;
}

float TFastRandom::GetFloatIn(float a, float b)
{
    if (a == b || std::isnan(a) || std::isnan(b)) return b;
    step();
    float e = static_cast<float>(floatBits());
    if (b > a) return a + (b - a) * e * kScaleF;
    return b + (a - b) * e * kScaleF;
}

int64_t TFastRandom::GetLong()
{
    step();
    uint64_t z = static_cast<uint32_t>(a_seed);
    uint64_t w = static_cast<uint32_t>(b_seed);
    // The first register fills the upper 32 bits and the second the lower 32; the mask clears bit
    // 63.
    return static_cast<int64_t>(((z << 32) + w) & 0x7FFFFFFFFFFFFFFFull);
}

int TFastRandom::GetInt()
{
    step();
    return static_cast<int>(intBits());
}

double TFastRandom::GetDouble()
{
    step();
    return static_cast<double>(floatBits()) * kScale;
}

float TFastRandom::GetFloat()
{
    step();
    return static_cast<float>(floatBits()) * kScaleF;
}
