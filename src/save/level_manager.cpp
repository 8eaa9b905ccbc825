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

// An id beyond this is damage, not progress: no game has that many levels.
constexpr int64_t kMostLevels = 100000;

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

// Why one saved entry cannot be read, or empty when it can.
std::string EntryProblem(const engine::JsonValue& entry, int64_t& id) {
    if (!entry.is_object()) return "not a record";
    for (const char* field : {"id", "state"}) {
        if (!entry.contains(field)) return fmt::format("no \"{}\"", field);
    }
    const auto readId = WholeNumber(entry.at("id"));
    if (!readId || *readId < 0 || *readId >= kMostLevels) return "its \"id\" is no level";
    const auto state = WholeNumber(entry.at("state"));
    if (!state || (*state != static_cast<int64_t>(State::Lock) &&
                   *state != static_cast<int64_t>(State::UnLock))) {
        return "its \"state\" is no state";
    }
    id = *readId;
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
    // Each entry stands for one open level, so every entry that can be read counts, and so
    // does the highest level an entry names: a damaged entry never closes a level.
    int64_t open = 0;
    int64_t readable = 0;
    std::vector<std::string> dropped;
    for (size_t i = 0; i < items.size(); ++i) {
        int64_t id = 0;
        if (std::string problem = EntryProblem(items[i], id); !problem.empty()) {
            dropped.push_back(fmt::format("entry {} ({})", i + 1, problem));
            continue;
        }
        ++readable;
        open = std::max(open, id + 1);
    }
    open = std::max(open, readable);
    if (!dropped.empty()) {
        return {open, fmt::format("list \"{}\": dropped {}", key, fmt::join(dropped, ", "))};
    }
    if (open == 0) return {0, fmt::format("list \"{}\" holds no level", key)};
    return {open, {}};
}

std::vector<Level> LevelManager::GetLevel() const {
    return save::ReadList<Level>(Store(), std::string(LevelsKey));
}
