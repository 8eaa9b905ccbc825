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
    if (Store().HasKey(key)) {
        // The stored text stays as it is until a win appends, so nothing readable in it is lost
        // to a rewrite.
        levels = ReadWhatCanBeRead();
        // An emptied list would lock the whole of Level mode; the first level stays open.
        if (levels.empty()) levels = {Level{0, State::UnLock}};
        return;
    }
    Store().SetInt(key, 0);
    levels.clear();
    SetLevel(1);
}

void LevelManager::SetLevel(int level) {
    const auto count = static_cast<int>(levels.size());
    if (count > level) return;
    levels.push_back(Level{count, State::UnLock});
    Store().SetString(LevelsKey, JsonHelper::ToJson(levels));
}

std::vector<Level> LevelManager::ReadWhatCanBeRead() const {
    const std::string key(LevelsKey);
    constexpr std::string_view kFirstOnly = "only the first level is unlocked";
    if (!Store().HasKey(key)) {
        engine::Log::Warning(fmt::format("save: list \"{}\" is missing; {}", key, kFirstOnly));
        return {};
    }
    if (Store().GetString(key, "a") != Store().GetString(key, "b")) {
        engine::Log::Warning(fmt::format("save: list \"{}\" holds {}, not a text; {}", key,
                                         KindOf(Store(), key), kFirstOnly));
        return {};
    }
    engine::JsonValue items;
    try {
        const engine::JsonValue list = engine::ParseJson(Store().GetString(key));
        if (!list.is_object() || !list.contains("Items") || !list.at("Items").is_array()) {
            throw engine::JsonError("no \"Items\" list");
        }
        items = list.at("Items");
    } catch (const engine::JsonError& e) {
        save::WarnUnreadableList(
            engine::JsonError(fmt::format("list \"{}\" cannot be read ({})", key, e.what())),
            kFirstOnly);
        return {};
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
        open = std::max<int64_t>(open, 1);
        engine::Log::Warning(
            fmt::format("save: list \"{}\": dropped {}; {} open", key, fmt::join(dropped, ", "),
                        open == 1 ? std::string("1 level") : fmt::format("{} levels", open)));
    } else if (open == 0) {
        engine::Log::Warning(fmt::format("save: list \"{}\" holds no level; {}", key, kFirstOnly));
    }
    std::vector<Level> result;
    result.reserve(static_cast<size_t>(open));
    for (int64_t i = 0; i < open; ++i) result.push_back(Level{static_cast<int>(i), State::UnLock});
    return result;
}

std::vector<Level> LevelManager::GetLevel() const {
    return save::ReadList<Level>(Store(), std::string(LevelsKey));
}
