#pragma once
// Analytics kept on disk: one line per event, {"event":name,"params":{...}}, appended to a file
// (the game's is DATA_DIR/analytics.jsonl). A failed write is logged and the game goes on.

#include <filesystem>

#include "ads/analytics_sdk.h"

namespace ads {

class JsonLinesAnalytics final : public AnalyticsSdk {
public:
    explicit JsonLinesAnalytics(std::filesystem::path file);

    void LogEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
    bool failing = false;  // one log line per run of failed writes, not one per event
};

}  // namespace ads
