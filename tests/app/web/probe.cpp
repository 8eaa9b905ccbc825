// What the browser tests may read off the page: where a control is on screen, the game's state
// as --state-out writes it, the heap, the frames presented. Read only: the tests play by touch,
// never through these.

#include <emscripten.h>
#include <fmt/format.h>
#include <malloc.h>

#include <charconv>
#include <string>
#include <string_view>

#include "app/runs/state_out.h"
#include "app/web/observer.h"
#include "engine/runtime.h"
#include "engine/scene_view.h"
#include "engine/widgets.h"
#include "platform/sdl/window.h"
#include "ui/control_names.h"
#include "ui/level_list/level_change.h"

namespace {

engine::Runtime* g_runtime = nullptr;
platform::sdl::SdlWindow* g_window = nullptr;
std::string g_answer;

// `level N`: the level list's cell of level N when the player can see it.
engine::Button* LevelCell(const engine::SceneView& view, int level) {
    for (const engine::ViewItem& item : view.Items()) {
        if (item.kind != engine::ViewItem::Kind::Hit || !item.button) continue;
        auto* change = item.button->Object().GetComponent<LevelChange>();
        if (change && change->level == level) return item.button;
    }
    return nullptr;
}

// A rectangle of logical pixels in the page's CSS pixels, as JSON.
std::string WindowRect(const engine::Rect& r) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(g_window->Renderer(), r.x, r.y, &x0, &y0);
    SDL_RenderLogicalToWindow(g_window->Renderer(), r.x + r.w, r.y + r.h, &x1, &y1);
    return fmt::format(R"({{"x":{},"y":{},"w":{},"h":{}}})", x0, y0, x1 - x0, y1 - y0);
}

void Attach(engine::Runtime* runtime, platform::sdl::SdlWindow* window) {
    g_runtime = runtime;
    g_window = window;
}

// Linked into a page, the read-outs follow its game from the start.
const bool g_observing = (web_page::SetObserver(Attach), true);

}  // namespace

extern "C" {

// The control's rectangle in the page's CSS pixels as JSON, or "null" when the player cannot
// reach it now; "board" is the board's own.
EMSCRIPTEN_KEEPALIVE const char* stackfall_probe_where(const char* control) {
    g_answer = "null";
    if (!g_runtime || !g_window || !control) return g_answer.c_str();
    engine::SceneView view;
    view.Build(*g_runtime, false);
    const std::string_view name(control);
    engine::Button* button = nullptr;
    if (name.starts_with("level ")) {
        int level = 0;
        const auto digits = name.substr(6);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), level).ec == std::errc())
            button = LevelCell(view, level);
    } else {
        button = view.Reachable(name);
    }
    // The board takes gestures rather than taps.
    if (!button && name == "board") {
        const engine::Rect r = view.TouchAreaRect(controls::kBoardTouch);
        if (r.w > 0 && r.h > 0) g_answer = WindowRect(r);
        return g_answer.c_str();
    }
    if (!button) return g_answer.c_str();
    for (const engine::ViewItem& item : view.Items()) {
        if (item.button != button || item.kind != engine::ViewItem::Kind::Hit) continue;
        // Only the part a finger can reach: a list cell may be half scrolled away.
        const engine::Rect r =
            item.clip >= 0 ? item.rect.Intersect(view.Clips()[static_cast<size_t>(item.clip)])
                           : item.rect;
        if (r.w <= 0 || r.h <= 0) break;
        g_answer = WindowRect(r);
        break;
    }
    return g_answer.c_str();
}

// Bytes of the heap in use: unchanged over idle frames when they allocate nothing they keep.
EMSCRIPTEN_KEEPALIVE double stackfall_probe_heap() {
    return static_cast<double>(mallinfo().uordblks);
}

// Frames the window presented: a picture that did not change is not presented again.
EMSCRIPTEN_KEEPALIVE double stackfall_probe_presented() {
    return g_window ? static_cast<double>(g_window->Presented()) : 0.0;
}

// The words of the named label as JSON while the player can see it, or "null".
EMSCRIPTEN_KEEPALIVE const char* stackfall_probe_text(const char* name) {
    g_answer = "null";
    if (!g_runtime || !name) return g_answer.c_str();
    const engine::SceneObject* object = g_runtime->Find(name);
    const engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
    if (text && object->ActiveInHierarchy()) g_answer = engine::DumpJson(text->GetText());
    return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* stackfall_probe_state() {
    g_answer = g_runtime ? engine::DumpJson(GameStateSnapshot(*g_runtime)) : "null";
    return g_answer.c_str();
}
}
