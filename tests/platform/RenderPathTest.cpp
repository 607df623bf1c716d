/*
 * Checks two things against tables of cases. ChooseRenderPath must pick the software or
 * accelerated path from the offered renderer and an optional forced value, with a one-line reason.
 * GraphicsDeviceIn must spot a graphics device node under a folder that the test builds in the
 * temp directory. Each table is run in a loop, and every failure is tagged with its case's
 * description.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/RenderPath.h"

namespace {

using platform::ChooseRenderPath;
using platform::OfferedRenderer;
using platform::RenderPath;

// An offered OpenGL renderer that is not flagged as software, named by its GL renderer string; the
// fields go by position, so they must follow OfferedRenderer's member order.
OfferedRenderer OpenGl(const std::string& glRenderer)
{
    return {true, "opengl", false, glRenderer};
}

// One row of the choice table; forced is the value handed to ChooseRenderPath as the force, with
// nullptr meaning none is given.
struct Case {
    const char* what;
    OfferedRenderer offered;
    const char* forced;
    RenderPath expected;
    const char* reasonNames;  // a word the logged reason must hold
};

TEST(RenderPathTest, SoftwareRasterisersAndSoftwareRenderersGetTheSoftwarePath)
{
    // The rows cover several rules: a forced value matches in any case ("Accelerated"), a forced
    // accelerated path still yields software when nothing is offered, and an unknown or empty
    // forced value counts as no force.
    const Case cases[] = {
        {"llvmpipe", OpenGl("llvmpipe (LLVM 15.0.6, 256 bits)"), nullptr, RenderPath::Software,
         "llvmpipe"},
        {"softpipe", OpenGl("softpipe"), nullptr, RenderPath::Software, "softpipe"},
        {"swrast", OpenGl("Mesa X11 swrast"), nullptr, RenderPath::Software, "swrast"},
        {"classic software rasteriser", OpenGl("Software Rasterizer"), nullptr,
         RenderPath::Software, "Software Rasterizer"},
        {"name in capitals", OpenGl("LLVMPIPE"), nullptr, RenderPath::Software, "LLVMPIPE"},
        {"GPU", OpenGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), nullptr,
         RenderPath::Accelerated, "UHD Graphics"},
        {"GPU of another vendor", OpenGl("NVIDIA GeForce GTX 1060/PCIe/SSE2"), nullptr,
         RenderPath::Accelerated, "GeForce"},
        {"not OpenGL", {true, "vulkan", false, ""}, nullptr, RenderPath::Accelerated, "vulkan"},
        {"software flag", {true, "software", true, ""}, nullptr, RenderPath::Software, "software"},
        {"software flag on a GPU name",
         {true, "opengl", true, "Radeon RX 580"},
         nullptr,
         RenderPath::Software,
         "opengl"},
        {"none offered", {}, nullptr, RenderPath::Software, "no accelerated"},
        {"no graphics processor device: SDL not asked",
         {false, "", false, "", false},
         nullptr,
         RenderPath::Software,
         "no graphics processor device"},
        {"forced software on a GPU", OpenGl("Radeon RX 580"), "software", RenderPath::Software,
         "QUARVALE_RENDERER"},
        {"forced accelerated on llvmpipe", OpenGl("llvmpipe (LLVM 15.0.6, 256 bits)"),
         "accelerated", RenderPath::Accelerated, "QUARVALE_RENDERER"},
        {"forced in capitals", OpenGl("llvmpipe"), "Accelerated", RenderPath::Accelerated,
         "QUARVALE_RENDERER"},
        {"forced accelerated with none offered",
         {},
         "accelerated",
         RenderPath::Software,
         "offers none"},
        {"unknown value is no force, and said so", OpenGl("llvmpipe"), "gpu", RenderPath::Software,
         "llvmpipe\" rasterises on the processor; QUARVALE_RENDERER=\"gpu\" ignored"},
        {"empty value is no force", OpenGl("Radeon RX 580"), "", RenderPath::Accelerated, "Radeon"},
    };
    for (const Case& c : cases) {
        // The same call gives both the path and the reason, so each row checks both together.
        const auto choice = ChooseRenderPath(c.offered, c.forced);
        EXPECT_EQ(choice.path, c.expected) << c.what;
        // The reason is only searched for the expected words, so its wording may change as long as
        // it keeps them.
        EXPECT_NE(choice.reason.find(c.reasonNames), std::string::npos)
            << c.what << ": " << choice.reason;
        // The reason must stay on one line, so it prints as a single log entry.
        EXPECT_EQ(choice.reason.find('\n'), std::string::npos) << c.what;
    }
}

// Hardware OpenGL needs a DRM card or render node, or an NVIDIA node; other
// nodes (a "dri" folder holding only its "by-path" links, a sound card) are
// no graphics processor, and a folder that cannot be read holds none.
TEST(RenderPathTest, AGraphicsDeviceIsADrmCardOrRenderNodeOrAnNvidiaNode)
{
    namespace fs = std::filesystem;
    // The folder name carries the process id, so concurrent test processes never share it.
    const fs::path root = fs::temp_directory_path() / ("qv_devices_" + std::to_string(::getpid()));
    struct DeviceCase {
        const char* what;
        std::vector<std::string> nodes;
        bool found;
    };
    const DeviceCase cases[] = {
        {"no nodes", {}, false},
        {"dri folder with links only", {"dri/by-path/pci-0000:00:02.0-card", "snd/seq"}, false},
        {"render node", {"dri/renderD128"}, true},
        {"card node", {"dri/card0"}, true},
        {"NVIDIA node", {"nvidia0", "nvidiactl"}, true},
        {"a node named like dri outside dri", {"renderD128", "card0"}, false},
    };
    for (const DeviceCase& c : cases) {
        // Each case starts from an empty folder, so nodes left by the previous case cannot change
        // its result.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const std::string& node : c.nodes) {
            // Parent folders are made first, so nested names such as dri/by-path/... can be
            // created.
            fs::create_directories((root / node).parent_path());
            std::ofstream(root / node) << "";
        }
        EXPECT_EQ(platform::GraphicsDeviceIn(root.string()), c.found) << c.what;
    }
    // Once the folder is removed, a folder that does not exist must count as holding no device.
    fs::remove_all(root);
    EXPECT_FALSE(platform::GraphicsDeviceIn(root.string())) << "a folder that is not there";
}

}  // namespace
