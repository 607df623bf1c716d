// The editor's icon strip "icons.png": eight 24 x 24 icons in one row, flat
// shapes with a dark rim like the game's own interface icons: new, open, save,
// save as, close, close all, help, plugin.
#include <cmath>
#include <functional>

#include "tools/contentgen/Content.h"

namespace cg {
namespace {

const int SS = 4;
const int kSize = 24;
const Col kInk = rgb(52, 60, 72);
const Col kPaper = rgb(248, 249, 251);
const Col kFold = rgb(206, 212, 222);
const Col kRed = rgb(204, 54, 48);

// A sheet of paper with a folded corner, its rim in ink.
void Sheet(Pixmap& p, double x, double y, double w, double h)
{
    const double f = w * 0.32;
    FillPoly(p, {{x, y}, {x + w - f, y}, {x + w, y + f}, {x + w, y + h}, {x, y + h}}, kInk, SS);
    FillPoly(p,
             {{x + 1.2, y + 1.2},
              {x + w - f - 0.4, y + 1.2},
              {x + w - 1.2, y + f + 0.4},
              {x + w - 1.2, y + h - 1.2},
              {x + 1.2, y + h - 1.2}},
             kPaper, SS);
    FillPoly(p, {{x + w - f, y + 1}, {x + w - f, y + f}, {x + w - 1, y + f}}, kFold, SS);
    for (int k = 0; k < 3; ++k)
        FillRect(p, x + 3, y + f + 2.5 + k * 3.2, w - 7, 1.1, rgb(170, 180, 196), SS);
}

void Floppy(Pixmap& p, double x, double y, double s)
{
    RoundRect(p, x, y, s, s, 2, kInk, SS);
    RoundRect(p, x + 1.2, y + 1.2, s - 2.4, s - 2.4, 1.5, rgb(60, 104, 184), SS);
    FillRect(p, x + s * 0.25, y + 1.2, s * 0.5, s * 0.34, rgb(214, 222, 234), SS);
    FillRect(p, x + s * 0.55, y + 2.4, s * 0.1, s * 0.2, kInk, SS);
    FillRect(p, x + s * 0.2, y + s * 0.56, s * 0.6, s * 0.44 - 1.2, kPaper, SS);
}

void Cross(Pixmap& p, double cx, double cy, double r)
{
    FillCircle(p, cx, cy, r + 1, kInk, SS);
    FillCircle(p, cx, cy, r, kRed, SS);
    const double a = r * 0.5;
    Line(p, cx - a, cy - a, cx + a, cy + a, 1.8, kPaper, SS, true);
    Line(p, cx - a, cy + a, cx + a, cy - a, 1.8, kPaper, SS, true);
}

// A page as a rounded card.
void Card(Pixmap& p, double x, double y, double w, double h, const Col& face)
{
    RoundRect(p, x, y, w, h, 3, kInk, SS);
    RoundRect(p, x + 1.2, y + 1.2, w - 2.4, h - 2.4, 2, face, SS);
}

// Makes the pixels whose centres lie in the circle transparent again.
void Cut(Pixmap& p, double cx, double cy, double r)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Put(p, x, y, rgb(0, 0, 0, 0));
}

using Fn = std::function<void(Pixmap&)>;

const Fn kIcons[8] = {
    // New: a blank sheet with a green plus.
    [](Pixmap& p) {
        Sheet(p, 3, 1, 15, 20);
        FillCircle(p, 17.5, 17.5, 5.8, kInk, SS);
        FillCircle(p, 17.5, 17.5, 4.8, rgb(74, 170, 84), SS);
        FillRect(p, 15, 16.9, 5, 1.3, kPaper, SS);
        FillRect(p, 16.85, 15, 1.3, 5, kPaper, SS);
    },
    // Open: an opened folder.
    [](Pixmap& p) {
        FillPoly(p, {{1, 5}, {9, 5}, {11, 7}, {21, 7}, {21, 20}, {1, 20}}, kInk, SS);
        FillPoly(p, {{2.2, 6.2}, {8.5, 6.2}, {10.5, 8.2}, {19.8, 8.2}, {19.8, 18.8}, {2.2, 18.8}},
                 rgb(214, 162, 52), SS);
        FillPoly(p, {{1.5, 20}, {6, 10}, {23.5, 10}, {20, 20}}, kInk, SS);
        FillPoly(p, {{3.2, 18.8}, {6.9, 11.2}, {21.8, 11.2}, {19.1, 18.8}}, rgb(242, 200, 92), SS);
    },
    // Save: a floppy disk.
    [](Pixmap& p) { Floppy(p, 3, 3, 18); },
    // Save as: the floppy with a pencil over its corner.
    [](Pixmap& p) {
        Floppy(p, 1, 1, 16);
        Line(p, 11, 22, 22, 11, 4.6, kInk, SS, true);
        Line(p, 11.8, 21.2, 21.2, 11.8, 2.6, rgb(240, 190, 70), SS, true);
        FillPoly(p, {{9.5, 23.5}, {10.4, 19.6}, {13.4, 22.6}}, kInk, SS);
    },
    // Close: one tab with a red cross.
    [](Pixmap& p) {
        Card(p, 2, 3, 16, 18, kPaper);
        Cross(p, 17, 16, 5);
    },
    // Close all: two tabs behind each other with a red cross.
    [](Pixmap& p) {
        Card(p, 7, 1, 15, 16, kFold);
        Card(p, 1, 5, 15, 17, kPaper);
        Cross(p, 17, 17, 5);
    },
    // Help: a question mark on a blue disc.
    [](Pixmap& p) {
        FillCircle(p, 12, 12, 11, kInk, SS);
        FillCircle(p, 12, 12, 9.8, rgb(54, 116, 200), SS);
        FillSector(p, 12, 9, 2.6, 5.0, 180, 395, kPaper, SS);
        Line(p, 14.7, 11.2, 12.6, 13.4, 2.4, kPaper, SS, false);
        FillRect(p, 11.3, 13.2, 2.4, 2.2, kPaper, SS);
        FillCircle(p, 12.5, 18, 1.5, kPaper, SS);
    },
    // Plugin: a puzzle piece.
    [](Pixmap& p) {
        auto piece = [&](double grow, const Col& c) {
            FillRect(p, 3 - grow, 6 - grow, 15 + 2 * grow, 15 + 2 * grow, c, SS);
            FillCircle(p, 10.5, 5, 3.2 + grow, c, SS);
            FillCircle(p, 19, 13.5, 3.2 + grow, c, SS);
        };
        piece(1.1, kInk);
        piece(0, rgb(96, 176, 88));
        // The socket a neighbour's knob fits into.
        Cut(p, 2.5, 13.5, 4.2);
        FillRing(p, 2.5, 13.5, 3.1, 4.3, kInk, SS);
        Cut(p, 2.5, 13.5, 3.1);
    },
};

}  // namespace

void MakeEditorIcons(const std::string& path)
{
    auto strip = Pixmap::Create(kSize * 8, kSize);
    strip->Fill(0);
    for (int i = 0; i < 8; ++i) {
        auto icon = Pixmap::Create(kSize, kSize);
        icon->Fill(0);
        kIcons[i](*icon);
        Paste(*strip, *icon, i * kSize, 0);
    }
    SavePNG(*strip, path);
}

}  // namespace cg
