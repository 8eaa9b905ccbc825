#pragma once
// The colours every screen shares: the painted art, the widgets and the simulated ad panels
// all draw text and highlights in these.

#include "engine/math.h"

namespace engine::palette {
inline constexpr Color kInk{240, 244, 255, 255};
inline constexpr Color kMuted{150, 162, 196, 255};
inline constexpr Color kAccent{255, 196, 64, 255};
}  // namespace engine::palette
