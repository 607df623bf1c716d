/*
 * Builds Image objects from files, sprite sheets, pixmaps and other images, and manages each
 * frame's pixels through Lock and Unlock. A flags argument of -1 is resolved against process-wide
 * load defaults, and when MASKEDIMAGE is set, pixels of the mask colour are cleared to transparent
 * black once, at creation. Frames are held by shared pointer: FromFrame shares a whole Frame,
 * while CopyOfFrame shares only the pixel buffer and marks both frames sharedPixels. Lock then
 * gives a frame its own buffer before it can be written. Lock also keeps a snapshot in shown of
 * pixels the software back end has already drawn, and Unlock drops it and marks the frame dirty.
 */
#include "platform/Image.h"

#include <algorithm>
#include <string>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PlatformState.h"

namespace platform {
namespace {

// How images are loaded when the caller names nothing: the mask colour and
// the flags.
struct LoadDefaults {
    int maskR = 0, maskG = 0, maskB = 0;
    // Resolved in place of a flags argument of -1.
    int autoFlags = MASKEDIMAGE | FILTEREDIMAGE;

    bool operator==(const LoadDefaults&) const = default;
};

LoadDefaults& Defaults()
{
    static LoadDefaults defaults;
    return defaults;
}

int ResolveFlags(int flags)
{
    // Only -1 selects the default; any other value, negative or not, is used as given. Example:
    // after AutoImageFlags(MASKEDIMAGE), Load(path) resolves to 4.
    return flags == -1 ? Defaults().autoFlags : flags;
}

// The mask colour as a pixel's colour bits; a pixel of that colour is masked
// whatever its alpha.
uint32_t MaskKey()
{
    // Alpha is 0 so the key holds colour bits only; HasMaskColour strips a pixel's alpha before
    // comparing. Mask colour (255, 0, 255) gives key 0x00FF00FF, which pixel 0x80FF00FF matches.
    return MakeARGB(0, Defaults().maskR, Defaults().maskG, Defaults().maskB);
}

bool HasMaskColour(uint32_t pixel, uint32_t key)
{
    return (pixel & 0x00FFFFFFu) == key;
}

// Pixels of the mask colour become fully transparent black, so that
// filtering blends nothing of the mask colour into their neighbours.
void ApplyMask(Pixmap& pixmap)
{
    const uint32_t key = MaskKey();
    uint32_t* p = pixmap.Data();
    // Multiplied as size_t so a large width times height cannot overflow int.
    const size_t n = static_cast<size_t>(pixmap.Width()) * static_cast<size_t>(pixmap.Height());
    for (size_t i = 0; i < n; ++i)
        if (HasMaskColour(p[i], key)) p[i] = 0;
}

// Whether ApplyMask would change a pixel: one of the mask colour that is not
// transparent black already.
bool MaskChanges(const Pixmap& pixmap)
{
    const uint32_t key = MaskKey();
    const uint32_t* p = pixmap.Data();
    const size_t n = static_cast<size_t>(pixmap.Width()) * static_cast<size_t>(pixmap.Height());
    // Zero is skipped because it is already what ApplyMask writes: with a black mask, opaque black
    // 0xFF000000 counts, but transparent black does not.
    return std::any_of(p, p + n, [key](uint32_t v) { return v != 0 && HasMaskColour(v, key); });
}

}  // namespace

void SetMaskColor(int r, int g, int b)
{
    // Masked to 0..255, so 256 becomes 0 and -1 becomes 255.
    Defaults().maskR = r & 255;
    Defaults().maskG = g & 255;
    Defaults().maskB = b & 255;
}

void GetMaskColor(int& r, int& g, int& b)
{
    r = Defaults().maskR;
    g = Defaults().maskG;
    b = Defaults().maskB;
}

void AutoImageFlags(int flags)
{
    Defaults().autoFlags = flags;
}
int GetAutoImageFlags()
{
    return Defaults().autoFlags;
}

std::shared_ptr<Image> Image::Load(const std::string& path, int flags)
{
    PixmapPtr pixmap = Pixmap::Load(path);
    if (!pixmap) return nullptr;
    flags = ResolveFlags(flags);
    std::shared_ptr<Image> image(new Image());
    image->width_ = pixmap->Width();
    image->height_ = pixmap->Height();
    image->flags_ = flags;
    // Masks the decoded buffer in place; it is held only here.
    if (flags & MASKEDIMAGE) ApplyMask(*pixmap);
    auto frame = std::make_shared<Frame>();
    frame->pixmap = std::move(pixmap);
    image->frames_.push_back(std::move(frame));
    return image;
}

std::shared_ptr<Image> Image::LoadAnim(const std::string& path, int cellWidth, int cellHeight,
                                       int first, int count, int flags)
{
    if (cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) return nullptr;
    PixmapPtr sheet = Pixmap::Load(path);
    if (!sheet) return nullptr;
    // Integer division drops partial cells: a 100 x 40 sheet with 32 x 32 cells has 3 columns and
    // 1 row, so first 1 and count 2 fits, but count 3 does not.
    int columns = sheet->Width() / cellWidth;
    int rows = sheet->Height() / cellHeight;
    // Summed in 64 bits so that a huge first plus count cannot wrap around.
    if (static_cast<int64_t>(first) + count > static_cast<int64_t>(columns) * rows) return nullptr;
    flags = ResolveFlags(flags);
    // The whole sheet is masked once, before it is cut, so every cell reads masked pixels.
    if (flags & MASKEDIMAGE) ApplyMask(*sheet);
    std::shared_ptr<Image> image(new Image());
    image->width_ = cellWidth;
    image->height_ = cellHeight;
    image->flags_ = flags;
    for (int i = 0; i < count; ++i) {
        int cell = first + i;
        auto frame = std::make_shared<Frame>();
        // Cells are numbered row by row: with 3 columns, cell 4 is column 1, row 1, at (32, 32)
        // for 32-pixel cells.
        frame->pixmap = sheet->Window((cell % columns) * cellWidth, (cell / columns) * cellHeight,
                                      cellWidth, cellHeight);
        image->frames_.push_back(std::move(frame));
    }
    return image;
}

std::string Image::WhyUnusable(const std::string& path, const std::string& otherwise)
{
    // Checked from the cheapest test to a full decode, so the first reason that applies is the one
    // reported.
    if (!Exists(path)) return "is missing";
    // A pipe, a device or a folder is named for what it is, not as missing
    // or undecodable: "it is a named pipe, not a regular file".
    if (std::string unreadable = WhatStandsThere(path); !unreadable.empty()) return unreadable;
    // A file that decodes here still failed as a whole image or sheet, so the caller's reason is
    // given.
    if (!Pixmap::Load(path)) return "cannot be decoded";
    return otherwise;
}

std::string Image::WhyAnimUnusable(const std::string& path, int cellWidth, int cellHeight,
                                   int frames)
{
    return WhyUnusable(path, "holds fewer than " + std::to_string(frames) + " frames of " +
                                 std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
                                 " pixels");
}

namespace {

void ReportUnusable(const std::string& path, const std::string& why)
{
    LogWarning("Image " + path + " " + why + "; the game goes on without it");
}

}  // namespace

std::shared_ptr<Image> Image::LoadOwn(const std::string& path, int flags)
{
    auto image = Load(path, flags);
    if (!image) ReportUnusable(path, WhyUnusable(path, "cannot be used"));
    return image;
}

std::shared_ptr<Image> Image::LoadOwnAnim(const std::string& path, int cellWidth, int cellHeight,
                                          int first, int count, int flags)
{
    auto image = LoadAnim(path, cellWidth, cellHeight, first, count, flags);
    // first + count is the number of cells the sheet must hold from its start.
    if (!image) ReportUnusable(path, WhyAnimUnusable(path, cellWidth, cellHeight, first + count));
    return image;
}

std::shared_ptr<Image> Image::FromPixmap(const PixmapPtr& pixmap, int flags)
{
    if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0) return nullptr;
    flags = ResolveFlags(flags);
    std::shared_ptr<Image> image(new Image());
    image->width_ = pixmap->Width();
    image->height_ = pixmap->Height();
    image->flags_ = flags;
    auto frame = std::make_shared<Frame>();
    // Copied so that masking never alters the caller's pixmap.
    frame->pixmap = pixmap->Copy();
    if (flags & MASKEDIMAGE) ApplyMask(*frame->pixmap);
    image->frames_.push_back(std::move(frame));
    return image;
}

std::shared_ptr<Image> Image::Create(int width, int height, int frames, int flags)
{
    if (width <= 0 || height <= 0 || frames <= 0) return nullptr;
    // Refuse sizes no display could hold rather than allocate them.
    if (static_cast<int64_t>(width) * height * frames > (int64_t{1} << 28)) return nullptr;
    std::shared_ptr<Image> image(new Image());
    image->width_ = width;
    image->height_ = height;
    image->flags_ = ResolveFlags(flags);
    for (int i = 0; i < frames; ++i) {
        auto frame = std::make_shared<Frame>();
        frame->pixmap = std::make_shared<Pixmap>(width, height);
        image->frames_.push_back(std::move(frame));
    }
    return image;
}

std::shared_ptr<Image> Image::FromFrame(const std::shared_ptr<Image>& source, int frame)
{
    if (!source || frame < 0 || frame >= source->Frames()) return nullptr;
    std::shared_ptr<Image> image(new Image());
    image->width_ = source->width_;
    image->height_ = source->height_;
    image->flags_ = source->flags_;
    image->handleX_ = source->handleX_;
    image->handleY_ = source->handleY_;
    // The Frame object itself is shared, so its texture, lock state and pixels are common to both
    // images.
    image->frames_.push_back(source->frames_[static_cast<size_t>(frame)]);
    return image;
}

std::shared_ptr<Image> Image::CopyOfFrame(const std::shared_ptr<Image>& source, int frame,
                                          int flags)
{
    if (!source || frame < 0 || frame >= source->Frames()) return nullptr;
    Frame& from = *source->frames_[static_cast<size_t>(frame)];
    const PixmapPtr& pixels = from.pixmap;
    if (!pixels || pixels->Width() <= 0 || pixels->Height() <= 0) return nullptr;
    flags = ResolveFlags(flags);
    // Pixels being changed right now, or pixels the mask would change, are
    // copied at once.
    if (from.locked || ((flags & MASKEDIMAGE) && MaskChanges(*pixels)))
        return FromPixmap(pixels, flags);
    // Otherwise both frames point at one buffer and both are marked sharedPixels, so whichever is
    // locked first copies before writing.
    std::shared_ptr<Image> image(new Image());
    image->width_ = pixels->Width();
    image->height_ = pixels->Height();
    image->flags_ = flags;
    auto copy = std::make_shared<Frame>();
    copy->pixmap = pixels;
    copy->sharedPixels = true;
    from.sharedPixels = true;
    image->frames_.push_back(std::move(copy));
    return image;
}

std::shared_ptr<Image> Image::RepeatedToAtLeast(const std::shared_ptr<Image>& image, int minSize)
{
    // A null or frame-less image comes back unchanged; so does any image when minSize is 0 or
    // less.
    if (!image || image->Frames() == 0) return image;
    const int w = image->width_;
    const int h = image->height_;
    if (w >= minSize && h >= minSize) return image;
    // Rounded-up division: a 20 x 50 image with minSize 64 gives 4 across and 2 down, an 80 x 100
    // tile.
    const int across = (minSize + w - 1) / w;
    const int down = (minSize + h - 1) / h;
    const PixmapPtr source = image->FramePixmap(0);
    // Left unset because the loop below writes every row in full.
    auto tiled = Pixmap::CreateUnset(w * across, h * down);
    if (!source || !tiled) return image;
    for (int y = 0; y < tiled->Height(); ++y) {
        // Rows wrap with y % h and columns repeat per copy, so the source tiles in both
        // directions.
        const uint32_t* from = source->Row(y % h);
        uint32_t* to = tiled->Row(y);
        for (int i = 0; i < across; ++i)
            std::copy(from, from + w, to + static_cast<ptrdiff_t>(i) * w);
    }
    // The source pixels are masked already: the copy keeps them as they are.
    std::shared_ptr<Image> repeated(new Image());
    repeated->width_ = tiled->Width();
    repeated->height_ = tiled->Height();
    // The handle is kept in source pixels, not scaled to the larger size.
    repeated->flags_ = image->flags_;
    repeated->handleX_ = image->handleX_;
    repeated->handleY_ = image->handleY_;
    auto frame = std::make_shared<Frame>();
    frame->pixmap = std::move(tiled);
    repeated->frames_.push_back(std::move(frame));
    return repeated;
}

PixmapPtr Image::Lock(int frame)
{
    if (frame < 0 || frame >= Frames()) return nullptr;
    Frame& f = *frames_[static_cast<size_t>(frame)];
    // Set first, so a CopyOfFrame made during the lock copies the pixels at once instead of
    // sharing them.
    f.locked = true;
    if (f.sharedPixels && f.pixmap) {
        f.sharedPixels = false;
        // The others keep the pixels as they are; so does what was drawn.
        if (f.pixmap.use_count() > 1) {
            PixmapPtr own = f.pixmap->Copy();
            if (f.drawn) {
                f.shown = f.pixmap;
                f.drawn = false;
            }
            f.pixmap = std::move(own);
        }
    }
    // Changes show only after Unlock: what has been drawn stays drawable as it was.
    if (f.drawn && f.pixmap) {
        f.shown = f.pixmap->Copy();
        f.drawn = false;
    }
    return f.pixmap;
}

void Image::Unlock(int frame)
{
    if (frame < 0 || frame >= Frames()) return;
    Frame& f = *frames_[static_cast<size_t>(frame)];
    // Dirty makes the back end refresh its texture; dropping shown lets the software path draw the
    // changed pixels.
    f.dirty = true;
    f.locked = false;
    f.shown.reset();
}

PixmapPtr Image::FramePixmap(int frame) const
{
    // After a copy-on-write Lock this is the frame's new buffer, not the one other images still
    // share.
    if (frame < 0 || frame >= Frames()) return nullptr;
    return frames_[static_cast<size_t>(frame)]->pixmap;
}

namespace detail {

StatePiece ImageStatePiece()
{
    // Hands the load defaults to WholeState under this name, reached through Defaults.
    return WholeState("image loading defaults", Defaults);
}

}  // namespace detail

}  // namespace platform
