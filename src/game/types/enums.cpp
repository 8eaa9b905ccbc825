/*
 * Turns enumerators into text and, for GameMode alone, text back into an enumerator. The functions
 * share no state. The returned views point at string literals, so they stay valid for the whole
 * run and the caller frees nothing. A value that matches no case, such as one cast from a stray
 * integer, leaves the switch and gets a fallback text instead of an error.
 */
#include "game/types/enums.h"

std::string_view GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::Level:
            return "Level";
        case GameMode::HardMode:
            return "HardMode";
        case GameMode::Classic:
            return "Classic";
    }
    return "Level";
}

// Each text that GameModeName returns is accepted here, plus one lower-case form per mode.
// Matching is exact: "hard" gives HardMode, while "hardmode" gives nullopt. Unknown text is
// reported to the caller, not turned into Level.
std::optional<GameMode> GameModeFromName(std::string_view name) {
    if (name == "Level" || name == "level") return GameMode::Level;
    if (name == "HardMode" || name == "hard") return GameMode::HardMode;
    if (name == "Classic" || name == "classic") return GameMode::Classic;
    return std::nullopt;
}

std::string_view MissonTypeName(MissonType type) {
    switch (type) {
        case MissonType::None:
            return "None";
        case MissonType::Score:
            return "Score";
        case MissonType::Line:
            return "Line";
        case MissonType::x2:
            return "x2";
        case MissonType::x3:
            return "x3";
        case MissonType::x4:
            return "x4";
        case MissonType::Blue1:
            return "Blue1";
        case MissonType::Blue2:
            return "Blue2";
        case MissonType::Green:
            return "Green";
        case MissonType::Orange:
            return "Orange";
        case MissonType::Pupple:
            return "Purple";  // as players read it; the enumerator keeps the format's spelling
        case MissonType::Red:
            return "Red";
        case MissonType::Yellow:
            return "Yellow";
        case MissonType::Grey:
            return "Grey";
    }
    // An unmatched value reads the same as a real None.
    return "None";
}

std::string_view BoxColorName(BoxColor color) {
    switch (color) {
        case BoxColor::Space:
            return "Space";
        case BoxColor::Blue1:
            return "Blue1";
        case BoxColor::Blue2:
            return "Blue2";
        case BoxColor::Green:
            return "Green";
        case BoxColor::Orange:
            return "Orange";
        case BoxColor::Pupple:
            return "Purple";
        case BoxColor::Red:
            return "Red";
        case BoxColor::Yellow:
            return "Yellow";
        case BoxColor::Grey:
            return "Grey";
    }
    return "Space";
}
