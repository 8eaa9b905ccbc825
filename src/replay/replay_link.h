#pragma once
// A replay carried in a link's fragment, which a browser never sends to the server: the same
// game as its text, packed small enough for an address, in the characters an address keeps as
// they are. Opening the link reads it back to that text, so a replay of other rules is refused
// with the very message a file of it gets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"

// The fragment (what follows '#') of a link that plays a replay starts with this.
inline constexpr std::string_view kReplayLinkPrefix = "replay=";
// Browsers keep addresses up to about two million characters; a game that packs into more is
// shared as a file instead, and a longer fragment is no link of ours.
inline constexpr size_t kReplayLinkMaxChars = 2'000'000;

// The fragment that plays `replay`, prefix included; nothing when it would be too long.
std::optional<std::string> ReplayToLinkFragment(const Replay& replay);
// Whether `fragment` (without its '#') is meant as a replay link at all.
bool IsReplayLinkFragment(std::string_view fragment);
// The replay's text as a file of it holds, for ParseReplay to read. Throws ReplayError when
// the fragment is cut short, altered or no replay link.
std::string ReplayTextFromLinkFragment(std::string_view fragment);
