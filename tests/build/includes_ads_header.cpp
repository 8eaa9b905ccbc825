// Must not compile with the game's include paths: the game asks for ads through AdGate.
#include "ads/manager_ads.h"

int main() {
    return 0;
}
