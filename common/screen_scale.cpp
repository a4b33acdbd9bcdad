#include "common/screen_scale.h"

#include <cmath>
#include <limits>

double MmCount = InitialMmCount;
qint32 PixelCount = InitialPixelCount;

qint64 RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Explicit rather than std::nearbyint, so a changed floating-point rounding mode cannot
    // change where items land.
    const double floor = std::floor(value);
    const double fraction = value - floor; // exact for every double that has a fraction
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded = floor + 1.0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

qint64 MmToPixels(double mm)
{
    const double ratio = double(PixelCount) / MmCount;
    return RoundHalfEven(mm * ratio);
}

double PixelsToMm(double pixels)
{
    return pixels / PixelCount * MmCount;
}
