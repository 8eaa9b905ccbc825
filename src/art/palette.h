#pragma once
// The colours every screen shares: the painted art, the widgets and the simulated ad panels
// all draw text and highlights in these.

#include "engine/math.h"

namespace art::palette {
inline constexpr engine::Color kInk{240, 244, 255, 255};
inline constexpr engine::Color kMuted{150, 162, 196, 255};
inline constexpr engine::Color kAccent{255, 196, 64, 255};
}  // namespace art::palette
