#include "platform/Random.h"

#include "platform/PlatformState.h"

namespace platform {
namespace {

// The generator's state, which the seed sets.
struct RandomState {
    uint32_t state = 0x1234;

    bool operator==(const RandomState&) const = default;
};

RandomState& Generator()
{
    static RandomState generator;
    return generator;
}

// One step of a full-period 32-bit linear congruential generator; the output
// is tempered so the low bits are as good as the high ones.
uint32_t Next()
{
    uint32_t& state = Generator().state;
    state = state * 1664525u + 1013904223u;
    uint32_t x = state;
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

int Rand(int min, int max)
{
    if (min > max) {
        int t = min;
        min = max;
        max = t;
    }
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    uint64_t pick = (static_cast<uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

double Rnd()
{
    return Next() / 4294967296.0;
}

void SeedRnd(int seed)
{
    Generator().state = static_cast<uint32_t>(seed);
}

int RndSeed()
{
    return static_cast<int>(Generator().state);
}

namespace detail {

StatePiece RandomStatePiece()
{
    return WholeState("random numbers", Generator);
}

}  // namespace detail

}  // namespace platform
