#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"

// Breadth-first search over a rectangular grid of cells. The caller declares
// the passable cells with the directions a step may leave them, the targets
// and one start, then runs rounds until a target is reached. One object is
// one node of the search tree; following lastObj from the node that Get
// returns leads back to the start along a shortest path in steps.
//
// The search state is process-wide: there is one search at a time, and Init
// discards the previous one. Directions: 0 = (0, -1), 1 = (+1, 0),
// 2 = (0, +1), 3 = (-1, 0).
class TJump : public platform::Object {
public:
    int x = 0;
    int y = 0;
    std::shared_ptr<TJump> lastObj;  // none for the start node

    // The process-wide state of the current search.
    struct Search {
        int jumpWidth = 0;
        int jumpHeight = 0;
        // Per cell, column-major ([x * height + y]): 0 blocked or visited, 1 open, 2 target.
        std::vector<uint8_t> jumpState;
        // Per cell four flags; non-zero forbids the step in that direction.
        std::vector<std::array<uint8_t, 4>> jumpDirFlags;
        // The nodes of the last round.
        std::vector<std::shared_ptr<TJump>> jumpQueue;
        // The cells defineWay and defineTarget set, so that the next Init of
        // a grid of the same size clears only those: the route search runs
        // many small searches over one large map.
        std::vector<size_t> touched;
        // The next round's frontier, kept to reuse its storage.
        std::vector<std::shared_ptr<TJump>> nextQueue;

        bool operator==(const Search&) const = default;
    };

    TJump() = default;
    TJump(const TJump&) = delete;
    TJump& operator=(const TJump&) = delete;
    // Unlinks a long chain of predecessors iteratively, so a path across a big
    // grid cannot exhaust the stack when it is released.
    ~TJump() override;

    // A new, empty search over width × height cells; 0.
    static int Init(int width, int height);
    // Declares an open cell with its four direction flags; cells outside the
    // grid are ignored. 0.
    static int defineWay(int x, int y, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3);
    // Makes the start node and puts it on the frontier.
    static std::shared_ptr<TJump> defineStart(int x, int y);
    // Declares a target cell; cells outside the grid are ignored. 0.
    static int defineTarget(int x, int y);
    // Runs rounds until a target is reached, the frontier runs empty or, when
    // rounds is not negative, that many rounds have run (at least one always
    // runs). The target node reached, or none.
    static std::shared_ptr<TJump> Get(int rounds);
    // One round over the frontier.
    static std::shared_ptr<TJump> _Update();
    // Marks an open cell visited (a target keeps its state) and makes its node.
    static std::shared_ptr<TJump> _create(int x, int y, const std::shared_ptr<TJump>& predecessor);
    static uint8_t _inField(int x, int y);

    // The state of the current search, and putting it back to nothing (tests).
    static const Search& State();
    static void Reset();
    // The state of a cell; 0 outside the grid.
    static uint8_t CellState(int x, int y);
};

using TJumpPtr = std::shared_ptr<TJump>;
