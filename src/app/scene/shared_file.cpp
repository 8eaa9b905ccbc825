/*
 * Writes a shared replay to disk under a name not yet taken and words the notice for the player.
 * KeepSharedFile tries numbered names until one can be created, and both its notices show the
 * folder through ShownFolder, which shortens it towards a line's width; the log gets the full
 * path.
 */
#include "app/scene/shared_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/log.h"

std::string ShownFolder(const std::filesystem::path& folder, const std::string& home) {
    std::string path = folder.string();
    std::string root = home;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The character after the root must end a folder name, so with home "/home/al" the folder
    // "/home/alto" is not shown as "~to".
    if (!root.empty() && root != "/" && path.starts_with(root) &&
        (path.size() == root.size() || path[root.size()] == '/')) {
        path = "~" + path.substr(root.size());
    }
    // The end of the path says most about where the file is: the start goes first.
    if (path.size() <= kNoticeLineChars) return path;
    size_t cut = path.find('/', 1);
    // The tail from `cut` plus three dots must fit in 46, so it may have 43 characters, its slash
    // included.
    while (cut != std::string::npos && path.size() - cut + 3 > kNoticeLineChars) {
        const size_t next = path.find('/', cut + 1);
        if (next == std::string::npos) break;
        cut = next;
    }
    return cut == std::string::npos ? path : "..." + path.substr(cut);
}

namespace {

std::string ShownFromHome(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    return ShownFolder(folder, home ? home : "");
}

}  // namespace

std::string KeepSharedFile(const std::filesystem::path& folder, const std::string& name,
                           const std::string& contents) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path base(name);
    for (int n = 1; n < 1000 && !ec; ++n) {
        const std::filesystem::path path =
            folder /
            (n == 1 ? base.string()
                    : fmt::format("{}-{}{}", base.stem().string(), n, base.extension().string()));
        if (std::filesystem::exists(path, ec)) continue;
        // Made only if it is not there yet: a file that appears meanwhile is not written over.
        std::FILE* f = std::fopen(path.c_str(), "wx");
        if (!f) {
            if (errno == EEXIST) continue;
            break;
        }
        const bool whole = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
        // Closing flushes what is still buffered, so a full disk may show only here; it comes
        // first so that a short write closes the file too.
        if (std::fclose(f) == 0 && whole) {
            return fmt::format("Replay saved as {}\nin {}", path.filename().string(),
                               ShownFromHome(folder));
        }
        std::filesystem::remove(path, ec);
        break;
    }
    engine::Log::Error(fmt::format("the replay {} cannot be written in {}", name, folder.string()));
    return fmt::format("The replay could not be saved in\n{}", ShownFromHome(folder));
}
