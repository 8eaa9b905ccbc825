/*
 * Passes each ad request and its callback to the current ManagerAds, or to the AdGate base version
 * while no manager exists.
 */
#include "app/scene/manager_ads_gate.h"

#include "ads/manager_ads.h"

void ManagerAdsGate::ShowInterstitial(const std::function<void()>& closed) {
    if (ManagerAds::Ins) {
        ManagerAds::Ins->ShowInterstitial(closed);
    } else {
        AdGate::ShowInterstitial(closed);
    }
}

void ManagerAdsGate::ShowRewardedVideo(const std::function<void(bool)>& ended) {
    if (ManagerAds::Ins) {
        ManagerAds::Ins->ShowRewardedVideo(ended);
    } else {
        AdGate::ShowRewardedVideo(ended);
    }
}
