// Must not compile with the helpers' include paths: they work on scene objects, not games.
#include "game/types/enums.h"

int main() {
    return 0;
}
