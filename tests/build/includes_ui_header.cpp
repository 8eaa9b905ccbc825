// Must not compile with the game's include paths: the game shows itself through GameDisplay.
#include "ui/ingame/ui_ingame.h"

int main() {
    return 0;
}
