#pragma once
// The event bus: components register callbacks for game events, and a post runs every callback
// of its event at once. One dispatcher lives on a scene object of its own, made on first use;
// it belongs to the scene and goes with it.

#include <any>
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "events/callback.h"
#include "game/types/enums.h"

namespace Observer {

using CallbackList = std::vector<Callback>;

class EventDispatcher : public engine::Component {
public:
    // Each list is immutable once stored; a change stores a new one. A post holds on to the list
    // it started with, so changes made by its callbacks only reach later posts.
    using ListenerMap = std::map<EventID, std::shared_ptr<const CallbackList>>;

    // Lifetime: made on first use, on a root object of the scene in use; goes with that scene,
    // and its OnDestroyed drops every registration and clears the field. A listener that lives
    // on into the next scene (the controller) registers again on the new bus.
    static EventDispatcher* s_instance;

    // Never none: makes "Singleton - EventDispatcher" when no dispatcher is alive.
    static EventDispatcher& Instance();
    static bool HasInstance();

    void RegisterListener(EventID eventID, Callback callback);
    void PostEvent(EventID eventID, const std::any& param = {});
    void RemoveListener(EventID eventID, const Callback& callback);
    void ClearAllListener();

    const ListenerMap& Listeners() const { return _listeners; }

    void OnCreated() override;
    void OnDestroyed() override;

private:
    ListenerMap _listeners;
};

}  // namespace Observer
