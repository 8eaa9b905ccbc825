#pragma once
// The few ways the scenes make their objects and widgets: the scene builders and the ad
// network's own panels all build with it, in the ink colour they give it.

#include <functional>
#include <string>

#include "engine/runtime.h"

namespace widget_kit {

class WidgetKit {
public:
    // `ink`: the colour of labels and captions that are given none.
    WidgetKit(engine::Runtime& runtime, engine::Color inkColour) : rt(runtime), ink(inkColour) {}

    engine::SceneObject* Object(const std::string& name, engine::SceneObject* parent,
                                engine::Vec2 position = {});
    // An image widget; with a sprite name, that picture fills it.
    engine::SceneObject* Panel(const std::string& name, engine::SceneObject* parent,
                               engine::Vec2 position, engine::Vec2 size,
                               const std::string& sprite = "",
                               engine::Color color = engine::kOpaqueWhite);
    engine::Text* Label(const std::string& name, engine::SceneObject* parent,
                        const std::string& text, engine::Vec2 position, engine::Vec2 size,
                        int fontSize);
    engine::Text* Label(const std::string& name, engine::SceneObject* parent,
                        const std::string& text, engine::Vec2 position, engine::Vec2 size,
                        int fontSize, engine::Color color, bool bold = false);
    // A button: its face, with a caption when one is given, named for the control it is; the
    // keyboard and controller focus reach it.
    engine::Button* MakeButton(const std::string& name, engine::SceneObject* parent,
                               engine::Vec2 position, engine::Vec2 size, const std::string& face,
                               const std::string& caption, std::function<void()> onClick);
    // The caption MakeButton gave the button; null when it was made without one.
    static engine::Text* Caption(const engine::Button& button);
    // The scene's canvas as a root object, for a layer added over a scene already built; null
    // before the scene has one.
    engine::SceneObject* SceneCanvas() const;
    // A held control: acts on press and on release.
    engine::Button* HeldButton(const std::string& name, engine::SceneObject* parent,
                               engine::Vec2 position, engine::Vec2 size, const std::string& face,
                               std::function<void()> onPress, std::function<void()> onRelease);

protected:
    engine::Runtime& rt;
    engine::Color ink;
};

}  // namespace widget_kit
