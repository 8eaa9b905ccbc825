#pragma once
// Log and assertion helpers beside the event bus. Formats use numbered placeholders, the first
// argument being {0}.

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace Observer {

// What a failed Assert raises; what() is empty when the assertion gave no message.
class AssertionFailure : public std::logic_error {
public:
    explicit AssertionFailure(const std::string& message) : std::logic_error(message) {}
};

// The engine object a warning is about: a scene object or one of its components.
class LogContext {
public:
    LogContext() = default;
    LogContext(const engine::SceneObject* object) : object(object) {}  // NOLINT(*-explicit-*)
    LogContext(const engine::Component* component);                    // NOLINT(*-explicit-*)
    const engine::SceneObject* Object() const { return object; }

private:
    const engine::SceneObject* object = nullptr;
};

template <class T>
concept Formattable = fmt::is_formattable<T>::value;

class Common {
public:
    Common() = delete;

    template <Formattable T>
    static void Log(const T& message) {
        WriteInfo(fmt::format("{}", message));
    }
    template <class First, class... Rest>
    static void Log(std::string_view format, const First& first, const Rest&... rest) {
        WriteInfo(Format(format, first, rest...));
    }

    template <Formattable T>
    static void LogWarning(const T& message, LogContext context) {
        WriteWarning(fmt::format("{}", message), context);
    }
    template <class... Args>
    static void LogWarning(LogContext context, std::string_view format, const Args&... args) {
        WriteWarning(Format(format, args...), context);
    }

    template <Formattable T>
    static void Warning(bool condition, const T& message) {
        if (!condition) WriteWarning(fmt::format("{}", message), LogContext{});
    }
    template <Formattable T>
    static void Warning(bool condition, const T& message, LogContext context) {
        if (!condition) WriteWarning(fmt::format("{}", message), context);
    }
    template <class... Args>
    static void Warning(bool condition, LogContext context, std::string_view format,
                        const Args&... args) {
        if (!condition) WriteWarning(Format(format, args...), context);
    }

    static void Assert(bool condition) {
        if (!condition) throw AssertionFailure("");
    }
    static void Assert(bool condition, const std::string& message) {
        if (!condition) throw AssertionFailure(message);
    }
    template <class First, class... Rest>
    static void Assert(bool condition, std::string_view format, const First& first,
                       const Rest&... rest) {
        if (!condition) throw AssertionFailure(Format(format, first, rest...));
    }

private:
    // A bad format (a placeholder past the last argument) throws fmt::format_error to the caller.
    template <class... Args>
    static std::string Format(std::string_view format, const Args&... args) {
        return fmt::vformat(format, fmt::make_format_args(args...));
    }
    static void WriteInfo(const std::string& text);
    static void WriteWarning(const std::string& text, LogContext context);
};

}  // namespace Observer
