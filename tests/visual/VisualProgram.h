#pragma once

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Pixmap.h"

// The frame of every visual program: its command line, its window, the
// folder it works in and the check that a picture is not blank.
namespace visual {

// "program out [--verify]": where the pictures go and whether to check them.
struct Options {
    std::string out;
    bool verify = false;
};

// The options, with the out path made absolute (the programs on the game
// change into the program folder); nothing after printing the usage.
inline std::optional<Options> ReadOptions(int argc, char** argv, const char* usage)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    Options options;
    options.out = argv[1];
    if (options.out.empty() || options.out[0] != '/')
        options.out = platform::CurrentDir() + "/" + options.out;
    options.verify = argc > 2 && std::strcmp(argv[2], "--verify") == 0;
    return options;
}

// Changes into the program folder, where the content pack lies.
inline bool EnterProgramFolder(const char* folder)
{
    if (platform::ChangeDir(folder)) return true;
    std::fprintf(stderr, "the program folder %s is missing\n", folder);
    return false;
}

// Opens the window with the title, saying why when it cannot.
inline bool OpenWindow(const char* title, int width, int height)
{
    platform::SetAppTitle(title);
    if (platform::OpenGraphics(width, height)) return true;
    std::fprintf(stderr, "The display cannot be opened: %s\n", platform::GraphicsError().c_str());
    return false;
}

// True when the picture shows at least `least` colours on a grid of every
// `step`th pixel; says that it looks blank when not.
inline bool Colourful(const platform::Pixmap& picture, const std::string& path, int step,
                      size_t least)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.Height(); y += step)
        for (int x = 0; x < picture.Width(); x += step) colours.insert(picture.ReadPixel(x, y));
    if (colours.size() >= least) return true;
    std::fprintf(stderr, "%s looks blank (%zu colours)\n", path.c_str(), colours.size());
    return false;
}

}  // namespace visual
