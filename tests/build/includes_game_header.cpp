// Must not compile for the layers below the game (the engine, its types, the stores, the event
// bus) nor for the ads: they know nothing of the rules or the controller.
#include "game/control_game.h"

int main() {
    return 0;
}
