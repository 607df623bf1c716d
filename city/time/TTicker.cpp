/*
 * Counts ticks from the milliseconds elapsed since startms. Total divides the elapsed time by a
 * tick length of 1000 / FPS, so 50 ms at FPS 60 is 3.0 ticks. Get and GetF consume ticks by
 * raising lasttick to the new total. Since Total always measures from the start, any fraction that
 * Get leaves is counted again later.
 */
#include "city/time/TTicker.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/Truncate.h"

std::shared_ptr<TTicker> TTicker::Create(float fps)
{
    auto ticker = std::make_shared<TTicker>();
    ticker->FPS = fps;
    ticker->Reset();
    return ticker;
}

float TTicker::Total() const
{
    int elapsed = platform::MillisecsDiff(platform::Millisecs(), startms);
    return static_cast<float>(elapsed) / (1000.0f / FPS);
}

int TTicker::Get()
{
    float t = std::trunc(Total());
    // The negated comparison also returns 0 when t is NaN.
    if (!(t > lasttick)) return 0;
    int ticks = TruncateToInt(t - lasttick);
    lasttick = t;
    lastms = platform::Millisecs();
    return ticks;
}

float TTicker::GetF(int peek)
{
    float total = Total();
    if (!(total > lasttick)) return 0.0f;
    if (peek) return total;
    float ticks = total - lasttick;
    lasttick = total;
    lastms = platform::Millisecs();
    return ticks;
}

int TTicker::Reset()
{
    startms = platform::Millisecs();
    lasttick = 0;
    return 0;
}
