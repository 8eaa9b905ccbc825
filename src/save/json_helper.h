#pragma once
// The JSON text of a saved list, {"Items":[...]}: the form both stores keep in the settings.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

class JsonHelper {
public:
    JsonHelper() = delete;

    // The serializer writes records, not bare arrays, so a list travels inside one.
    template <class T>
    struct Wrapper {
        std::vector<T> Items;

        friend void to_json(engine::JsonValue& json, const Wrapper& wrapper) {
            json = engine::JsonValue::object();
            json["Items"] = wrapper.Items;
        }
        friend void from_json(const engine::JsonValue& json, Wrapper& wrapper) {
            json.at("Items").get_to(wrapper.Items);
        }
    };

    template <class T>
    static std::string ToJson(const std::vector<T>& list) {
        return ToJson(list, false);
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& list, bool prettyPrint) {
        return engine::ToJson(Wrapper<T>{list}, prettyPrint);
    }

    // An empty, malformed or differently shaped text throws engine::JsonError.
    template <class T>
    static std::vector<T> FromJson(std::string_view text) {
        try {
            return engine::FromJson<Wrapper<T>>(text).Items;
        } catch (const engine::JsonError& e) {
            throw engine::JsonError(std::string("not a list text: ") + e.what());
        }
    }
};
