#pragma once

#include <string>

// Which way the game draws: SDL's accelerated renderer, or our own software
// path presented through the window's surface. An OpenGL that rasterises on
// the processor (Mesa's llvmpipe, softpipe, swrast) is far slower for our
// many small blended pictures than the software path, so it counts as
// software although SDL calls it accelerated.
namespace platform {

enum class RenderPath { Accelerated, Software };

// What SDL's accelerated renderer says of itself. glRenderer is OpenGL's
// renderer string, empty for a renderer that is not OpenGL.
struct OfferedRenderer {
    bool exists = false;  // false: SDL made no accelerated renderer
    std::string name;
    bool softwareFlag = false;
    std::string glRenderer;
    // False when the system has no graphics processor device: then SDL was
    // not asked (making an OpenGL renderer loads the rasteriser, a third of
    // a second of the start, only to find that it draws on the processor).
    bool deviceFound = true;
};

struct RenderChoice {
    RenderPath path = RenderPath::Software;
    std::string reason;  // one line for the log
};

// The environment variable that forces a path: "software" or "accelerated".
inline constexpr const char* kRenderPathVariable = "QUARVALE_RENDERER";

// Whether the device folder ("/dev") holds a node through which a graphics
// processor draws: a DRM node in "dri" (every Mesa hardware driver, and the
// NVIDIA driver's DRM part) or an "nvidia" node. Hardware OpenGL on Linux
// needs one; where none exists OpenGL could only rasterise on the processor.
bool GraphicsDeviceIn(const std::string& deviceFolder);

// The forced path in the variable's value; false for an empty or unknown value.
bool ForcedRenderPath(const char* value, RenderPath& path);
// The path for the offered renderer, unless forced.
RenderChoice ChooseRenderPath(const OfferedRenderer& offered, const char* forcedValue);

}  // namespace platform
