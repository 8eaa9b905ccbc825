/*
 * Plays one level on a headless session: it enters the level through the menus, then alternates a
 * look at the game with one frame of it until the game ends or a limit is hit. For a new piece the
 * board is copied and a placement chosen, and its moves become a queue that is pressed out over
 * the following frames. Next to the queue stands the position the piece should have reached by the
 * bot's own copy of the rules; when the real piece differs, the way is planned again. The look
 * must come before the frame, so that the frame acts on what was just pressed.
 */
#include "bot/level_bot.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <system_error>

#include "app/runs/headless_runner.h"
#include "app/scene/scene_builder.h"
#include "app/scene/session.h"
#include "bot/planner.h"
#include "game/control_game.h"
#include "platform/headless/headless_backend.h"

namespace bot {

namespace {

// A piece that has not landed after this much game time means the bot and the game disagree
// about the board; it gives up rather than wait for ever.
constexpr double kPieceTimeLimit = 60;

class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> serial{0};
        // The process id keeps parallel processes apart, the serial keeps directories within one
        // process apart.
        path = std::filesystem::temp_directory_path() /
               fmt::format("stackfall-bot-{}-{}", ::getpid(), serial++);
        std::error_code ec;
        // A directory left under the same process id would bring old data into the session. A
        // failure here is ignored, while create_directories below throws.
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path path;
};

Goals GoalsOf(const ControlGame& game) {
    Goals goals;
    goals.type = {game.Mission1Type(), game.Mission2Type()};
    goals.remaining = {game.mission1Value, game.mission2Value};
    return goals;
}

// Compares pointers, not locations: a grid cell is the piece's own if it is the very object listed
// in currentBox.
bool Own(const ControlGame& game, const ControlBox* cell) {
    return std::find(game.currentBox.begin(), game.currentBox.end(), cell) != game.currentBox.end();
}

Piece FallingPiece(const ControlGame& game) {
    Piece piece;
    piece.type = game.currentType;
    piece.color = static_cast<BoxColor>(game.currentColor);
    for (const ControlBox* cell : game.currentBox) {
        if (piece.count == kMaxPieceCells) break;
        piece.cells[static_cast<size_t>(piece.count++)] = cell->location;
    }
    piece.pivot = game.rotatePivot;
    return piece;
}

// The grid also holds the falling piece's cells. They are left out of the board, or the piece
// would collide with itself in the search.
Situation Observe(const ControlGame& game) {
    Situation s;
    for (int x = 0; x < kBoardWidth; ++x) {
        for (int y = 0; y < kBoardHeight; ++y) {
            const ControlBox* cell = game.Cell(Location(x, y));
            if (cell && !Own(game, cell)) s.board.Set(x, y, cell->color);
        }
    }
    s.current = FallingPiece(game);
    s.nextType = game.nextType;
    s.nextColor = static_cast<BoxColor>(game.nextColor);
    s.holdType = static_cast<PieceType>(game.holdType);
    s.holdColor = static_cast<BoxColor>(game.holdColor);
    s.goals = GoalsOf(game);
    return s;
}

// One game, one frame at a time: look at the real game, press at most one new control, step.
class Player {
public:
    Player(platform::headless::HeadlessBackend& backend, ControlGame& game,
           const engine::Clock& clock, const Strategy& strategy)
        : backend(backend), game(game), clock(clock), strategy(strategy) {}

    void Frame() {
        // A sideways press is held for one backend step and released here before anything new is
        // pressed.
        if (releaseNext) {
            backend.Release(releaseNext);
            releaseNext = nullptr;
        }
        // A score that differs from the one noted at planning also counts as a landing; the -1
        // before the first piece does not.
        const bool landed =
            game.IsDestroyRow() || (plannedScore >= 0 && game.score != plannedScore);
        // Down is let go at the landing, so the hold does not carry over to the next piece.
        if (downHeld && landed) {
            backend.Release(controls::kDown);
            downHeld = false;
            waitingFall = false;
        }
        if (game.IsDestroyRow() || game.currentBox.empty()) return;
        if (game.score != plannedScore) {
            NewPiece();
            return;
        }
        Act();
    }

    int Pieces() const { return pieces; }
    int Replans() const { return replans; }
    double PieceStarted() const { return pieceStarted; }

private:
    // The board is observed once per piece and reused by Act and Replan until the next one. Ends
    // in Act, so the first control is pressed in the same frame.
    void NewPiece() {
        ++pieces;
        plannedScore = game.score;
        pieceStarted = clock.GameTime();
        const Situation s = Observe(game);
        board = s.board;
        holdPending = false;
        dropping = false;
        path.clear();
        if (const std::optional<Decision> d = Choose(s, strategy)) {
            target = d->placement.piece;
            path.assign(d->placement.path.begin(), d->placement.path.end());
            holdPending = d->hold;
        } else {
            target = s.current;  // nowhere to go: let it land where it is
        }
        expected = s.current;
        Act();
    }

    // Tries the old target first, from where the piece really is. If it cannot be reached, a new
    // placement is chosen, and failing that the empty path makes Act drop the piece where it
    // stands.
    void Replan(const Piece& real) {
        ++replans;
        path.clear();
        if (const auto way = PathTo(board, real, target)) {
            path.assign(way->begin(), way->end());
        } else {
            // Next and hold types stay None, so this choice weighs the current piece alone; a hold
            // still pending from NewPiece is kept.
            Situation s;
            s.board = board;
            s.current = real;
            s.goals = GoalsOf(game);
            if (const std::optional<Decision> d = Choose(s, strategy)) {
                target = d->placement.piece;
                path.assign(d->placement.path.begin(), d->placement.path.end());
            } else {
                target = real;
            }
        }
        expected = real;
    }

    void Act() {
        const Piece real = FallingPiece(game);
        if (waitingFall) {
            // With expected at pivot height 5 and the piece at 9, shifting expected up by 4 must
            // give the real cells: same columns, same turn, still on its way. At 5 the fall is
            // over and the next move follows in this frame; at 4 it went too far and Replan takes
            // over.
            if (real.pivot.y > expected.pivot.y &&
                real == Shifted(expected, 0, real.pivot.y - expected.pivot.y)) {
                return;  // the fast fall has not got there yet
            }
            backend.Release(controls::kDown);
            downHeld = false;
            waitingFall = false;
        }
        // During the final drop the piece leaves expected row by row, so comparing them would
        // replan without need.
        if (dropping) return;
        // Gravity got in between, or a fall went one row too far: find the way again.
        if (!(real == expected)) Replan(real);
        if (holdPending) {
            backend.Click(controls::kHold);
            holdPending = false;
            return;
        }
        if (path.empty()) {
            backend.Press(controls::kDown);
            downHeld = true;
            dropping = true;
            return;
        }
        const Move move = path.front();
        switch (move) {
            case Move::Turn:
                backend.Click(controls::kRotate);
                // Expected moves on before the game has stepped; the next Act checks whether the
                // game agreed.
                expected = Apply(expected, move, board);
                path.pop_front();
                return;
            case Move::Left:
            case Move::Right:
                releaseNext = move == Move::Left ? controls::kLeft : controls::kRight;
                backend.Press(releaseNext);
                expected = Apply(expected, move, board);
                path.pop_front();
                return;
            case Move::Down: {
                // Falls before more moves: hold the fast fall until the piece is down there.
                while (!path.empty() && path.front() == Move::Down) {
                    // For Down, Down, Left, expected drops two rows and Left stays queued until
                    // the piece gets there. With no move left after the falls, down stays held
                    // until the landing.
                    expected = Apply(expected, Move::Down, board);
                    path.pop_front();
                }
                backend.Press(controls::kDown);
                downHeld = true;
                if (path.empty()) {
                    dropping = true;
                } else {
                    waitingFall = true;
                }
                return;
            }
        }
    }

    platform::headless::HeadlessBackend& backend;
    ControlGame& game;
    const engine::Clock& clock;
    const Strategy& strategy;

    Board board;
    Piece target;
    Piece expected;
    std::deque<Move> path;
    int plannedScore = -1;
    int pieces = 0;
    int replans = 0;
    double pieceStarted = 0;
    const char* releaseNext = nullptr;
    bool holdPending = false;
    bool downHeld = false;
    bool waitingFall = false;
    bool dropping = false;
};

}  // namespace

GameResult PlayLevel(const LevelInfo& level, const GameOptions& options) {
    GameResult result;
    // Declared before the session, so it is destroyed after it and the directory outlives its
    // user.
    ScratchDir dir;
    SessionOptions sessionOptions;
    sessionOptions.dataDir = dir.path;
    sessionOptions.seed = options.seed;
    sessionOptions.ads = "none";
    sessionOptions.levels = std::vector<LevelInfo>{level};
    Session session(sessionOptions);
    engine::Runtime& runtime = session.Runtime();
    platform::headless::HeadlessBackend backend(runtime, options.frameDt);

    // The home screen, the level list, the one level.
    backend.Step();
    backend.Click(controls::kModeLevel);
    backend.Step();
    PerformAction(backend, ScriptAction{0, "level", "1", 0});
    backend.Step();

    ControlGame* game = ControlGame::instance;
    engine::Clock& clock = runtime.GetClock();
    if (!game || game->gameMode != GameMode::Level || clock.TimeScale() == 0) {
        result.ending = "the level did not start";
        session.Quit();
        return result;
    }

    // Taken before the first piece, as progress is measured against the goals at the start. Player
    // keeps references to this and to the clock.
    const Strategy strategy(GoalsOf(*game));
    Player player(backend, *game, clock, strategy);
    const double startTime = clock.GameTime();
    for (;;) {
        // The goals are met as soon as the full rows are found, but the game is won only when
        // the landing has ended and the win is posted, which stops game time.
        if (clock.TimeScale() == 0) {
            result.won = game->CheckWin();
            result.ending = result.won ? "won" : "lost";
            break;
        }
        // Pieces are counted as they appear: with a limit of 400, the 400th is played out and the
        // game is given up once the 401st is there.
        if (player.Pieces() > options.pieceLimit) {
            result.ending = fmt::format("gave up after {} pieces", options.pieceLimit);
            break;
        }
        // PieceStarted is 0 until the first piece, so the limit applies from that piece on.
        if (clock.GameTime() - player.PieceStarted() > kPieceTimeLimit && player.Pieces() > 0) {
            result.ending = "gave up: a piece never landed";
            break;
        }
        player.Frame();
        backend.Step();
    }
    result.pieces = player.Pieces();
    result.seconds = clock.GameTime() - startTime;
    result.score = game->score;
    result.replans = player.Replans();
    session.Quit();
    return result;
}

}  // namespace bot
