/*
 * Builds an outlined text by wrapping a plain text made from the same string and font. Width,
 * height and formation are taken from the inner text, and the outline gets its own formation. Each
 * Draw swaps the inner text's formation for the outline formation. It draws four offset passes,
 * then puts the text's own formation back for the last pass on top.
 */
#include "game/gui/TCOutlinedText.h"

#include <cmath>

std::shared_ptr<TCText> TCOutlinedText::Create(const std::string& text, platform::ImageFontPtr font,
                                               int useInt)
{
    return CreateOutlinedText(text, std::move(font), useInt);
}

std::shared_ptr<TCOutlinedText> TCOutlinedText::CreateOutlinedText(const std::string& text,
                                                                   platform::ImageFontPtr font,
                                                                   int useInt)
{
    auto outlined = std::make_shared<TCOutlinedText>();
    outlined->Text = TCText::Create(text, std::move(font), useInt);
    // Creation fails whenever the inner text cannot be made.
    if (!outlined->Text) return nullptr;
    outlined->Width = outlined->Text->Width;
    outlined->Height = outlined->Text->Height;
    // The text's colour and alpha are set through either object.
    outlined->formation = outlined->Text->formation;
    outlined->outlineFormation = TCFormation::Create(255, 255, 255, 1.0f, 1.0f, 1.0f, 0);
    outlined->radius = 1.0f;
    return outlined;
}

int TCOutlinedText::Draw(float x, float y)
{
    // The handles are copied on every draw, so alignment set on the outer object also moves the
    // inner text.
    Text->handle_x = handle_x;
    Text->handle_y = handle_y;
    TCFormationPtr own = formation;
    Text->formation = outlineFormation;
    static const int angles[4] = {0, 90, 180, 270};
    for (int angle : angles) {
        // With radius 2 the offsets are (2,0), (0,2), (-2,0) and (0,-2). Rounding turns a cosine
        // of 90 degrees, which is about 6e-17, into exactly 0.
        double rad = angle * M_PI / 180.0;
        // Exact quarter turns, so the offsets are whole pixels.
        float ox = static_cast<float>(std::round(std::cos(rad) * 1e6) / 1e6) * radius;
        float oy = static_cast<float>(std::round(std::sin(rad) * 1e6) / 1e6) * radius;
        Text->Draw(x + ox, y + oy);
    }
    // The restore is needed; without it the text itself, and every later frame, would draw in the
    // outline colour.
    Text->formation = own;
    Text->Draw(x, y);
    return 0;
}

TContentPtr TCOutlinedText::_Copy() const
{
    auto copy = std::make_shared<TCOutlinedText>();
    // The inner text is copied through its own copy method when present, else the copy holds none.
    copy->Text = Text ? std::static_pointer_cast<TCText>(Text->Copy()) : nullptr;
    copy->radius = radius;
    copy->outlineFormation = outlineFormation ? outlineFormation->Copy() : nullptr;
    return copy;
}
