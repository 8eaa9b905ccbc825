#include "events/common.h"

#include "engine/log.h"
#include "engine/scene_object.h"

namespace Observer {

LogContext::LogContext(const engine::Component* component)
    : object(component ? &component->Object() : nullptr) {}

void Common::WriteInfo(const std::string& text) {
    engine::Log::Info(text);
}

// The engine's log lines carry no object, so the context only travels this far; the text is
// written exactly as given.
void Common::WriteWarning(const std::string& text, LogContext context) {
    static_cast<void>(context);
    engine::Log::Warning(text);
}

}  // namespace Observer
