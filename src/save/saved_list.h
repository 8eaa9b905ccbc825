#pragma once
// Reading a list the stores keep as JSON text, with the key named in every failure.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/settings.h"
#include "save/json_helper.h"

namespace save {

[[noreturn]] void ThrowUnreadableList(const std::string& key, const engine::JsonError& error);

// One warning for a list that could not be loaded; `fallback` says what the store uses instead.
void WarnUnreadableList(const engine::JsonError& error, std::string_view fallback);

// One warning for a saved number that is there but holds no 32-bit integer: it reads as 0.
void WarnUnlessInteger(const engine::Settings& settings, const std::string& key);
// False for a saved number that is there but holds no 32-bit integer.
bool HoldsIntegerOrIsAbsent(const engine::Settings& settings, const std::string& key);

// A missing key reads as the empty text, so it fails like any other unreadable text.
template <class T>
std::vector<T> ReadList(const engine::Settings& settings, const std::string& key) {
    try {
        return JsonHelper::FromJson<T>(settings.GetString(key));
    } catch (const engine::JsonError& e) {
        ThrowUnreadableList(key, e);
    }
}

}  // namespace save
