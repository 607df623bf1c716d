/*
 * A breadth-first search over a grid, kept in one shared Search state. The order of calls is: Init
 * sizes and clears the grid, defineWay marks open cells with their blocked directions,
 * defineTarget marks target cells, defineStart queues start nodes, and then Get runs rounds until
 * a node stands on a target. Cell state 1 is open, 2 is a target, and 0 is closed, already reached
 * or outside. Following lastObj from the returned node walks the path back to its start.
 */
#include "city/map/TJump.h"
#include "city/map/GridDirection.h"

#include <utility>

namespace {

TJump::Search& Current()
{
    static TJump::Search search;
    return search;
}

size_t CellIndex(int x, int y)
{
    // Cells are stored column by column: with jumpHeight 10, cell (2, 3) is index 23.
    return static_cast<size_t>(x) * static_cast<size_t>(Current().jumpHeight) +
           static_cast<size_t>(y);
}

}  // namespace

TJump::~TJump()
{
    // Release the predecessors one by one while this chain is their only owner.
    std::shared_ptr<TJump> next = std::move(lastObj);
    // Releases the chain in a loop instead of through nested destructors, so a long path does not
    // recurse deeply. The loop stops at a node another owner still holds, and that owner keeps the
    // rest of the chain alive.
    while (next && next.use_count() == 1) {
        std::shared_ptr<TJump> after = std::move(next->lastObj);
        next = std::move(after);
    }
}

int TJump::Init(int width, int height)
{
    Search& s = Current();
    s.jumpQueue.clear();
    s.nextQueue.clear();
    s.jumpWidth = width > 0 ? width : 0;
    s.jumpHeight = height > 0 ? height : 0;
    const size_t cells = static_cast<size_t>(s.jumpWidth) * static_cast<size_t>(s.jumpHeight);
    // For a grid of the same size, only the cells marked by defineWay or defineTarget are cleared.
    // Every other cell is already 0, including the open cells that _create closed.
    if (cells == s.jumpState.size()) {
        for (const size_t i : s.touched) {
            s.jumpState[i] = 0;
            s.jumpDirFlags[i] = {0, 0, 0, 0};
        }
    } else {
        s.jumpState.assign(cells, 0);
        s.jumpDirFlags.assign(cells, std::array<uint8_t, 4>{0, 0, 0, 0});
    }
    s.touched.clear();
    return 0;
}

int TJump::defineWay(int x, int y, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3)
{
    if (!_inField(x, y)) return 0;
    Search& s = Current();
    const size_t i = CellIndex(x, y);
    s.jumpState[i] = 1;
    s.jumpDirFlags[i] = {d0, d1, d2, d3};
    s.touched.push_back(i);
    return 0;
}

std::shared_ptr<TJump> TJump::defineStart(int x, int y)
{
    auto start = _create(x, y, nullptr);
    Current().jumpQueue.push_back(start);
    return start;
}

int TJump::defineTarget(int x, int y)
{
    if (!_inField(x, y)) return 0;
    Search& s = Current();
    const size_t i = CellIndex(x, y);
    s.jumpState[i] = 2;
    s.touched.push_back(i);
    return 0;
}

std::shared_ptr<TJump> TJump::Get(int rounds)
{
    std::shared_ptr<TJump> result;
    int done = 0;
    for (;;) {
        result = _Update();
        ++done;
        // A negative rounds value means no limit. rounds 0 still runs one round, because done is
        // already 1 when the limit is checked.
        if (result || Current().jumpQueue.empty()) break;
        if (rounds >= 0 && done >= rounds) break;
    }
    return result;
}

std::shared_ptr<TJump> TJump::_Update()
{
    Search& s = Current();
    std::vector<std::shared_ptr<TJump>>& next = s.nextQueue;
    next.clear();
    for (const auto& n : s.jumpQueue) {
        // A node already on a target, such as a start placed on one, is returned before it is
        // expanded.
        if (CellState(n->x, n->y) == 2) return n;
        // A start outside the grid has no cell to step from.
        if (!_inField(n->x, n->y)) continue;
        const std::array<uint8_t, 4> flags = s.jumpDirFlags[CellIndex(n->x, n->y)];
        for (int i = 0; i < 4; ++i) {
            // A nonzero flag blocks that direction: flags {0, 1, 0, 0} forbid the step to (+1, 0).
            if (flags[i] != 0) continue;
            const int nx = n->x + GridStepX[i];
            const int ny = n->y + GridStepY[i];
            // _create closes each open cell it reaches, so every cell enters the queue at most
            // once.
            if (CellState(nx, ny) == 0) continue;
            auto node = _create(nx, ny, n);
            if (CellState(nx, ny) == 2) return node;
            next.push_back(std::move(node));
        }
    }
    // Swapping reuses both vectors' storage from round to round.
    s.jumpQueue.swap(next);
    next.clear();
    return nullptr;
}

std::shared_ptr<TJump> TJump::_create(int x, int y, const std::shared_ptr<TJump>& predecessor)
{
    if (_inField(x, y)) {
        uint8_t& state = Current().jumpState[CellIndex(x, y)];
        // Only open cells are closed. A target stays 2 so that it is still recognized when
        // reached.
        if (state == 1) state = 0;
    }
    auto node = std::make_shared<TJump>();
    node->x = x;
    node->y = y;
    node->lastObj = predecessor;
    return node;
}

uint8_t TJump::_inField(int x, int y)
{
    const Search& s = Current();
    return (x >= 0 && x < s.jumpWidth && y >= 0 && y < s.jumpHeight) ? 1 : 0;
}

const TJump::Search& TJump::State()
{
    return Current();
}

void TJump::Reset()
{
    Current() = Search();
}

uint8_t TJump::CellState(int x, int y)
{
    return _inField(x, y) ? Current().jumpState[CellIndex(x, y)] : 0;
}
