/*
 * Runs the caller's frames until the current piece has squares, checking before each one, so a
 * piece already falling costs none.
 */
#include "support/piece_wait.h"

#include "game/control_game.h"

namespace testing_support {

bool RunUntilAPieceFalls(const std::function<void()>& frame, int limit) {
    const auto falling = [] {
        return ControlGame::instance && !ControlGame::instance->currentBox.empty();
    };
    for (int i = 0; i < limit && !falling(); ++i) frame();
    return falling();
}

}  // namespace testing_support
