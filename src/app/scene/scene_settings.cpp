/*
 * Reads a JSON file into a SceneSettings. The record macro lists the fields that take part, and
 * the Vec2 converters above it let a position be written as a list of two numbers. Load parses the
 * whole text and adds the file's path to the errors.
 */
#include "app/scene/scene_settings.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace engine {
inline void to_json(JsonValue& j, const Vec2& v) {
    j = JsonValue::array({v.x, v.y});
}
inline void from_json(const JsonValue& j, Vec2& v) {
    // The size is checked first: [1.5, 2] gives x 1.5 and y 2, while [1, 2, 3] is refused.
    if (!j.is_array() || j.size() != 2) throw JsonError("a position is a list of two numbers");
    v = {j.at(0).get<float>(), j.at(1).get<float>()};
}
}  // namespace engine

// A field added to SceneSettings must be listed here too, or the file cannot set it.
ENGINE_JSON_RECORD(SceneSettings, applicationIdentifier, screenWidth, screenHeight,
                   cameraOrthographicSize, backgroundSize, timeToMoveDownLow, timeToMoveDownHigh,
                   timeToHorizontal, timeToDestroyRow, firstPos, lengthOfBox, playFieldPosition,
                   firstNextPos, nextPreviewPosition, holdPreviewPosition, previewCellSize,
                   classicKeyPrefix, ID_FULL, ID_REWARD, ID_BANNER, ID_MORE, isUsingTestAds,
                   testBannerId, testFullId, testRewardId, forChildren, underAgeOfConsent,
                   maxAdContent, bannerType, isStartBanner, isAutoShowBannerAfterCloseAds,
                   timeToAutoShow, timeToReshowFull, maxRetryCount, storeHost, simulatedAdLoadDelay,
                   simulatedAdFillRate, simulatedAdFailureRate)

SceneSettings SceneSettings::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(fmt::format("cannot read the scene settings {}", path.string()));
    std::stringstream text;
    text << in.rdbuf();
    try {
        return engine::FromJson<SceneSettings>(text.str());
    } catch (const engine::JsonError& e) {
        throw engine::JsonError(fmt::format("{}: {}", path.string(), e.what()));
    }
}
