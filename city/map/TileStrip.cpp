/*
 * Loads the street and car plugins' image strips, cut into frames tileWidth wide, and gives each
 * strip the handle that stands its lowest tile diamond on its tile; the Why functions tell why a
 * file yields no strip.
 */
#include "city/map/TileStrip.h"

#include <string>

#include "city/config/TConfig.h"
#include "platform/Conv.h"

namespace {

platform::ImagePtr WithTileHandle(platform::ImagePtr strip)
{
    // For a frame 40 pixels high and tiles 16 high, the handle lies at (0, 32); a null strip
    // passes through unchanged.
    if (strip) strip->SetHandle(0, strip->Height() - 0.5f * Config().tileHeight);
    return strip;
}

}  // namespace

platform::ImagePtr LoadRoadStrip(const std::string& path)
{
    const ConfigValues& c = Config();
    return WithTileHandle(platform::Image::LoadAnim(path, c.tileWidth, c.tileHeight, 0, 40));
}

std::string WhyNoRoadStrip(const std::string& path)
{
    const ConfigValues& c = Config();
    return platform::Image::WhyAnimUnusable(path, c.tileWidth, c.tileHeight, 40);
}

std::string WhyNoTileStrip(const std::string& path, int frames)
{
    return platform::Image::WhyUnusable(
        path, "is narrower than " + platform::IntToText(frames) + " frames of " +
                  platform::IntToText(Config().tileWidth) + " pixels");
}

platform::ImagePtr LoadTileStrip(const std::string& path, int frames)
{
    if (path.empty()) return nullptr;
    // The whole image is loaded only for its height, which every frame then takes.
    auto whole = platform::Image::Load(path);
    if (!whole) return nullptr;
    return WithTileHandle(
        platform::Image::LoadAnim(path, Config().tileWidth, whole->Height(), 0, frames));
}
