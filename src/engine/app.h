#pragma once
// What the game may ask of the host: identity, platform, links, and the Android bridge.

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The bridge to the Android runtime's classes; absent (null) on the desktop.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // Hands `text` to the system share sheet as plain text with the given chooser title.
    virtual void ShareText(const std::string& text, const std::string& chooserTitle) = 0;
};

enum class Orientation { Portrait, Landscape };

// What a notch, rounded corners or a home indicator take from each edge, in view pixels.
struct Insets {
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
};

struct Screen {
    // Logical pixels; the app sets them before the first frame.
    int width = 0;
    int height = 0;
    Orientation orientation = Orientation::Portrait;
    // What the window shows: the screen's shape, or on a window of another shape that shape at
    // the screen's scale, taller or wider, so the game fills it edge to edge. 0 until a window
    // fits it: the screen's own.
    int viewWidth = 0;
    int viewHeight = 0;
    Insets safe;

    // The view for a window of `w` x `h` (any unit): one side the screen's, the other longer.
    void FitView(int w, int h);
    int ViewWidth() const { return viewWidth > 0 ? viewWidth : width; }
    int ViewHeight() const { return viewHeight > 0 ? viewHeight : height; }
    // Wide enough for the controls to stand beside the canvas rather than under it.
    bool Landscape() const { return ViewWidth() * 4 >= ViewHeight() * 5; }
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
    // Hands the player a link to the game itself that carries `fragment` (a browser's page; the
    // desktop has none), with a line of `text` before it where there is one. Returns what to tell
    // the player, as shareFile does.
    std::function<std::string(const std::string& text, const std::string& fragment)> shareLink;

    // A host whose own storage lies under the settings store (a browser's): a number that
    // changes whenever what follows does, so a frame asks without copying; why what the store
    // commits does not last there, empty while it does; and a word for the player, said once.
    std::function<int()> storageGeneration;
    std::function<std::string()> storageProblem;
    std::function<std::string()> storageWord;

    // Asks the player for a file to read (a browser's file picker); false where the host has
    // none. The chosen file's text reaches `fileChosen` later, between frames.
    std::function<bool()> chooseFile;
    std::function<void(const std::string& text)> fileChosen;

    // A short vibration of `ms` milliseconds; null where the host cannot vibrate.
    std::function<void(int ms)> vibrate;
    // The host is played by touch first (a phone's or a tablet's coarse pointer).
    bool touchFirst = false;

    bool OpenUrl(const std::string& url) const { return openUrl ? openUrl(url) : false; }
    bool IsAndroid() const { return platform == "android"; }
};

}  // namespace engine
