/*
 * Shows a text to the player through channels tried in turn, stopping at the first box that is
 * shown. The text goes to stderr before anything else, then to SDL's own box, and if that fails to
 * a small window built here. That window breaks the message into lines, turns them into textures
 * once, and then repaints and waits for an event until the player dismisses it. A window that
 * cannot be set up, by return value or by exception, ends in a second stderr line.
 */
#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <sstream>
#include <utility>
#include <vector>

#include "art/palette.h"
#include "platform/sdl/handles.h"
#include "platform/sdl/text.h"

namespace platform::sdl {
namespace {

constexpr int kWidth = 460;
constexpr int kMargin = 24;
constexpr int kFontSize = 17;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 36;
constexpr SDL_Color kPanel{28, 34, 58, 255};
constexpr SDL_Color kButton{60, 72, 118, 255};

// Words put on lines no wider than `width` pixels; a word wider than that has a line alone.
std::vector<std::string> BreakLines(TTF_Font* font, const std::string& message, int width) {
    std::vector<std::string> lines;
    // Extraction splits on any whitespace, so newlines and repeated spaces in the message become
    // ordinary word gaps. An empty message gives no lines at all.
    std::istringstream words(message);
    std::string line;
    for (std::string word; words >> word;) {
        std::string longer = line;
        if (!longer.empty()) longer += ' ';
        longer += word;
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(font, longer.c_str(), &w, &h);
        // The whole candidate line is measured, not word by word. Without the check for an empty
        // line, a first word wider than the limit would push a blank line ahead of itself.
        if (w > width && !line.empty()) {
            lines.push_back(line);
            line = word;
        } else {
            line = std::move(longer);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// `w` and `h` are written only once the text has been rendered; on a null return from that step
// they keep the caller's values.
TexturePtr TextTexture(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int& w,
                       int& h) {
    const engine::Color ink = art::palette::kInk;
    SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), {ink.r, ink.g, ink.b, ink.a}));
    if (!surface) return nullptr;
    w = surface->w;
    h = surface->h;
    return TexturePtr(SDL_CreateTextureFromSurface(renderer, surface.get()));
}

bool Inside(const SDL_Rect& r, int x, int y) {
    // The right and bottom edges lie outside: a button at x 340 and 96 wide takes x from 340 to
    // 435.
    const SDL_Point p{x, y};
    return SDL_PointInRect(&p, &r) == SDL_TRUE;
}

// The game's own message window; false where no window can be opened either.
bool ShowMessageWindow(const std::string& title, const std::string& message) {
    // Declared first so that it is destroyed last, after the fonts, textures, renderer and window
    // below.
    const SdlLibraries libraries(true);
    Fonts fonts;
    TTF_Font* font = fonts.Get(kFontSize, false);
    if (!font) return false;
    const std::vector<std::string> lines = BreakLines(font, message, kWidth - 2 * kMargin);
    const int lineHeight = TTF_FontLineSkip(font);
    // One margin above the text, one between text and button, one below the button. Three lines of
    // 20 pixels give 24 + 60 + 24 + 36 + 24 = 168.
    const int height =
        kMargin + static_cast<int>(lines.size()) * lineHeight + kMargin + kButtonHeight + kMargin;

    WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kWidth, height, 0));
    if (!window) return false;
    // Software: a message needs no GPU, and a driver that fails here fails the game too.
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) return false;
    // Mouse events then arrive in the same units as `button`, even if the output has another size.
    SDL_RenderSetLogicalSize(renderer.get(), kWidth, height);

    struct Line {
        TexturePtr texture;
        int w = 0;
        int h = 0;
    };
    std::vector<Line> pictures;
    for (const std::string& text : lines) {
        Line line;
        line.texture = TextTexture(renderer.get(), font, text, line.w, line.h);
        pictures.push_back(std::move(line));
    }
    Line ok;
    ok.texture = TextTexture(renderer.get(), fonts.Get(kFontSize, true), "OK", ok.w, ok.h);
    const SDL_Rect button{kWidth - kMargin - kButtonWidth, height - kMargin - kButtonHeight,
                          kButtonWidth, kButtonHeight};

    // Each pass paints before it waits, so whichever event wakes the loop, such as the window
    // being uncovered, also restores the picture. The wait blocks, so an idle box costs no
    // processor time.
    for (;;) {
        SDL_SetRenderDrawColor(renderer.get(), kPanel.r, kPanel.g, kPanel.b, kPanel.a);
        SDL_RenderClear(renderer.get());
        int y = kMargin;
        for (const Line& line : pictures) {
            const SDL_Rect at{kMargin, y, line.w, line.h};
            SDL_RenderCopy(renderer.get(), line.texture.get(), nullptr, &at);
            y += lineHeight;
        }
        SDL_SetRenderDrawColor(renderer.get(), kButton.r, kButton.g, kButton.b, kButton.a);
        SDL_RenderFillRect(renderer.get(), &button);
        const SDL_Rect label{button.x + (button.w - ok.w) / 2, button.y + (button.h - ok.h) / 2,
                             ok.w, ok.h};
        SDL_RenderCopy(renderer.get(), ok.texture.get(), nullptr, &label);
        SDL_RenderPresent(renderer.get());

        SDL_Event e;
        // A failed wait counts as seen; looping on would spin without ever receiving an answer.
        if (!SDL_WaitEvent(&e)) return true;
        if (e.type == SDL_QUIT) return true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
        if (e.type == SDL_KEYDOWN) {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE ||
                key == SDLK_SPACE) {
                return true;
            }
        }
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT &&
            Inside(button, e.button.x, e.button.y)) {
            return true;
        }
        if (e.type == SDL_FINGERUP) {
            // Finger positions are fractions of the window, so they are scaled first: 0.75 across
            // is x = 345, inside the button's columns.
            const int fx = static_cast<int>(e.tfinger.x * static_cast<float>(kWidth));
            const int fy = static_cast<int>(e.tfinger.y * static_cast<float>(height));
            if (Inside(button, fx, fy)) return true;
        }
    }
}

}  // namespace

void TellPlayer(const std::string& title, const std::string& message) {
    std::fputs(fmt::format("{}: {}\n", title, message).c_str(), stderr);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                 nullptr) == 0) {
        return;
    }
    // SDL's box on Linux needs core fonts on X, or a dialog program on Wayland; without them it
    // fails at once, and a game started from a desktop icon has no terminal to read stderr in.
    const std::string noBox = SdlErrorText();
    try {
        if (ShowMessageWindow(title, message)) return;
    } catch (const std::exception&) {
    }
    std::fputs(
        fmt::format("{}: no message box could be shown ({}); the message is above\n", title, noBox)
            .c_str(),
        stderr);
}

}  // namespace platform::sdl
