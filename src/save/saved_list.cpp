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

}  // namespace save
