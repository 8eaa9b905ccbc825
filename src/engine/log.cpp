#include "engine/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::vector<LogSink*> sinks;
    bool toStderr = true;
    std::FILE* file = nullptr;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.toStderr) {
        fmt::print(stderr, "[{}] {}\n", LogLevelName(level), text);
    }
    if (s.file) {
        fmt::print(s.file, "[{}] {}\n", LogLevelName(level), text);
        std::fflush(s.file);
    }
    // A sink may remove itself while writing; walk a copy of the list.
    for (LogSink* sink : std::vector<LogSink*>(s.sinks)) sink->Write(level, text);
}

void Log::AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    std::erase(State().sinks, sink);
}

void Log::SetStderr(bool on) {
    State().toStderr = on;
}

void Log::OpenFile(const std::string& path) {
    CloseFile();
    State().file = std::fopen(path.c_str(), "a");
}

void Log::CloseFile() {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

bool CapturingLog::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int CapturingLog::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
