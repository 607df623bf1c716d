/*
 * Holds the drop hook shared by all full-screen filters and the two fades built on it. The
 * application asks a filter through IsValid whether it stays, draws it, and calls onDelete just
 * before dropping it, which runs the game's callback. Both fades keep a start time, a length in
 * milliseconds and a colour. The fade in inherits creation and IsValid from the fade out and only
 * turns the cover factor around.
 */
#include "game/TRenderFilter.h"

#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "touchkit/TCFormation.h"

int TRenderFilter::onDelete()
{
    return callGameFunc();
}

int TRenderFilter::callGameFunc()
{
    // An empty callback is skipped, so a filter made without one can be dropped quietly.
    if (gameFunc) gameFunc();
    return 0;
}

int TRenderFilter::setGameFunc(platform::Callback<int()> func)
{
    gameFunc = func;
    return 0;
}

std::shared_ptr<TBlendOutFilter> TBlendOutFilter::Create(int start, int length,
                                                         std::shared_ptr<TCRGBA> colour)
{
    auto filter = std::make_shared<TBlendOutFilter>();
    if (!filter->generate(start, length, std::move(colour))) return nullptr;
    return filter;
}

int TBlendOutFilter::generate(int start, int length, std::shared_ptr<TCRGBA> colour)
{
    startms = start;
    Length = length;
    color = std::move(colour);
    return 1;
}

// With start 1000, length 500 and clock 1250, the share is 250 / 500 = 0.5.
float TBlendOutFilter::progress() const
{
    // A non-positive length is a caller's mistake; treat the fade as already over.
    if (Length <= 0) return 1.0f;
    return static_cast<float>(platform::MillisecsDiff(platform::Millisecs(), startms)) /
           static_cast<float>(Length);
}

void TBlendOutFilter::drawCover(float factor)
{
    if (!color) return;
    color->Use(1, 1);
    // The colour's own alpha, once Use has set it, is scaled by the factor, so the cover never
    // gets more opaque than the colour.
    platform::SetAlpha(platform::GetAlpha() * factor);
    // Rotation and scale are reset so the rectangle covers the display exactly, whatever earlier
    // drawing left set.
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::DrawRect(0, 0, static_cast<float>(platform::GraphicsWidth()),
                       static_cast<float>(platform::GraphicsHeight()));
}

int TBlendOutFilter::Draw()
{
    // A fade scheduled for later leaves the frame untouched until its start time comes.
    if (platform::MillisecsDiff(platform::Millisecs(), startms) < 0) return 0;
    drawCover(progress());
    return 0;
}

int TBlendOutFilter::IsValid()
{
    // A negative elapsed time counts as less than Length, so a fade that has not started yet stays
    // in the list.
    return platform::MillisecsDiff(platform::Millisecs(), startms) < Length ? 1 : 0;
}

std::shared_ptr<TBlendInFilter> TBlendInFilter::Create(int start, int length,
                                                       std::shared_ptr<TCRGBA> colour)
{
    auto filter = std::make_shared<TBlendInFilter>();
    if (!filter->generate(start, length, std::move(colour))) return nullptr;
    return filter;
}

int TBlendInFilter::Draw()
{
    // At share 0.2 the cover is drawn at 0.8 of the colour's alpha. There is no start-time check
    // here.
    drawCover(1.0f - progress());
    return 0;
}
