#pragma once

#include <cstdint>

// The process-wide random source. Its whole state is one 32-bit seed: reading
// the seed and setting it back continues the same sequence, which lets code
// borrow the source and restore it afterwards.
namespace platform {

// An integer in [min, max], both included (the bounds may come in either order).
int Rand(int min, int max);
// A double in [0, 1).
double Rnd();
void SeedRnd(int seed);
int RndSeed();

}  // namespace platform
