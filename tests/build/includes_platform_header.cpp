// Must not compile with the game's include paths: the game reaches the platform only through
// the engine layer.
#include <SDL2/SDL.h>

int main() {
    return 0;
}
