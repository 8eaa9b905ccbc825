// The built programs as a script or a player starts them: what each refuses, and what it says.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunProgram;

// The directory macros are string literals supplied by the build, joined to the path at compile
// time. The tests run the programs from the build tree, so both have to be built first.
const std::string kGame = STACKFALL_BINARY_DIR "/src/app/stackfall";
const std::string kTool = STACKFALL_BINARY_DIR "/tools/stackfall-levels";
const std::string kLevel = STACKFALL_SOURCE_DIR "/assets/levels/01-first-steps.txt";

// Runs the real programs as child processes and judges them by exit code and output. In these
// tests 0 means the run went through, 2 that the arguments or the files they name were refused,
// and 1 that there was no display for the window.
class CommandLineTest : public ::testing::Test {
protected:
    // Puts the data folder in front of the test's own arguments. The folder is not created here,
    // so finding it after a refused run means the program opened its data before it had checked
    // everything.
    ProgramRun Game(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), {"--data-dir", data.File("data")});
        return RunProgram(kGame, args, out.Path(), env);
    }

    // Holds the data folder given to the game. Tests look inside it to see whether a run left
    // anything behind.
    testing_support::TempDir data;
    testing_support::TempDir out;
};

// Every option the command-line guide's table gives a player is one --help shows.
TEST_F(CommandLineTest, HelpListsEveryOptionOfTheGame) {
    const ProgramRun run = RunProgram(kGame, {"--help"}, out.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* option :
         {"--headless", "--data-dir", "--seed", "--scene", "--ads", "--script", "--seconds",
          "--frame-dt", "--state-out", "--screenshot", "--screenshot-size", "--fullscreen",
          "--level", "--day", "--record", "--replay", "--version"}) {
        // The two spaces before the name and the one after it tie the match to the option's own
        // entry; without the last, --screenshot would be satisfied by --screenshot-size.
        EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

TEST_F(CommandLineTest, BadNumbersAreRefusedWithAPlainMessageAndNothingRuns) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the error text, so a case can check as much or as little of the message as
        // matters to it.
        std::string says;
    };
    // The limits are tried one step outside: 18446744073709551616 is one more than the largest
    // 64-bit seed, and level 0 is one below the first. Trailing letters, as in 12x, are refused
    // and not cut off. The days fail for different reasons: 2026-02-29 has the right form but does
    // not exist, while 2026-1-5 lacks its zeros.
    const std::vector<Case> cases = {
        {{"--seconds", "-1"}, "--seconds: give a number of seconds of 0 or more, not \"-1\""},
        {{"--seconds", "nan"}, "not \"nan\""},
        {{"--seconds", "inf"}, "not \"inf\""},
        {{"--frame-dt", "nan"}, "--frame-dt: give a number of seconds from 0.0001 to 1"},
        {{"--frame-dt", "-inf"}, "not \"-inf\""},
        {{"--seed", "-1"}, "--seed: give a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "not \"18446744073709551616\""},
        {{"--seed", "12x"}, "not \"12x\""},
        {{"--level", "0"}, "--level: give a level number from 1 to 2147483647, not \"0\""},
        {{"--level", "99999999999"}, "not \"99999999999\""},
        {{"--level", "1.5"}, "not \"1.5\""},
        // A day no calendar has would play another day's pieces under a date of its own.
        {{"--day", "2026-02-29"}, "--day 2026-02-29 is not a date as YYYY-MM-DD"},
        {{"--day", "2026-04-31"}, "--day 2026-04-31 is not a date"},
        {{"--day", "2026-1-5"}, "--day 2026-1-5 is not a date"},
        {{"--day", ""}, "--day  is not a date"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // --headless comes first in every case, so that no run depends on a display and the number
        // is the one thing to refuse.
        const ProgramRun run = Game(args);
        EXPECT_EQ(run.exitCode, 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("179769313486"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(data.File("data"))) << "a refused run opened its data dir";
    }
    // The largest seed is held, not refused; so is a leap day.
    const ProgramRun biggest = Game({"--headless", "--seed", "18446744073709551615"});
    EXPECT_EQ(biggest.exitCode, 0) << biggest.err;
    // 2028 divides by four and has a 29 February, while 2026, refused above, has none.
    const ProgramRun leapDay = Game({"--headless", "--day", "2028-02-29"});
    EXPECT_EQ(leapDay.exitCode, 0) << leapDay.err;
}

TEST_F(CommandLineTest, AMistypedOrMisshapenArgumentIsToldWithWhatWasMeant) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string says;
    };
    // Where the expected text ends in a newline, nothing may follow the message on its line. A
    // name close to a known one gets a suggestion; --zzzzzzz is close to none and is pointed to
    // --help. The --seed=3 case shows that the = form is understood, and that a mistyped name is
    // reported without the value after it.
    const std::vector<Case> cases = {
        {kGame, {"--scrpt", "x"}, "stackfall: unknown option --scrpt; did you mean --script?\n"},
        {kGame, {"--headles"}, "unknown option --headles; did you mean --headless?"},
        {kGame,
         {"--seed=3", "--stat-out=s.json"},
         "unknown option --stat-out; did you mean --state-out?"},
        {kGame, {"--zzzzzzz"}, "stackfall: unknown option --zzzzzzz; --help lists the options\n"},
        {kTool, {"chek", kLevel}, "stackfall-levels: unknown command chek; did you mean check?\n"},
        {kTool, {"solve", kLevel, "--gmes", "2"}, "unknown option --gmes; did you mean --games?"},
        {kTool,
         {"zzzzz"},
         "unknown command zzzzz; the commands are read, check, show, solve, play"},
        {kGame,
         {"--screenshot-size", "100"},
         "stackfall: --screenshot-size takes a width and a height in pixels, as "
         "--screenshot-size 540 960\n"},
        {kGame, {"--screenshot-size"}, "--screenshot-size takes a width and a height"},
        {kGame, {"--screenshot-size", "100", "200", "300"}, "takes a width and a height"},
        // Only PNG is written: any other kind of name would hold a PNG under it.
        {kGame,
         {"--screenshot", "x.jpg"},
         "stackfall: --screenshot writes a PNG picture: name it .png, not x.jpg\n"},
        {kTool, {"play", kLevel, "--headless", "--screenshot", "x.bmp"}, "name it .png, not x.bmp"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The level tool is given its arguments as they stand; these options belong to the game.
        if (c.program == kGame) {
            args.insert(args.begin(), {"--headless", "--data-dir", data.File("data")});
        }
        const ProgramRun run = RunProgram(c.program, args, out.Path(), {}, 30);
        EXPECT_EQ(run.exitCode, 2) << c.args[0];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
        EXPECT_FALSE(fs::exists(data.File("data"))) << "a refused run opened its data dir";
    }
    // Any case of the extension is a PNG's, and so is a name that says no kind.
    for (const std::string name : {"shot.PNG", "shot"}) {
        const ProgramRun run =
            Game({"--headless", "--seconds", "0.1", "--screenshot", out.File(name)});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_TRUE(fs::exists(out.File(name))) << name;
    }
}

// A replay's name comes from whoever sent it: refused, it is written out, not printed as it is.
TEST_F(CommandLineTest, AReplayIsNamedWithItsControlBytesWrittenOut) {
    // Control bytes for a terminal, placed in a file name. A hex escape in C++ swallows every hex
    // digit that follows, so the character after \x1b or \x07 must not be one: here they are ] and
    // a full stop.
    const std::string damaged = out.File("\x1b]0;owned\x07.replay");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts. It stops after the score line, and the game refuses it as a replay.
    std::ofstream(damaged) << "stackfall-replay 1\nrules 1\nmode Classic\nscore 0\n";
    // Two ways to fail on a name: the first file exists but is refused for its contents, the
    // second does not exist. Both messages have to name the file.
    for (const std::string& name : {damaged, out.File("\x1b[2J-missing.replay")}) {
        const ProgramRun run = Game({"--headless", "--replay", name});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // The raw escape byte must be absent, and the next check wants its written form, a
        // backslash followed by x1b, in its place.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("\\x1b"), std::string::npos) << run.err;
    }
}

TEST_F(CommandLineTest, AReplayRefusesWhatItWouldIgnore) {
    // A replay plays its own seed, day and ads to its own end: these were dropped without a word.
    for (const std::vector<std::string>& option :
         std::vector<std::vector<std::string>>{{"--seed", "3"},
                                               {"--seconds", "5"},
                                               {"--ads", "none"},
                                               {"--scene", "ad-test"},
                                               {"--day", "2026-01-05"},
                                               {"--level", "2"}}) {
        // No such replay file exists. The message must be about the extra option all the same, so
        // the options are compared before the file is opened.
        std::vector<std::string> args = {"--headless", "--replay", data.File("game.replay")};
        args.insert(args.end(), option.begin(), option.end());
        // --level goes without a data folder of the player's.
        const ProgramRun run =
            option[0] == "--level" ? RunProgram(kGame, args, out.Path()) : Game(args);
        EXPECT_EQ(run.exitCode, 2) << option[0];
        // Only the option's name appears in the message, and the newline straight after it shows
        // that its value is not repeated.
        EXPECT_NE(run.err.find("stackfall: --replay plays the game as it was recorded; it takes "
                               "no " +
                               option[0] + "\n"),
                  std::string::npos)
            << run.err;
    }
}

// Each option is given a proper value, so that what is refused is its use without --headless. The
// level file is passed as a script merely because it exists; its contents are not reached.
TEST_F(CommandLineTest, TheWindowRefusesWhatOnlyAHeadlessRunDoes) {
    // The window wrote none of these and ran no script.
    for (const std::vector<std::string>& option :
         std::vector<std::vector<std::string>>{{"--state-out", data.File("state.json")},
                                               {"--script", kLevel},
                                               {"--seconds", "5"},
                                               {"--frame-dt", "0.02"}}) {
        // With no display: had the window been reached, it would have said so instead.
        const ProgramRun run = Game(option, {"SDL_VIDEODRIVER=dummy"});
        EXPECT_EQ(run.exitCode, 2) << option[0];
        EXPECT_NE(run.err.find("stackfall: " + option[0] +
                               " is for a --headless run: add --headless, or leave it out"),
                  std::string::npos)
            << run.err;
        // The refusal has to come before the store is opened, as for any other bad argument.
        EXPECT_FALSE(fs::exists(data.File("data"))) << option[0];
    }
}

TEST_F(CommandLineTest, AHeadlessRunRefusesWhatOnlyTheWindowOrAPictureUses) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fullscreen"},
         "stackfall: --fullscreen opens the window full screen; a --headless "
         "run has none"},
        {{"--screenshot-size", "360", "640"},
         "stackfall: --screenshot-size is the size of the --screenshot picture: give both"},
    };
    for (const auto& [option, says] : cases) {
        // The short --seconds keeps the run brief should the option be accepted by mistake, in
        // which case the exit code check fails.
        std::vector<std::string> args = {"--headless", "--seconds", "0.1"};
        args.insert(args.end(), option.begin(), option.end());
        const ProgramRun run = Game(args);
        EXPECT_EQ(run.exitCode, 2) << option[0];
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(data.File("data"))) << option[0];
    }
}

// Run without the Game helper, because --level goes without a --data-dir and the refusal would
// otherwise be about that pair.
TEST_F(CommandLineTest, TheAdTestSceneRefusesALevel) {
    // The ad test screens took the place of the level at once, and the level was never seen.
    const ProgramRun run =
        RunProgram(kGame, {"--headless", "--scene", "ad-test", "--level", "3"}, out.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("stackfall: --level opens a level of the game; --scene ad-test shows "
                           "the ad test screens instead"),
              std::string::npos)
        << run.err;
}

TEST_F(CommandLineTest, AnEmptyDataDirIsAnErrorNotThePlayersFolder) {
    // This folder does not exist, and both variables that lead to the default data folder point
    // into it. A fall back to the default would create it where the last check can see it, and the
    // real folder of whoever runs the tests stays untouched.
    const fs::path home = data.Path() / "home";
    const ProgramRun run =
        RunProgram(kGame, {"--headless", "--data-dir", ""}, out.Path(),
                   {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "share").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--data-dir is empty"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(home)) << "the default folder was used";
}

TEST_F(CommandLineTest, AnEmptyFileNameIsAnErrorNotTheOptionLeftOut) {
    // `--replay ""` played a new game, `--script ""` one without its script, and the outputs
    // were never written, all with exit 0.
    for (const std::string option :
         {"--script", "--replay", "--state-out", "--record", "--screenshot"}) {
        // The option and its empty value are two separate arguments, as a shell passes them for an
        // unset variable in quotes.
        const ProgramRun run = Game({"--headless", "--seconds", "0.1", option, ""});
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_NE(run.err.find("stackfall: " + option +
                               " is empty: name a file, or leave the option out"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(data.File("data"))) << option;
    }
    // The level tool must refuse it too, under its own program name.
    const ProgramRun tool =
        RunProgram(kTool, {"play", kLevel, "--headless", "--script", ""}, out.Path());
    EXPECT_EQ(tool.exitCode, 2);
    EXPECT_NE(tool.err.find("stackfall-levels: --script is empty"), std::string::npos) << tool.err;
}

TEST_F(CommandLineTest, AnInputThatIsNoFileOfItsKindIsRefusedByNameAndWhy) {
    const std::string folder = out.Path().string();
    struct Case {
        std::string program;
        std::vector<std::string> args;
        // For the endless device the text stops at "larger than", so the size limit can change
        // without breaking the test.
        std::string says;
    };
    // A folder once read as an empty script or level; an endless device was read until memory
    // ran out.
    const std::vector<Case> cases = {
        {kGame,
         {"--script", folder},
         "stackfall: cannot read the script " + folder + ": it is a folder"},
        {kGame, {"--script", "/dev/zero"}, "cannot read the script /dev/zero: it is larger than"},
        {kGame,
         {"--replay", folder},
         "stackfall: cannot read the replay " + folder + ": it is a folder"},
        {kGame, {"--replay", "/dev/zero"}, "cannot read the replay /dev/zero: it is larger than"},
        {kTool, {"check", folder}, "stackfall-levels: cannot read " + folder + ": it is a folder"},
        {kTool,
         {"show", "/dev/zero"},
         "stackfall-levels: cannot read /dev/zero: it is larger than"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Only the game gets a data folder. It is placed before the case's own arguments, which
        // are kept together at the end.
        if (c.program == kGame) {
            args.insert(args.begin(), {"--headless", "--data-dir", data.File("data")});
        }
        const ProgramRun run = RunProgram(c.program, args, out.Path(), {}, 30);
        EXPECT_EQ(run.exitCode, 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(data.File("data"))) << "a refused run opened its data dir";
    }
}

TEST_F(CommandLineTest, AReadOnlyDataFolderShowsTheSavedGameAndSaysItCannotBeSaved) {
    // Root writes anywhere: the run that finds the folder read-only is another user's.
    std::vector<std::string> asReader;
    const fs::path folder = data.Path() / "data";
    // Kept beside the data folder and open to everyone: the second run may be another user's and
    // has to write its state file here while the data folder is read-only.
    const fs::path outputs = data.Path() / "outputs";
    fs::create_directories(outputs);
    fs::permissions(outputs, fs::perms::all);
    // Returns the path for use as an argument. The temporary stream has closed by then, so the
    // program finds the whole script on disk.
    const auto writeScript = [&](const std::string& name, const std::string& text) {
        std::ofstream(outputs / name) << text;
        return (outputs / name).string();
    };
    // The first script plays for a while to earn a score. The second enters the same mode and
    // quits without pressing a key, so whatever it shows comes from the saved game.
    const std::string played = writeScript("play.txt", "0.5 mode classic\n2 press down\n5 quit\n");
    const std::string looked = writeScript("look.txt", "0.5 mode classic\n1 quit\n");
    // Permissions do not hold root back, so without a change of user the read-only folder would be
    // written to and the test would prove nothing.
    if (::geteuid() == 0) {
        // The other user must reach the program, its files, the script and the outputs: a
        // checkout in a folder only root enters (a root home) lets none of them through.
        asReader = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", kGame};
        // A trial run as that user, with a data folder of its own so that the one under test stays
        // untouched. It has to exit with 0 and also leave its state file, since either can fail
        // when the user cannot reach a path.
        std::vector<std::string> probe = asReader;
        probe.insert(probe.end(),
                     {"--headless", "--data-dir", (outputs / "probe").string(), "--script", looked,
                      "--state-out", (outputs / "probe.json").string()});
        const ProgramRun run = RunProgram("/usr/bin/setpriv", probe, out.Path());
        if (run.exitCode != 0 || !fs::exists(outputs / "probe.json")) {
            GTEST_SKIP() << "cannot run the game as another user (nobody): " << run.err;
        }
    }
    // Creates the saved game as the current user while the folder is still writable. The seed is 3
    // here and 4 in the second run, so a new game there could not pass for this one.
    const ProgramRun first = Game({"--headless", "--seed", "3", "--script", played, "--state-out",
                                   (outputs / "played.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Reads in binary so the store is compared byte for byte. A file that cannot be opened gives
    // an empty string and no error.
    const auto fileBytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string storeBefore = fileBytes(folder / "settings.db");
    // The files lose their write permission first and the folder after them, so the game can
    // neither change the store nor create a file next to it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // The execute bits stay, because without them the files inside could not be reached even for
    // reading.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    // Empty unless root runs the tests. Otherwise it holds the user switch followed by the game's
    // path, so what is appended next becomes the game's arguments.
    std::vector<std::string> args = asReader;
    const std::vector<std::string> run = {"--data-dir",
                                          folder.string(),
                                          "--headless",
                                          "--seed",
                                          "4",
                                          "--script",
                                          looked,
                                          "--state-out",
                                          (outputs / "looked.json").string()};
    args.insert(args.end(), run.begin(), run.end());
    const ProgramRun second = asReader.empty() ? RunProgram(kGame, args, out.Path())
                                               : RunProgram("/usr/bin/setpriv", args, out.Path());
    // Write permission comes back before the checks, so the temporary folder can be removed
    // however they turn out.
    fs::permissions(folder, fs::perms::owner_all);
    // A store that cannot be written is no reason to stop: the run succeeds and the warning goes
    // to the error output.
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("Progress is not being saved: the saved data cannot be written"),
              std::string::npos)
        << second.err;
    // The saved Classic game came back, as it was left; the file was not touched.
    const engine::JsonValue before = engine::ParseJson(fileBytes(outputs / "played.json"));
    const engine::JsonValue after = engine::ParseJson(fileBytes(outputs / "looked.json"));
    // Makes the next two comparisons mean something: two fresh games would also agree on a score
    // of 0.
    EXPECT_GT(before["score"].get<int>(), 0);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(after["board"], before["board"]);
    // Compared with the bytes read before the second run, so even a change that leaves the score
    // and board alone is noticed.
    EXPECT_EQ(fileBytes(folder / "settings.db"), storeBefore);
}

// Opening a FIFO waits for a writer, deaf to every signal: the start must not open one.
TEST_F(CommandLineTest, AFifoNamedAsTheStoreIsRefusedAtOnceAndTheGamePlaysUnsaved) {
    const fs::path folder = data.Path() / "data";
    fs::create_directories(folder);
    // Nothing ever opens the other end of this FIFO, so a start that opened it would hang. The
    // test stops here if it cannot be made, because the game would then create an ordinary store.
    ASSERT_EQ(::mkfifo((folder / "settings.db").c_str(), 0600), 0);
    const ProgramRun run =
        RunProgram(kGame, {"--data-dir", folder.string(), "--headless", "--seconds", "0.5"},
                   out.Path(), {}, 20);
    // The game still runs to its end; all it loses is saving.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Progress is not being saved: settings.db is a FIFO, not a file"),
              std::string::npos)
        << run.err;
    // The name must still be a FIFO afterwards: the game may not delete it and put its own file in
    // its place.
    EXPECT_TRUE(fs::is_fifo(folder / "settings.db"));
}

TEST_F(CommandLineTest, BothProgramsPrintTheirVersion) {
    for (const std::string& program : {kGame, kTool}) {
        const ProgramRun run = RunProgram(program, {"--version"}, out.Path());
        EXPECT_EQ(run.exitCode, 0) << program << run.err;
        const std::string name = fs::path(program).filename().string();
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the output begins with the program's name and version. What follows the SQLite
        // label is left open.
        EXPECT_EQ(run.out.rfind(name + " " STACKFALL_VERSION " (SQLite ", 0), 0u) << run.out;
    }
}

// The arguments here are fine and the surroundings are not, hence exit code 1 instead of 2. A
// driver with no visible output would leave a game running that nobody can see.
TEST_F(CommandLineTest, TheWindowRefusesADriverThatShowsNothing) {
    for (const std::string driver : {"offscreen", "dummy"}) {
        const ProgramRun run = Game({}, {"SDL_VIDEODRIVER=" + driver});
        EXPECT_EQ(run.exitCode, 1) << driver;
        EXPECT_NE(run.err.find("no display to show the window on (SDL's video driver is '" +
                               driver + "')"),
                  std::string::npos)
            << run.err;
        // Looks for the store itself and not the folder: no saved data may come from a window that
        // did not open.
        EXPECT_FALSE(fs::exists(data.File("data/settings.db"))) << driver;
    }
}

// The level tool reads its numbers by the same rules as the game: not a number, infinity and a
// negative seed are all refused.
TEST_F(CommandLineTest, LevelToolSolveRefusesNumbersItCannotUse) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--frame-dt", "nan"}, {"--frame-dt", "inf"}, {"--seed", "-1"}}) {
        std::vector<std::string> all = {"solve", kLevel};
        all.insert(all.end(), args.begin(), args.end());
        const ProgramRun run = RunProgram(kTool, all, out.Path(), {}, 30);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
        // The text stops at "give a" so that one check fits both wordings, "give a number" for the
        // frame time and "give a whole number" for the seed.
        EXPECT_NE(run.err.find(args[0] + ": give a"), std::string::npos) << run.err;
    }
}

}  // namespace
