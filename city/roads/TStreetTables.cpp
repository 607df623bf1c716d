/*
 * Implements the range-checked street tables: the grid direction encoding, road frame lookup by
 * neighbour flags, lane turn lists and bridge piece frames. Every lookup falls back to a fixed
 * default (0, an empty list or {-1, -1}) when given out-of-range input, instead of failing.
 */
#include "city/roads/TStreetTables.h"

int TAlign::GetAlign(int dx, int dy)
{
    if (dx == 0 && dy == -1) return 0;
    if (dx == 1 && dy == 0) return 1;
    if (dx == 0 && dy == 1) return 2;
    if (dx == -1 && dy == 0) return 3;
    // Diagonal and zero steps come back as 0, the same as a step up, so callers cannot tell them
    // apart.
    return 0;
}

int TAlign::Rotate(int d, int r)
{
    // The second modulo keeps negative sums in 0 to 3. For example, Rotate(0, -1) gives ((-1) + 4)
    // % 4 = 3.
    return (((d + r) % 4) + 4) % 4;
}

std::shared_ptr<TStreetFrame> TStreetFrame::Create()
{
    return std::make_shared<TStreetFrame>();
}

void TStreetFrame::add(int n0, int n1, int n2, int n3, int variant, int frame, int cars)
{
    // The flags are reduced to 0 or 1, so any non-zero value indexes the "road" half.
    const auto set = [&](int v) { data[n0 != 0][n1 != 0][n2 != 0][n3 != 0][v] = frame; };
    if (variant == -1) {
        for (int v = 0; v < 10; ++v) set(v);
    } else if (variant >= 0 && variant < 10) {
        set(variant);
    }
    // The car count is stored even when the variant set nothing, but only for frames 0 to 63.
    if (frame >= 0 && frame < static_cast<int>(Frameai.size())) Frameai[frame] = cars;
}

int TStreetFrame::Get(int n0, int n1, int n2, int n3, int variant) const
{
    if (variant < 0 || variant >= 10) return 0;
    return data[n0 != 0][n1 != 0][n2 != 0][n3 != 0][variant];
}

int TStreetFrame::GetFromAlign(int direction, int variant, int straight, int across) const
{
    const int d = (direction >= 0 && direction < 4) ? direction : 0;
    std::array<int, 4> flags{};
    if (straight) {
        // Along directions 0 and 2 the road runs through 0 and 2; across, through 1 and 3.
        const bool vertical = (d % 2 == 0) != (across != 0);
        flags = vertical ? std::array<int, 4>{1, 0, 1, 0} : std::array<int, 4>{0, 1, 0, 1};
    } else if (across) {
        // All sides are open except d. For example, d = 0 gives {0, 1, 1, 1}, which is T-junction
        // frame 18.
        flags = {1, 1, 1, 1};
        flags[d] = 0;
    } else {
        // Only direction d is open, which gives the dead end toward it.
        flags[d] = 1;
    }
    return Get(flags[0], flags[1], flags[2], flags[3], variant);
}

int TStreetFrame::GetAligns(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(Frameai.size())) return 0;
    return Frameai[frame];
}

std::shared_ptr<TStreetAlign> TStreetAlign::Create()
{
    return std::make_shared<TStreetAlign>();
}

void TStreetAlign::AddAlign(int frame, const std::vector<int>& lane0, const std::vector<int>& lane1,
                            const std::vector<int>& lane2, const std::vector<int>& lane3)
{
    // Frames outside 0 to 39 are ignored, and a later call for the same frame replaces the earlier
    // lanes.
    if (frame < 0 || frame >= frames) return;
    tree[frame] = {lane0, lane1, lane2, lane3};
}

const std::vector<int>& TStreetAlign::GetAlign(int frame, int lane) const
{
    // The empty list is static so that the returned reference stays valid after the call.
    static const std::vector<int> none;
    if (frame < 0 || frame >= frames || lane < 0 || lane >= 4) return none;
    return tree[frame][lane];
}

TBridgeAlign::TBridgeAlign()
{
    // Every piece starts at {-1, -1}, so a direction/piece pair without AddFrame reads as no
    // frame.
    for (auto& direction : arr)
        for (auto& piece : direction) piece = {-1, -1};
}

std::shared_ptr<TBridgeAlign> TBridgeAlign::Create()
{
    return std::make_shared<TBridgeAlign>();
}

void TBridgeAlign::AddFrame(int direction, int piece, int frame, int secondFrame)
{
    if (direction < 0 || direction >= 4 || piece < 0 || piece >= 4) return;
    // A later AddFrame for the same direction and piece overwrites the earlier one.
    arr[direction][piece] = {frame, secondFrame};
}

const std::vector<int>& TBridgeAlign::getFrame(int direction, int piece) const
{
    static const std::vector<int> none{-1, -1};
    if (direction < 0 || direction >= 4 || piece < 0 || piece >= 4) return none;
    return arr[direction][piece];
}
