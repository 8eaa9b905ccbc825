// The saved list texts on any text: every element kind the stores keep reads as a list or fails
// with a JsonError, and what reads writes back to a text that reads the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "save/json_helper.h"
#include "save/level_manager.h"

namespace {

bool SameLevels(const std::vector<Level>& a, const std::vector<Level>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].state != b[i].state) return false;
    }
    return true;
}

template <class T>
void RoundTrip(std::string_view text) {
    std::vector<T> items;
    try {
        items = JsonHelper::FromJson<T>(text);
    } catch (const engine::JsonError&) {
        return;
    }
    const std::string again = JsonHelper::ToJson(items);
    const std::vector<T> reread = JsonHelper::FromJson<T>(again);  // must not throw
    if constexpr (std::is_same_v<T, Level>) {
        if (!SameLevels(items, reread)) __builtin_trap();
    } else {
        if (items != reread) __builtin_trap();
    }
    if (JsonHelper::ToJson(reread) != again) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<int32_t>(text);
    RoundTrip<BoxColor>(text);
    RoundTrip<std::string>(text);
    RoundTrip<Level>(text);
    return 0;
}
