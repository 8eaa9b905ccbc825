#pragma once
// The simulated network's test identifiers, in the formats its identifiers take: the test app id
// and the test ad units (38 characters each), and two values of the mediation networks (an app
// key of 8 hex characters and a game id of 7 digits) that nothing reads. The scene settings'
// test units (assets/scene.json) are these.

#include <string_view>

class TestId {
public:
    static constexpr std::string_view appId = "simnet-test-00000000000000~00000000000";
    static constexpr std::string_view bannerId = "simnet-test-00000000000000/00000000001";
    static constexpr std::string_view fullId = "simnet-test-00000000000000/00000000002";
    static constexpr std::string_view rewardId = "simnet-test-00000000000000/00000000003";
    static constexpr std::string_view mediationAppKey = "5f1a0c3e";
    static constexpr std::string_view mediationGameId = "4200017";
};

static_assert(TestId::appId.size() == 38 && TestId::bannerId.size() == 38 &&
              TestId::fullId.size() == 38 && TestId::rewardId.size() == 38);
static_assert(TestId::mediationAppKey.size() == 8 && TestId::mediationGameId.size() == 7);
