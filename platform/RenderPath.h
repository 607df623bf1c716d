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
};

struct RenderChoice {
    RenderPath path = RenderPath::Software;
    std::string reason;  // one line for the log
};

// The environment variable that forces a path: "software" or "accelerated".
inline constexpr const char* kRenderPathVariable = "QUARVALE_RENDERER";

// The forced path in the variable's value; false for an empty or unknown value.
bool ForcedRenderPath(const char* value, RenderPath& path);
// The path for the offered renderer, unless forced.
RenderChoice ChooseRenderPath(const OfferedRenderer& offered, const char* forcedValue);

}  // namespace platform
