#include "save/game_manager.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>

#include "engine/runtime.h"
#include "save/json_helper.h"
#include "save/saved_list.h"

namespace {

std::vector<std::vector<BoxColor>> EmptyBoard() {
    return std::vector<std::vector<BoxColor>>(kBoardWidth,
                                              std::vector<BoxColor>(kBoardHeight, BoxColor::Space));
}

}  // namespace

GameManager::GameManager() : matrix(EmptyBoard()) {}

engine::Settings& GameManager::Store() const {
    return GetRuntime().GetSettings();
}

void GameManager::FirstTimePlay(const std::string& key) {
    mk = key;
    if (Store().HasKey(key)) {
        LoadSavedGame();
        return;
    }
    Store().SetInt(key, 0);
    SetFreshGame();
    WriteGame();
}

void GameManager::LoadSavedGame(const std::vector<std::string>& moreNumbers) {
    Store().KeepHighest(Key(bestKey));
    // The best score stands on its own: when it cannot be read it alone reads as 0.
    save::WarnUnlessInteger(Store(), Key(bestKey));
    // Any other part that cannot be read makes the whole game one that cannot be resumed: a
    // game put together from what is left (a falling piece lost, its cells frozen as landed
    // ones, a score of 0) is not the player's game. The controller says so once, when the mode
    // is chosen, and starts a fresh game. Nothing is rewritten here: the next save does that.
    std::vector<std::string> problems;
    const std::string pivot(rotatePivotKey);
    std::vector<std::string> numbers = {Key(pivot + "X"),  Key(pivot + "Y"),  Key(scoreKey),
                                        Key(holdPieceKey), Key(holdColorKey), Key(nextPieceKey),
                                        Key(nextColorKey)};
    numbers.insert(numbers.end(), moreNumbers.begin(), moreNumbers.end());
    for (const std::string& key : numbers) {
        if (!save::HoldsIntegerOrIsAbsent(Store(), key)) {
            problems.push_back(fmt::format("\"{}\" does not hold a 32-bit integer", key));
        }
    }
    rotatePivot = GetRotatePivot();
    score = GetScore();
    best = GetBest();
    try {
        currentPiece = GetCurrentPiece();
    } catch (const engine::JsonError& e) {
        problems.emplace_back(e.what());
        currentPiece.clear();
    }
    try {
        matrix = GetMatrix();
    } catch (const engine::JsonError& e) {
        problems.emplace_back(e.what());
        matrix.clear();
    }
    unreadable = fmt::format("{}", fmt::join(problems, "; "));
    holdPiece = GetHoldPiece();
    holdColor = GetHoldColor();
    nextPiece = GetNextPiece();
    nextColor = GetNextColor();
}

void GameManager::SetFreshGame() {
    // holdColor and nextColor keep what the component holds.
    matrix = EmptyBoard();
    score = 0;
    // The best is the player's, not the game's: a marker lost to damage is no first start, and
    // the best's checked copies may still hold it.
    Store().KeepHighest(Key(bestKey));
    best = GetBest();
    holdPiece = -1;
    rotatePivot = Location(0, 0);
    currentPiece.clear();
    nextPiece = -1;
}

void GameManager::WriteGame() {
    SetMatrix();
    SetScore();
    SetRotatePivot();
    SetCurrentPiece();
    SetHoldPiece();
    SetHoldColor();
    SetNextPiece();
    SetNextColor();
}

void GameManager::SetMatrix() {
    // The list of column texts, each column's own list text inside it with its quotes escaped:
    // what JsonHelper makes of it in two passes, written in one (every fall step saves it),
    // straight into the kept buffer: room for the longest number in every cell. The buffer
    // keeps its length, so that it is not filled with zeros again at every step.
    std::string& out = matrixText;
    size_t room = 12;
    for (const std::vector<BoxColor>& column : matrix) room += 17 + 12 * column.size();
    if (out.size() < room) out.resize(room);
    char* p = out.data();
    auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
    put("{\"Items\":[");
    for (size_t x = 0; x < matrix.size(); ++x) {
        if (x) *p++ = ',';
        put("\"{\\\"Items\\\":[");
        const std::vector<BoxColor>& column = matrix[x];
        for (size_t y = 0; y < column.size(); ++y) {
            if (y) *p++ = ',';
            const auto value = static_cast<int32_t>(column[y]);
            if (value >= 0 && value <= 9) {
                *p++ = static_cast<char>('0' + value);
            } else {
                p = std::to_chars(p, p + 11, value).ptr;
            }
        }
        put("]}\"");
    }
    put("]}");
    Store().SetString(Key(matrixKey),
                      std::string_view(out.data(), static_cast<size_t>(p - out.data())));
}

std::vector<std::vector<BoxColor>> GameManager::GetMatrix() const {
    const std::string key = Key(matrixKey);
    std::vector<std::vector<BoxColor>> result;
    try {
        for (const std::string& column :
             JsonHelper::FromJson<std::string>(Store().GetString(key))) {
            result.push_back(JsonHelper::FromJson<BoxColor>(column));
        }
    } catch (const engine::JsonError& e) {
        save::ThrowUnreadableList(key, e);
    }
    return result;
}

void GameManager::SetScore() {
    Store().SetInt(Key(scoreKey), score);
}

int32_t GameManager::GetScore() const {
    return Store().GetInt(Key(scoreKey));
}

void GameManager::SetBest() {
    // Never lowered in the file, and kept in checked copies against a damaged page.
    Store().KeepHighest(Key(bestKey));
    Store().SetInt(Key(bestKey), best);
}

int32_t GameManager::GetBest() const {
    return Store().GetInt(Key(bestKey));
}

void GameManager::SetCurrentPiece() {
    // Every fall step saves the piece: the texts and keys live in kept buffers, so a save
    // allocates nothing once they have grown.
    if (pieceKeysFor != mk || pieceXKey.empty()) {
        pieceKeysFor = mk;
        pieceXKey = Key(currentPieceKey) + "X";
        pieceYKey = Key(currentPieceKey) + "Y";
    }
    auto write = [this](std::string& out, auto coordinate) {
        out.clear();
        out += "{\"Items\":[";
        for (size_t i = 0; i < currentPiece.size(); ++i) {
            if (i) out += ',';
            char digits[16];
            out.append(
                digits,
                std::to_chars(digits, digits + sizeof digits, coordinate(currentPiece[i])).ptr);
        }
        out += "]}";
    };
    write(pieceText, [](const Location& l) { return l.x; });
    Store().SetString(pieceXKey, pieceText);
    write(pieceText, [](const Location& l) { return l.y; });
    Store().SetString(pieceYKey, pieceText);
}

std::vector<Location> GameManager::GetCurrentPiece() const {
    const std::string key = Key(currentPieceKey);
    const auto xs = save::ReadList<int32_t>(Store(), key + "X");
    const auto ys = save::ReadList<int32_t>(Store(), key + "Y");
    // The x list sets the count; a shorter y list would leave cells without a row.
    if (ys.size() < xs.size()) {
        throw engine::JsonError(
            fmt::format("list \"{}Y\" holds {} rows for {} columns", key, ys.size(), xs.size()));
    }
    std::vector<Location> result;
    result.reserve(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) result.emplace_back(xs[i], ys[i]);
    return result;
}

void GameManager::SetRotatePivot() {
    const std::string key = Key(rotatePivotKey);
    Store().SetInt(key + "X", rotatePivot.x);
    Store().SetInt(key + "Y", rotatePivot.y);
}

Location GameManager::GetRotatePivot() const {
    const std::string key = Key(rotatePivotKey);
    return {Store().GetInt(key + "X"), Store().GetInt(key + "Y")};
}

void GameManager::SetHoldPiece() {
    Store().SetInt(Key(holdPieceKey), holdPiece);
}

int32_t GameManager::GetHoldPiece() const {
    return Store().GetInt(Key(holdPieceKey));
}

void GameManager::SetNextPiece() {
    Store().SetInt(Key(nextPieceKey), nextPiece);
}

int32_t GameManager::GetNextPiece() const {
    return Store().GetInt(Key(nextPieceKey));
}

void GameManager::SetNextColor() {
    Store().SetInt(Key(nextColorKey), nextColor);
}

int32_t GameManager::GetNextColor() const {
    return Store().GetInt(Key(nextColorKey));
}

void GameManager::SetHoldColor() {
    Store().SetInt(Key(holdColorKey), holdColor);
}

int32_t GameManager::GetHoldColor() const {
    return Store().GetInt(Key(holdColorKey));
}
