#pragma once
// Waiting for the falling piece, the way each fixture runs its frames.

#include <functional>

namespace testing_support {

// Runs `frame` until the game has a falling piece (the first fall step brings it in), at most
// `limit` times; false when none came.
[[nodiscard]] bool RunUntilAPieceFalls(const std::function<void()>& frame, int limit = 300);

}  // namespace testing_support
