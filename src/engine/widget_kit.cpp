/*
 * Builds scene objects and widgets in layers: Panel and Label start from Object, MakeButton puts a
 * Button on a Panel, and HeldButton adjusts what MakeButton returns. The runtime creates the
 * objects, and callers get plain pointers on which to set further fields. Caption and SceneCanvas
 * go the other way, finding what was built by its place in the object tree.
 */
#include "engine/widget_kit.h"

namespace widget_kit {

engine::SceneObject* WidgetKit::Object(const std::string& name, engine::SceneObject* parent,
                                       engine::Vec2 position) {
    engine::SceneObject* o = rt.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    o->GetTransform().SetLocalPosition({position.x, position.y, 0});
    return o;
}

engine::SceneObject* WidgetKit::Panel(const std::string& name, engine::SceneObject* parent,
                                      engine::Vec2 position, engine::Vec2 size,
                                      const std::string& sprite, engine::Color color) {
    engine::SceneObject* o = Object(name, parent, position);
    auto* image = o->AddComponent<engine::Image>();
    image->size = size;
    // With an empty name the sprite stays unset, so its IsSet() is false and the panel has only
    // its size and colour.
    if (!sprite.empty()) image->sprite = {sprite, size};
    image->color = color;
    return o;
}

engine::Text* WidgetKit::Label(const std::string& name, engine::SceneObject* parent,
                               const std::string& text, engine::Vec2 position, engine::Vec2 size,
                               int fontSize) {
    return Label(name, parent, text, position, size, fontSize, ink);
}

engine::Text* WidgetKit::Label(const std::string& name, engine::SceneObject* parent,
                               const std::string& text, engine::Vec2 position, engine::Vec2 size,
                               int fontSize, engine::Color color, bool bold) {
    auto* t = Object(name, parent, position)->AddComponent<engine::Text>();
    t->SetText(text);
    t->size = size;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    return t;
}

engine::Button* WidgetKit::MakeButton(const std::string& name, engine::SceneObject* parent,
                                      engine::Vec2 position, engine::Vec2 size,
                                      const std::string& face, const std::string& caption,
                                      std::function<void()> onClick) {
    engine::SceneObject* o = Panel(name, parent, position, size, face);
    auto* b = o->AddComponent<engine::Button>();
    // The image and the button share one object but each has its own size; Panel set only the
    // image's, and the button's would stay {0, 0}.
    b->size = size;
    b->onClick = std::move(onClick);
    b->focusable = true;
    // A 200 x 80 face gets a 180 x 80 caption box at font size 30; a height of exactly 70 still
    // gets 24.
    if (!caption.empty()) {
        // Inside the face's rim: a caption too long for it is set smaller, never edge to edge.
        Label(name + "-caption", o, caption, {0, 0}, {size.x - 20, size.y}, size.y > 70 ? 30 : 24,
              ink, true);
    }
    return b;
}

engine::Text* WidgetKit::Caption(const engine::Button& button) {
    // Only child 0 is looked at: MakeButton adds the caption before handing the button out, so
    // children appended later come after it.
    const engine::Transform& face = button.Object().GetTransform();
    return face.ChildCount() > 0 ? face.GetChild(0)->Object().GetComponent<engine::Text>()
                                 : nullptr;
}

engine::SceneObject* WidgetKit::SceneCanvas() const {
    for (engine::SceneObject* root : rt.Roots()) {
        // A canvas already marked for destruction is passed over, so a new layer is not hung on
        // one about to go.
        if (!root->IsDestroyPending() && root->GetComponent<engine::Canvas>()) return root;
    }
    return nullptr;
}

engine::Button* WidgetKit::HeldButton(const std::string& name, engine::SceneObject* parent,
                                      engine::Vec2 position, engine::Vec2 size,
                                      const std::string& face, std::function<void()> onPress,
                                      std::function<void()> onRelease) {
    // The null onClick is harmless, as Button::Click tests it before calling.
    engine::Button* b = MakeButton(name, parent, position, size, face, "", nullptr);
    // Held controls are the game's own keys, never a place for the focus.
    b->focusable = false;
    b->onPress = std::move(onPress);
    b->onRelease = std::move(onRelease);
    return b;
}

}  // namespace widget_kit
