#pragma once
// The desktop's way to hand the player a file (a shared replay), and folders as its notices
// show them.

#include <cstddef>
#include <filesystem>
#include <string>

// Keeps `contents` in `folder` (made when missing) under `name`, or under "name-2" and on when
// that is taken, so no earlier one is overwritten. Returns the notice for the player, naming the
// file, or saying it could not be written.
std::string KeepSharedFile(const std::filesystem::path& folder, const std::string& name,
                           const std::string& contents);
// The widest folder line of such a notice, in characters, that its panel shows at full size.
inline constexpr size_t kNoticeLineChars = 46;
// `folder` as a notice shows it: under `home` as "~/...", and where that is still longer than
// kNoticeLineChars, its last folders after "..." (the last one whole, however long).
std::string ShownFolder(const std::filesystem::path& folder, const std::string& home);
