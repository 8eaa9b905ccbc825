#pragma once
// The engine's log: stderr and DATA_DIR/log.txt by default; tests attach a capturing sink.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Sinks are not owned; whoever adds one removes it before it dies.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

    // stderr on or off (tests keep it quiet); the file sink follows the data dir.
    static void SetStderr(bool on);
    static void OpenFile(const std::string& path);
    static void CloseFile();
};

// Collects every line while alive; the tests assert on `lines`.
class CapturingLog final : public LogSink {
public:
    CapturingLog() { Log::AddSink(this); }
    ~CapturingLog() override { Log::RemoveSink(this); }
    CapturingLog(const CapturingLog&) = delete;
    CapturingLog& operator=(const CapturingLog&) = delete;

    void Write(LogLevel level, std::string_view text) override {
        lines.push_back({level, std::string(text)});
    }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines.clear(); }

    std::vector<LogLine> lines;
};

}  // namespace engine
