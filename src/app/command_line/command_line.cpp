/*
 * Turns what was typed into either accepted values or one plain message and an exit code. The
 * validator factories return CLI11 validators whose lambdas hand back an empty string to accept a
 * value and the refusal text otherwise; they leave the text itself unchanged. Parse runs the
 * parser and, when that fails with an error, asks UnknownWord whether a mistyped option or command
 * explains it, which in turn uses Nearest and EditDistance to suggest a name. RefuseEmptyFiles
 * reads parsed results, so it has to be called after Parse. In both of these -1 means carry on.
 */
#include "app/command_line/command_line.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#ifdef STACKFALL_HAS_WINDOW
#include <SDL.h>
#endif

namespace command_line {

namespace {

// The whole text as a number, or nothing; "nan" and "inf" read as themselves.
bool ReadNumber(const std::string& text, double& value) {
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        // std::stod stops at the first character it cannot use, so "5s" converts with one
        // character used out of two and is refused here.
        return used == text.size();
    } catch (const std::exception&) {
        // std::stod throws both for text that is no number and for one too large for a double;
        // `value` then keeps what the caller put in it.
        return false;
    }
}

}  // namespace

CLI::Validator FiniteRange(double min, double max, const std::string& unit) {
    return CLI::Validator(
        [min, max, unit](std::string& text) -> std::string {
            double value = 0;
            // The finite test is needed because every comparison with nan is false, so nan would
            // pass both bounds. Both ends of the range are accepted.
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
            // With no upper bound to stop it, "inf" is refused by the finite test alone.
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
            const auto [at, error] = std::from_chars(text.data(), end, value);
            // "12x" stops short of the end, "-3" parses but is below 1, and 2147483648 comes back
            // as out of range where int has 32 bits.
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
            const auto [at, error] = std::from_chars(text.data(), end, value);
            // Parsing into an unsigned type takes no minus sign, so "-1" is an error instead of
            // wrapping to the largest seed; 18446744073709551616 is out of range.
            if (text.empty() || error != std::errc() || at != end) {
                return fmt::format("give a whole number from 0 to {}, not \"{}\"",
                                   std::numeric_limits<uint64_t>::max(), text);
            }
            return {};
        },
        "UINT64");
}

std::string VersionText(const std::string& program) {
    std::string libraries = fmt::format("SQLite {}", sqlite3_libversion());
#ifdef STACKFALL_HAS_WINDOW
    SDL_version sdl;
    // Asks the SDL library in use at run time, which can differ from the headers the program was
    // built with.
    SDL_GetVersion(&sdl);
    libraries += fmt::format(", SDL {}.{}.{}", sdl.major, sdl.minor, sdl.patch);
#endif
    return fmt::format("{} {} ({})", program, STACKFALL_VERSION, libraries);
}

int RefuseEmptyFiles(const std::vector<CLI::Option*>& options, const std::string& program) {
    for (const CLI::Option* option : options) {
        // An option that was not given is skipped before its value is read. Each option passed in
        // needs a long name, since the message quotes the first one.
        if (option->count() == 0 || !option->as<std::string>().empty()) continue;
        fmt::print(stderr, "{}: --{} is empty: name a file, or leave the option out\n", program,
                   option->get_lnames().front());
        return 2;
    }
    return -1;
}

namespace {

// Counts the single-character insertions, deletions and substitutions that turn `a` into `b`,
// keeping one row of the table. "--sed" to "--seed" is 1; two swapped neighbours cost 2.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, because this cell is the diagonal of the next column.
            const size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The name of `names` nearest to `word`, when it is near enough to be what a slip of the keys
// made of it.
std::optional<std::string> Nearest(const std::string& word, const std::vector<std::string>& names) {
    std::optional<std::string> best;
    // One more than the largest distance accepted, as the test below is strict. A word of 6
    // characters allows 6 / 3 = 2 edits; a very short one still allows 1. On a tie the earlier
    // name stays.
    size_t bestDistance = std::max<size_t>(1, word.size() / 3) + 1;
    for (const std::string& name : names) {
        const size_t distance = EditDistance(word, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

// The first word of the command line that no option or command takes, said with the one meant
// when one is near; empty when every word was taken.
std::string UnknownWord(CLI::App& cli) {
    std::vector<CLI::App*> apps = {&cli};
    // Without a filter this gives the subcommands that were parsed, so options of a command not in
    // use are never suggested.
    for (CLI::App* sub : cli.get_subcommands()) apps.push_back(sub);
    std::vector<std::string> options;
    for (CLI::App* app : apps) {
        // Hidden options are not offered.
        for (const CLI::Option* option : app->get_options()) {
            if (option->get_group().empty()) continue;
            for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
        }
    }
    for (CLI::App* app : apps) {
        for (const std::string& word : app->remaining(false)) {
            if (!word.starts_with('-')) continue;
            // Cuts off an attached value, so "--sed=5" is compared as "--sed".
            const std::string name = word.substr(0, word.find('='));
            const std::optional<std::string> meant = Nearest(name, options);
            return meant ? fmt::format("unknown option {}; did you mean {}?", name, *meant)
                         : fmt::format("unknown option {}; --help lists the options", name);
        }
    }
    const std::vector<CLI::App*> commands =
        cli.get_subcommands([](const CLI::App*) { return true; });
    // A stray word counts as a mistyped command only if the program has commands and none was
    // recognised.
    if (commands.empty() || !cli.get_subcommands().empty()) return {};
    std::vector<std::string> names;
    names.reserve(commands.size());
    for (const CLI::App* command : commands) names.push_back(command->get_name());
    for (const std::string& word : cli.remaining(false)) {
        const std::optional<std::string> meant = Nearest(word, names);
        return meant ? fmt::format("unknown command {}; did you mean {}?", word, *meant)
                     : fmt::format("unknown command {}; the commands are {}", word,
                                   fmt::join(names, ", "));
    }
    return {};
}

}  // namespace

int Parse(CLI::App& cli, int argc, char** argv, const std::string& program) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version print and succeed; anything else is bad usage.
        if (e.get_exit_code() != 0) {
            // Checked on any parsing error, so a mistyped option is named even when CLI11
            // complains of something else.
            if (const std::string unknown = UnknownWord(cli); !unknown.empty()) {
                fmt::print(stderr, "{}: {}\n", program, unknown);
                return 2;
            }
        }
        // Prints CLI11's own text, then folds its various error codes into 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    return -1;
}

}  // namespace command_line
