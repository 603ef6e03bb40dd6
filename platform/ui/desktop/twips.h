#pragma once

namespace qorv::platform::ui::desktop {

// Forms are laid out in twips; the desktop draws 15 of them to a pixel (96 dots per inch).
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace qorv::platform::ui::desktop
