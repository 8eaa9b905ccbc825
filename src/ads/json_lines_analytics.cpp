/*
 * Builds one JSON object per event and appends it to the file, which is opened and closed within
 * each call.
 */
#include "ads/json_lines_analytics.h"

#include <fstream>

#include "engine/json.h"
#include "engine/log.h"

namespace ads {

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : path(std::move(file)) {}

void JsonLinesAnalytics::LogEvent(const std::string& name,
                                  const std::vector<AnalyticsParameter>& parameters) {
    engine::JsonValue params = engine::JsonValue::object();
    for (const AnalyticsParameter& p : parameters) {
        // The visit keeps the value's own type, so a number is not written as text. A repeated
        // name replaces the earlier value.
        std::visit([&](const auto& value) { params[p.name] = value; }, p.value);
    }
    engine::JsonValue event;
    event["event"] = name;
    event["params"] = std::move(params);
    // Compact form escapes line breaks inside texts, so each event stays one line.
    const std::string line = engine::DumpJson(event) + "\n";

    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << line;
    out.flush();
    // Tested after the flush, because buffered text may fail only when it is written out.
    if (!out) {
        if (!failing) engine::Log::Warning("analytics: cannot write to " + path.string());
        failing = true;
        return;
    }
    failing = false;
}

}  // namespace ads
