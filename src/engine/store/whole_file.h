#pragma once
// A file written whole or not at all: the game's outputs (screenshots, state snapshots,
// replays, level data) go through here, so a full disk or a bad target is an error with its
// reason, never an empty or torn file reported as written.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Its text is the reason alone ("No space left on device"); the caller names what it wrote.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What to do with a target that exists and is not a regular file (a device, a fifo).
enum class OtherTargets {
    WriteInto,  // write straight into it (`/dev/stdout`), nothing to replace or remove
    Refuse,
};

// Writes `bytes` to `path`. A symlink is followed to the file it names, which is replaced
// through a temporary file beside it, synced before the rename: an old file stays whole until
// the new one is, and a failure leaves no temporary behind. Every write, the sync and the close
// are checked. A folder is always refused. Throws FileWriteError saying why.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    OtherTargets others = OtherTargets::WriteInto);

// Raised by ReadWholeFile with the reason alone ("it is a folder"); the caller names the file.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the file at `path`, at most `maxBytes` of them: a folder, a file that cannot be
// opened or read, and one longer than that (`/dev/zero` never ends) throw FileReadError.
std::string ReadWholeFile(const std::filesystem::path& path, size_t maxBytes);

// `path` with every symlink along it followed (a dangling last link gives the path it names);
// for comparing outputs with files that must not be written.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

}  // namespace engine
