#pragma once
// Timed inputs for headless runs: one `SECONDS ACTION [ARG]` per line, in time order.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct ScriptAction {
    double seconds = 0;
    std::string action;  // press, release, rotate, hold, ..., mode, level, quit, ad-close, ...
    std::string arg;     // left|right|down for press/release, the mode, the level number
    int line = 0;
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Blank lines and lines starting with '#' are skipped. Any other bad line is a ScriptError
// naming its line, and nothing of the script is returned.
std::vector<ScriptAction> ParseScript(std::string_view text);

std::vector<ScriptAction> LoadScript(const std::string& path);
