#pragma once
// A runtime with an open settings store, a scripted ad SDK and a recording analytics SDK, and a
// manager made the way the scene makes it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/analytics_sdk.h"
#include "ads/manager_ads.h"
#include "ads/scripted_ad_sdk.h"
#include "support/runtime_fixture.h"

namespace ads_testing {

class RecordingAnalytics final : public ads::AnalyticsSdk {
public:
    struct Event {
        std::string name;
        std::vector<ads::AnalyticsParameter> parameters;
    };
    void LogEvent(const std::string& name,
                  const std::vector<ads::AnalyticsParameter>& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<Event> events;
};

// Names each case of a table after its `name`.
struct ByName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& each) const {
        return each.param.name;
    }
};

class ManagerAdsTest : public testing_support::RuntimeTest {
protected:
    ManagerAdsTest() { OpenSettings(); }

    // A manager with the scene's values, before its first frame.
    ManagerAds* Make(const std::function<void(ManagerAds&)>& configure = {}) {
        auto* manager = Create("ManagerAds")->AddComponent<ManagerAds>();
        manager->sdk = &sdk;
        manager->analytics = &analytics;
        manager->ID_FULL = "full-unit";
        manager->ID_REWARD = "reward-unit";
        manager->ID_BANNER = "banner-unit";
        manager->ID_MORE = "dev-42";
        manager->testFullId = "test-full-unit";
        manager->testRewardId = "test-reward-unit";
        manager->testBannerId = "test-banner-unit";
        manager->storeHost = "store.test";
        if (configure) configure(*manager);
        return manager;
    }

    // ... and through its start-up.
    ManagerAds* Start(const std::function<void(ManagerAds&)>& configure = {}) {
        ManagerAds* manager = Make(configure);
        Frames(1);
        return manager;
    }

    // Records each answer of a rewarded video with the frame it came in.
    std::function<void(bool)> RewardAnswers() {
        return [this](bool value) { answers.emplace_back(value, Rt().FrameIndex()); };
    }

    ads::ScriptedAdSdk sdk;
    RecordingAnalytics analytics;
    std::vector<std::pair<bool, uint64_t>> answers;
};

}  // namespace ads_testing
