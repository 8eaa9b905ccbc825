// Must not compile for the replays or the screens: the app wires them together, never the
// other way.
#include "app/scene/session.h"

int main() {
    return 0;
}
