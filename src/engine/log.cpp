#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

// log.txt, with its cap and the line it is folding.
class LogFile {
public:
    LogFile() = default;
    // At exit too, a count still pending is written.
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Open(const std::string& where, std::size_t limit) {
        Close();
        // Without a wait: a pipe with no reader yet (a FIFO left in the data folder) would
        // hold the game's start until one came. Such a log is simply not written.
        const int fd =
            ::open(where.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0) return;
        file = ::fdopen(fd, "a");
        if (!file) {
            ::close(fd);
            return;
        }
        path = where;
        cap = limit;
        struct stat st {};
        // Only a file of its own is rotated; a log on a device or a pipe is written as it is.
        rotates = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
        size = rotates ? static_cast<std::size_t>(st.st_size) : 0;
    }

    void Close() {
        if (!file) return;
        WriteRepeats();
        std::fclose(file);
        file = nullptr;
        last.clear();
    }

    void Write(const std::string& line) {
        if (!file) return;
        if (line == last) {
            ++repeats;
            return;
        }
        WriteRepeats();
        Append(line);
        last = line;
        lastLevel = line.substr(0, line.find(']') + 1);
    }

private:
    void WriteRepeats() {
        if (repeats == 0) return;
        Append(fmt::format("{} (the line above came {} more time{})\n", lastLevel, repeats,
                           repeats == 1 ? "" : "s"));
        repeats = 0;
    }

    void Append(const std::string& line) {
        if (rotates && size > 0 && size + line.size() > cap) Rotate();
        if (!file) return;
        // A full disk loses log lines, never the game: nothing here may throw. A pipe that is
        // full drops the line rather than wait for its reader.
        std::fputs(line.c_str(), file);
        std::fflush(file);
        std::clearerr(file);
        size += line.size();
    }

    void Rotate() {
        std::fclose(file);
        std::error_code ec;  // what went wrong is the log's, and it cannot say
        if (size > cap) {
            // A log grown past the cap (by an older build) keeps only its newest lines.
            KeepTail(ec);
        } else {
            std::filesystem::rename(path, Log::OlderPartOf(path), ec);
        }
        // Where the older part cannot be made, starting afresh still keeps the cap.
        file = std::fopen(path.c_str(), "w");
        size = 0;
    }

    void KeepTail(std::error_code& ec) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(size - cap));
        std::string skipped;
        std::getline(in, skipped);  // the rest of a line cut in two
        std::ofstream out(Log::OlderPartOf(path), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }

    std::FILE* file = nullptr;
    std::string path;
    std::size_t cap = Log::kFileCap;
    std::size_t size = 0;
    bool rotates = false;
    std::string last;
    std::string lastLevel;
    int repeats = 0;
};

struct LogState {
    std::vector<LogSink*> sinks;
    bool toStderr = true;
    LogFile file;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto after = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            shown += fmt::format("\\x{:02x}", byte);
        } else if (byte == 0xc2 && after >= 0x80 && after <= 0x9f) {
            // The C1 controls in UTF-8, which terminals act on as an ESC sequence's start.
            shown += fmt::format("\\x{:02x}\\x{:02x}", byte, after);
            ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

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
    // Written out: a quoted file name or field must not reach the terminal as a command.
    const std::string line = fmt::format("[{}] {}\n", LogLevelName(level), PrintableText(text));
    // fputs, not fmt::print, which throws when the stream cannot be written.
    if (s.toStderr) std::fputs(line.c_str(), stderr);
    s.file.Write(line);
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

void Log::OpenFile(const std::string& path, std::size_t cap) {
    State().file.Open(path, cap);
}

void Log::CloseFile() {
    State().file.Close();
}

std::filesystem::path Log::OlderPartOf(const std::filesystem::path& path) {
    std::filesystem::path older = path;
    older.replace_filename(path.stem().string() + ".1" + path.extension().string());
    return older;
}

bool CapturingLog::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int CapturingLog::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
