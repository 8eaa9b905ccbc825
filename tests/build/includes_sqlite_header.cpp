// Must not compile with the game's include paths: saved state goes through the engine's store.
#include <sqlite3.h>

int main() {
    return 0;
}
