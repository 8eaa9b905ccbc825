/*
 * Keeps SIGTERM, SIGINT and SIGHUP from ending the process by noting the latest one in a
 * process-wide variable that run loops poll.
 */
#include "app/runs/quit_signals.h"

#include <signal.h>

#include <array>

namespace quit_signals {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_received = 0;
// There is one set of saved handlers, so Catches must not overlap: an inner one would save
// OnSignal over the originals.
std::array<struct sigaction, kSignals.size()> g_previous{};

void OnSignal(int signal) {
    g_received = signal;
}

}  // namespace

Catch::Catch() {
    // Cleared before the handlers go in, so a signal arriving during the installation is kept.
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

Catch::~Catch() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

int Received() {
    return g_received;
}

const char* Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace quit_signals
