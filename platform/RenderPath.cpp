/*
 * Decides whether the game draws through SDL's accelerated renderer or the software path, and
 * words the decision as one log line. ChooseRenderPath honours the environment override first and
 * otherwise passes the offered renderer to ChooseUnforced. GraphicsDeviceIn scans a device folder
 * for the nodes that set deviceFound.
 */
#include "platform/RenderPath.h"

#include <array>
#include <string_view>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

namespace {

// OpenGL renderer names of rasterisers that run on the processor.
constexpr std::array<std::string_view, 4> kSoftwareRasterisers = {"llvmpipe", "softpipe", "swrast",
                                                                  "software rasterizer"};

// Lowers the renderer string and searches it for each listed name as a substring, so text around
// the name still matches; an empty string matches none.
bool NamesSoftwareRasteriser(const std::string& glRenderer)
{
    const std::string lower = ToLowerLatin1(glRenderer);
    for (const std::string_view name : kSoftwareRasterisers)
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

RenderChoice ChooseUnforced(const OfferedRenderer& offered)
{
    // The first check that fails decides. For example, exists true, softwareFlag false and
    // glRenderer "Mesa LLVMpipe" get past the first three checks, then lower to "mesa llvmpipe",
    // which contains "llvmpipe", so the path is software.
    if (!offered.deviceFound)
        return {RenderPath::Software,
                "software path: no graphics processor device (dri or nvidia), OpenGL not tried"};
    if (!offered.exists)
        return {RenderPath::Software, "software path: SDL offers no accelerated renderer"};
    if (offered.softwareFlag)
        return {RenderPath::Software,
                "software path: SDL's renderer " + offered.name + " draws in software"};
    if (NamesSoftwareRasteriser(offered.glRenderer))
        return {RenderPath::Software, "software path: OpenGL renderer \"" + offered.glRenderer +
                                          "\" rasterises on the processor"};
    std::string what = "accelerated renderer " + offered.name;
    if (!offered.glRenderer.empty()) what += " on \"" + offered.glRenderer + "\"";
    return {RenderPath::Accelerated, what + ": a graphics processor draws"};
}

}  // namespace

bool GraphicsDeviceIn(const std::string& deviceFolder)
{
    const auto StartsWith = [](const std::string& name, std::string_view start) {
        return name.compare(0, start.size(), start) == 0;
    };
    // A dri entry starting with card or renderD counts, and so does a top-level entry starting
    // with nvidia; a folder that ReadDir cannot list counts as holding none.
    if (const auto dri = ReadDir(deviceFolder + "/dri"))
        for (const std::string& name : *dri)
            if (StartsWith(name, "card") || StartsWith(name, "renderD")) return true;
    if (const auto nodes = ReadDir(deviceFolder))
        for (const std::string& name : *nodes)
            if (StartsWith(name, "nvidia")) return true;
    return false;
}

bool ForcedRenderPath(const char* value, RenderPath& path)
{
    if (!value) return false;
    // Matching happens after lowering, so "Software" also matches; path is written only when true
    // is returned.
    const std::string v = ToLowerLatin1(value);
    if (v == "software") {
        path = RenderPath::Software;
        return true;
    }
    if (v == "accelerated") {
        path = RenderPath::Accelerated;
        return true;
    }
    return false;
}

RenderChoice ChooseRenderPath(const OfferedRenderer& offered, const char* forcedValue)
{
    const std::string variable = kRenderPathVariable;
    RenderPath forced = RenderPath::Software;
    if (ForcedRenderPath(forcedValue, forced)) {
        if (forced == RenderPath::Software)
            return {RenderPath::Software, "software path: forced by " + variable};
        // Forcing accelerated skips the device and rasteriser checks and falls back to software
        // only when SDL made no accelerated renderer.
        if (offered.exists)
            return {RenderPath::Accelerated,
                    "accelerated renderer " + offered.name + ": forced by " + variable};
        return {RenderPath::Software, "software path: " + variable +
                                          " asks for the accelerated renderer, but SDL "
                                          "offers none"};
    }
    RenderChoice choice = ChooseUnforced(offered);
    // A mistyped value would otherwise leave a player wondering why nothing changed.
    if (forcedValue && *forcedValue)
        choice.reason += "; " + variable + "=\"" + forcedValue +
                         "\" ignored (use \"software\" or \"accelerated\")";
    return choice;
}

}  // namespace platform
