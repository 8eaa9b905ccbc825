#pragma once
// The store's rows as the game sees them, and the values that only grow as their copies hold
// them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine::store {

struct Entry {
    // monostate: a value of a kind the store never writes (a real, a blob).
    std::variant<std::monostate, int64_t, std::string> value;
    bool pending = false;
};
using Values = std::map<std::string, Entry, std::less<>>;
// Key -> the highest value among its copies whose check holds.
using Highest = std::map<std::string, int64_t, std::less<>>;

// Keeps the higher of `value` and what `kept` holds for `key`.
inline void KeepHigher(Highest& kept, std::string_view key, int64_t value) {
    auto [it, added] = kept.emplace(std::string(key), value);
    if (!added) it->second = std::max(it->second, value);
}

}  // namespace engine::store
