#pragma once
// The JSON text of a saved list, {"Items":[...]}: the form both stores keep in the settings.

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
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
            // The saved lists hold 32-bit integers and texts only.
            engine::RequireInt32Numbers(json);
            json.at("Items").get_to(wrapper.Items);
        }
    };

    template <class T>
    static std::string ToJson(const std::vector<T>& list) {
        // Every fall step saves the board as a dozen such texts: write the common kinds straight
        // out instead of through a document. The text is the same either way.
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            std::string out;
            out.reserve(12 + list.size() * 4);
            out += "{\"Items\":[";
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) out += ',';
                char digits[24];
                const auto end =
                    std::to_chars(digits, digits + sizeof digits, static_cast<long long>(list[i]))
                        .ptr;
                out.append(digits, end);
            }
            out += "]}";
            return out;
        } else if constexpr (std::is_same_v<T, std::string>) {
            size_t size = 12;
            for (const std::string& text : list) {
                if (!PlainText(text)) return ToJson(list, false);
                size += text.size() + 16;
            }
            std::string out;
            out.reserve(size);
            out += "{\"Items\":[";
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) out += ',';
                out += '"';
                for (char c : list[i]) {
                    if (c == '"' || c == '\\') out += '\\';
                    out += c;
                }
                out += '"';
            }
            out += "]}";
            return out;
        } else {
            return ToJson(list, false);
        }
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& list, bool prettyPrint) {
        return engine::ToJson(Wrapper<T>{list}, prettyPrint);
    }

private:
    // Printable ASCII needs no escapes beyond quote and backslash.
    static bool PlainText(std::string_view text) {
        for (char c : text) {
            if (c < 0x20 || c > 0x7e) return false;
        }
        return true;
    }

public:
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
