#include "engine/json.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace engine {

JsonValue ParseJson(std::string_view text) {
    if (text.size() > kJsonMaxBytes) {
        throw JsonError(fmt::format("JSON text of {} bytes is over the limit of {}", text.size(),
                                    kJsonMaxBytes));
    }
    bool tooDeep = false;
    auto limitDepth = [&](int depth, JsonValue::parse_event_t event, JsonValue&) {
        // A container's start is reported at its parent's depth; count the container itself, or
        // an empty one could sit a level past the cap.
        const bool opens = event == JsonValue::parse_event_t::object_start ||
                           event == JsonValue::parse_event_t::array_start;
        if (depth + (opens ? 1 : 0) > kJsonMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        JsonValue value = JsonValue::parse(text.begin(), text.end(), limitDepth);
        if (tooDeep) throw JsonError(fmt::format("JSON nested deeper than {}", kJsonMaxDepth));
        return value;
    } catch (const nlohmann::json::exception& e) {
        if (tooDeep) throw JsonError(fmt::format("JSON nested deeper than {}", kJsonMaxDepth));
        throw JsonError(e.what());
    }
}

std::string DumpJson(const JsonValue& value, bool prettyPrint) {
    // Replace invalid UTF-8 rather than throw: a saved text must always be writable.
    return value.dump(prettyPrint ? 4 : -1, ' ', false, JsonValue::error_handler_t::replace);
}

void RequireWholeNumbers(const JsonValue& value) {
    // ParseJson caps the depth, so the recursion is bounded.
    if (value.is_number_float()) {
        throw JsonError(fmt::format("{} is not a whole number", DumpJson(value)));
    }
    if (value.is_structured()) {
        for (const JsonValue& item : value) RequireWholeNumbers(item);
    }
}

void RequireInt32Numbers(const JsonValue& value) {
    if (value.is_number_float()) {
        throw JsonError(fmt::format("{} is not a whole number", DumpJson(value)));
    }
    const bool outside =
        value.is_number_unsigned()
            ? value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
            : value.is_number_integer() &&
                  (value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                   value.get<int64_t>() > std::numeric_limits<int32_t>::max());
    if (outside) throw JsonError(fmt::format("{} is beyond 32 bits", DumpJson(value)));
    if (value.is_structured()) {
        for (const JsonValue& item : value) RequireInt32Numbers(item);
    }
}

}  // namespace engine
