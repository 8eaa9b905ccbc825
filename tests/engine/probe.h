#pragma once
// A component that writes what happens to it into a journal the test reads back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace engine_testing {

using Journal = std::vector<std::string>;

// Writes `text` when destroyed: a routine's local that shows its frame was freed.
struct FreedMark {
    Journal* journal;
    std::string text;
    FreedMark(Journal& j, std::string t) : journal(&j), text(std::move(t)) {}
    FreedMark(const FreedMark&) = delete;
    FreedMark& operator=(const FreedMark&) = delete;
    ~FreedMark() { journal->push_back(text); }
};

// Runs routines that write into the journal; it has no hooks of its own, so it adds nothing
// to the journal frame by frame.
class Runner : public engine::Component {
public:
    explicit Runner(Journal& j) : journal(&j) {}

    // Writes "labelN" before its N-th wait and "label.end" after the last.
    template <class Wait>
    engine::Routine Ticks(std::string label, int waits, Wait wait) {
        const FreedMark freed(*journal, label + ".freed");
        for (int i = 0; i < waits; ++i) {
            journal->push_back(label + std::to_string(i));
            co_await wait;
        }
        journal->push_back(label + ".end");
    }

    Journal* journal;
};

// Writes "name.start", "name.frame", "name.destroyed"; the hooks run after the entry.
class Probe : public Runner {
public:
    Probe(Journal& j, std::string n) : Runner(j), name(std::move(n)) {}

    void OnStart() override { Write("start", onStart); }
    void OnFrame() override { Write("frame", onFrame); }
    void OnDestroyed() override { Write("destroyed", onDestroyed); }

    std::string name;
    std::function<void()> onStart;
    std::function<void()> onFrame;
    std::function<void()> onDestroyed;

private:
    void Write(const char* hook, const std::function<void()>& then) {
        journal->push_back(name + "." + hook);
        if (then) then();
    }
};

// Listed before the runtime fixture among a test's bases, so the journal outlives the scene:
// routines and OnDestroyed write into it while the runtime tears down.
struct WithJournal {
    Journal journal;
    Journal Take() { return std::exchange(journal, {}); }
};

// Names each row of a table of cases after its `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const {
        return row.param.name;
    }
};

}  // namespace engine_testing
