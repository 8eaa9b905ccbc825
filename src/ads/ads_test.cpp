/*
 * Turns button clicks into calls on ManagerAds::Ins, and the manager's answers into a log line or
 * a marker made active. The manager is looked up on each click rather than kept, so a click
 * without one does nothing. OnStart wires the buttons that are set, and OnDestroyed cuts off
 * answers still on their way.
 */
#include "ads/ads_test.h"

#include "ads/manager_ads.h"
#include "engine/log.h"
#include "engine/scene_object.h"

void AdsTest::ShowFull() {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowInterstitial(nullptr);
}

void AdsTest::ShowReward() {
    if (!ManagerAds::Ins) return;
    ManagerAds::Ins->ShowRewardedVideo([](bool earned) {
        if (earned) engine::Log::Info("reward");
    });
}

void AdsTest::ShowBanner() {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
}

void AdsTest::HideBanner() {
    if (ManagerAds::Ins) ManagerAds::Ins->HideBanner();
}

TestAds::TestAds() : alive(std::make_shared<bool>(true)) {}

void TestAds::OnStart() {
    // Callbacks hold the token weakly: a shared copy inside one would keep it from expiring.
    const std::weak_ptr<bool> token = alive;
    if (btnShowBanner) {
        btnShowBanner->onClick = [] {
            if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
        };
    }
    if (btnHideBanner) {
        btnHideBanner->onClick = [] {
            if (ManagerAds::Ins) ManagerAds::Ins->HideBanner();
        };
    }
    if (btnShowFull) {
        btnShowFull->onClick = [this, token] {
            if (!ManagerAds::Ins) return;
            ManagerAds::Ins->ShowInterstitial([this, token] {
                if (!token.expired()) CompleteFull();
            });
        };
    }
    if (btnShowVideo) {
        btnShowVideo->onClick = [this, token] {
            if (!ManagerAds::Ins) return;
            ManagerAds::Ins->ShowRewardedVideo([this, token](bool complete) {
                if (!token.expired()) CompleteVideo(complete);
            });
        };
    }
}

void TestAds::OnDestroyed() {
    alive.reset();
}

void TestAds::CompleteFull() {
    if (completeFull) completeFull->SetActive(true);
}

void TestAds::CompleteVideo(bool complete) {
    // A video without the reward needs a second entry: with one marker in the list, index 1 shows
    // nothing.
    const size_t index = complete ? 0 : 1;
    if (index < completeVideo.size() && completeVideo[index]) {
        completeVideo[index]->SetActive(true);
    }
}
