#pragma once
// A small line at the top of the screen that tells the player what the settings store cannot do:
// "Progress is not being saved: <reason>" while it lasts, once after a damaged store was set
// aside, where its file was kept, once when the store was taken away in play and saved anew,
// once when a game's replay could not be read and was kept aside, and the same for the storage
// a browser keeps the store in, with the browser's word about it (saves it cleared, how to keep
// them). Each notice is also logged when it appears, so a headless run says it too.

#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace screen_kit {
class ScreenKit;
}

class StoreNotice : public engine::Component {
public:
    // How long the set-aside notice stays, in real seconds from the start (and the saved-again
    // one from when the store was made anew).
    static constexpr double kSetAsideSeconds = 12;

    engine::SceneObject* panel = nullptr;  // shown only while there is something to say
    engine::Text* text = nullptr;

    void OnStart() override;
    void OnFrame() override;

    const std::string& Shown() const { return shown; }

private:
    void Show(std::string message, bool warn = true);

    // What the store said last time: compared each frame without building a text.
    std::string reason;
    bool setAsideShowing = false;
    // The store's count of files made anew in play, and when it last rose.
    int rebuildsSeen = 0;
    double rebuiltAt = 0;
    bool rebuiltShowing = false;
    bool replaySetAsideShowing = false;
    // The host's storage, as its generation last said; the word shows from `wordSince`.
    int hostGeneration = 0;
    std::string hostProblem;
    std::string hostWord;
    double wordSince = 0;
    bool wordShowing = false;
    std::string shown;
};

// Built last, so that it is drawn over every screen.
StoreNotice* BuildStoreNotice(screen_kit::ScreenKit& kit, engine::SceneObject* canvas);
