// Must not compile with the engine's include paths: the game's colours, pictures and sounds
// are the art's, and the engine layer knows none of them.
#include "art/palette.h"

int main() {
    return 0;
}
