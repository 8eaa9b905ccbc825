// Must not compile with the engine's include paths: the engine layer knows nothing of the game.
#include "game/control_game.h"

int main() {
    return 0;
}
