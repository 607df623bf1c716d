#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Pixmap.h"

namespace platform {

enum ImageFlags : int {
    FILTEREDIMAGE = 1,   // smooth scaling
    MIPMAPPEDIMAGE = 2,  // accepted, treated as filtered
    MASKEDIMAGE = 4,     // pixels of the mask colour become transparent
    DYNAMICIMAGE = 8,    // pixels change often (locked and written each frame)
};

// The process-wide mask colour (default black) and default image flags
// (default MASKEDIMAGE | FILTEREDIMAGE). Loading with flags -1 uses the default.
void SetMaskColor(int r, int g, int b);
void GetMaskColor(int& r, int& g, int& b);
void AutoImageFlags(int flags);
int GetAutoImageFlags();

// An image: one CPU pixel buffer per frame plus a texture made lazily when
// first drawn, so images load before the display opens and survive it.
class Image : public Object {
public:
    // A whole image file (PNG, JPEG, BMP, TGA by content); none on failure.
    static std::shared_ptr<Image> Load(const std::string& path, int flags = -1);
    // An animation strip cut row by row into cells; none when the file is
    // missing or undecodable, a cell size is <= 0, or there are too few cells.
    static std::shared_ptr<Image> LoadAnim(const std::string& path, int cellWidth, int cellHeight,
                                           int first, int count, int flags = -1);
    // The program's own images (a plugin's images are reported by its
    // loader): as Load and LoadAnim, and a file that is missing or cannot be
    // used is named on standard error with the reason. The caller goes on
    // without the image.
    static std::shared_ptr<Image> LoadOwn(const std::string& path, int flags = -1);
    static std::shared_ptr<Image> LoadOwnAnim(const std::string& path, int cellWidth,
                                              int cellHeight, int first, int count, int flags = -1);
    // Why a file gave no image: "is missing", what stands there instead of
    // a file ("is a named pipe, not a regular file", "is a folder, not a
    // regular file"), "cannot be read: ...", "cannot be decoded", or, for a
    // file that decodes, the reason given.
    static std::string WhyUnusable(const std::string& path, const std::string& otherwise);
    // The same for LoadAnim, whose file that decodes is too small for the frames.
    static std::string WhyAnimUnusable(const std::string& path, int cellWidth, int cellHeight,
                                       int frames);
    static std::shared_ptr<Image> FromPixmap(const PixmapPtr& pixmap, int flags = -1);
    // Empty frames: every pixel transparent black.
    static std::shared_ptr<Image> Create(int width, int height, int frames = 1, int flags = -1);
    // An image that shares one frame of another (a change to either shows in both).
    static std::shared_ptr<Image> FromFrame(const std::shared_ptr<Image>& image, int frame);
    // A new one-frame image with the pixels of a frame of another, masked as
    // FromPixmap masks them; a change to either never shows in the other. Until
    // one of them is locked they keep one buffer: many copies of one face cost
    // no memory until one is changed.
    static std::shared_ptr<Image> CopyOfFrame(const std::shared_ptr<Image>& image, int frame,
                                              int flags = -1);
    // A texture tiled over the view is drawn once per copy: an image smaller
    // than minSize either way comes back as its first frame repeated side by
    // side until it is at least that large (the same pixels on screen, far
    // fewer draws); a large enough image comes back as it is.
    static std::shared_ptr<Image> RepeatedToAtLeast(const std::shared_ptr<Image>& image,
                                                    int minSize);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Frames() const { return static_cast<int>(frames_.size()); }
    int Flags() const { return flags_; }

    void SetHandle(float x, float y)
    {
        handleX_ = x;
        handleY_ = y;
    }
    void MidHandle() { SetHandle(width_ * 0.5f, height_ * 0.5f); }
    float HandleX() const { return handleX_; }
    float HandleY() const { return handleY_; }

    // The frame's pixels for reading and writing; Unlock makes the change show
    // from the next draw on. Out-of-range frames give none.
    PixmapPtr Lock(int frame = 0);
    void Unlock(int frame = 0);
    // The frame's pixels for reading.
    PixmapPtr FramePixmap(int frame) const;

    // Internal state of one frame: the pixels and the drawing back end's texture.
    struct Frame {
        PixmapPtr pixmap;
        std::shared_ptr<void>
            texture;  // owned by the back end; refreshed from the pixels when dirty
        bool dirty = true;
        // The software back end draws the pixels themselves rather than a
        // texture made of them; it sets drawn when it did, and Lock then keeps
        // a copy of what was drawn in shown, drawn instead until Unlock.
        bool drawn = false;
        PixmapPtr shown;
        // Between Lock and Unlock.
        bool locked = false;
        // The pixels are kept with copies (CopyOfFrame) of or from this frame:
        // Lock gives it a buffer of its own first while others still hold them.
        bool sharedPixels = false;
    };
    const std::shared_ptr<Frame>& FrameAt(int frame) const
    {
        return frames_[static_cast<size_t>(frame)];
    }

private:
    Image() = default;
    int width_ = 0;
    int height_ = 0;
    int flags_ = 0;
    float handleX_ = 0;
    float handleY_ = 0;
    std::vector<std::shared_ptr<Frame>> frames_;
};

using ImagePtr = std::shared_ptr<Image>;

// The size below which a texture tiled over the view is repeated first.
constexpr int kTiledTextureMinSize = 64;

}  // namespace platform
