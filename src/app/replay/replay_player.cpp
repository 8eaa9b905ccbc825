/*
 * Plays recorded segments by standing in as the runtime's platform: PollEvents hands the events
 * that are due to ControlGame, and Draw forwards to the wrapped platform, then closes the frame.
 * The stage links the two: Warmup once, Start and Play for a segment, GoHome between segments,
 * Done at the end. Frames count from the one in which the segment starts, and `next` marks the
 * first event not yet passed, so events have to be in frame order. Segment() indexes without a
 * check, so a replay needs at least one segment.
 */
#include "app/replay/replay_player.h"

#include "ads/replay_ad_sdk.h"
#include "engine/random.h"
#include "engine/widgets.h"
#include "game/control_game.h"
#include "replay/replay_recorder.h"
#include "ui/home/ui_home.h"

namespace {

// What the player's own controls would do is not part of the game being watched.
void LockControls(engine::Transform& t) {
    // Returning here leaves out the viewer's whole subtree, not just the object itself.
    if (t.Object().Name() == kReplayViewerName) return;
    if (auto* button = t.Object().GetComponent<engine::Button>()) {
        button->interactable = false;
        button->focusable = false;
    }
    for (int i = 0; i < t.ChildCount(); ++i) LockControls(*t.GetChild(i));
}

void LockControls(engine::Runtime& runtime) {
    for (engine::SceneObject* root : runtime.Roots()) LockControls(root->GetTransform());
}

// An answer heard in the very frame of its revival came from no video at all.
bool AnsweredAtOnce(const ReplaySegment& s, size_t answer) {
    // The nearest earlier revival is the one answered: a revival at frame 40 answered at 40 gives
    // true, answered at 95 false.
    for (size_t i = answer; i-- > 0;) {
        const ReplayEvent& e = s.events[i];
        if (e.kind == ReplayEvent::Kind::Input && e.input == PlayInput::Revival) {
            return e.frame == s.events[answer].frame;
        }
    }
    return false;
}

}  // namespace

ReplayPlayer::ReplayPlayer(engine::Runtime& rt, ads::ReplayAdSdk& replayAds, Replay r)
    : runtime(rt), inner(rt.GetPlatform()), ads(replayAds), replay(std::move(r)) {
    // `inner` was read before this call; the other way round the player would forward to itself
    // without end.
    runtime.SetPlatform(this);
}

ReplayPlayer::~ReplayPlayer() {
    // A platform set over this one in the meantime stays in place.
    if (runtime.GetPlatform() == this) runtime.SetPlatform(inner);
}

uint64_t ReplayPlayer::FramesInAll() const {
    uint64_t n = 0;
    // Frames run from 0 through s.frames, so a segment with frames = 2 counts as 3. Widening first
    // makes the sum 64-bit.
    for (const ReplaySegment& s : replay.segments) n += uint64_t{s.frames} + 1;
    return n;
}

void ReplayPlayer::PollEvents(engine::Runtime& rt) {
    if (inner) inner->PollEvents(rt);
    switch (stage) {
        case Stage::Warmup:
            // The first frame lays the home screen out; play starts on the next.
            LockControls(runtime);
            stage = Stage::Start;
            return;
        case Stage::GoHome:
            if (ControlGame::instance) ControlGame::instance->ReturnHome();
            stage = Stage::Start;
            return;
        case Stage::Start:
            // Makes Frame() 0, and the loop below then plays the events of frame 0 in this same
            // call.
            StartSegment();
            break;
        case Stage::Play:
            break;
        case Stage::Done:
            return;
    }
    const ReplaySegment& s = Segment();
    // Answers were given inside their revival or at the end of the frame before.
    while (next < s.events.size() && s.events[next].frame <= Frame()) {
        // Answers do nothing here but still move `next` on, which EndOfFrame needs before it can
        // end the segment.
        const ReplayEvent& e = s.events[next++];
        if (e.kind == ReplayEvent::Kind::Input) PlayInput(e);
        if (e.kind == ReplayEvent::Kind::RepeatDelay && ControlGame::instance) {
            ControlGame::instance->horizontalRepeatDelay = static_cast<float>(e.delayMs) / 1000.0f;
        }
    }
}

void ReplayPlayer::StartSegment() {
    const ReplaySegment& s = Segment();
    WriteSavedGameStart(replay.mode, s.start);
    // Has to come before ChangeMode, so that whatever the new game draws starts from the recorded
    // random state.
    engine::Random::Restore(s.random);
    segmentStart = runtime.FrameIndex();
    next = 0;
    stage = Stage::Play;
    // The recorded delay, when the stretch had one, is its first event; none is no delay.
    if (ControlGame::instance) ControlGame::instance->horizontalRepeatDelay = 0;
    if (UIHome::instance) UIHome::instance->ChangeMode(static_cast<int>(replay.mode));
}

// Inputs go through the controller's own methods, with true for left and false for right. Without
// a controller the input is dropped.
void ReplayPlayer::PlayInput(const ReplayEvent& e) {
    ControlGame* game = ControlGame::instance;
    if (!game) return;
    switch (e.input) {
        case PlayInput::LeftPress:
            game->MoveHorizontal(true);
            break;
        case PlayInput::LeftRelease:
            game->StopHorizontal(true);
            break;
        case PlayInput::RightPress:
            game->MoveHorizontal(false);
            break;
        case PlayInput::RightRelease:
            game->StopHorizontal(false);
            break;
        case PlayInput::DownPress:
            game->IncreaseSpeed();
            break;
        case PlayInput::DownRelease:
            game->DecreaseSpeed();
            break;
        case PlayInput::Rotate:
            game->Rotate();
            break;
        case PlayInput::Hold:
            game->Hold();
            break;
        case PlayInput::Pause:
            game->Pause();
            break;
        case PlayInput::Continue:
            game->Continue();
            break;
        case PlayInput::Restart:
            game->Restart();
            break;
        case PlayInput::Home:
            game->ReturnHome();
            break;
        case PlayInput::Revival: {
            // The video is there unless the recorded revival was answered on the spot.
            const ReplaySegment& s = Segment();
            bool ready = true;
            for (size_t i = next + 1; i < s.events.size(); ++i) {
                if (s.events[i].kind != ReplayEvent::Kind::Answer) continue;
                ready = !AnsweredAtOnce(s, i);
                break;
            }
            ads.SetVideoReady(ready);
            game->Revival();
            break;
        }
        case PlayInput::GiveUp:
            game->GameOver();
            break;
        case PlayInput::Drop:
            game->InstantDrop();
            break;
    }
}

void ReplayPlayer::Draw(engine::Runtime& rt) {
    if (inner) inner->Draw(rt);
    if (stage == Stage::Play) {
        // Warmup and the trip home are not counted, in line with FramesInAll. The wrapped platform
        // has drawn by now, so the last frame is drawn before the stage becomes Done.
        ++played;
        EndOfFrame();
    }
}

void ReplayPlayer::EndOfFrame() {
    const ReplaySegment& s = Segment();
    // Videos that answered before the next frame's routines, as the recorded ones did.
    for (size_t i = next; i < s.events.size() && s.events[i].frame <= Frame() + 1; ++i) {
        const ReplayEvent& e = s.events[i];
        // An answer recorded at frame 41 is given at the end of frame 40; `next` stays put, and
        // PollEvents passes the event at 41.
        if (e.kind == ReplayEvent::Kind::Answer && e.frame == Frame() + 1 &&
            !AnsweredAtOnce(s, i)) {
            ads.AnswerVideo(e.earned);
        }
    }
    // Both have to hold: the last recorded frame has run and no event is left. An event later than
    // s.frames keeps the segment playing until its frame comes.
    if (Frame() < s.frames || next < s.events.size()) return;
    if (segment + 1 < replay.segments.size()) {
        ++segment;
        stage = Stage::GoHome;
    } else {
        stage = Stage::Done;
    }
}
