#pragma once
// The serializer of plain records: member name = field name, compact, standard escapes.
// Member order follows the declared field order (ordered_json).

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

using JsonValue = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Caps that keep hostile input a clean error rather than a deep recursion or a huge allocation.
constexpr std::size_t kJsonMaxBytes = 1 << 20;
constexpr int kJsonMaxDepth = 64;

// Parses `text` under the caps; any failure is a JsonError.
JsonValue ParseJson(std::string_view text);

std::string DumpJson(const JsonValue& value, bool prettyPrint = false);

// Throws JsonError when `value` holds a number with a fraction or an exponent anywhere. Reading
// one into an integer field is undefined when it is out of range, so records made of integers
// and texts check their document first.
void RequireWholeNumbers(const JsonValue& value);
// The same, and a whole number outside the 32-bit signed range throws too: read into a 32-bit
// field it would wrap to some other, valid-looking value.
void RequireInt32Numbers(const JsonValue& value);

template <class T>
std::string ToJson(const T& record, bool prettyPrint = false) {
    return DumpJson(JsonValue(record), prettyPrint);
}

template <class T>
T FromJson(std::string_view text) {
    JsonValue value = ParseJson(text);
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(e.what());
    }
}

}  // namespace engine

// Declares a plain record serializable: ENGINE_JSON_RECORD(Mission, type, number).
#define ENGINE_JSON_RECORD(Type, ...)                                                          \
    inline void to_json(::engine::JsonValue& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))               \
    }                                                                                          \
    inline void from_json(const ::engine::JsonValue& nlohmann_json_j, Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))             \
    }
