/*
 * Checks the store links and sharing of the ads manager without touching a real store, share sheet
 * or clipboard. The fixture replaces the app's URL opener with one that records, and the sharing
 * cases also plug in a recording Android bridge and clipboard. These hooks are set before Start()
 * creates the manager, which is then driven directly, and the recorded calls are compared whole,
 * so an extra or repeated call fails too.
 */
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
    // The opener captures this and appends to opened, so it must not be called once the fixture is
    // gone. It returns true, so the manager sees each link as opened.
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
        // One manager serves all the cases, so the record is emptied to compare each link with its
        // own call only.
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
    bool copies;  // the desktop's fallback: the same link to the clipboard
};

class Sharing : public StoreLinks, public testing::WithParamInterface<ShareCase> {};

TEST_P(Sharing, SharesTheAppPageAsPlainTextOnAndroidAndCopiesItOnTheDesktop) {
    const ShareCase& c = GetParam();
    FakeAndroid android;
    std::vector<std::string> copied;
    Rt().GetApp().platform = c.platform;
    Rt().GetApp().android = c.bridge ? &android : nullptr;
    Rt().GetApp().setClipboard = [&copied](const std::string& text) {
        copied.push_back(text);
        return true;
    };
    Start()->ShareApp();
    // The bridge and the clipboard hook refer to locals of this body, so both are detached before
    // those locals are destroyed.
    Rt().GetApp().android = nullptr;
    Rt().GetApp().setClipboard = nullptr;

    using Shared = std::vector<std::pair<std::string, std::string>>;
    // One share is expected with an empty chooser title, or none at all. A case with neither
    // shares nor copies, such as Android without a bridge, must do nothing and not fall back to
    // the clipboard.
    const Shared expected = c.shares ? Shared{{kAppPage, ""}} : Shared{};
    EXPECT_EQ(android.shared, expected);
    EXPECT_EQ(copied, c.copies ? std::vector<std::string>{kAppPage} : std::vector<std::string>{});
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Ads, Sharing,
                         testing::Values(ShareCase{"Android", "android", true, true, false},
                                         ShareCase{"Desktop", "desktop", true, false, true},
                                         ShareCase{"AndroidWithoutBridge", "android", false, false,
                                                   false}),
                         ads_testing::ByName());

}  // namespace
