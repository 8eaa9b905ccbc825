#pragma once
// A small line at the top of the screen that tells the player what the settings store cannot do:
// "Progress is not being saved: <reason>" while it lasts, once after a damaged store was set
// aside, where its file was kept, once when the store was taken away in play and saved anew,
// and once when a game's replay could not be read and was kept aside. Each notice is also
// logged when it appears, so a headless run says it too.

#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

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
    void Show(std::string message);

    // What the store said last time: compared each frame without building a text.
    std::string reason;
    bool setAsideShowing = false;
    // The store's count of files made anew in play, and when it last rose.
    int rebuildsSeen = 0;
    double rebuiltAt = 0;
    bool rebuiltShowing = false;
    bool replaySetAsideShowing = false;
    std::string shown;
};
