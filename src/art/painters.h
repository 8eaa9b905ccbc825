#pragma once
// The game's pictures, painted by the program on the CPU: no image files, and no platform.
//
// Implements: every sprite name the scene uses (the eight cell colours, each with its own
// pattern, the backdrop, the board's well, menus, buttons, the level list, the control and
// switch icons, the mission icons), painted at the exact pixel size they are shown at; the
// program's icon.
// Leaves out: animation (pictures are still; the scene moves and tints them), and textures
// (a backend uploads what is painted here).

#include <optional>
#include <string_view>

#include "art/paint.h"

namespace art {

// Paints one named picture at a pixel size; nullopt for a name with no painter. `unit` is the
// pixel scale (output pixels per canvas pixel) for details of fixed thickness.
std::optional<Paint> PaintArt(std::string_view name, int width, int height, float unit);
bool IsFillArt(std::string_view name);
// The program's own icon: a few patterned cells stacked in a dark rounded square.
Paint PaintAppIcon(int size);
// The same cells for a home screen that cuts the icon to a shape of its own: the background
// fills the whole square and the cells keep inside the circle every such shape leaves whole
// (four fifths of the side across).
Paint PaintMaskableIcon(int size);

}  // namespace art
