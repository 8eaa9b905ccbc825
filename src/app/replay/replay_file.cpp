/*
 * Turns replays into files and back. A loader has one exception type to catch, since a failed read
 * and a failed parse both leave as ReplayError with the path in the message. WriteReplayFile lets
 * a write error through, while WriteRecordedGame turns it into a log line and false.
 */
#include "app/replay/replay_file.h"

#include <fmt/format.h>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/store/whole_file.h"

Replay LoadReplayFile(const std::filesystem::path& path) {
    std::string text;
    try {
        text = engine::ReadWholeFile(path, kReplayMaxBytes);
    } catch (const engine::FileReadError& e) {
        throw ReplayError(fmt::format("cannot read the replay {}: {}", path.string(), e.what()));
    }
    try {
        return ParseReplay(text);
    } catch (const ReplayError& e) {
        // ParseReplay gets the text alone, so the path is put in front of its reason here.
        throw ReplayError(fmt::format("{}: {}", path.string(), e.what()));
    }
}

void WriteReplayFile(const std::filesystem::path& path, const Replay& replay) {
    engine::WriteWholeFile(path, ReplayToText(replay));
}

bool WriteRecordedGame(const Replay* latest, const std::string& path) {
    if (!latest) {
        engine::Log::Error(
            "no Classic or Hard Mode game was played, so there is no replay to write");
        return false;
    }
    try {
        WriteReplayFile(path, *latest);
        return true;
    } catch (const engine::FileWriteError& e) {
        engine::Log::Error(fmt::format("cannot write the replay to {}: {}", path, e.what()));
        return false;
    }
}
