#pragma once
// The portrait canvas every screen is laid out on, in logical pixels. The window, the
// screenshots and the browser page scale it to fit; nothing else names these numbers.

namespace art {
inline constexpr int kCanvasWidth = 540;
inline constexpr int kCanvasHeight = 960;
}  // namespace art
