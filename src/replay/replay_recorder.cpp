/*
 * Records the game being played and keeps the results in the settings. GameStarting opens a
 * stretch from the generator's state and the saved game, Input, RevivalAnswered and
 * RepeatDelayChanged add events to it through Add, and GameEnded closes it. Flush writes the
 * unfinished replay so that a later run can go on with it, while Keep files a game that is over
 * among the last games and, if it earns it, as the best. The methods share `current`, which
 * KeptWhole empties once the game passes the replay limits, and frames are counted from
 * `segmentStart`.
 */
#include "replay/replay_recorder.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/log.h"
#include "game/control_game.h"
#include "save/classic_manager.h"
#include "save/daily_manager.h"
#include "save/hard_mode_manager.h"

namespace {
// The game in progress is written at pauses, at home, at the end, at quit, and at least this
// often while inputs come (ten seconds at 60 frames a second).
constexpr uint64_t kFlushFrames = 600;

// Null for Level, which has no replays, and also while the mode's manager does not exist, so
// callers check the result before using it.
GameManager* StoreOf(GameMode mode) {
    switch (mode) {
        case GameMode::Classic:
            return ClassicManager::instance;
        case GameMode::HardMode:
            return HardModeManager::instance;
        case GameMode::Level:
            return nullptr;
    }
    return nullptr;
}

// Counts over all stretches, because kReplayMaxEvents limits the whole game and not one stretch.
size_t EventCount(const Replay& r) {
    size_t n = 0;
    for (const ReplaySegment& s : r.segments) n += s.events.size();
    return n;
}

}  // namespace

std::optional<Replay> StoredBest(const engine::Settings& store, ReplayPick pick) {
    std::string key;
    switch (pick) {
        case ReplayPick::ThisGame:
            return std::nullopt;
        case ReplayPick::BestClassic:
            key = replay_keys::Best(GameMode::Classic);
            break;
        case ReplayPick::BestHardMode:
            key = replay_keys::Best(GameMode::HardMode);
            break;
        case ReplayPick::BestDaily:
            key = replay_keys::kBestDaily;
            break;
    }
    const std::string text = store.GetString(key);
    if (text.empty()) return std::nullopt;
    try {
        return ParseReplay(text);
    } catch (const ReplayError& e) {
        engine::Log::Warning(fmt::format("the replay {} cannot be read: {}", key, e.what()));
        return std::nullopt;
    }
}

// The key holds one counted attempt, whatever its day. The generator's state at the first stretch
// tells the days apart, so an attempt from another day comes back as nothing.
std::optional<Replay> StoredCountedDaily(const engine::Settings& store, int32_t day) {
    const std::string text = store.GetString(replay_keys::kDailyCounted);
    if (text.empty()) return std::nullopt;
    try {
        Replay replay = ParseReplay(text);
        // The day's game starts on the day's seed, and on nothing drawn from it yet.
        const engine::Random::State dayStart{DailyManager::SeedFor(day), 0};
        if (!replay.daily || replay.segments.empty() || replay.segments[0].random != dayStart) {
            return std::nullopt;
        }
        return replay;
    } catch (const ReplayError& e) {
        engine::Log::Warning(
            fmt::format("the replay {} cannot be read: {}", replay_keys::kDailyCounted, e.what()));
        return std::nullopt;
    }
}

std::optional<ReplayStart> SavedGameStart(GameMode mode) {
    const GameManager* s = StoreOf(mode);
    if (!s) return std::nullopt;
    ReplayStart start;
    for (const auto& column : s->matrix) {
        auto& out = start.matrix.emplace_back();
        for (BoxColor c : column) out.push_back(static_cast<int32_t>(c));
    }
    start.currentPiece = s->currentPiece;
    start.score = s->score;
    start.best = s->best;
    start.holdPiece = s->holdPiece;
    start.nextPiece = s->GetNextPiece();
    start.holdColor = s->holdColor;
    start.nextColor = s->nextColor;
    start.rotatePivot = s->rotatePivot;
    if (mode == GameMode::Classic && ClassicManager::instance) {
        start.countLine = ClassicManager::instance->countLine;
    }
    return start;
}

// The reverse of SavedGameStart: fills the mode's manager from `start`, then has it write the
// game. The fields are set before WriteGame, and the old columns are cleared first because the new
// ones are appended.
void WriteSavedGameStart(GameMode mode, const ReplayStart& start) {
    GameManager* s = StoreOf(mode);
    if (!s) return;
    s->matrix.clear();
    for (const auto& column : start.matrix) {
        auto& out = s->matrix.emplace_back();
        for (int32_t c : column) out.push_back(static_cast<BoxColor>(c));
    }
    s->currentPiece = start.currentPiece;
    s->score = start.score;
    s->best = start.best;
    s->holdPiece = start.holdPiece;
    s->nextPiece = start.nextPiece;
    s->holdColor = start.holdColor;
    s->nextColor = start.nextColor;
    s->rotatePivot = start.rotatePivot;
    if (mode == GameMode::Classic) static_cast<ClassicManager*>(s)->countLine = start.countLine;
    s->WriteGame();
    s->SetBest();
}

ReplayRecorder* ReplayRecorder::live = nullptr;

ReplayRecorder::ReplayRecorder(engine::Runtime& rt) : runtime(rt) {
    live = this;
}

// A recorder made later has already taken over `live`, so an older one going away must leave it
// alone.
ReplayRecorder::~ReplayRecorder() {
    if (live == this) live = nullptr;
}

engine::Settings* ReplayRecorder::Store() const {
    return runtime.HasSettings() ? &runtime.GetSettings() : nullptr;
}

uint32_t ReplayRecorder::FrameInSegment() const {
    return static_cast<uint32_t>(runtime.FrameIndex() - segmentStart);
}

// Called as play begins, before any input of the stretch. It first settles a replay left from
// another mode or from a day's game, then chooses between going on with the replay in memory,
// reading it back from the store and starting a new one, and last adds a stretch. `inStretch`
// stays false until that stretch is in place, so each early return leaves it closed.
void ReplayRecorder::GameStarting(GameMode mode, bool daily) {
    inStretch = false;
    // The other mode's game stays saved, and its replay with it; a day's game left is over.
    if (current && (current->mode != mode || current->daily != daily)) {
        if (current->daily) {
            if (!current->finished) Keep(*current);
        } else {
            Flush();
        }
        current.reset();
    }
    if (daily) {
        StartDaily();
        return;
    }
    const std::optional<ReplayStart> start = SavedGameStart(mode);
    if (!start) return;
    tooLong = false;
    // A next piece of -1 means there is no saved game to go on with, so play starts afresh.
    const bool resumed = start->nextPiece != -1;
    if (!resumed && current && !current->finished) {
        // A game started over before its end is still a game played.
        Keep(*current);
        if (engine::Settings* store = Store()) store->SetString(replay_keys::InPlay(mode), "");
        current.reset();
    }
    // Nothing in memory means that the program was restarted or that another game came between.
    if (resumed && !current && Store()) {
        // The saved game goes on: so does its replay, when the store holds it.
        const std::string text = Store()->GetString(replay_keys::InPlay(mode));
        if (!text.empty()) {
            try {
                current = ParseReplay(text);
                if (current->mode != mode || current->finished) current.reset();
            } catch (const ReplayError& e) {
                // The game plays on; the text is kept where it will not be written over, since
                // it is the only copy of what the replay held.
                Store()->SetString(replay_keys::SetAside(mode), text);
                setAsideNotice =
                    fmt::format("The replay of this game could not be read; it was kept as {}",
                                replay_keys::SetAside(mode));
                setAsideAt = runtime.GetClock().RealTime();
                engine::Log::Warning(fmt::format(
                    "the replay of the saved {} game cannot be read ({}); it is set aside as {} "
                    "and the game is recorded anew from here",
                    GameModeName(mode), e.what(), replay_keys::SetAside(mode)));
                current.reset();
            }
        }
    }
    // A resumed game without a stored replay gets a new one whose first stretch begins in
    // mid-game, with the board and score it had then.
    if (!current) {
        current.emplace();
        current->mode = mode;
    }
    ReplaySegment& segment = current->segments.emplace_back();
    segment.random = engine::Random::Current();
    segment.start = *start;
    current->score = start->score;
    segmentStart = runtime.FrameIndex();
    lastFlush = segmentStart;
    // One more stretch can itself pass the limits. `current` is then empty and later inputs are
    // ignored until another game starts.
    if (!KeptWhole()) return;
    latest = current;
    inStretch = true;
    AddRepeatDelay();
    // Written at once, so that the new stretch is in the store even if no pause or later write
    // follows.
    Flush();
}

void ReplayRecorder::StartDaily() {
    // Playing the day again: the last try was a game of its own.
    if (current && !current->finished) Keep(*current);
    tooLong = false;
    current.emplace();
    current->mode = GameMode::Classic;
    current->daily = true;
    // The controller began the day's attempt just before: the first of the day counts.
    currentCounts = DailyManager::instance && DailyManager::instance->AttemptCounts();
    ReplaySegment& segment = current->segments.emplace_back();
    // StoredCountedDaily accepts the replay only if this state is the day's seed with no draws, so
    // nothing may be drawn from the generator before this point.
    segment.random = engine::Random::Current();
    // An empty board and the day's first colour: what a fresh Classic game starts from.
    segment.start.matrix.assign(kBoardWidth, std::vector<int32_t>(kBoardHeight, 0));
    segment.start.nextColor = DailyManager::kFirstColor;
    segmentStart = runtime.FrameIndex();
    lastFlush = segmentStart;
    latest = current;
    inStretch = true;
    AddRepeatDelay();
}

void ReplayRecorder::AddRepeatDelay() {
    const ControlGame* game = ControlGame::instance;
    if (!game || game->horizontalRepeatDelay <= 0) return;
    ReplayEvent e;
    e.frame = FrameInSegment();
    e.kind = ReplayEvent::Kind::RepeatDelay;
    // The game holds seconds and the replay whole milliseconds: 0.15 becomes 150. Rounding matters
    // because a cast would turn a product just under 150 into 149.
    e.delayMs = static_cast<int32_t>(std::lround(game->horizontalRepeatDelay * 1000.0f));
    Add(e);
}

// A change to 0 is recorded too, unlike in AddRepeatDelay, since it has to end a delay set earlier
// in the same stretch.
void ReplayRecorder::RepeatDelayChanged(int32_t ms) {
    // Changed at home or in another mode: the next stretch starts with it.
    if (!current || !inStretch) return;
    ReplayEvent e;
    e.frame = FrameInSegment();
    e.kind = ReplayEvent::Kind::RepeatDelay;
    e.delayMs = ms;
    Add(e);
}

// False means that `current` and `latest` are gone, so a caller must return without touching them.
// The stored text is emptied as well; otherwise a later resume would go on with a replay that
// lacks part of the game.
bool ReplayRecorder::KeptWhole() {
    if (!current || WithinReplayLimits(*current)) return true;
    engine::Log::Warning("this game is too long to keep as a replay; it is not recorded");
    tooLong = true;
    if (engine::Settings* store = Store(); store && !current->daily) {
        store->SetString(replay_keys::InPlay(current->mode), "");
    }
    current.reset();
    latest.reset();
    return false;
}

void ReplayRecorder::Add(const ReplayEvent& event) {
    if (!current || current->finished || tooLong) return;
    // With 40000 events held, the next is still appended so that the limits are passed and
    // KeptWhole does the dropping, with its warning and its cleaning of the store.
    if (EventCount(*current) >= kReplayMaxEvents) {
        current->segments.back().events.push_back(event);  // one past the limit: dropped whole
        KeptWhole();
        return;
    }
    ReplaySegment& segment = current->segments.back();
    segment.events.push_back(event);
    segment.frames = event.frame;
    if (ControlGame::instance) current->score = ControlGame::instance->score;
    latest = current;
}

// The event is added before the write, so a stored replay includes the pause or the return home
// that caused it. The timed write needs an input to set it off: after a write at frame 1200, an
// input at 1799 does not write and one at 1800 does.
void ReplayRecorder::Input(PlayInput input) {
    if (!current) return;
    ReplayEvent e;
    e.frame = FrameInSegment();
    e.input = input;
    Add(e);
    if (input == PlayInput::Home) inStretch = false;
    if (input == PlayInput::Pause || input == PlayInput::Home ||
        runtime.FrameIndex() - lastFlush >= kFlushFrames) {
        Flush();
    }
}

void ReplayRecorder::RevivalAnswered(bool earned) {
    if (!current) return;
    ReplayEvent e;
    e.frame = FrameInSegment();
    e.kind = ReplayEvent::Kind::Answer;
    e.earned = earned;
    Add(e);
}

void ReplayRecorder::GameEnded(int32_t score) {
    inStretch = false;
    if (!current || current->finished) return;
    // The frames are set before KeptWhole, which judges their total, and `finished` before Keep,
    // which passes over unfinished games when it looks for a best. `latest` is copied before
    // `current` is emptied, so the ended game can still be had from it.
    current->segments.back().frames = FrameInSegment();
    if (!KeptWhole()) return;
    current->score = score;
    current->finished = true;
    latest = current;
    Keep(*current);
    if (engine::Settings* store = Store(); store && !current->daily) {
        store->SetString(replay_keys::InPlay(current->mode), "");
    }
    current.reset();
}

void ReplayRecorder::Flush() {
    if (!current || current->finished) return;
    current->segments.back().frames = FrameInSegment();
    if (!KeptWhole()) return;
    // The controller may already be on another mode, whose score is not this game's; the score
    // from the last input then stands.
    if (ControlGame::instance && ControlGame::instance->gameMode == current->mode) {
        current->score = ControlGame::instance->score;
    }
    latest = current;
    lastFlush = runtime.FrameIndex();
    // The day's game is never resumed, so it is kept only once it ends; the counted attempt
    // counts as it stands, and so its replay is kept as it stands too.
    if (current->daily) {
        if (engine::Settings* store = Store(); store && currentCounts) {
            store->SetString(replay_keys::kDailyCounted, ReplayToText(*current));
        }
        return;
    }
    if (engine::Settings* store = Store()) {
        store->SetString(replay_keys::InPlay(current->mode), ReplayToText(*current));
    }
}

// Files the game in a ring of kLastGames slots, where the slot after the last is 0 again and a
// stored number out of range also counts as 0. `currentCounts` must still belong to `game` when
// this is called.
void ReplayRecorder::Keep(const Replay& game) {
    engine::Settings* store = Store();
    if (!store) return;
    const std::string text = ReplayToText(game);
    int slot = static_cast<int>(store->GetInt(replay_keys::kLastNext, 0));
    if (slot < 0 || slot >= replay_keys::kLastGames) slot = 0;
    store->SetString(replay_keys::Last(slot), text);
    store->SetInt(replay_keys::kLastNext, (slot + 1) % replay_keys::kLastGames);
    if (game.daily && currentCounts) store->SetString(replay_keys::kDailyCounted, text);
    if (!game.finished) return;
    const std::string bestKey =
        game.daily ? std::string(replay_keys::kBestDaily) : replay_keys::Best(game.mode);
    int32_t bestScore = -1;
    if (const std::string best = store->GetString(bestKey); !best.empty()) {
        try {
            bestScore = ParseReplay(best).score;
        } catch (const ReplayError&) {
            bestScore = -1;  // an unreadable best is replaced by any finished game
        }
    }
    // A best score of -1 lets a first finished game win even with 0 points. An equal score does
    // not replace the best, so the earlier game stays.
    if (game.score > bestScore) store->SetString(bestKey, text);
}
