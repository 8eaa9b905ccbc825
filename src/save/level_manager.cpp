#include "save/level_manager.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log.h"
#include "engine/runtime.h"
#include "save/json_helper.h"
#include "save/saved_list.h"

LevelManager* LevelManager::instance = nullptr;

namespace {

// No game has this many levels: an id or a count beyond it is damage, not progress.
constexpr int64_t kMostLevels = 100000;
constexpr size_t kEntriesNamed = 5;

// A whole number, written as 3 or as 3.0.
std::optional<int64_t> WholeNumber(const engine::JsonValue& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) {
            return static_cast<int64_t>(d);
        }
    }
    return std::nullopt;
}

// What is wrong with the saved entry at `place`, or empty when nothing is.
std::string EntryProblem(const engine::JsonValue& entry, size_t place) {
    if (!entry.is_object()) return "not a record";
    for (const char* field : {"id", "state"}) {
        if (!entry.contains(field)) return fmt::format("no \"{}\"", field);
    }
    const auto id = WholeNumber(entry.at("id"));
    if (!id || *id < 0 || *id >= kMostLevels) return "its \"id\" is no level";
    const auto state = WholeNumber(entry.at("state"));
    if (!state || (*state != static_cast<int64_t>(State::Lock) &&
                   *state != static_cast<int64_t>(State::UnLock))) {
        return "its \"state\" is no state";
    }
    if (*id != static_cast<int64_t>(place)) {
        return fmt::format("its \"id\" is {}, not {}", *id, place);
    }
    return {};
}

// What kind the value under `key` is, when it is not a text.
std::string KindOf(const engine::Settings& store, const std::string& key) {
    if (store.GetInt(key, 0) == store.GetInt(key, 1)) return "an integer";
    return "a value of another kind (a real number, bytes or a number beyond 32 bits)";
}

}  // namespace

void LevelManager::OnCreated() {
    if (engine::ClaimInstance(instance, this)) engine::KeepAcrossScenes(&Object());
    // A duplicate loads too; it only reads, so the live store's list is untouched.
    FirstTimePlay(std::string(firstPlayKey));
}

void LevelManager::OnDestroyed() {
    engine::ReleaseInstance(instance, this);
}

engine::Settings& LevelManager::Store() const {
    return GetRuntime().GetSettings();
}

void LevelManager::FirstTimePlay(const std::string& key) {
    Store().KeepHighest(UnlockedKey);
    if (Store().HasKey(key)) {
        // The stored list stays as it is until a win appends, so nothing readable in it is lost
        // to a rewrite; the higher of the list and the kept count is what is open.
        const Reading list = ReadList();
        const int64_t kept = ReadKeptCount();
        // An emptied list would lock the whole of Level mode; the first level stays open.
        const int64_t open = std::max<int64_t>({list.open, kept, 1});
        if (!list.problem.empty()) {
            engine::Log::Warning(fmt::format("save: {}; {}", list.problem,
                                             open == 1
                                                 ? std::string("only the first level is unlocked")
                                                 : fmt::format("{} levels open", open)));
        }
        levels.clear();
        levels.reserve(static_cast<size_t>(open));
        for (int64_t i = 0; i < open; ++i) {
            levels.push_back(Level{static_cast<int>(i), State::UnLock});
        }
        // Nothing is written here, as for the best: a store from before the count was kept
        // gets it with the next win.
        return;
    }
    Store().SetInt(key, 0);
    // A marker lost to damage is no first start: the kept count may still open more levels.
    const int64_t open = std::max<int64_t>(ReadKeptCount(), 1);
    levels.clear();
    for (int64_t i = 0; i + 1 < open; ++i) {
        levels.push_back(Level{static_cast<int>(i), State::UnLock});
    }
    SetLevel(static_cast<int>(open - 1));
}

void LevelManager::SetLevel(int level) {
    const auto count = static_cast<int>(levels.size());
    if (count > level) return;
    levels.push_back(Level{count, State::UnLock});
    Store().SetString(LevelsKey, JsonHelper::ToJson(levels));
    Store().SetInt(UnlockedKey, count + 1);
}

int64_t LevelManager::ReadKeptCount() const {
    const std::string key(UnlockedKey);
    if (!save::HoldsIntegerOrIsAbsent(Store(), key)) return 0;
    const int64_t kept = Store().GetInt(key, 0);
    return kept > 0 && kept < kMostLevels ? kept : 0;
}

LevelManager::Reading LevelManager::ReadList() const {
    const std::string key(LevelsKey);
    if (!Store().HasKey(key)) return {0, fmt::format("list \"{}\" is missing", key)};
    if (Store().GetString(key, "a") != Store().GetString(key, "b")) {
        return {0, fmt::format("list \"{}\" holds {}, not a text", key, KindOf(Store(), key))};
    }
    engine::JsonValue items;
    try {
        const engine::JsonValue list = engine::ParseJson(Store().GetString(key));
        if (!list.is_object() || !list.contains("Items") || !list.at("Items").is_array()) {
            throw engine::JsonError("no \"Items\" list");
        }
        items = list.at("Items");
    } catch (const engine::JsonError& e) {
        return {0, fmt::format("list \"{}\" cannot be read ({})", key, e.what())};
    }
    // Only wins append entries, so each one, readable or not, stands for one open level: a
    // damaged entry never closes a level, and an id that is not its place opens none.
    std::vector<std::string> damaged;
    size_t unnamed = 0;  // past the few the warning names, so one line stays one line
    for (size_t i = 0; i < items.size(); ++i) {
        if (std::string problem = EntryProblem(items[i], i); !problem.empty()) {
            if (damaged.size() < kEntriesNamed) {
                damaged.push_back(fmt::format("entry {} ({})", i + 1, problem));
            } else {
                ++unnamed;
            }
        }
    }
    if (unnamed) damaged.push_back(fmt::format("{} more", unnamed));
    const int64_t open = std::min<int64_t>(static_cast<int64_t>(items.size()), kMostLevels);
    if (!damaged.empty()) {
        return {open, fmt::format("list \"{}\": damaged {}", key, fmt::join(damaged, ", "))};
    }
    if (open == 0) return {0, fmt::format("list \"{}\" holds no level", key)};
    return {open, {}};
}

std::vector<Level> LevelManager::GetLevel() const {
    return save::ReadList<Level>(Store(), std::string(LevelsKey));
}
