#pragma once

#include "platform/Graphics.h"
#include "platform/Image.h"

// Whether an image that may have failed to load has the frame.
inline bool HasFrame(const platform::ImagePtr& image, int frame)
{
    return image && frame >= 0 && frame < image->Frames();
}

// Draws one frame of an image that may have failed to load: a missing image
// or a frame it does not have draws nothing.
inline void DrawFrameIfLoaded(const platform::ImagePtr& image, float x, float y, int frame)
{
    if (HasFrame(image, frame)) platform::DrawImage(*image, x, y, frame);
}
