#pragma once

// The four grid directions of roads, routes and cars: 0 = (0, -1),
// 1 = (+1, 0), 2 = (0, +1), 3 = (-1, 0).
constexpr int GridStepX[4] = {0, 1, 0, -1};
constexpr int GridStepY[4] = {-1, 0, 1, 0};

// The direction pointing back (0 <-> 2, 1 <-> 3).
constexpr int OppositeDirection(int direction)
{
    return (direction + 2) & 3;
}
