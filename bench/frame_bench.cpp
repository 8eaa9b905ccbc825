// An idle frame of a full board must not touch the heap: a frame that allocates stutters on a
// phone sooner or later. Every allocation made while a measured frame runs is counted (the
// binary's replaced operator new, alloc_counter.cpp).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "alloc_counter.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/widgets.h"
#include "platform/headless/headless_backend.h"

namespace {

constexpr int kBoardCells = 209;  // 11 x 19
constexpr int kPieceCells = 4;

// Something with a per-frame hook that does what idle game code does: reads and compares.
class Ticker : public engine::Component {
public:
    void OnFrame() override {
        ++frames;
        const float y = GetTransform().LocalPosition().y;
        if (y > 1000) GetTransform().SetLocalPosition({0, 0, 0});
    }
    int64_t frames = 0;
};

// A routine that waits far beyond the run: the scheduler holds it, but it is never due.
class Sleeper : public engine::Component {
public:
    void OnStart() override { StartRoutine(Sleep()); }

private:
    engine::Routine Sleep() {
        co_await engine::WaitGameSeconds{1e9};
        ++wakes;
    }
    int wakes = 0;
};

void AddCells(engine::Runtime& rt, engine::Transform& parent, int count) {
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* cell = rt.CreateObject("Cell", &parent);
        cell->GetTransform().SetLocalPosition(
            {static_cast<float>(i % 11), static_cast<float>(i / 11), 0});
        auto* sprite = cell->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = {"cell", {1, 1}};
        sprite->color = {200, 80, 40, 255};
    }
}

void BM_IdleFrameFullBoard(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Runtime rt;
    platform::headless::HeadlessBackend backend(rt);

    engine::SceneObject* board = rt.CreateObject("Board");
    AddCells(rt, board->GetTransform(), kBoardCells);
    engine::SceneObject* piece = rt.CreateObject("Piece");
    AddCells(rt, piece->GetTransform(), kPieceCells);
    for (engine::SceneObject* o : {board, piece}) o->AddComponent<Ticker>();
    rt.CreateObject("Game")->AddComponent<Ticker>();
    rt.CreateObject("Timers")->AddComponent<Sleeper>();
    backend.RunFrames(3);  // starts done, every list at its working size

    int64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const bench::CountAllocations count;
        backend.Step();
        allocations += count.Count();
        ++frames;
    }

    const double perFrame =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["allocs_per_frame"] = perFrame;
    if (allocations != 0) {
        state.SkipWithError(("an idle frame allocates: " + std::to_string(allocations) +
                             " allocations in " + std::to_string(frames) + " frames")
                                .c_str());
    }
}
BENCHMARK(BM_IdleFrameFullBoard);

}  // namespace
