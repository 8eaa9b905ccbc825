/*
 * Keeps one callback list per event and runs it synchronously, in registration order, on the
 * poster's call stack. Registering and removing copy the list, edit the copy and swap it in, so a
 * post already walking the old list is undisturbed. Instance creates the dispatcher on demand.
 */
#include "events/event_dispatcher.h"

#include <algorithm>
#include <iterator>

#include "engine/runtime.h"

namespace Observer {

EventDispatcher* EventDispatcher::s_instance = nullptr;

EventDispatcher& EventDispatcher::Instance() {
    if (!s_instance) {
        engine::SceneObject* object = engine::Runtime::Current().CreateObject("");
        // The return below relies on OnCreated having set s_instance by the time this call is
        // done.
        object->AddComponent<EventDispatcher>();
        object->SetName("Singleton - EventDispatcher");
    }
    return *s_instance;
}

bool EventDispatcher::HasInstance() {
    return s_instance != nullptr;
}

void EventDispatcher::OnCreated() {
    engine::ClaimInstance(s_instance, this);
}

void EventDispatcher::OnDestroyed() {
    // Registrations die with the live dispatcher; a duplicate never held any that mattered.
    if (s_instance == this) ClearAllListener();
    engine::ReleaseInstance(s_instance, this);
}

void EventDispatcher::RegisterListener(EventID eventID, Callback callback) {
    auto& list = _listeners[eventID];
    // Done even for an empty callback, so no stored pointer is null; posting and removing
    // dereference it unchecked.
    if (!list) list = std::make_shared<const CallbackList>();
    if (!callback) return;
    CallbackList next(*list);
    next.push_back(std::move(callback));
    list = std::make_shared<const CallbackList>(std::move(next));
}

void EventDispatcher::PostEvent(EventID eventID, const std::any& param) {
    const auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    if (it->second->empty()) {
        _listeners.erase(it);
        return;
    }
    // Nothing of `this` is touched past this point: a callback may destroy the dispatcher.
    const std::shared_ptr<const CallbackList> running = it->second;
    for (const Callback& callback : *running) callback(param);
}

void EventDispatcher::RemoveListener(EventID eventID, const Callback& callback) {
    const auto it = _listeners.find(eventID);
    if (it == _listeners.end() || !callback) return;
    const CallbackList& list = *it->second;
    // Searches from the back, so of duplicates only the latest registration goes.
    const auto last = std::find(list.rbegin(), list.rend(), callback);
    if (last == list.rend()) return;
    CallbackList next(list);
    // Turns the reverse position into an index: for A, B, A, removing A gives distance 3, so index
    // 2.
    next.erase(next.begin() + (std::distance(last, list.rend()) - 1));
    it->second = std::make_shared<const CallbackList>(std::move(next));
}

void EventDispatcher::ClearAllListener() {
    _listeners.clear();
}

}  // namespace Observer
