/*
 * Turns the text of a run script into a list of timed actions, refusing the whole script with a
 * ScriptError at the first bad line. LoadScript reads the file and hands its text to ParseScript,
 * which splits each line into words and checks the time, the action and its argument. Because
 * names and arguments are checked here, the code that performs the actions can use them without
 * checking again.
 */
#include "app/runs/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "ads/ad_control_names.h"
#include "app/scene/ad_test_scene.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"
#include "ui/control_names.h"

namespace {

namespace c = controls;
// Each action presses the control of its name.
constexpr std::array kPlainActions{
    c::kRotate, c::kHold, c::kPause, c::kContinue, c::kRestart, c::kHome, c::kNextLevel, c::kLevels,
    c::kKeepPlaying, c::kOptions, c::kOptionsDone, c::kOptionSound, c::kOptionMusic,
    c::kOptionShadow, c::kOptionMotion, c::kOptionGestures, c::kOptionHaptics,
    c::kOptionInstantDrop, c::kOptionDelayDown, c::kOptionDelayUp, c::kOptionExport,
    c::kOptionImport, c::kRevival, c::kGiveUp, c::kBack, c::kQuit, c::kAdClose, c::kAdReward,
    c::kAdBanner,
    // the home screen's store, sharing and remove-ads controls
    c::kRate, c::kMoreGames, c::kShare, c::kRemoveAds,
    // the daily challenge's panel
    c::kDailyPlay, c::kDailyBack, c::kDailyShareResult, c::kDailyKeepPlaying, c::kDailyEnd,
    // watching and sharing replays: the game-over panel's and the home screen's Replays panel
    c::kWatch, c::kShareReplay, c::kReplays, c::kWatchClassic, c::kWatchHard, c::kWatchDaily,
    c::kShareClassic, c::kShareHard, c::kShareDaily, c::kReplaysBack,
    // the ad test scene's
    ad_test::kShowBanner, ad_test::kHideBanner, ad_test::kShowFull, ad_test::kShowVideo,
    ad_test::kTestFull, ad_test::kTestReward, ad_test::kTestBanner, ad_test::kTestHideBanner};
constexpr std::array kHeldControls{c::kLeft, c::kRight, c::kDown};
// PerformAction takes a mode it does not recognise as level, so this list is what stops a misspelt
// mode from starting the wrong game.
constexpr std::array kModes{"classic", "hard", "level", "daily"};
// 4 << 20 is 4,194,304 bytes; a script of exactly that size is still accepted.
constexpr size_t kMaxScriptBytes = 4 << 20;

template <size_t N>
bool OneOf(const std::array<const char*, N>& names, std::string_view word) {
    // The string_view on the left makes this compare characters, not pointers.
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return word == n; });
}

// The words are views into the line, so they are valid only as long as the script text is. Runs of
// blanks give no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::vector<ScriptAction> ParseScript(std::string_view text) {
    if (text.size() > kMaxScriptBytes) throw ScriptError("script is larger than 4 MiB");
    // Some editors open a UTF-8 file with a byte order mark; it is not part of the first time.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<ScriptAction> actions;
    int number = 0;
    double last = 0;
    size_t pos = 0;
    // With <=, text ending in a newline gets one last empty line, which the blank-line branch ends
    // on; empty text takes the same path and gives no actions.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // Lines ending in CR LF would otherwise carry the CR into their last word, and "quit"
        // would be an unknown action.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = Words(line);
        // A # starts a comment only as the first word; after an action it counts as an argument
        // and is refused.
        if (words.empty() || words[0].front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        // Returns the error instead of throwing it, so that each throw stands visibly at its own
        // check.
        auto fail = [&](const std::string& why) {
            return ScriptError(fmt::format("script line {}: {}: \"{}\"", number,
                                           engine::PrintableText(why),
                                           engine::PrintableText(line)));
        };
        ScriptAction a;
        a.line = number;
        // strtod needs a terminated string, which a view into the text is not.
        const std::string seconds(words[0]);
        char* stop = nullptr;
        a.seconds = std::strtod(seconds.c_str(), &stop);
        // The whole word must be used up, so "1.5s" is refused, as are "inf", "nan" and "-1".
        if (stop != seconds.c_str() + seconds.size() || !std::isfinite(a.seconds) ||
            a.seconds < 0) {
            throw fail("the time is not a number of seconds");
        }
        // Equal times are allowed and keep their order in the file. RunHeadless relies on the
        // sorting: it walks the list once and takes the last action's time for the run's length.
        if (a.seconds < last) throw fail("the time goes backwards");
        last = a.seconds;
        if (words.size() < 2) throw fail("no action");
        a.action = std::string(words[1]);
        // Cannot wrap below zero, since a line with fewer than two words has already been refused.
        const size_t argCount = words.size() - 2;
        if (a.action == "press" || a.action == "release") {
            // The count is tested first, so words[2] is read only when it exists.
            if (argCount != 1 || !OneOf(kHeldControls, words[2])) {
                throw fail("press and release take left, right or down");
            }
            a.arg = std::string(words[2]);
        } else if (a.action == "mode") {
            if (argCount != 1 || !OneOf(kModes, words[2]))
                throw fail("mode takes classic, hard, level or daily");
            a.arg = std::string(words[2]);
        } else if (a.action == "level") {
            int n = 0;
            if (argCount != 1) throw fail("level takes a level number");
            const auto [p, ec] =
                std::from_chars(words[2].data(), words[2].data() + words[2].size(), n);
            // "12x" stops before its end, "0" is below 1 and a number too large for int sets ec.
            // What passes is therefore safe for the std::stoi in PerformAction, which would throw
            // on such a value.
            if (ec != std::errc{} || p != words[2].data() + words[2].size() || n < 1) {
                throw fail("level takes a level number counting from 1");
            }
            a.arg = std::string(words[2]);
        } else if (OneOf(kPlainActions, a.action)) {
            if (argCount != 0) throw fail(fmt::format("{} takes no argument", a.action));
        } else {
            throw fail(fmt::format("unknown action '{}'", a.action));
        }
        actions.push_back(std::move(a));
        if (end == text.size()) break;
    }
    return actions;
}

std::vector<ScriptAction> LoadScript(const std::string& path) {
    std::string text;
    try {
        // One byte over the limit is enough for the parser to refuse it by its size.
        text = engine::ReadWholeFile(path, kMaxScriptBytes + 1);
    } catch (const engine::FileReadError& e) {
        // Rethrown as ScriptError so that a caller handles an unreadable file and a bad line with
        // one catch.
        throw ScriptError(fmt::format("cannot read the script {}: {}", path, e.what()));
    }
    return ParseScript(text);
}
