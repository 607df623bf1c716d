#pragma once

#include <memory>
#include <string>

#include "platform/Font.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TContent.h"

// A text content in a font (none: the built-in font) and one of the hub's
// text colours (none: white). Its handle is left at its corner.
inline std::shared_ptr<TCText> ToolText(const std::string& text, const platform::ImageFontPtr& font,
                                        const std::shared_ptr<TCRGBA>& colour)
{
    std::shared_ptr<TCText> content = TCText::Create(text, font);
    if (content && colour) {
        content->formation->SetColor(colour->getRed(), colour->getGreen(), colour->getBlue());
        content->formation->SetAlpha(colour->GetAlpha());
    }
    return content;
}
