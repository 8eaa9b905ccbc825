#pragma once
// Each day's board: one counted score per player and day, ranked best first. A player is the
// random id their client keeps, shown to nobody; the board shows the name they chose.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Raised when the database cannot be opened or answers with an error.
class BoardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BoardScore {
    std::string player;
    std::string name;
    int32_t score = 0;
    int64_t submittedMs = 0;  // ties rank alike, and the earlier is listed first
};

struct BoardRow {
    int64_t rank = 0;  // 1 + how many scored more that day
    std::string name;
    int32_t score = 0;
    bool you = false;
    bool operator==(const BoardRow&) const = default;
};

class BoardStore {
public:
    virtual ~BoardStore() = default;
    // False when the player already has a score that day: only their first counted game counts.
    virtual bool Add(int32_t day, const BoardScore& score) = 0;
    virtual bool Has(int32_t day, const std::string& player) = 0;
    virtual int64_t Players(int32_t day) = 0;
    // The best `count` of the day, best first; `player` is marked where listed.
    virtual std::vector<BoardRow> Top(int32_t day, int count, const std::string& player) = 0;
    // The player's row with up to `radius` on each side; empty when they have no score that day.
    virtual std::vector<BoardRow> Around(int32_t day, const std::string& player, int radius) = 0;
};

// A SQLite file by path, or a PostgreSQL database by its postgresql:// (or postgres://) address.
std::unique_ptr<BoardStore> OpenBoardStore(const std::string& database);
std::unique_ptr<BoardStore> OpenSqliteBoard(const std::string& path);
std::unique_ptr<BoardStore> OpenPostgresBoard(const std::string& address);
