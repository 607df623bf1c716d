#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/Graphics.h"
#include "platform/Image.h"

using namespace platform;

namespace {

// Class-level image state, as the game's layers keep it: made before the
// drawing layer's own statics (this file links first) and so released after
// them at exit.
ImagePtr heldUntilExit;
ImagePtr& HeldUntilExit()
{
    return heldUntilExit;
}

void DrawScaledAndExit()
{
    if (!OpenGraphics(64, 64)) std::exit(3);
    auto pixmap = Pixmap::Create(8, 8);
    pixmap->Fill(0xFF204080u);
    HeldUntilExit() = Image::FromPixmap(pixmap, FILTEREDIMAGE);
    SetScale(3, 3);
    DrawImage(*HeldUntilExit(), 5, 5);
    Flip(0);
    std::exit(0);
}

}  // namespace

TEST(ExitOrder, ImagesWithScaledCopiesMayOutliveTheDrawingLayersStatics)
{
    EXPECT_EXIT(DrawScaledAndExit(), ::testing::ExitedWithCode(0), "");
}
