/*
 * Makes a waving text from a plain text, which is only measured for width, height and formation.
 * The string and the creation time are kept on the object. _Draw walks the string one code point
 * at a time. For each character it works out a phase from the elapsed time and its position along
 * the text, then a vertical cosine offset. The offset is scaled and rotated with the drawing state
 * before the character is drawn. Each character advances by its width in the current font.
 */
#include "game/gui/TCWavingText.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

using namespace platform;

std::shared_ptr<TCText> TCWavingText::Create(const std::string& text, ImageFontPtr font, int useInt)
{
    return CreateWavingText(text, std::move(font), useInt);
}

std::shared_ptr<TCWavingText> TCWavingText::CreateWavingText(const std::string& text,
                                                             ImageFontPtr font, int useInt)
{
    // Failing to make the plain text makes the whole creation fail.
    const std::shared_ptr<TCText> plain = TCText::Create(text, std::move(font), useInt);
    if (!plain) return nullptr;
    auto waving = std::make_shared<TCWavingText>();
    waving->Width = plain->Width;
    waving->Height = plain->Height;
    waving->formation = plain->formation;
    waving->str = text;
    waving->startMS = Millisecs();
    waving->maxYDif = 1.0f;
    waving->periode = 1.0f;
    waving->speed = 0.5f;
    waving->useInt = useInt;
    return waving;
}

int TCWavingText::_Draw(float x, float y)
{
    const double r = GetRotation() * M_PI / 180.0;
    float sx = 1;
    float sy = 1;
    GetScale(sx, sy);
    const int now = Millisecs();
    // useInt 1 forces whole pixels, and -1 follows the drawing state. Any other value keeps
    // fractional positions.
    const bool whole = useInt == 1 || (useInt == -1 && State().textUseIntPosition != 0);
    const double cr = std::cos(r);
    const double sr = std::sin(r);
    double s = 0;
    for (char32_t code : DecodeUtf8(str)) {
        const std::string ch = CodePointToUtf8(code);
        // A text without width has nowhere to spread the wave.
        const double along = Width != 0 ? periode * 360.0 * s / Width : 0.0;
        const double phase = MillisecsDiff(now, startMS) * static_cast<double>(speed) + along;
        const double d = std::cos(phase * M_PI / 180.0) * maxYDif;
        const double ox = sx * s;
        const double oy = sy * d;
        // The offset (ox, oy) is turned by the layer rotation, so the wave stays across the
        // rotated text.
        double px = x + ox * cr - oy * sr;
        double py = y + ox * sr + oy * cr;
        if (whole) {
            // trunc cuts towards zero, so negative positions move right or down rather than left
            // or up.
            px = std::trunc(px);
            py = std::trunc(py);
        }
        DrawText(ch, static_cast<float>(px), static_cast<float>(py));
        // s advances by the unscaled width, because the scale is applied to s when the offset is
        // formed.
        s += TextWidth(ch);
    }
    return 0;
}

TContentPtr TCWavingText::_Copy() const
{
    // This is a member-wise copy; keeping startMS makes the copy wave in step with the original.
    return std::make_shared<TCWavingText>(*this);
}
