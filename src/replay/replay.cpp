/*
 * Writes a recorded game as lines of text and reads such text back, refusing what this game could
 * not play the same way. ReplayToText puts out five header lines, then for each stretch of play a
 * segment line, its start as JSON, its events and an end line. ParseReplay expects the same order,
 * moving from one wanted line to the next, and throws a ReplayError naming the line at fault. A
 * start passes through StartFromJson, which checks the kinds of its fields, and then StartProblem,
 * which checks that a game can go on from it. The limits on segments, events, frames and draws are
 * shared with WithinReplayLimits, which tests a replay already in memory.
 */
#include "replay/replay.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/json.h"
#include "engine/log.h"
#include "game/rules.h"
#include "game/saved_game_check.h"

namespace {

// A field of a stretch's start that the game cannot take as it stands.
struct BadStart {};
// One message serves both a missing member, which the JSON library reports, and a value of the
// wrong kind, reported by BadStart.
constexpr const char* kBadStartField =
    "the start of the game lacks a field or has one of the wrong kind: lists of whole numbers, "
    "each from -2147483648 to 2147483647";

// The elements of `j`, which must be a list: iterating a lone number would give the number.
const engine::JsonValue& List(const engine::JsonValue& j) {
    if (!j.is_array()) throw BadStart();
    return j;
}

// Written as it always was (members in name order), so a replay's text stays the same bytes.
nlohmann::json StartToJson(const ReplayStart& s) {
    nlohmann::json cells = nlohmann::json::array();
    // Two numbers in braces make a JSON list, so a cell at x 4, y 18 becomes [4,18]. StartFromJson
    // reads it back by position.
    for (const Location& at : s.currentPiece) cells.push_back({at.x, at.y});
    // A braced list whose entries each begin with a string becomes a JSON object; the inner braces
    // hold numbers and become lists. StartFromJson looks the members up by these same names, so
    // the two must change together.
    return {{"matrix", s.matrix},
            {"current", cells},
            {"pivot", {s.rotatePivot.x, s.rotatePivot.y}},
            {"score", s.score},
            {"best", s.best},
            {"hold", {s.holdPiece, s.holdColor}},
            {"next", {s.nextPiece, s.nextColor}},
            {"countLine", s.countLine}};
}

// A whole number the recorder could have written: a fraction, or one out of range, would be
// cut to another number (or be undefined) on the way into the game's fields.
int32_t Int32(const engine::JsonValue& j) {
    // Unsigned values are tested as unsigned first: 18446744073709551615 read as int64_t would
    // turn into -1 and seem to fit. A number written as 3.0 is no integer to the JSON library and
    // is refused.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= INT32_MAX
                      : j.is_number_integer()
                          ? j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX
                          : false;
    if (!fits) throw BadStart();
    return static_cast<int32_t>(j.get<int64_t>());
}

// Uses at() throughout, so a missing member or a list that is too short throws the library's
// exception rather than yielding a default; ParseReplay catches that along with BadStart. Whether
// the values make a playable game is left to StartProblem.
ReplayStart StartFromJson(const engine::JsonValue& j) {
    ReplayStart s;
    // The outer list holds columns and each inner one the cells of that column; their sizes are
    // not checked at this point.
    for (const auto& column : List(j.at("matrix"))) {
        auto& cells = s.matrix.emplace_back();
        for (const auto& cell : List(column)) cells.push_back(Int32(cell));
    }
    for (const auto& cell : List(j.at("current"))) {
        s.currentPiece.emplace_back(Int32(cell.at(0)), Int32(cell.at(1)));
    }
    s.rotatePivot = Location(Int32(j.at("pivot").at(0)), Int32(j.at("pivot").at(1)));
    s.score = Int32(j.at("score"));
    s.best = Int32(j.at("best"));
    s.holdPiece = Int32(j.at("hold").at(0));
    s.holdColor = Int32(j.at("hold").at(1));
    s.nextPiece = Int32(j.at("next").at(0));
    s.nextColor = Int32(j.at("next").at(1));
    s.countLine = Int32(j.at("countLine"));
    return s;
}

// Why the game could not play from `s` as the recorder wrote it, or empty when it can. A fresh
// game's board and pieces are set anew, so only its best matters.
std::string StartProblem(const ReplayStart& s) {
    // Tested before the fresh-game shortcut below, so a fresh start with a negative best is
    // refused too.
    if (s.best < 0 || s.score < 0 || s.countLine < 0) {
        return fmt::format("its score, best or rows ({}, {}, {}) are below 0", s.score, s.best,
                           s.countLine);
    }
    // A next piece of -1 marks a fresh game, whose board and pieces are not examined.
    if (s.nextPiece == -1) return {};
    // SavedGameProblem takes a board of BoxColor, while the replay keeps plain numbers, so the
    // board is copied over cell by cell.
    std::vector<std::vector<BoxColor>> matrix;
    matrix.reserve(s.matrix.size());
    for (const auto& column : s.matrix) {
        auto& cells = matrix.emplace_back();
        cells.reserve(column.size());
        for (const int32_t c : column) cells.push_back(static_cast<BoxColor>(c));
    }
    return SavedGameProblem(SavedGameParts{matrix, s.currentPiece, s.rotatePivot, s.nextPiece,
                                           s.nextColor, s.holdPiece, s.holdColor, s.score,
                                           s.countLine});
}

// Version 1 resumed a Classic game left at 10, 20 ... 100 rows one speed step slower than it
// had played; a stretch resumed so plays otherwise now, and nothing else of version 1 does.
constexpr int32_t kSlowResumeRules = 1;

bool ResumedOneStepSlow(const Replay& r, const ReplayStart& s) {
    // The daily flag needs its own test because ParseReplay gives a daily replay the mode Classic.
    // Fresh starts and games with 0 rows are left out, as they resumed nothing at a speed step.
    return r.mode == GameMode::Classic && !r.daily && s.nextPiece != -1 && s.countLine > 0 &&
           rules::SpeedStepAt(s.countLine);
}

// Accepts a word only when the number takes up all of it: "12x" stops at the x and fails, as do an
// empty word, a leading plus sign and a value too large for T. After a failure `out` may or may
// not have changed, so callers throw instead of using it.
template <class T>
bool ParseNumber(std::string_view word, T& out) {
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits at spaces only, and runs of them count as one: "12  delay 150" gives three words. The
// words are views into `line`, which must outlive them; ParseReplay also uses their address to
// find where the JSON begins.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t from = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // With trailing spaces the scan reaches the end without finding a word, and this test
        // keeps an empty one out.
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    return words;
}

}  // namespace

// dump() without an indent writes no line breaks, which the replay text relies on: the whole start
// must stay on one line.
std::string ReplayStartText(const ReplayStart& start) {
    return StartToJson(start).dump();
}

// The 1 after the magic word is the version of the text's layout, apart from the rules version on
// the next line. A daily game writes Daily in place of its mode's name. No limit is checked while
// writing.
std::string ReplayToText(const Replay& r) {
    std::string out =
        fmt::format("{} 1\nrules {}\nmode {}\nscore {}\n{}\n", kReplayMagic, kReplayRulesVersion,
                    r.daily ? std::string_view("Daily") : GameModeName(r.mode), r.score,
                    r.finished ? "finished" : "in-play");
    for (const ReplaySegment& s : r.segments) {
        out += fmt::format("segment {} {}\nstart {}\n", s.random.seed, s.random.draws,
                           ReplayStartText(s.start));
        // Events go out in their stored order, which must already be by frame, since ParseReplay
        // refuses a step back. Each line starts with its frame, such as "120 delay 150" or "300
        // answer earned".
        for (const ReplayEvent& e : s.events) {
            if (e.kind == ReplayEvent::Kind::Input) {
                out += fmt::format("{} {}\n", e.frame, PlayInputName(e.input));
            } else if (e.kind == ReplayEvent::Kind::RepeatDelay) {
                out += fmt::format("{} delay {}\n", e.frame, e.delayMs);
            } else {
                out += fmt::format("{} answer {}\n", e.frame, e.earned ? "earned" : "refused");
            }
        }
        // Closes the stretch with its length in frames, which also covers the time played after
        // the last event.
        out += fmt::format("end {}\n", s.frames);
    }
    return out;
}

// Reads line by line, with `want` naming the kind of line that may come next. A line of another
// kind throws, so a caller gets either a whole replay or an exception, never a part of one.
Replay ParseReplay(std::string_view text) {
    Replay r;
    int lineNo = 0;
    size_t at = 0;
    // Builds the error and leaves the throw to the caller. It holds lineNo by reference, so the
    // message names the line being read at that moment.
    auto fail = [&](const std::string& why) -> ReplayError {
        return ReplayError(fmt::format("replay line {}: {}", lineNo, why));
    };
    enum class Want {
        Magic,
        Rules,
        Mode,
        Score,
        Finished,
        Segment,
        Start,
        Body
    } want = Want::Magic;
    // Points into r.segments, whose elements can move when it grows, so the Segment case sets it
    // anew after each addition. Start and Body come only after that case and can rely on it.
    ReplaySegment* segment = nullptr;
    bool ended = true;
    // Kept beyond its own line because the Start case needs it to judge resumed games.
    int32_t version = 0;
    // What playing it will take, summed as it is read: each is refused at the line that
    // passes what any kept game holds.
    size_t events = 0;
    uint64_t frames = 0;
    uint64_t draws = 0;
    if (text.size() > kReplayMaxBytes) {
        lineNo = 1;
        throw fail(fmt::format("the replay is {} bytes, more than the {} of any game kept",
                               text.size(), kReplayMaxBytes));
    }
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // The last line may lack its line break; `at` then passes the end of the text and the loop
        // stops.
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        ++lineNo;
        // Accepts text whose line ends were turned into CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are skipped after being counted, so the numbers in messages match those of a
        // text editor.
        if (line.empty()) continue;
        const auto w = Words(line);
        switch (want) {
            case Want::Magic:
                if (w.size() != 2 || w[0] != kReplayMagic || w[1] != "1") {
                    throw fail("this is not a stackfall replay");
                }
                want = Want::Rules;
                break;
            case Want::Rules: {
                if (w.size() != 2 || w[0] != "rules" || !ParseNumber(w[1], version)) {
                    throw fail("expected 'rules N'");
                }
                // The older version passes for now; the Start case refuses just those stretches
                // that would play differently.
                if (version != kReplayRulesVersion && version != kSlowResumeRules) {
                    throw fail(fmt::format(
                        "this replay was recorded on rules version {}, and this game plays version "
                        "{}; it would not play the same game, so it is not played",
                        version, kReplayRulesVersion));
                }
                want = Want::Mode;
                break;
            }
            case Want::Mode:
                if (w.size() == 2 && w[0] == "mode" && w[1] == GameModeName(GameMode::Classic)) {
                    r.mode = GameMode::Classic;
                } else if (w.size() == 2 && w[0] == "mode" &&
                           w[1] == GameModeName(GameMode::HardMode)) {
                    r.mode = GameMode::HardMode;
                } else if (w.size() == 2 && w[0] == "mode" && w[1] == "Daily") {
                    // A daily game plays by the Classic mode, and only the flag tells them apart
                    // afterwards.
                    r.mode = GameMode::Classic;
                    r.daily = true;
                } else {
                    throw fail("expected 'mode Classic', 'mode HardMode' or 'mode Daily'");
                }
                want = Want::Score;
                break;
            case Want::Score:
                // The score is read as a signed number: "-5" parses and falls to the test below 0,
                // while "2147483648" does not fit and fails in ParseNumber.
                if (w.size() != 2 || w[0] != "score" || !ParseNumber(w[1], r.score) ||
                    r.score < 0) {
                    throw fail("expected 'score N', N from 0 to 2147483647");
                }
                want = Want::Finished;
                break;
            case Want::Finished:
                if (w.size() != 1 || (w[0] != "finished" && w[0] != "in-play")) {
                    throw fail("expected 'finished' or 'in-play'");
                }
                r.finished = w[0] == "finished";
                want = Want::Segment;
                break;
            case Want::Segment:
                // Tested before the new stretch is added, so exactly kReplayMaxSegments of them
                // are allowed.
                if (r.segments.size() >= kReplayMaxSegments) {
                    throw fail(
                        fmt::format("more than {} stretches of play, more than any game "
                                    "kept",
                                    kReplayMaxSegments));
                }
                // The conditions run from left to right: the stretch is added while its seed is
                // read, and back() then means that same stretch. If a number is bad, the throw
                // discards the whole replay, half-filled stretch included.
                if (w.size() != 3 || w[0] != "segment" ||
                    !ParseNumber(w[1], r.segments.emplace_back().random.seed) ||
                    !ParseNumber(w[2], r.segments.back().random.draws)) {
                    throw fail("expected 'segment SEED DRAWS'");
                }
                segment = &r.segments.back();
                // Checked by itself before it joins the sum, so that a huge count cannot wrap the
                // total round to a small one.
                if (segment->random.draws > kReplayMaxDraws) {
                    throw fail(fmt::format(
                        "the stretch starts after {} draws of its random pieces, more than {} "
                        "that any game makes",
                        segment->random.draws, kReplayMaxDraws));
                }
                // Each stretch restores its generator from the seed on.
                draws += segment->random.draws;
                // The total matters as well as each count: stretches starting after 0, 40 and 90
                // draws take 130 draws to restore.
                if (draws > kReplayMaxDraws) {
                    throw fail(fmt::format(
                        "the stretches so far start after {} draws of their random pieces in "
                        "all, more than the {} that any game makes",
                        draws, kReplayMaxDraws));
                }
                ended = false;
                want = Want::Start;
                break;
            case Want::Start: {
                if (w.size() < 2 || w[0] != "start") throw fail("expected 'start {...}'");
                // The JSON is the rest of the line after the word, spaces and all.
                const std::string_view json =
                    line.substr(static_cast<size_t>(w[1].data() - line.data()));
                engine::JsonValue j;
                try {
                    j = engine::ParseJson(json);
                } catch (const engine::JsonError& e) {
                    throw fail(fmt::format("the start of the game is not JSON the game reads: {}",
                                           engine::PrintableText(e.what())));
                }
                // Kinds and ranges come first, since StartProblem needs whole numbers in every
                // field before it can judge the position.
                try {
                    segment->start = StartFromJson(j);
                } catch (const nlohmann::json::exception&) {
                    throw fail(kBadStartField);
                } catch (const BadStart&) {
                    throw fail(kBadStartField);
                }
                if (const std::string problem = StartProblem(segment->start); !problem.empty()) {
                    throw fail("the start of the game is not one the game can play: " + problem);
                }
                // This has to wait for the start, as it depends on the rows cleared: under version
                // 1 a Classic game resumed at 30 rows is refused, while one resumed at 25 or begun
                // fresh is read on.
                if (version == kSlowResumeRules && ResumedOneStepSlow(r, segment->start)) {
                    throw fail(fmt::format(
                        "this replay was recorded on rules version {}, which resumed a game at "
                        "{} rows one speed step slower than this game plays version {}; it "
                        "would not play the same game, so it is not played",
                        version, segment->start.countLine, kReplayRulesVersion));
                }
                want = Want::Body;
                break;
            }
            case Want::Body: {
                // "end" is looked for first, because every other line of the body must begin with
                // a frame number.
                if (w.size() == 2 && w[0] == "end") {
                    if (!ParseNumber(w[1], segment->frames)) throw fail("expected 'end FRAMES'");
                    frames += segment->frames;
                    if (frames > kReplayMaxFrames) {
                        throw fail(
                            fmt::format("the stretches so far last {} frames, more than "
                                        "the {} (a day) of any game kept",
                                        frames, kReplayMaxFrames));
                    }
                    // Events are in frame order, so comparing the last one is enough. An event on
                    // the end frame itself is allowed: with a last input at 120, "end 120" passes
                    // and "end 119" does not.
                    if (!segment->events.empty() &&
                        segment->events.back().frame > segment->frames) {
                        throw fail("the stretch ends before its last input");
                    }
                    ended = true;
                    // Either another stretch follows or the text may stop here.
                    want = Want::Segment;
                    break;
                }
                // The answer and delay branches set the kind; a line that names an input leaves it
                // as ReplayEvent starts it.
                ReplayEvent e;
                if (w.size() < 2 || !ParseNumber(w[0], e.frame)) {
                    throw fail("expected 'FRAME INPUT', 'FRAME answer earned|refused' or 'end N'");
                }
                // Several events may share a frame, and they keep the order in which they were
                // written.
                if (!segment->events.empty() && e.frame < segment->events.back().frame) {
                    throw fail("inputs are out of frame order");
                }
                // An answer with any other third word falls through to the last branch, which
                // refuses a line of three words.
                if (w[1] == "answer" && w.size() == 3 && (w[2] == "earned" || w[2] == "refused")) {
                    e.kind = ReplayEvent::Kind::Answer;
                    e.earned = w[2] == "earned";
                } else if (w[1] == "delay") {
                    // Both ends of the range are allowed, 0 and kReplayMaxRepeatDelayMs.
                    if (w.size() != 3 || !ParseNumber(w[2], e.delayMs) || e.delayMs < 0 ||
                        e.delayMs > kReplayMaxRepeatDelayMs) {
                        throw fail(fmt::format("expected 'FRAME delay MS', MS from 0 to {}",
                                               kReplayMaxRepeatDelayMs));
                    }
                    e.kind = ReplayEvent::Kind::RepeatDelay;
                } else if (w.size() != 2 || !PlayInputFromName(w[1], e.input)) {
                    throw fail(
                        fmt::format("'{}' is no input of the game", engine::PrintableText(w[1])));
                }
                // Counts events over all stretches, not just this one, and before adding, so the
                // limit itself is still allowed.
                if (events >= kReplayMaxEvents) {
                    throw fail(fmt::format("more than {} inputs, more than any game kept",
                                           kReplayMaxEvents));
                }
                // Frames far past any stretch's end would be played through before it came.
                if (frames + e.frame > kReplayMaxFrames) {
                    // `frames` holds only the stretches already ended, so an event's place in the
                    // whole replay is their sum plus its own frame: after 1000 frames, an input at
                    // 50 stands at 1050.
                    throw fail(
                        fmt::format("an input at frame {} of its stretch, past the {} "
                                    "frames (a day) of any game kept",
                                    e.frame, kReplayMaxFrames));
                }
                ++events;
                segment->events.push_back(e);
                break;
            }
        }
    }
    ++lineNo;
    // Want::Segment is the one state in which the text may stop, but it is also the state right
    // after the header, so a replay without any stretch needs its own test.
    if (want != Want::Segment || !ended || r.segments.empty()) {
        throw fail("the replay ends before its last stretch does");
    }
    // The day's game is never resumed: it would play as a Classic game from another board.
    if (r.daily && (r.segments.size() != 1 || r.segments[0].start.nextPiece != -1)) {
        throw fail("a daily challenge is one stretch from an empty board, never a resumed game");
    }
    return r;
}

// Applies the parser's limits on segments, events, frames and draws to a replay in memory, each
// summed over all its stretches and each allowed to be reached exactly. The limit in bytes belongs
// to the text and is not tested here.
bool WithinReplayLimits(const Replay& r) {
    if (r.segments.size() > kReplayMaxSegments) return false;
    size_t events = 0;
    uint64_t frames = 0;
    uint64_t draws = 0;
    for (const ReplaySegment& s : r.segments) {
        events += s.events.size();
        frames += s.frames;
        draws += s.random.draws;
    }
    return events <= kReplayMaxEvents && frames <= kReplayMaxFrames && draws <= kReplayMaxDraws;
}

std::string ReplayFileName(const Replay& replay) {
    // Daily is asked first, since such a replay carries the mode Classic and would be named after
    // it. A hard-mode game with 1200 points gives "hard-mode-1200.replay".
    const char* mode = replay.daily                        ? "daily"
                       : replay.mode == GameMode::HardMode ? "hard-mode"
                                                           : "classic";
    return fmt::format("{}-{}.replay", mode, replay.score);
}

// Later stretches carry seeds of their own, which are not looked at. A replay without stretches
// gives 0, which can also be a real seed.
uint64_t ReplaySeed(const Replay& replay) {
    return replay.segments.empty() ? 0 : replay.segments.front().random.seed;
}
