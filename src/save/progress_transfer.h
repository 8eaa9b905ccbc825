#pragma once
// The player's progress as a small text to take to another device: the best scores, the
// unlocked levels, the daily streak and the Classic and Hard Mode games in progress. The text
// names the game and its format version and carries a check value over what it holds.
//
// An import merges, never overwrites: a best or the unlocked count takes the higher of the two,
// the daily bookkeeping comes with the longer streak, and a game in progress is taken only when
// its score is higher than the one here.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace progress {

inline constexpr std::string_view kGameName = "stackfall";
inline constexpr int kFormatVersion = 1;
// The name an export is handed to the player under.
inline constexpr std::string_view kFileName = "stackfall-progress.json";
// Far more than any export holds; a bigger file is not one.
inline constexpr size_t kMostBytes = size_t{256} * 1024;

// An import refused; the text is the reason in the player's words. Nothing was written.
class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `classicPrefix` starts the keys of the Classic game (a scene setting); Hard Mode's are fixed.
std::string Export(const engine::Settings& store, std::string_view classicPrefix);
// The check value a file carries over the compact text of its "progress" member.
std::string Check(std::string_view text);

// Merges `text` into the store, with `today` (YYYYMMDD) deciding which daily streak still
// runs. Returns what it took, in the player's words. Throws TransferError before writing
// anything when the text is damaged, of another game or of a newer format.
std::string Import(engine::Settings& store, std::string_view text, int32_t today,
                   std::string_view classicPrefix);

}  // namespace progress
