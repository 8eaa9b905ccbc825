/*
 * Turns a failed list read into an error that names its key, and logs the warnings for lists and
 * numbers that hold no usable value.
 */
#include "save/saved_list.h"

#include <fmt/format.h>

#include "engine/log.h"

namespace save {

void ThrowUnreadableList(const std::string& key, const engine::JsonError& error) {
    throw engine::JsonError(fmt::format("list \"{}\" cannot be read ({})", key, error.what()));
}

void WarnUnreadableList(const engine::JsonError& error, std::string_view fallback) {
    engine::Log::Warning(fmt::format("save: {}; {}", error.what(), fallback));
}

// A stored 7 gives 7 == 7, while text that is no integer gives back both fallbacks, 0 and 1, which
// differ.
bool HoldsIntegerOrIsAbsent(const engine::Settings& settings, const std::string& key) {
    // Two fallbacks agree only when the value itself was read.
    return !settings.HasKey(key) || settings.GetInt(key, 0) == settings.GetInt(key, 1);
}

void WarnUnlessInteger(const engine::Settings& settings, const std::string& key) {
    if (!HoldsIntegerOrIsAbsent(settings, key)) {
        engine::Log::Warning(
            fmt::format("save: \"{}\" does not hold a 32-bit integer; it reads as 0", key));
    }
}

}  // namespace save
