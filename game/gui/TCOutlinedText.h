#pragma once

#include <memory>
#include <string>

#include "platform/Font.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TContent.h"

// A text drawn four times in an outline colour around its position (right,
// below, left, above) and then itself on top. The string, font and
// whole-pixel choice live in the inner Text; `formation` is Text's own
// formation object, so the text's colour and alpha are set through either.
class TCOutlinedText : public TCText {
public:
    std::shared_ptr<TCText> Text;  // the plain text drawn for outline and text
    float radius = 0;
    TCFormationPtr outlineFormation;

    // The text class's maker, taken over: gives an outlined text.
    static std::shared_ptr<TCText> Create(const std::string& text, platform::ImageFontPtr font,
                                          int useInt = -1);
    static std::shared_ptr<TCOutlinedText> CreateOutlinedText(const std::string& text,
                                                              platform::ImageFontPtr font,
                                                              int useInt = -1);
    int Draw(float x, float y) override;
    int setOutlineRadius(float r)
    {
        radius = r;
        return 0;
    }
    // A copy carries its own inner text and outline, so a flying copy of a
    // face that holds one still shows it.
    TContentPtr _Copy() const override;
};

using TCOutlinedTextPtr = std::shared_ptr<TCOutlinedText>;
