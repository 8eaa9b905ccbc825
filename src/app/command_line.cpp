/*
 * Checks typed option values and turns the outcome of parsing into exit codes. Each validator
 * follows CLI11's convention: an empty string accepts the value, anything else is the message of
 * the refusal. Parse and RefuseEmptyFiles share another one: -1 means go on, any other result is
 * the code to end with. RefuseEmptyFiles reads the options' counts and values, so it has to run
 * after Parse.
 */
#include "app/command_line.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#ifdef STACKFALL_HAS_WINDOW
#include <SDL.h>
#endif

namespace command_line {

namespace {

// The whole text as a number, or nothing; "nan" and "inf" read as themselves.
bool ReadNumber(const std::string& text, double& value) {
    // stod throws when the text holds no number or one beyond a double's range, and both become
    // false. It also stops quietly at the first character it can't use, so `used` is compared with
    // the length: "5s" uses 1 of 2 characters and is refused.
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

CLI::Validator FiniteRange(double min, double max, const std::string& unit) {
    return CLI::Validator(
        [min, max, unit](std::string& text) -> std::string {
            double value = 0;
            // The finite test is needed because nan compares false with both bounds and would pass
            // as in range.
            if (!ReadNumber(text, value) || !std::isfinite(value) || value < min || value > max) {
                return fmt::format("give a number of {} from {:g} to {:g}, not \"{}\"", unit, min,
                                   max, text);
            }
            return {};
        },
        fmt::format("NUMBER in [{:g}, {:g}]", min, max));
}

CLI::Validator FiniteAtLeast(double min, const std::string& unit) {
    return CLI::Validator(
        [min, unit](std::string& text) -> std::string {
            double value = 0;
            // With no upper bound, inf would pass the comparison with `min`; isfinite stops it.
            if (!ReadNumber(text, value) || !std::isfinite(value) || value < min) {
                return fmt::format("give a number of {} of {:g} or more, not \"{}\"", unit, min,
                                   text);
            }
            return {};
        },
        fmt::format("NUMBER >= {:g}", min));
}

CLI::Validator CountingFromOne(const std::string& what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            int value = 0;
            const char* end = text.data() + text.size();
            // from_chars skips no spaces and takes no plus sign. It stops at the first non-digit,
            // so "12x" leaves `at` short of `end`, and a number too large for int sets `error`.
            const auto [at, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || error != std::errc() || at != end || value < 1) {
                return fmt::format("give a {} number from 1 to {}, not \"{}\"", what,
                                   std::numeric_limits<int>::max(), text);
            }
            return {};
        },
        "N >= 1");
}

CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            uint64_t value = 0;
            const char* end = text.data() + text.size();
            // For an unsigned type from_chars takes no minus sign, so "-1" is an error here
            // instead of wrapping to 18446744073709551615.
            const auto [at, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || error != std::errc() || at != end) {
                return fmt::format("give a whole number from 0 to {}, not \"{}\"",
                                   std::numeric_limits<uint64_t>::max(), text);
            }
            return {};
        },
        "UINT64");
}

std::string VersionText(const std::string& program) {
    // Both libraries are asked at run time, so the text names the versions actually loaded, not
    // those of the headers compiled against.
    std::string libraries = fmt::format("SQLite {}", sqlite3_libversion());
#ifdef STACKFALL_HAS_WINDOW
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    libraries += fmt::format(", SDL {}.{}.{}", sdl.major, sdl.minor, sdl.patch);
#endif
    return fmt::format("{} {} ({})", program, STACKFALL_VERSION, libraries);
}

int RefuseEmptyFiles(const std::vector<CLI::Option*>& options, const std::string& program) {
    for (const CLI::Option* option : options) {
        // count() tells an option left out, which is fine, from one given as "", which is refused.
        if (option->count() == 0 || !option->as<std::string>().empty()) continue;
        fmt::print(stderr, "{}: --{} is empty: name a file, or leave the option out\n", program,
                   option->get_lnames().front());
        return 2;
    }
    return -1;
}

int Parse(CLI::App& cli, int argc, char** argv) {
    try {
        // CLI11 throws for --help and --version as well as for errors, so only a normal parse gets
        // past this line.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version print and succeed; anything else is bad usage.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    return -1;
}

}  // namespace command_line
