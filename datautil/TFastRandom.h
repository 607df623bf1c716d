#pragma once

#include <cstdint>
#include <memory>

#include "platform/Object.h"

// The game's own seeded generator: two 16-bit multiply-with-carry registers
// combined into integer, long and floating-point draws. Cheap (a few integer
// operations, no allocation, no platform call) and reproducible from its seed.
// Not suitable for anything that must be unpredictable.
class TFastRandom : public platform::Object {
public:
    static constexpr uint32_t a_fac = 36969;
    static constexpr uint32_t b_fac = 18000;
    // Both must be non-zero: a register that is 0 stays 0 for ever. The data
    // file's key-0 permutation depends on them, so they never change.
    static constexpr int def_a_seed = 0x2F6B3C1D;
    static constexpr int def_b_seed = 0x51A7E4C9;

    // A generator made without Create holds the default seeds (as Create(0)).
    TFastRandom() = default;

    static std::shared_ptr<TFastRandom> Create(int seed);

    // The first register becomes seed (the default for 0); the second always
    // returns to its default. Returns 0.
    int setSeed(int seed);
    // The first register as it stands now, not the seed first given.
    int getSeed() const { return a_seed; }

    // Between a and b, both included, the bounds in either order; equal bounds
    // give b without stepping.
    int GetIntIn(int a, int b);
    // From the lower bound up to (marginally above) the upper one; equal bounds
    // or a NaN bound give b without stepping.
    double GetDoubleIn(double a, double b);
    float GetFloatIn(float a, float b);
    // 63-bit non-negative.
    int64_t GetLong();
    // 31-bit non-negative.
    int GetInt();
    // From 0 up to 2147483647 / 2147418111 (about 1.0000305): may exceed 1.
    double GetDouble();
    float GetFloat();

private:
    void step();
    uint32_t intBits() const;
    uint32_t floatBits() const;

    int a_seed = def_a_seed;
    int b_seed = def_b_seed;
};
