/*
 * Builds the pieces that menus share. Menu puts a card on a dimmed full-screen object and returns
 * the card, and MenuOf leads back from the card to that object. NumberColumns adds two empty texts
 * to a card for the caller to fill.
 */
#include "ui/screen_kit.h"

namespace screen_kit {

using art::palette::kAccent;
using art::palette::kInk;
using art::palette::kMuted;

engine::SceneObject* ScreenKit::Menu(const std::string& name, engine::SceneObject* parent,
                                     const std::string& title, engine::Vec2 card) {
    engine::SceneObject* menu = Panel(name, parent, {0, 0}, kCanvas, "dim", {0, 0, 0, 170});
    // A button that does nothing: the menu takes every touch, so nothing under it is pressed.
    menu->AddComponent<engine::Button>()->size = kCanvas;
    // Edge to edge, on a screen of any shape.
    AnchorOf(menu)->fillView = true;
    engine::SceneObject* face = Panel(name + "-card", menu, {0, 20}, card, "panel");
    Label(name + "-title", face, title, {0, card.y / 2 - 60}, {card.x - 40, 70}, 44, kAccent, true);
    return face;
}

// Looks before adding, so repeated calls adjust the same anchor.
engine::Anchor* ScreenKit::AnchorOf(engine::SceneObject* o) {
    auto* anchor = o->GetComponent<engine::Anchor>();
    return anchor ? anchor : o->AddComponent<engine::Anchor>();
}

// Takes the immediate parent, so it holds only for the card itself, not for something placed on
// it.
engine::SceneObject* ScreenKit::MenuOf(engine::SceneObject* card) {
    return &card->GetTransform().Parent()->Object();
}

std::pair<engine::Text*, engine::Text*> ScreenKit::NumberColumns(const std::string& name,
                                                                 engine::SceneObject* card,
                                                                 float y) {
    // Labels span x from -190 to 50 and values from 50 to 170, so the columns meet without
    // overlapping. Equal height and text size keep their lines level.
    engine::Text* labels = Label(name + "-labels", card, "", {-70, y}, {240, 220}, 24, kMuted);
    labels->align = engine::TextAlign::Left;
    engine::Text* values = Label(name + "-values", card, "", {110, y}, {120, 220}, 24, kInk, true);
    values->align = engine::TextAlign::Right;
    return {labels, values};
}

}  // namespace screen_kit
