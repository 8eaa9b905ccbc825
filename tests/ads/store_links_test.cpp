#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads_fixture.h"

namespace {

using ads_testing::ManagerAdsTest;

class FakeAndroid final : public engine::AndroidBridge {
public:
    void ShareText(const std::string& text, const std::string& chooserTitle) override {
        shared.emplace_back(text, chooserTitle);
    }
    std::vector<std::pair<std::string, std::string>> shared;
};

class StoreLinks : public ManagerAdsTest {
protected:
    StoreLinks() {
        Rt().GetApp().identifier = "com.example.stackfall";
        Rt().GetApp().openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    std::vector<std::string> opened;
};

const std::string kAppPage = "https://store.test/store/apps/details?id=com.example.stackfall";

TEST_F(StoreLinks, EachLinkOpensItsStorePage) {
    const std::vector<std::pair<void (ManagerAds::*)(), std::string>> cases{
        {&ManagerAds::RateApp, kAppPage},
        {&ManagerAds::NormalRate, kAppPage},
        {&ManagerAds::MoreGame, "https://store.test/store/apps/developer?id=dev-42"}};
    ManagerAds* manager = Start();
    for (const auto& [open, url] : cases) {
        opened.clear();
        (manager->*open)();
        EXPECT_EQ(opened, std::vector<std::string>{url});
    }
}

struct ShareCase {
    const char* name;
    const char* platform;
    bool bridge;
    bool shares;
};

class Sharing : public StoreLinks, public testing::WithParamInterface<ShareCase> {};

TEST_P(Sharing, SharesTheAppPageAsPlainTextOnlyOnAndroid) {
    const ShareCase& c = GetParam();
    FakeAndroid android;
    Rt().GetApp().platform = c.platform;
    Rt().GetApp().android = c.bridge ? &android : nullptr;
    Start()->ShareApp();
    Rt().GetApp().android = nullptr;

    using Shared = std::vector<std::pair<std::string, std::string>>;
    const Shared expected = c.shares ? Shared{{kAppPage, ""}} : Shared{};
    EXPECT_EQ(android.shared, expected);
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Ads, Sharing,
                         testing::Values(ShareCase{"Android", "android", true, true},
                                         ShareCase{"Desktop", "desktop", true, false},
                                         ShareCase{"AndroidWithoutBridge", "android", false,
                                                   false}),
                         ads_testing::ByName());

}  // namespace
