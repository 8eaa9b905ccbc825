#pragma once
// The engine's log: stderr and DATA_DIR/log.txt by default; tests attach a capturing sink.
// The file is kept small for a game left running for days: a line that comes again and again
// is written once, then a count, and at its cap the file becomes its older part (log.1.txt,
// replacing the one before) and starts afresh. Stderr and the sinks see every line.

#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// `text` with its control bytes (tab aside, C1 ones in UTF-8 too) written out as \xNN: for
// messages that quote what a file holds or a file's name, so that a NUL does not end them and an
// ESC does not reach the terminal as a command. Text written out already stays as it is.
std::string PrintableText(std::string_view text);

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
    // Appends to `path`, which with its older part holds at most twice `cap` bytes. A log that
    // cannot be written loses its lines and nothing else.
    static void OpenFile(const std::string& path, std::size_t cap = kFileCap);
    static void CloseFile();
    // Where the lines before the last rotation are: log.txt -> log.1.txt.
    static std::filesystem::path OlderPartOf(const std::filesystem::path& path);

    static constexpr std::size_t kFileCap = std::size_t{1024} * 1024;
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
