/*
 * Decides whether a submitted daily game counts, by running checks from cheap to costly and
 * stopping at the first that fails. CheckDailyReplay reads the raw text first, then the parsed
 * replay, and only then plays the game through headless. The small helpers supply what those
 * checks compare: the rules version, a fresh daily start and the total of frames. The final score
 * is read from the process-wide ControlGame::instance, so two checks must not overlap in one
 * process.
 */
#include "server/daily_check.h"

#include <fmt/format.h>

#include <optional>

#include "app/runs/replay_run.h"
#include "game/control_game.h"
#include "game/types/enums.h"
#include "replay/replay.h"
#include "save/daily_manager.h"

namespace {

DailyVerdict Refused(std::string error, std::string message) {
    return {false, std::move(error), std::move(message)};
}

// The rules line as written: the reader also plays a replay of older rules that plays the same,
// but the board only takes games of the rules it plays itself.
std::optional<int32_t> RulesLine(std::string_view text) {
    // The first line is skipped and the second must start with "rules ": a second line "rules 12"
    // gives 12. Anything else gives no value, and the text is left for ParseReplay to judge.
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(first + 1);
    const std::string_view line = rest.substr(0, rest.find('\n'));
    if (!line.starts_with("rules ")) return std::nullopt;
    int32_t version = 0;
    for (const char c : line.substr(6)) {
        // The bound is tested before the next digit is added, so the value never passes 1,000,009
        // and cannot overflow.
        if (c < '0' || c > '9' || version > 100000) return std::nullopt;
        version = version * 10 + (c - '0');
    }
    return version;
}

// What a fresh daily game starts from: an empty board, nothing held, the day's first colour.
ReplayStart DailyStart() {
    ReplayStart s;
    s.matrix.assign(kBoardWidth, std::vector<int32_t>(kBoardHeight, 0));
    s.nextColor = DailyManager::kFirstColor;
    return s;
}

uint64_t FramesOf(const Replay& r) {
    uint64_t frames = 0;
    for (const ReplaySegment& s : r.segments) frames += s.frames;
    return frames;
}

}  // namespace

DailyVerdict CheckDailyReplay(std::string_view text, const DailyClaim& claim) {
    if (text.size() > kMaxReplayBytes) {
        return Refused("replay-too-long",
                       fmt::format("a replay may take {} bytes at most", kMaxReplayBytes));
    }
    // Asked before parsing, so that a replay of other rules gets its own code instead of passing
    // or failing as a plain parse.
    if (const auto rules = RulesLine(text); rules && *rules != kReplayRulesVersion) {
        return Refused("other-rules",
                       fmt::format("the replay was played on rules version {}, and the board "
                                   "counts games of version {}",
                                   *rules, kReplayRulesVersion));
    }
    Replay replay;
    try {
        replay = ParseReplay(text);
    } catch (const ReplayError& e) {
        return Refused("bad-replay", e.what());
    }
    if (!replay.daily || replay.segments.size() != 1) {
        return Refused("not-daily", "the replay is not one daily game played from its start");
    }
    const ReplaySegment& game = replay.segments.front();
    // Seed, board, next piece and next colour must all equal those of a fresh game on the claimed
    // day; one difference and the replay is refused.
    if (game.random != engine::Random::State{DailyManager::SeedFor(claim.day), 0} ||
        game.start.matrix != DailyStart().matrix || game.start.nextPiece != -1 ||
        game.start.nextColor != DailyManager::kFirstColor) {
        return Refused("other-day",
                       fmt::format("the replay does not deal the pieces of {:04}-{:02}-{:02}",
                                   claim.day / 10000, claim.day / 100 % 100, claim.day % 100));
    }
    // Exactly 648,000 frames still pass. This stands before the playing, whose cost grows with the
    // frames.
    if (FramesOf(replay) > kMaxDailyFrames) {
        return Refused("replay-too-long", "the replay plays for more than three hours");
    }
    // Compares only what the replay says of itself, which spares playing a game whose claim
    // already disagrees.
    if (replay.score != claim.score) {
        return Refused("score-mismatch",
                       fmt::format("the replay says {}, not {}", replay.score, claim.score));
    }

    std::optional<int32_t> played;
    ReplayRunOptions run;
    run.replay = std::move(replay);
    // The score is taken in this hook, before the run quits; without an instance `played` stays
    // empty and the game is refused as unplayable.
    run.beforeQuit = [&played](engine::Runtime&) {
        if (ControlGame::instance) played = ControlGame::instance->score;
        return true;
    };
    if (RunReplayHeadless(run) != 0 || !played) {
        return Refused("unplayable", "the replay does not play to its end on these rules");
    }
    // The score that decides is the one the game reached when played, not the one written in the
    // replay.
    if (*played != claim.score) {
        return Refused("score-mismatch", fmt::format("the replay plays to {}, not to the {} it "
                                                     "claims",
                                                     *played, claim.score));
    }
    return {true, {}, {}};
}
