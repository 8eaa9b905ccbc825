// Must not compile with the game's include paths: the levels are read above the rules that
// check them, and handed to the game as LevelInfo.
#include "levels/level_assets.h"

int main() {
    return 0;
}
