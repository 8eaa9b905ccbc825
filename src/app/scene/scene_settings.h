#pragma once
// The scene settings of assets/scene.json, each named by the field it sets.

#include <filesystem>
#include <string>

#include "art/canvas_size.h"
#include "engine/json.h"
#include "engine/math.h"

struct SceneSettings {
    std::string applicationIdentifier;
    int screenWidth = art::kCanvasWidth;
    int screenHeight = art::kCanvasHeight;
    float cameraOrthographicSize = 9.6f;
    engine::Vec2 backgroundSize{10.8f, 19.2f};

    float timeToMoveDownLow = 0.8f;
    float timeToMoveDownHigh = 0.05f;
    float timeToHorizontal = 0.12f;
    float timeToDestroyRow = 0.7f;
    engine::Vec2 firstPos{};
    float lengthOfBox = 0.7f;
    engine::Vec2 playFieldPosition{};

    engine::Vec2 firstNextPos{};
    engine::Vec2 nextPreviewPosition{};
    engine::Vec2 holdPreviewPosition{};
    float previewCellSize = 0.42f;

    // Stored Classic games live under these keys: never change it.
    std::string classicKeyPrefix;

    std::string ID_FULL;
    std::string ID_REWARD;
    std::string ID_BANNER;
    std::string ID_MORE;
    bool isUsingTestAds = true;
    std::string testBannerId;
    std::string testFullId;
    std::string testRewardId;
    int forChildren = -1;
    int underAgeOfConsent = -1;
    int maxAdContent = 0;
    int bannerType = 1;
    bool isStartBanner = true;
    bool isAutoShowBannerAfterCloseAds = false;
    float timeToAutoShow = 20;
    float timeToReshowFull = 30;
    int maxRetryCount = 10;
    std::string storeHost;

    float simulatedAdLoadDelay = 1.5f;
    float simulatedAdFillRate = 1;
    float simulatedAdFailureRate = 0;

    // Throws engine::JsonError (or std::runtime_error when unreadable) with the file's name.
    static SceneSettings Load(const std::filesystem::path& path);
};
