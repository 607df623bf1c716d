#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "city/map/TJump.h"

namespace {

// The path from the start to the node, start first.
std::vector<std::pair<int, int>> PathOf(const TJumpPtr& node)
{
    std::vector<std::pair<int, int>> path;
    for (const TJump* n = node.get(); n; n = n->lastObj.get())
        path.insert(path.begin(), {n->x, n->y});
    return path;
}

// Declares a grid from rows of text: '.' open, 'T' target, '#' blocked; 'S'
// is open and returned as the start.
std::pair<int, int> DefineGrid(const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows[0].size());
    TJump::Init(w, h);
    std::pair<int, int> start{-1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            if (c == '.' || c == 'S') TJump::defineWay(x, y, 0, 0, 0, 0);
            if (c == 'T') TJump::defineTarget(x, y);
            if (c == 'S') start = {x, y};
        }
    return start;
}

class TJumpTest : public ::testing::Test {
protected:
    void TearDown() override { TJump::Reset(); }
};

TEST_F(TJumpTest, StartOnATargetIsTheResultOfTheFirstRound)
{
    TJump::Init(3, 3);
    TJump::defineWay(1, 1, 0, 0, 0, 0);
    TJump::defineWay(1, 0, 0, 0, 0, 0);
    TJump::defineTarget(1, 1);
    auto start = TJump::defineStart(1, 1);
    auto found = TJump::Get(-1);
    EXPECT_EQ(found, start);
    EXPECT_EQ(found->lastObj, nullptr);
    EXPECT_EQ(TJump::CellState(1, 0), 1);  // no step was taken
}

TEST_F(TJumpTest, RoundsStopAndContinueFromTheFrontier)
{
    DefineGrid({"S.T"});
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(1), nullptr);
    ASSERT_EQ(TJump::State().jumpQueue.size(), 1u);
    EXPECT_EQ(TJump::State().jumpQueue[0]->x, 1);

    auto found = TJump::Get(2);
    ASSERT_NE(found, nullptr);
    const std::vector<std::pair<int, int>> want{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(PathOf(found), want);
    EXPECT_EQ(TJump::CellState(2, 0), 2);  // targets keep their state
    EXPECT_EQ(TJump::CellState(1, 0), 0);
}

TEST_F(TJumpTest, ZeroRoundsStillRunOneRound)
{
    DefineGrid({"S..T"});
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(0), nullptr);
    EXPECT_EQ(TJump::State().jumpQueue[0]->x, 1);
    EXPECT_EQ(TJump::Get(0), nullptr);
    EXPECT_EQ(TJump::State().jumpQueue[0]->x, 2);
    auto found = TJump::Get(0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, 3);
}

TEST_F(TJumpTest, DirectionFlagsForbidSteps)
{
    // Every cell only lets a step leave towards smaller y.
    TJump::Init(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) TJump::defineWay(x, y, 0, 1, 1, 1);
    TJump::defineTarget(2, 0);  // beside the column: never reached
    TJump::defineTarget(1, 0);
    TJump::defineStart(1, 2);
    auto found = TJump::Get(-1);
    ASSERT_NE(found, nullptr);
    const std::vector<std::pair<int, int>> want{{1, 2}, {1, 1}, {1, 0}};
    EXPECT_EQ(PathOf(found), want);
    EXPECT_EQ(TJump::CellState(0, 2), 1);
    EXPECT_EQ(TJump::CellState(2, 2), 1);

    // A target only reachable against the flags is not found.
    TJump::Init(3, 1);
    TJump::defineWay(0, 0, 0, 1, 0, 0);  // may not step towards +x
    TJump::defineTarget(1, 0);
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(-1), nullptr);
}

TEST_F(TJumpTest, UnreachableTargetEndsWhenTheFrontierRunsEmpty)
{
    DefineGrid({
        "S..#..",
        "..##.T",
        "...#..",
    });
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(-1), nullptr);
    EXPECT_TRUE(TJump::State().jumpQueue.empty());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (!(x == 2 && y == 1)) {
                EXPECT_EQ(TJump::CellState(x, y), 0) << x << "," << y;
            }
    EXPECT_EQ(TJump::CellState(4, 0), 1);  // declared but never reached
    EXPECT_EQ(TJump::CellState(5, 1), 2);
    // The search has ended: further calls find nothing and stay empty.
    EXPECT_EQ(TJump::Get(-1), nullptr);
}

TEST_F(TJumpTest, TiesGoToTheFrontierOrderThenDirectionOrder)
{
    // Two equally short ways round the block: direction 0 (up) is tried first.
    auto s = DefineGrid({
        "...",
        "S#T",
        "...",
    });
    TJump::defineStart(s.first, s.second);
    const std::vector<std::pair<int, int>> viaTop{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}};
    EXPECT_EQ(PathOf(TJump::Get(-1)), viaTop);

    // Two targets at the same distance: the one met first in direction order.
    s = DefineGrid({
        ".T.",
        "TS.",
    });
    TJump::defineStart(s.first, s.second);
    auto found = TJump::Get(-1);
    EXPECT_EQ(found->x, 1);
    EXPECT_EQ(found->y, 0);
}

TEST_F(TJumpTest, CellsOutsideTheGridAreIgnored)
{
    TJump::Init(2, 2);
    TJump::defineWay(-1, 0, 0, 0, 0, 0);
    TJump::defineWay(2, 0, 0, 0, 0, 0);
    TJump::defineTarget(0, 2);
    TJump::defineTarget(-1, -1);
    for (int x = -1; x <= 2; ++x)
        for (int y = -1; y <= 2; ++y) EXPECT_EQ(TJump::CellState(x, y), 0);
    EXPECT_EQ(TJump::_inField(1, 1), 1);
    EXPECT_EQ(TJump::_inField(2, 1), 0);
    EXPECT_EQ(TJump::_inField(1, -1), 0);

    // A start outside the grid finds nothing beyond itself, even next to an open cell.
    TJump::defineWay(0, 0, 0, 0, 0, 0);
    TJump::defineTarget(1, 0);
    auto start = TJump::defineStart(-1, 0);
    EXPECT_EQ(start->x, -1);
    EXPECT_EQ(TJump::Get(-1), nullptr);

    // A grid of no cells, or a negative size, holds nothing.
    TJump::Init(-3, 5);
    EXPECT_EQ(TJump::State().jumpWidth, 0);
    TJump::defineWay(0, 0, 0, 0, 0, 0);
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(-1), nullptr);
}

TEST_F(TJumpTest, InitDiscardsThePreviousSearch)
{
    DefineGrid({"S.T"});
    TJump::defineStart(0, 0);
    EXPECT_EQ(TJump::Get(1), nullptr);
    TJump::Init(4, 1);
    EXPECT_TRUE(TJump::State().jumpQueue.empty());
    EXPECT_EQ(TJump::State().jumpWidth, 4);
    EXPECT_EQ(TJump::State().jumpHeight, 1);
    EXPECT_EQ(TJump::CellState(1, 0), 0);
    EXPECT_EQ(TJump::Get(5), nullptr);  // empty frontier: ends at once
}

// A grid of the same size keeps its storage between searches: nothing of the
// last search's open cells, targets or direction flags may show through.
TEST_F(TJumpTest, ASearchOfTheSameSizeStartsFromNothing)
{
    DefineGrid({"S..", "#.T", "..."});
    TJump::defineWay(0, 2, 1, 1, 1, 1);
    TJump::defineStart(0, 0);
    ASSERT_NE(TJump::Get(-1), nullptr);

    TJump::Init(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(TJump::CellState(x, y), 0) << x << "," << y;
            const auto flags = TJump::State().jumpDirFlags[static_cast<size_t>(x * 3 + y)];
            EXPECT_EQ(flags, (std::array<uint8_t, 4>{0, 0, 0, 0})) << x << "," << y;
        }
    // The same shape turned: the old target at (2, 1) is now a plain cell.
    const auto start = DefineGrid({"T.S", "...", "..."});
    TJump::defineStart(start.first, start.second);
    const auto found = TJump::Get(-1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PathOf(found), (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {0, 0}}));
}

// Random grids against an independent breadth-first distance: the found path
// is a legal walk from the start to a target and as short as possible.
TEST_F(TJumpTest, RandomGridsGiveShortestLegalPaths)
{
    std::mt19937 rng(20261214);
    const int dx[4] = {0, 1, 0, -1};
    const int dy[4] = {-1, 0, 1, 0};
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(rng() % 12);
        const int h = 1 + static_cast<int>(rng() % 12);
        std::vector<int> kind(w * h);  // 0 blocked, 1 open, 2 target
        std::vector<std::array<uint8_t, 4>> flags(w * h);
        TJump::Init(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int i = x * h + y;
                const unsigned r = rng() % 10;
                kind[i] = r < 3 ? 0 : (r < 4 ? 2 : 1);
                for (auto& f : flags[i]) f = (rng() % 5 == 0) ? 1 : 0;
                if (kind[i] == 1) {
                    TJump::defineWay(x, y, flags[i][0], flags[i][1], flags[i][2], flags[i][3]);
                } else {
                    if (kind[i] == 2) TJump::defineTarget(x, y);
                    flags[i] = {0, 0, 0, 0};  // only declared ways carry flags
                }
            }
        const int sx = static_cast<int>(rng() % w);
        const int sy = static_cast<int>(rng() % h);
        // Reference: distances over open and target cells, start included
        // whatever its state; targets end a path.
        std::vector<int> dist(w * h, -1);
        std::deque<std::pair<int, int>> queue{{sx, sy}};
        dist[sx * h + sy] = 0;
        int best = -1;
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            const int i = x * h + y;
            if (kind[i] == 2) {
                best = dist[i];
                break;
            }
            for (int d = 0; d < 4; ++d) {
                if (flags[i][d]) continue;
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int j = nx * h + ny;
                if (kind[j] == 0 || dist[j] >= 0) continue;
                dist[j] = dist[i] + 1;
                queue.push_back({nx, ny});
            }
        }

        TJump::defineStart(sx, sy);
        auto found = TJump::Get(-1);
        if (best < 0) {
            EXPECT_EQ(found, nullptr) << "round " << round;
            continue;
        }
        ASSERT_NE(found, nullptr) << "round " << round;
        auto path = PathOf(found);
        EXPECT_EQ(static_cast<int>(path.size()) - 1, best) << "round " << round;
        EXPECT_EQ(path.front(), std::make_pair(sx, sy));
        EXPECT_EQ(kind[path.back().first * h + path.back().second], 2);
        for (size_t k = 1; k < path.size(); ++k) {
            const auto [ax, ay] = path[k - 1];
            const auto [bx, by] = path[k];
            int step = -1;
            for (int d = 0; d < 4; ++d)
                if (bx - ax == dx[d] && by - ay == dy[d]) step = d;
            ASSERT_GE(step, 0) << "round " << round;
            EXPECT_EQ(flags[ax * h + ay][step], 0) << "round " << round;
            EXPECT_NE(kind[bx * h + by], 0) << "round " << round;
        }
    }
}

TEST_F(TJumpTest, LongPathsAreReleasedWithoutDeepRecursion)
{
    const int n = 200000;
    TJump::Init(n, 1);
    for (int x = 0; x < n - 1; ++x) TJump::defineWay(x, 0, 0, 0, 0, 0);
    TJump::defineTarget(n - 1, 0);
    TJump::defineStart(0, 0);
    auto found = TJump::Get(-1);
    ASSERT_NE(found, nullptr);
    int length = 0;
    for (const TJump* p = found.get(); p; p = p->lastObj.get()) ++length;
    EXPECT_EQ(length, n);
    TJump::Reset();
    found.reset();  // the whole chain goes here
}

}  // namespace
