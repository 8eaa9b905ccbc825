#include "engine/store/store_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StoreMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stackfall-memory-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Saves of the same shape, frame after frame, are served from what earlier ones gave back.
TEST_F(StoreMemoryTest, SavesInPlayReachMallocOnlyUntilTheClassesAreFull) {
    Settings settings(dir / "settings.db");
    std::string board(605, '0');
    const auto save = [&](int step) {
        board[static_cast<size_t>(step) % board.size()] = static_cast<char>('0' + step % 10);
        settings.SetString("Matrix", board);
        settings.SetInt("RotatePivotY", step);
        settings.SetString("CurrentPieceY", "{\"Items\":[" + std::to_string(step) + "]}");
        settings.EndFrame(1.0 / 60, true);
    };
    for (int step = 0; step < 50; ++step) save(step);
    const StoreMemoryCounts before = CountStoreMemory();
    for (int step = 50; step < 250; ++step) save(step);
    const StoreMemoryCounts after = CountStoreMemory();
    EXPECT_GT(after.requests - before.requests, 200) << "SQLite does not use this heap";
    EXPECT_EQ(after.fromMalloc, before.fromMalloc);
}

// Every size a value can take, past the largest class too, and a value that grows and shrinks
// in place, reads back the same after a reopen.
TEST_F(StoreMemoryTest, ValuesOfEverySizeSurviveAReopen) {
    const size_t sizes[] = {0, 1, 31, 32, 33, 1000, 4097, 70000, 131072, 131073, 400000};
    const auto text = [](size_t size) {
        std::string value(size, 'a');
        for (size_t i = 0; i < size; ++i) value[i] = static_cast<char>('a' + (i * 7 + size) % 26);
        return value;
    };
    {
        Settings settings(dir / "settings.db");
        for (const size_t size : sizes) settings.SetString("v" + std::to_string(size), text(size));
        settings.Commit();
        for (const size_t size : sizes) {
            settings.SetString("grows", text(size));
            settings.Commit();
        }
        settings.SetString("grows", text(5));
    }
    Settings settings(dir / "settings.db");
    for (const size_t size : sizes) {
        EXPECT_EQ(settings.GetString("v" + std::to_string(size)), text(size)) << size;
    }
    EXPECT_EQ(settings.GetString("grows"), text(5));
}

// Every request is given the smallest of the kept sizes that holds it (32 bytes, then four to
// each doubling up to 128 KiB), and one past them exactly its own size, never less.
TEST_F(StoreMemoryTest, EveryRequestGetsTheSmallestKeptSizeThatHoldsIt) {
    std::vector<int> kept = {32};
    for (int base = 32; base < 128 * 1024; base *= 2) {
        for (int quarter = 1; quarter <= 4; ++quarter) kept.push_back(base + base * quarter / 4);
    }
    ASSERT_EQ(kept.back(), 128 * 1024);
    size_t next = 0;
    int wrong = 0;
    for (int n = 1; n <= 128 * 1024 + 64; ++n) {
        while (next < kept.size() && kept[next] < n) ++next;
        const int expected = next < kept.size() ? kept[next] : n;
        void* p = sqlite3_malloc(n);
        ASSERT_NE(p, nullptr) << n;
        if (sqlite3_msize(p) != static_cast<sqlite3_uint64>(expected)) {
            if (++wrong < 5) ADD_FAILURE() << n << " bytes got " << sqlite3_msize(p);
        }
        static_cast<char*>(p)[n - 1] = 1;  // the last byte asked for is the caller's
        sqlite3_free(p);
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace engine
