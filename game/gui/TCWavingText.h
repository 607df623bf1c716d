#pragma once

#include <memory>
#include <string>

#include "platform/Font.h"
#include "touchkit/TContent.h"

// A text whose characters bob on a travelling cosine wave, measured from its
// creation. It draws in the drawing layer's current font (it sets none).
class TCWavingText : public TCText {
public:
    int startMS = 0;
    // Amplitude in pixels, wave lengths across the text's width, and degrees
    // of phase per millisecond.
    float maxYDif = 0;
    float periode = 0;
    float speed = 0;

    // The text class's maker, taken over: gives a waving text.
    static std::shared_ptr<TCText> Create(const std::string& text, platform::ImageFontPtr font,
                                          int useInt = -1);
    static std::shared_ptr<TCWavingText> CreateWavingText(const std::string& text,
                                                          platform::ImageFontPtr font,
                                                          int useInt = -1);
    // Character by character (code points). Under a rotation the whole offset
    // of a character, along the text and across it, turns with the layer.
    int _Draw(float x, float y) override;
    TContentPtr _Copy() const override;
};

using TCWavingTextPtr = std::shared_ptr<TCWavingText>;
