// Must not compile with the include paths of the game, or of the engine outside its settings
// store: saved state goes through the store, which alone holds the file.
#include <sqlite3.h>

int main() {
    return 0;
}
