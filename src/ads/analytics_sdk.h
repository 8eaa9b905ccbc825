#pragma once
// The analytics SDK as the ads manager sees it: named events with name-and-value parameters.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ads {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void LogEvent(const std::string& name,
                          const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace ads
