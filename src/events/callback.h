#pragma once
// An event callback: a function bound to the object that registered it, taking the event's
// untyped argument. Two callbacks are the same callback when they call the same function on the
// same object, so a listener can take out exactly what it put in.

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/component.h"

namespace Observer {

namespace detail {

template <class M>
struct MemberClass;
template <class C, class F>
struct MemberClass<F C::*> {
    using type = C;
};

// A member function of Obj (or of a base) taking the event's argument or nothing.
template <class M, class Obj>
concept MethodOf = std::is_member_function_pointer_v<M> &&
    std::derived_from<Obj, typename MemberClass<M>::type> &&
    (std::is_invocable_v<M, Obj*, const std::any&> || std::is_invocable_v<M, Obj*>);

template <class F>
concept EventFunction = std::is_invocable_v<F, const std::any&> || std::is_invocable_v<F>;

class CallbackTarget {
public:
    virtual ~CallbackTarget() = default;
    virtual void Invoke(const std::any& param) const = 0;
    virtual bool Same(const CallbackTarget& other) const = 0;
};

template <class C, class M>
class MemberTarget final : public CallbackTarget {
public:
    // `life` is the token of the component behind `obj`; empty for an object that is none.
    MemberTarget(C* obj, M method, std::weak_ptr<const void> life, bool tracked)
        : obj(obj), method(method), life(std::move(life)), tracked(tracked) {}
    void Invoke(const std::any& param) const override {
        // A component destroyed by an earlier callback of the same post is never called.
        if (tracked && life.expired()) return;
        if constexpr (std::is_invocable_v<M, C*, const std::any&>) {
            std::invoke(method, obj, param);
        } else {
            std::invoke(method, obj);
        }
    }
    bool Same(const CallbackTarget& other) const override {
        const auto* o = dynamic_cast<const MemberTarget*>(&other);
        return o && o->obj == obj && o->method == method;
    }

private:
    C* obj;
    M method;
    std::weak_ptr<const void> life;
    bool tracked;
};

// A free function has no object and no comparable address, so its owner names its identity.
class FunctionTarget final : public CallbackTarget {
public:
    FunctionTarget(const void* identity, std::function<void(const std::any&)> fn)
        : identity(identity), fn(std::move(fn)) {}
    void Invoke(const std::any& param) const override { fn(param); }
    bool Same(const CallbackTarget& other) const override {
        const auto* o = dynamic_cast<const FunctionTarget*>(&other);
        return o && o->identity == identity;
    }

private:
    const void* identity;
    std::function<void(const std::any&)> fn;
};

}  // namespace detail

class Callback {
public:
    // No callback: registering or removing it leaves a list as it is.
    Callback() = default;

    // `{this, &ControlGame::OnWin}`; the method takes `const std::any&` or nothing.
    template <class Obj, detail::MethodOf<Obj> M>
    Callback(Obj* obj, M method) {
        using C = typename detail::MemberClass<M>::type;
        if (!obj) throw std::invalid_argument("a callback needs an object to call");
        if (!method) throw std::invalid_argument("a callback needs a function to call");
        // Stored as the declaring class, so the same call reached through a derived pointer
        // still compares equal.
        std::weak_ptr<const void> life;
        constexpr bool tracked = std::derived_from<Obj, engine::Component>;
        if constexpr (tracked) life = static_cast<const engine::Component*>(obj)->LifeToken();
        target = std::make_shared<const detail::MemberTarget<C, M>>(static_cast<C*>(obj), method,
                                                                    std::move(life), tracked);
    }

    // A lambda or free function; callbacks made with the same `identity` are the same callback.
    template <detail::EventFunction F>
    static Callback FromFunction(const void* identity, F fn) {
        if (!identity) throw std::invalid_argument("a function callback needs an identity");
        Callback c;
        if constexpr (std::is_invocable_v<F, const std::any&>) {
            c.target = std::make_shared<const detail::FunctionTarget>(identity, std::move(fn));
        } else {
            c.target = std::make_shared<const detail::FunctionTarget>(
                identity, [f = std::move(fn)](const std::any&) { f(); });
        }
        return c;
    }

    explicit operator bool() const { return static_cast<bool>(target); }

    void operator()(const std::any& param) const {
        if (target) target->Invoke(param);
    }

    friend bool operator==(const Callback& a, const Callback& b) {
        if (a.target == b.target) return true;
        return a.target && b.target && a.target->Same(*b.target);
    }

private:
    // Shared and immutable: copying a callback into a new list costs a reference count.
    std::shared_ptr<const detail::CallbackTarget> target;
};

}  // namespace Observer
