// Must not compile for the game or any layer below it: the game asks for ads through AdGate.
#include "ads/manager_ads.h"

int main() {
    return 0;
}
