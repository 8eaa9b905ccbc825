#pragma once
// The saved Classic or HardMode game: the fields are the live copy, each Set writes one item to
// the settings store at once, and the controller decides when.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/settings.h"
#include "game/types/enums.h"
#include "game/types/location.h"

class GameManager : public engine::Component {
public:
    GameManager();

    std::vector<std::vector<BoxColor>> matrix;  // [x][y], one inner list per column
    std::vector<Location> currentPiece;
    int32_t score = 0;
    int32_t best = 0;
    int32_t holdPiece = 0;
    int32_t nextPiece = 0;
    int32_t holdColor = 0;
    int32_t nextColor = 0;
    Location rotatePivot;
    std::string mk;  // prefix of every key of this store
    // What of the loaded game could not be read, empty when all of it could. A game with an
    // unreadable part cannot be resumed: the controller starts a fresh one, best kept.
    std::string unreadable;

    static constexpr std::string_view matrixKey = "Matrix";
    static constexpr std::string_view scoreKey = "Score";
    static constexpr std::string_view bestKey = "Best";
    static constexpr std::string_view currentPieceKey = "CurrentPiece";
    static constexpr std::string_view rotatePivotKey = "RotatePivot";
    static constexpr std::string_view holdPieceKey = "HoldPiece";
    static constexpr std::string_view nextPieceKey = "NextPiece";
    static constexpr std::string_view nextColorKey = "NextColor";
    static constexpr std::string_view holdColorKey = "HoldColor";

    // Loads the saved game when `key` (the store's first-play marker) is present; otherwise
    // writes the marker and a fresh game.
    virtual void FirstTimePlay(const std::string& key);
    // Writes every part of the game in progress from the fields: the one way a whole game goes
    // to the store (a first play, a fresh game, a replay's start). The best goes on its own.
    virtual void WriteGame();

    void SetMatrix();
    // Throws engine::JsonError naming the key when the saved text cannot be read.
    std::vector<std::vector<BoxColor>> GetMatrix() const;
    void SetScore();
    int32_t GetScore() const;
    void SetBest();
    int32_t GetBest() const;
    void SetCurrentPiece();
    // Throws engine::JsonError naming the key when a saved text cannot be read, or when the y
    // list is shorter than the x list.
    std::vector<Location> GetCurrentPiece() const;
    void SetRotatePivot();
    Location GetRotatePivot() const;
    void SetHoldPiece();
    int32_t GetHoldPiece() const;
    void SetNextPiece();
    int32_t GetNextPiece() const;
    void SetNextColor();
    int32_t GetNextColor() const;
    void SetHoldColor();
    int32_t GetHoldColor() const;

protected:
    engine::Settings& Store() const;
    // Kept between saves so a step's board text reuses its buffer.
    std::string matrixText;
    std::string pieceText;
    std::string pieceXKey;
    std::string pieceYKey;
    std::string pieceKeysFor;  // the prefix the two piece keys were made with
    std::string Key(std::string_view name) const { return mk + std::string(name); }

    // The loads and the first-play writes, in the order both stores share. `moreNumbers` are
    // keys of a store's own numbers of the game in progress, checked like the shared ones.
    void LoadSavedGame(const std::vector<std::string>& moreNumbers = {});
    void SetFreshGame();
};
