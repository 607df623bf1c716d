#pragma once

#include <memory>
#include <string>

#include "platform/Object.h"

namespace platform {

// A TrueType font rasterised at one pixel size (FreeType) into a glyph atlas,
// covering at least Latin-1.
class ImageFont : public Object {
public:
    // None when the file is missing or not a font.
    static std::shared_ptr<ImageFont> Load(const std::string& path, int size, bool smooth = true);
    // The built-in font drawing uses when no font is selected; always exists.
    static std::shared_ptr<ImageFont> BuiltIn();

    int Size() const;
    // Line height in pixels (the height of the empty text).
    int Height() const;
    // Width of UTF-8 text in pixels.
    int TextWidth(const std::string& text) const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }
    ~ImageFont() override;

private:
    explicit ImageFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

using ImageFontPtr = std::shared_ptr<ImageFont>;

}  // namespace platform
