#pragma once

// The list of every file the programs load from the content pack, with the
// frame size and frame count their loaders expect. One entry per line of
// tests/content/manifest.txt:
//
//   path  frame_width  frame_height  frames  [check ...]
//
// The path is relative to the program folder. A size of "*" means the
// image's own size, a frame count of "*" any whole number of frames. Checks:
//   solid        every pixel has alpha 0 or 255 (pasted into pre-render panels)
//   water        every pixel has alpha 0 or 128..254 (water shows caustics through)
//   opaque       every pixel has alpha 255
//   nonblack     no pixel is pure black (black is the mask colour there)
//   fulldiamond  every frame covers the whole 32 x 16 tile diamond at its bottom
//   file         not an image: the file must only exist and be non-empty
// Every image is also checked for visible magenta (255, 0, 255), the mask colour.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ManifestEntry {
    std::string path;
    int frameWidth = -1;   // -1: the image's width
    int frameHeight = -1;  // -1: the image's height
    int frames = -1;       // -1: any count
    std::vector<std::string> checks;
    int line = 0;

    bool Has(const std::string& check) const
    {
        for (const auto& c : checks)
            if (c == check) return true;
        return false;
    }
};

// Reads the manifest; lines starting with "#" and empty lines are skipped.
// A malformed line is reported in error (and the list is still returned).
inline std::vector<ManifestEntry> LoadManifest(const std::string& file, std::string* error)
{
    std::vector<ManifestEntry> out;
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return out;
    }
    std::string text;
    int lineNo = 0;
    auto number = [](const std::string& s) { return s == "*" ? -1 : std::stoi(s); };
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream ls(text);
        ManifestEntry e;
        std::string w, h, n;
        if (!(ls >> e.path) || e.path[0] == '#') continue;
        if (!(ls >> w >> h >> n)) {
            if (error) *error += "line " + std::to_string(lineNo) + ": too few fields\n";
            continue;
        }
        try {
            e.frameWidth = number(w);
            e.frameHeight = number(h);
            e.frames = number(n);
        } catch (...) {
            if (error) *error += "line " + std::to_string(lineNo) + ": bad number\n";
            continue;
        }
        std::string c;
        while (ls >> c) e.checks.push_back(c);
        e.line = lineNo;
        out.push_back(e);
    }
    return out;
}
