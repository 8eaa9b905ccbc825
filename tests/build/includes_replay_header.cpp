// Must not compile for the layers below the replays: the stores keep the replay keys themselves,
// and the game records through PlayLog.
#include "replay/replay_recorder.h"

int main() {
    return 0;
}
