#pragma once
// SIGTERM, SIGINT and SIGHUP end a run as closing the window does: the loop sees the request
// at its next turn and the game quits through its own quit rule, with everything committed.

namespace quit_signals {

// While one is alive, the three signals are caught instead of ending the process; the handlers
// that were there before come back when it goes.
class Catch {
public:
    Catch();
    ~Catch();
    Catch(const Catch&) = delete;
    Catch& operator=(const Catch&) = delete;
};

// The signal caught since the Catch began, or 0.
int Received();
// "SIGTERM" for SIGTERM, and so on.
const char* Name(int signal);

}  // namespace quit_signals
