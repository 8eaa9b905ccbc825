#pragma once
// A runtime on a real settings file, with a look at what the stores left in that file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/runtime_fixture.h"

namespace save_tests {

// What a key holds in the file: an INTEGER or a TEXT.
using Stored = std::variant<int64_t, std::string>;
using StoredKeys = std::map<std::string, Stored>;

class SaveTest : public testing_support::RuntimeTest {
protected:
    SaveTest() { OpenSettings(); }

    template <class Store>
    Store* AddStore(const std::string& name = "store") {
        return Create(name)->template AddComponent<Store>();
    }

    engine::Settings& Settings() { return Rt().GetSettings(); }

    // Everything committed to the file. The store holds its file alone, so this reads on the
    // store's connection, which sees only what was committed.
    StoredKeys FileKeys() {
        StoredKeys keys;
        sqlite3* db = Settings().ConnectionForTest();
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr),
                  SQLITE_OK);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
                keys[key] = static_cast<int64_t>(sqlite3_column_int64(stmt, 1));
            } else {
                keys[key] =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            }
        }
        sqlite3_finalize(stmt);
        return keys;
    }

    // From here on, the keys reaching the file are recorded in the order they are written.
    void RecordWriteOrder() {
        Exec(Settings().ConnectionForTest(),
             "CREATE TEMP TABLE writes(key TEXT);"
             "CREATE TEMP TRIGGER on_insert AFTER INSERT ON main.settings "
             "BEGIN INSERT INTO writes VALUES(new.key); END;"
             "CREATE TEMP TRIGGER on_update AFTER UPDATE ON main.settings "
             "BEGIN INSERT INTO writes VALUES(new.key); END;");
    }
    std::vector<std::string> WriteOrder() {
        std::vector<std::string> keys;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(Settings().ConnectionForTest(),
                               "SELECT key FROM temp.writes ORDER BY rowid", -1, &stmt, nullptr),
            SQLITE_OK);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        return keys;
    }

    // Restarts the app with `key` changed behind the game's back: a text, or removed (nullopt).
    void RestartWithKeyChanged(const std::string& key, const std::optional<std::string>& text) {
        Rt().Quit();
        Rt().CloseSettings();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(dataDir.File("settings.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        const char* sql = text ? "UPDATE settings SET value = ?2 WHERE key = ?1"
                               : "DELETE FROM settings WHERE key = ?1";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (text) sqlite3_bind_text(stmt, 2, text->c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        EXPECT_EQ(sqlite3_changes(db), 1) << key << " is not in the file";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        Restart();
        OpenSettings();
    }

    // The warning for an unreadable list names the key and what the store uses instead; the
    // reader's own reason sits between them.
    void ExpectOneListWarning(const std::string& key, const std::string& fallback) const {
        ASSERT_EQ(log.lines.size(), 1u);
        const engine::LogLine& line = log.lines[0];
        EXPECT_EQ(line.level, engine::LogLevel::Warning);
        const std::string head = "save: list \"" + key + "\" ";
        const std::string tail = "; " + fallback;
        EXPECT_TRUE(line.text.starts_with(head) && line.text.ends_with(tail)) << line.text;
    }

private:
    static void Exec(sqlite3* db, const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
};

}  // namespace save_tests
