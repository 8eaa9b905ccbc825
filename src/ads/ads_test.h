#pragma once
// The ad test screen's two components: buttons that drive the ads manager, and markers that show
// how each show ended. They act on ManagerAds::Ins, the manager that came with the first scene.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"

// One operation per button of the screen.
class AdsTest : public engine::Component {
public:
    void ShowFull();
    // Writes "reward" to the log when the reward was earned.
    void ShowReward();
    void ShowBanner();
    void HideBanner();
};

class TestAds : public engine::Component {
public:
    engine::Button* btnShowBanner = nullptr;
    engine::Button* btnHideBanner = nullptr;
    engine::Button* btnShowFull = nullptr;
    engine::Button* btnShowVideo = nullptr;
    // 0: the video ended with the reward; 1: without it.
    std::vector<engine::SceneObject*> completeVideo;
    engine::SceneObject* completeFull = nullptr;

    TestAds();
    void OnStart() override;
    void OnDestroyed() override;

    void CompleteFull();
    void CompleteVideo(bool complete);

private:
    // The manager outlives this screen and may answer after it has gone.
    std::shared_ptr<bool> alive;
};
