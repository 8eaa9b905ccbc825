#pragma once
// What a settings store file holds, read the way a restart would find it.

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Every key of the settings store at `db` with its value, committed log included; empty when
// there is no store to read. It reads a copy of the file and its log, so a game still running
// on them keeps its lock and the files stay as they are (the log is not folded in).
std::map<std::string, std::string> StoredValues(const std::filesystem::path& db);

}  // namespace testing_support
