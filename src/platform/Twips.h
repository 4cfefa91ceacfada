#pragma once

namespace platform {

// The original's unit of length on screen and paper: 1440 twips to the inch, so one pixel of a
// 96-dpi screen is 15 twips.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr double kTwipsPerInch = 1440.0;

} // namespace platform
