/*
 * Builds the auto-tile tables that all street types share (road frames, lane turns, mask frames
 * and bridge pieces) inside one process-wide TStreetState. It also loads the direction-mask strip
 * and creates street types. The constructor of the state builds the tables, and Init loads the
 * mask image and rebuilds them. CreateFromPlugin copies a plugin's values through
 * generateFromPlugin and registers the street by level. Load builds an unregistered street from
 * explicit tables.
 */
#include "city/roads/TStreet.h"

#include "city/map/TileStrip.h"
#include "city/plugins/TStreetPlugin.h"
#include "platform/Log.h"

namespace {

// Each row is added with variant -1, which fills all ten variants, and a car count of 1. The 16
// rows cover every on/off combination of the four neighbour flags. For example, {1, 0, 1, 0}
// (roads toward 0 and 2) gives frame 0.
std::shared_ptr<TStreetFrame> BuildStreetFrames()
{
    // Neighbour flags toward directions 0, 1, 2, 3, and the frame.
    struct Row {
        int n0, n1, n2, n3, frame;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 20},                                                        // single tile
        {1, 0, 0, 0, 4},  {0, 1, 0, 0, 6},  {0, 0, 1, 0, 5},  {0, 0, 0, 1, 7},   // dead ends
        {1, 1, 0, 0, 9},  {0, 1, 1, 0, 10}, {0, 0, 1, 1, 11}, {1, 0, 0, 1, 8},   // curves
        {1, 1, 1, 0, 19}, {0, 1, 1, 1, 18}, {1, 0, 1, 1, 16}, {1, 1, 0, 1, 17},  // T-junctions
        {1, 0, 1, 0, 0},  {0, 1, 0, 1, 1},                                       // straight
        {1, 1, 1, 1, 12},                                                        // crossing
    };
    auto frames = TStreetFrame::Create();
    for (const Row& r : rows) frames->add(r.n0, r.n1, r.n2, r.n3, -1, r.frame, 1);
    return frames;
}

// Lists, for each road frame, the directions each of the four lanes may take next. A frame that is
// not listed keeps empty lanes. For example, frame 12 lets lane 0 take direction 2 or 1.
std::shared_ptr<TStreetAlign> BuildStreetAlign()
{
    auto align = TStreetAlign::Create();
    align->AddAlign(0, {2}, {2}, {0}, {0});
    align->AddAlign(1, {1}, {3}, {3}, {1});
    align->AddAlign(4, {2}, {3}, {0}, {0});
    align->AddAlign(5, {2}, {2}, {0}, {1});
    align->AddAlign(6, {1}, {3}, {0}, {1});
    align->AddAlign(7, {2}, {3}, {3}, {1});
    align->AddAlign(8, {2}, {3}, {3}, {0});
    align->AddAlign(9, {1}, {3}, {0}, {0});
    align->AddAlign(10, {1}, {2}, {0}, {1});
    align->AddAlign(11, {2}, {2}, {3}, {1});
    align->AddAlign(12, {2, 1}, {3, 2}, {3, 0}, {0, 1});
    align->AddAlign(16, {2}, {3, 2}, {3, 0}, {1, 0});
    align->AddAlign(17, {1, 2}, {3}, {3, 0}, {0, 1});
    align->AddAlign(18, {1}, {2, 3}, {3, 0}, {1});
    align->AddAlign(19, {1, 2}, {2, 3}, {0}, {0});
    align->AddAlign(20, {2}, {3}, {0}, {1});
    align->AddAlign(23, {1}, {2}, {3}, {0});
    return align;
}

// Maps a road frame to its frame in the mask strip; road frames that are not listed map to 0. For
// example, crossing frame 12 maps to mask frame 14.
std::array<int, 40> BuildMaskFrames()
{
    std::array<int, 40> mask{};
    const int pairs[][2] = {{0, 5},   {1, 0},  {4, 3},  {5, 4},   {6, 2},
                            {7, 1},   {8, 10}, {9, 13}, {10, 12}, {11, 11},
                            {12, 14}, {16, 7}, {17, 6}, {18, 8},  {19, 9}};
    for (const auto& p : pairs) mask[p[0]] = p[1];
    return mask;
}

std::shared_ptr<TBridgeAlign> BuildBridgeAlign()
{
    auto align = TBridgeAlign::Create();
    // Each entry is {frame drawn with the road, frame drawn over the cars}. The ramp (piece 0) has
    // no frame over the cars. Directions 0 and 2 use the same span frames, and so do 1 and 3. For
    // example, direction 1, piece 2 gives 13 and 17.
    const int table[4][4][2] = {
        {{1, -1}, {6, 10}, {5, 9}, {4, 8}},
        {{3, -1}, {14, 18}, {13, 17}, {12, 16}},
        {{0, -1}, {6, 10}, {5, 9}, {4, 8}},
        {{2, -1}, {14, 18}, {13, 17}, {12, 16}},
    };
    for (int d = 0; d < 4; ++d)
        for (int piece = 0; piece < 4; ++piece)
            align->AddFrame(d, piece, table[d][piece][0], table[d][piece][1]);
    return align;
}

TStreetState& Current()
{
    // A function-local static, so the state is built on first use no matter which caller reaches
    // it first.
    static TStreetState state;
    return state;
}

}  // namespace

TStreetState::TStreetState()
    : sharedStreetFrames(BuildStreetFrames()),
      sharedStreetAlign(BuildStreetAlign()),
      streetMaskFrames(BuildMaskFrames()),
      sharedBridgeAlign(BuildBridgeAlign())
{
}

TStreetState& TStreet::State()
{
    return Current();
}

int TStreet::Init(const std::string& folder, int tileWidth, int tileHeight)
{
    TStreetState& s = Current();
    // Set before the load so the colour applies to the strip being loaded.
    platform::SetMaskColor(255, 0, 255);
    s.streetMaskImage = platform::Image::LoadOwnAnim(folder + "/direction_possible.png", tileWidth,
                                                     tileHeight, 0, 40);
    // The handle sits at half the tile height.
    if (s.streetMaskImage) s.streetMaskImage->SetHandle(0, 0.5f * tileHeight);
    // Replaces the tables built by the constructor. A street takes the tables present when it is
    // made, which is why Init comes before plugins are read.
    s.sharedStreetFrames = BuildStreetFrames();
    s.sharedStreetAlign = BuildStreetAlign();
    s.streetMaskFrames = BuildMaskFrames();
    s.sharedBridgeAlign = BuildBridgeAlign();
    // Always returns 0, whether or not the image loaded.
    return 0;
}

std::shared_ptr<TStreet> TStreet::CreateFromPlugin(const std::shared_ptr<TStreetPlugin>& plugin)
{
    auto street = std::make_shared<TStreet>();
    // A street that fails generation is returned as null and is never registered.
    if (!street->generateFromPlugin(plugin)) return nullptr;
    _add(street);
    return street;
}

int TStreet::generateFromPlugin(const std::shared_ptr<TStreetPlugin>& p)
{
    // A null plugin, or a level of 100 or more (past the last streetsByLevel slot), is rejected
    // before any field changes.
    if (!p || p->level >= TStreetState::levels) return 0;
    const TStreetState& s = Current();
    plugin = p;
    level = p->level;
    Name = p->Name;
    image = p->image;
    price = p->price;
    bridgePrice = p->bridgePrice;
    trafficlights = p->trafficLightsImg;
    bridgeImages = p->bridgeImages;
    bridgeNames = p->bridgeNames;
    bridgeHeights = p->bridgeHeights;
    bridgeMaxLength = p->maxBridgeLength;
    nearwater = p->nearWater;
    speed = p->carSpeed;
    airPollutionValue = p->airPollutionValue;
    airPollutionRadius = p->airPollutionRadius;
    noiseValue = p->noiseValue;
    noiseRadius = p->noiseRadius;
    // Plugin streets are always 1×1 with variant 0. They can take bridges only when the plugin
    // supplies bridge images.
    SizeX = 1;
    SizeY = 1;
    typ = 0;
    bridgeAble = bridgeImages.empty() ? 0 : 1;
    sa = s.sharedStreetAlign;
    maskimg = s.streetMaskImage;
    maskframe = s.streetMaskFrames;
    sf = s.sharedStreetFrames;
    bridgealign = s.sharedBridgeAlign;
    return 1;
}

std::shared_ptr<TStreet> TStreet::Load(uint8_t level, const std::string& imagePath, int sizeX,
                                       int sizeY, const std::shared_ptr<TStreetAlign>& sa,
                                       const std::shared_ptr<TStreetFrame>& sf,
                                       const std::string& bridgeImagePath,
                                       const std::shared_ptr<TBridgeAlign>& bridgealign,
                                       float speed)
{
    auto image = LoadRoadStrip(imagePath);
    if (!image) return nullptr;
    auto street = std::make_shared<TStreet>();
    street->level = level;
    street->image = image;
    street->SizeX = static_cast<uint8_t>(sizeX);
    street->SizeY = static_cast<uint8_t>(sizeY);
    street->sa = sa;
    street->sf = sf;
    street->bridgealign = bridgealign;
    street->speed = speed;
    // The mask image is whatever Init has loaded at this point, possibly none.
    street->maskimg = Current().streetMaskImage;
    street->maskframe = Current().streetMaskFrames;
    // Without a bridge strip the street still loads, with bridgeAble left at 0.
    if (auto bridge = LoadTileStrip(bridgeImagePath, 19)) {
        street->bridgeImages.push_back(bridge);
        street->bridgeNames.push_back("unnamed bridge");
        street->bridgeHeights.push_back(0);
        street->bridgeAble = 1;
    }
    return street;
}

void TStreet::_add(const std::shared_ptr<TStreet>& street)
{
    // Null streets and out-of-range levels are ignored silently, so the level index stays below
    // 100.
    if (!street || street->level >= TStreetState::levels) return;
    Current().streets.push_back(street);
    Current().streetsByLevel[street->level].push_back(street);
}
