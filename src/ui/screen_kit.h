#pragma once
// What every screen builds with besides the widgets: the menu card over a dimmed screen, and
// the two columns of a game's numbers that the end panels share.

#include <string>
#include <utility>

#include "art/canvas_size.h"
#include "art/palette.h"
#include "engine/widget_kit.h"

namespace screen_kit {

inline constexpr engine::Vec2 kCanvas{art::kCanvasWidth, art::kCanvasHeight};

class ScreenKit : public widget_kit::WidgetKit {
public:
    explicit ScreenKit(engine::Runtime& runtime) : WidgetKit(runtime, art::palette::kInk) {}

    engine::Runtime& Rt() const { return rt; }

    // A dimmed screen that takes every touch, with a titled card in its middle; returns the
    // card. The card's parent is the menu to show and hide.
    engine::SceneObject* Menu(const std::string& name, engine::SceneObject* parent,
                              const std::string& title, engine::Vec2 card = {420, 560});
    // The menu a card from Menu stands on.
    static engine::SceneObject* MenuOf(engine::SceneObject* card);
    // The object's anchor to the view's edges, added on first use.
    static engine::Anchor* AnchorOf(engine::SceneObject* o);
    // The numbers of a game in two columns, centred on `y` of the card: labels, values.
    std::pair<engine::Text*, engine::Text*> NumberColumns(const std::string& name,
                                                          engine::SceneObject* card, float y);
};

}  // namespace screen_kit
