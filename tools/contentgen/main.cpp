// contentgen: draws the content pack of the game.
//
//   contentgen DATA_FOLDER [PART...]
//       writes every image and the map below DATA_FOLDER (the program
//       folder's "data"); with PART names only those parts (terrain, map,
//       streets, cars, buildings, construction, effects, gui).
//   contentgen --scene DATA_FOLDER OUT X Y [SCALE]
//       draws the part of the map around tile (X, Y) with the content in
//       place, to look for seams and misplaced frames.
//   contentgen --smoke
//       prints the chimney tops of the buildings (smoke emitter positions).
//   contentgen --editor-icons OUT
//       writes the editor's icon strip (eight 24 x 24 icons in a row).
//   contentgen --sheet IMAGE FRAME_W FRAME_H OUT [SCALE]
//       writes a contact sheet of a strip for looking at it: the frames in a
//       grid on a checkerboard, enlarged SCALE times (default 4).
//
// The output depends on nothing but this program: every random choice comes
// from fixed seeds, so two runs write the same bytes.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "tools/contentgen/Content.h"

namespace cg {
int Preview(const std::string& data, const std::string& out, int cx, int cy, int scale);
std::string SmokeTable();
}  // namespace cg

namespace {

int Sheet(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: contentgen --sheet IMAGE FRAME_W FRAME_H OUT [SCALE]\n");
        return 2;
    }
    auto img = platform::Pixmap::Load(argv[2]);
    if (!img) {
        std::fprintf(stderr, "contentgen: cannot load %s\n", argv[2]);
        return 1;
    }
    int fw = std::atoi(argv[3]), fh = std::atoi(argv[4]);
    int scale = argc > 6 ? std::atoi(argv[6]) : 4;
    if (fw <= 0) fw = img->Width();
    if (fh <= 0) fh = img->Height();
    int frames = img->Width() / fw;
    int cols = std::min(frames, std::max(1, 512 / (fw * scale + 4)));
    if (cols < 1) cols = 1;
    int rows = (frames + cols - 1) / cols;
    int cw = fw * scale + 4, ch = fh * scale + 4;
    platform::Pixmap out(cols * cw, rows * ch);
    out.Fill(platform::MakeARGB(255, 60, 60, 70));
    for (int f = 0; f < frames; ++f) {
        int ox = (f % cols) * cw + 2, oy = (f / cols) * ch + 2;
        for (int y = 0; y < fh * scale; ++y)
            for (int x = 0; x < fw * scale; ++x) {
                bool light = ((x / 8) + (y / 8)) % 2 == 0;
                cg::Col bg = light ? cg::rgb(96, 64, 96) : cg::rgb(70, 46, 70);
                cg::Put(out, ox + x, oy + y, bg);
                uint32_t p = img->ReadPixel(f * fw + x / scale, y / scale);
                if (platform::AlphaOf(p)) cg::Blend(out, ox + x, oy + y, cg::FromARGB(p));
            }
    }
    cg::SavePNG(out, argv[5]);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--sheet") return Sheet(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "--editor-icons") {
        cg::MakeEditorIcons(argv[2]);
        return 0;
    }
    if (argc >= 4 && std::string(argv[1]) == "--montage") {
        // Several images side by side, bottoms aligned, for looking at them.
        std::vector<platform::PixmapPtr> imgs;
        int w = 4, h = 0;
        for (int i = 3; i < argc; ++i) {
            auto p = platform::Pixmap::Load(argv[i]);
            if (!p) continue;
            imgs.push_back(p);
            w += p->Width() + 4;
            h = std::max(h, p->Height());
        }
        const int scale = 2;
        platform::Pixmap out(w * scale, (h + 8) * scale);
        out.Fill(platform::MakeARGB(255, 96, 140, 70));
        int x = 4;
        for (auto& p : imgs) {
            for (int j = 0; j < p->Height() * scale; ++j)
                for (int i = 0; i < p->Width() * scale; ++i) {
                    uint32_t c = p->ReadPixel(i / scale, j / scale);
                    if (platform::AlphaOf(c))
                        cg::Blend(out, x * scale + i, (h + 4 - p->Height()) * scale + j,
                                  cg::FromARGB(c));
                }
            x += p->Width() + 4;
        }
        cg::SavePNG(out, argv[2]);
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--smoke") {
        // The chimney tops, for writing the smoke emitters into the plugin files.
        std::fputs(cg::SmokeTable().c_str(), stdout);
        return 0;
    }
    if (argc >= 6 && std::string(argv[1]) == "--scene")
        return cg::Preview(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                           argc > 6 ? std::atoi(argv[6]) : 1);
    if (argc < 2) {
        std::fprintf(stderr, "usage: contentgen DATA_FOLDER [PART...]\n");
        return 2;
    }
    const std::string data = argv[1];
    // Order matters only for the stamp, which is written last.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> parts = {
        {"terrain", cg::MakeTerrain},     {"map", cg::MakeMap},
        {"streets", cg::MakeStreets},     {"cars", cg::MakeCars},
        {"buildings", cg::MakeBuildings}, {"construction", cg::MakeConstruction},
        {"effects", cg::MakeEffects},     {"gui", cg::MakeGui},
    };
    std::map<std::string, bool> wanted;
    for (int i = 2; i < argc; ++i) wanted[argv[i]] = true;
    for (const auto& [name, make] : parts) {
        if (!wanted.empty() && !wanted.count(name)) continue;
        make(data);
    }
    if (wanted.empty()) cg::WriteText(data + "/.contentgen.stamp", "content pack complete\n");
    return 0;
}
