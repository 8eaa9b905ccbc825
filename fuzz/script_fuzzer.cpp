// The headless script parser on any text: a ScriptError, or actions in time order with
// arguments the runner knows.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/runs/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        double last = 0;
        for (const ScriptAction& a : ParseScript(text)) {
            if (!std::isfinite(a.seconds) || a.seconds < last || a.line < 1) __builtin_trap();
            last = a.seconds;
            if (a.action == "press" || a.action == "release") {
                if (a.arg != "left" && a.arg != "right" && a.arg != "down") __builtin_trap();
            } else if (a.action == "level") {
                // The runner turns it into a number, so it must be one.
                int n = 0;
                const char* end = a.arg.data() + a.arg.size();
                const auto [stop, error] = std::from_chars(a.arg.data(), end, n);
                if (error != std::errc() || stop != end || n < 1) __builtin_trap();
            }
        }
    } catch (const ScriptError&) {
    }
    return 0;
}
