/*
 * Creates trees with a fixed or random frame, draws them from TBuildingLayer's shared tree image,
 * and caches their minimap colour.
 */
#include "city/buildings/TTree.h"

#include "city/buildings/TBuildingLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"

std::shared_ptr<TTree> TTree::Create(int x, int y, int frame, TFastRandom& random)
{
    auto t = std::make_shared<TTree>();
    t->x = x;
    t->y = y;
    t->Frame = frame >= 0 ? frame : random.GetIntIn(0, 14);
    return t;
}

void TTree::Draw(float sx, float sy) const
{
    const platform::ImagePtr& image = TBuildingLayer::State().treeImage;
    // A missing image or a frame outside the image's frame count draws nothing.
    if (image && Frame >= 0 && Frame < image->Frames()) platform::DrawImage(*image, sx, sy, Frame);
}

int TTree::GetCol()
{
    // Zero marks "not computed yet"; both results are nonzero, so this runs once per tree.
    if (_col == 0) _col = Frame >= 0 && Frame <= 15 ? static_cast<int>(0xFF706F4Du) : 0xFF;
    return _col;
}
