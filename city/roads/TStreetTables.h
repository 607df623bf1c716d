#pragma once

// The street tables: grid directions (TAlign), road frames (TStreetFrame),
// lane turns (TStreetAlign) and bridge pieces (TBridgeAlign).

#include <array>
#include <memory>
#include <vector>

#include "platform/Object.h"

// Grid directions: 0 = (0, -1), 1 = (+1, 0), 2 = (0, +1), 3 = (-1, 0).
class TAlign : public platform::Object {
public:
    // The direction of a step; any other step (diagonal or zero) gives 0.
    static int GetAlign(int dx, int dy);
    // (d + r) mod 4; with r = 2 the opposite direction.
    static int Rotate(int d, int r);
};

// Which road frame a tile shows for its four neighbours (a road toward
// direction 0, 1, 2, 3) and a variant 0 to 9, and how many cars a tile of a
// frame holds per direction.
class TStreetFrame : public platform::Object {
public:
    using FlagTable =
        std::array<std::array<std::array<std::array<std::array<int, 10>, 2>, 2>, 2>, 2>;
    FlagTable data{};
    std::array<int, 64> Frameai{};

    static std::shared_ptr<TStreetFrame> Create();
    bool operator==(const TStreetFrame& other) const
    {
        return data == other.data && Frameai == other.Frameai;
    }
    // Sets the frame for the four flags and the variant (-1: all ten), and
    // its car count.
    void add(int n0, int n1, int n2, int n3, int variant, int frame, int cars);
    // The frame for the four flags (any non-zero value counts as a road) and
    // the variant; 0 for a variant outside 0 to 9.
    int Get(int n0, int n1, int n2, int n3, int variant) const;
    // straight: the straight frame along the direction (with across: across
    // it); otherwise the dead end open toward it (with across: the T-junction
    // closed toward it). A direction outside 0 to 3 counts as 0.
    int GetFromAlign(int direction, int variant, int straight, int across) const;
    // Frameai[frame]; 0 outside the table.
    int GetAligns(int frame) const;
};

// Per road frame and lane, the directions a car in that lane may take next.
class TStreetAlign : public platform::Object {
public:
    static constexpr int frames = 40;
    std::array<std::array<std::vector<int>, 4>, frames> tree;

    static std::shared_ptr<TStreetAlign> Create();
    bool operator==(const TStreetAlign& other) const { return tree == other.tree; }
    void AddAlign(int frame, const std::vector<int>& lane0, const std::vector<int>& lane1,
                  const std::vector<int>& lane2, const std::vector<int>& lane3);
    // Empty for a frame without an entry or outside the table.
    const std::vector<int>& GetAlign(int frame, int lane) const;
};

// The bridge strip frames of each bridge piece by direction: the piece drawn
// with the road and the piece drawn over the cars (-1 = none). Pieces: 0 the
// ramp at an end, 1 the first span, 2 and 3 the alternating inner spans.
class TBridgeAlign : public platform::Object {
public:
    std::array<std::array<std::vector<int>, 4>, 4> arr;

    // Every entry starts as (-1, -1).
    TBridgeAlign();
    static std::shared_ptr<TBridgeAlign> Create();
    bool operator==(const TBridgeAlign& other) const { return arr == other.arr; }
    void AddFrame(int direction, int piece, int frame, int secondFrame);
    // The two frames; (-1, -1) outside the table.
    const std::vector<int>& getFrame(int direction, int piece) const;
};

using TStreetFramePtr = std::shared_ptr<TStreetFrame>;
using TStreetAlignPtr = std::shared_ptr<TStreetAlign>;
using TBridgeAlignPtr = std::shared_ptr<TBridgeAlign>;
