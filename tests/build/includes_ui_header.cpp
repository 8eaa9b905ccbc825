// Must not compile for the game or any layer below it: the game shows itself through GameDisplay.
#include "ui/ingame/ui_ingame.h"

int main() {
    return 0;
}
