// One flipped bit anywhere in the settings file: the game starts on it, and no best score or
// unlocked level the player had is lower for it. A flip may cost a saved game; it never costs
// everything while anything in the file can still be read.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "stress/stress_support.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace stress::good_store;

// The sweep's size, as the figure in the reliability guide counts it.
constexpr int kFlips = 1024;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Which bits the sweep flips: one in each of kFlips even stretches of the file, at a place in
// the stretch drawn from a fixed seed, so that every page and every bit of a byte is reached.
std::vector<size_t> FlippedBits(size_t fileBytes) {
    std::mt19937 rng(20261224);
    const size_t bits = fileBytes * 8;
    std::vector<size_t> flips;
    for (size_t i = 0; i < kFlips; ++i) {
        const size_t from = i * bits / kFlips;
        const size_t to = (i + 1) * bits / kFlips;
        flips.push_back(from + rng() % (to - from));
    }
    return flips;
}

struct Outcome {
    int classicBest = 0;
    int hardBest = 0;
    int unlocked = 0;
    bool classicResumed = false;
    bool hardResumed = false;
    bool movedAside = false;
};

class BitFlipTest : public testing_support::SessionTest {
protected:
    void StartOver() {
        Quit();
        for (const auto& entry : fs::directory_iterator(dataDir.Path())) {
            fs::remove_all(entry.path());
        }
    }

    bool AnythingMovedAside() const {
        for (const auto& entry : fs::directory_iterator(dataDir.Path())) {
            if (entry.path().filename().string().starts_with("settings.db.corrupt-")) return true;
        }
        return false;
    }

    Outcome StartOn(const std::string& bytes, const engine::JsonValue& good) {
        StartOver();
        WriteBytes(dataDir.Path() / "settings.db", bytes);
        SessionOptions options;
        options.levels = stress::QuickLevels(kUnlocked + 2);
        options.ads = "none";
        Outcome out;
        Launch(options);
        out.unlocked = State()["unlockedLevels"].get<int>();
        out.movedAside = AnythingMovedAside();
        Click(stress::ModeButton(stress::Mode::Classic));
        engine::JsonValue state = State();
        out.classicBest = state["best"].get<int>();
        out.classicResumed = stress::ResumesExactly(state, good, stress::Mode::Classic);
        Relaunch();
        Click(stress::ModeButton(stress::Mode::HardMode));
        state = State();
        out.hardBest = state["best"].get<int>();
        out.hardResumed = stress::ResumesExactly(state, good, stress::Mode::HardMode);
        return out;
    }
};

TEST_F(BitFlipTest, NoSingleFlippedBitLowersABestOrClosesALevel) {
    const fs::path db = dataDir.Path() / "settings.db";
    WriteGoodStore(db);
    const engine::JsonValue good = stress::ReadStoreFile(db).keys;
    const std::string pristine = ReadBytes(db);
    ASSERT_GT(pristine.size(), 4096u);

    // make test flips one bit in 16 of the sweep's; make stress flips them all.
    const std::vector<size_t> all = FlippedBits(pristine.size());
    const size_t step = stress::FullRun() ? 1 : 16;
    int flips = 0;
    int lowered = 0;
    int everythingLost = 0;
    int movedAside = 0;
    int gamesLost = 0;
    std::string lowerings;
    for (size_t i = 0; i < all.size(); i += step) {
        const size_t bit = all[i];
        std::string bytes = pristine;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        const Outcome out = StartOn(bytes, good);
        ++flips;
        if (out.classicBest < kClassicBest || out.hardBest < kHardBest ||
            out.unlocked < kUnlocked) {
            ++lowered;
            lowerings += fmt::format("\n  byte {} bit {}: best {} and {}, {} levels", bit / 8,
                                     bit % 8, out.classicBest, out.hardBest, out.unlocked);
        }
        if (out.classicBest == 0 && out.hardBest == 0 && out.unlocked <= 1 && !out.classicResumed &&
            !out.hardResumed) {
            ++everythingLost;
        }
        movedAside += out.movedAside ? 1 : 0;
        gamesLost += (out.classicResumed ? 0 : 1) + (out.hardResumed ? 0 : 1);
    }
    std::cout << fmt::format(
        "bit flips: {} in a file of {} bytes; {} lowered a best or the unlocked count, {} lost "
        "everything, {} moved the file aside, {} saved games of {} could not be resumed\n",
        flips, pristine.size(), lowered, everythingLost, movedAside, gamesLost, 2 * flips);
    EXPECT_EQ(lowered, 0) << lowerings;
    EXPECT_EQ(everythingLost, 0);
}

}  // namespace
