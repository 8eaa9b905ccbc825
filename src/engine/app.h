#pragma once
// What the game may ask of the host: identity, platform, links, and the Android bridge.

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas_size.h"

namespace engine {

// The bridge to the Android runtime's classes; absent (null) on the desktop.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // Hands `text` to the system share sheet as plain text with the given chooser title.
    virtual void ShareText(const std::string& text, const std::string& chooserTitle) = 0;
};

enum class Orientation { Portrait, Landscape };

struct Screen {
    int width = kCanvasWidth;
    int height = kCanvasHeight;
    Orientation orientation = Orientation::Portrait;
};

class App {
public:
    std::string identifier = "com.stackfall.game";
    std::string platform = "desktop";  // "android" where the bridge exists
    AndroidBridge* android = nullptr;
    Screen screen;

    // Links go to the backend (SDL_OpenURL in the window, a record in tests); never a shell.
    std::function<bool(const std::string&)> openUrl;
    // Text to the clipboard, for the desktop's share fallback.
    std::function<bool(const std::string&)> setClipboard;
    // Hands a small text file to the player (a replay): the desktop keeps it in a folder beside
    // the saves, the browser downloads it and offers the share sheet. Returns what to tell the
    // player, which says so when it failed.
    std::function<std::string(const std::string& name, const std::string& contents)> shareFile;

    bool OpenUrl(const std::string& url) const { return openUrl ? openUrl(url) : false; }
    bool IsAndroid() const { return platform == "android"; }
};

}  // namespace engine
