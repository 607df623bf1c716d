#pragma once

#include <cmath>
#include <limits>

// Truncates toward zero as the game's decimal-to-integer conversions do.
// Values beyond the int range give its nearest end and NaN gives 0, so no
// number read from a file or grown over a long game makes the conversion
// undefined.
inline int TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
