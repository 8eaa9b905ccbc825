#pragma once
// Shortcuts any component can call; they go through EventDispatcher::Instance, so the first
// registration or post anywhere makes the dispatcher. The component argument only names the
// caller and is never kept.

#include <any>
#include <utility>

#include "engine/component.h"
#include "events/callback.h"
#include "events/event_dispatcher.h"
#include "game/types/enums.h"

namespace Observer {

class EventDispatcherExtension {
public:
    EventDispatcherExtension() = delete;

    static void RegisterListener(const engine::Component* listener, EventID eventID,
                                 Callback callback) {
        static_cast<void>(listener);
        EventDispatcher::Instance().RegisterListener(eventID, std::move(callback));
    }
    static void PostEvent(const engine::Component* listener, EventID eventID,
                          const std::any& param) {
        static_cast<void>(listener);
        EventDispatcher::Instance().PostEvent(eventID, param);
    }
    static void PostEvent(const engine::Component* sender, EventID eventID) {
        static_cast<void>(sender);
        EventDispatcher::Instance().PostEvent(eventID, std::any{});
    }
};

}  // namespace Observer
