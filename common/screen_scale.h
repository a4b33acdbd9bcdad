#pragma once
// The millimetre/pixel scale of the layout designer's paper image, and the one rounding rule
// (halves to even) used wherever a millimetre length becomes whole pixels or millimetres.

#include <QtGlobal>

// PixelCount pixels show MmCount millimetres. The designer's display mode sets both; the
// initial 9999 marks a scale that has not been set yet.
extern double MmCount;
extern qint32 PixelCount;

inline constexpr double InitialMmCount = 2644.0;
inline constexpr qint32 InitialPixelCount = 9999;

// Nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4, -2.5 → -2). Not-a-number
// gives 0; values beyond the 64-bit range give its nearest end.
qint64 RoundHalfEven(double value);

// mm × (PixelCount ÷ MmCount), rounded halves to even.
qint64 MmToPixels(double mm);
// pixels ÷ PixelCount × MmCount.
double PixelsToMm(double pixels);
