// The program itself, run as a separate process the way a player or a script runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// Starts the game binary through a shell and judges it from the outside, by its exit code, its
// printed text and the files it leaves behind. RunGame does the launching for the tests and picks
// dummy SDL drivers, so no display or sound device is needed. What one launch passes on to the
// next lies in a temporary folder, so keeping or deleting that folder between launches is part of
// what a test says. The store is read back with the sqlite3 command-line tool, and checks that
// need it ask HaveSqliteTool first.
const std::string kGame = MB_GAME_BINARY;

// An exit code from a finished process lies in 0..255, so the initial -1 can't be mistaken for
// one. It remains when the pipe can't be opened.
struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// Runs the game with the given arguments (quoted by the caller where needed).
RunResult RunGame(const std::string& args) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kGame + "' " + args + " 2>&1";
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    // The loop above reads to the end of the output first, so the game can't block on a full pipe
    // while pclose waits for it. The result is a wait status, not an exit code, hence the macros.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The query sits inside double quotes for the shell, so its SQL strings must use single quotes.
// Errors from the tool come back as text and show up in the failed comparison.
std::string Sqlite(const fs::path& db, const std::string& query) {
    FILE* pipe = popen(("sqlite3 '" + db.string() + "' \"" + query + "\" 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pipe) pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool HaveSqliteTool() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// A missing file reads as an empty string, so callers must check the size before trusting that two
// files are equal.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgramTest, FiveHeadlessLaunchesCountFive) {
    if (!HaveSqliteTool()) GTEST_SKIP() << "the sqlite3 tool is not installed";
    testing_support::TempDir data;
    for (int i = 1; i <= 5; ++i) {
        const RunResult run = RunGame("--headless --seconds 7.5 --data-dir '" + data.Path().string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    // The tool puts "|" between columns; typeof tells a stored integer 5 from the text "5", which
    // would print the same value.
    EXPECT_EQ(Sqlite(data.Path() / "settings.db",
                     "select value, typeof(value) from settings where key='appStartedNumber'"),
              "5|integer");
}

TEST(ProgramTest, AGarbageStoreIsSetAsideAndTheGameStillReachesTheHomeScreen) {
    testing_support::TempDir data;
    {
        // The enclosing block closes the stream, so all 5000 bytes are on disk before the game
        // starts.
        std::ofstream garbage(data.Path() / "settings.db", std::ios::binary);
        // A fixed pattern (0, 138, 25, ...) makes the same damaged file on each run. It starts
        // with a zero byte, so it can't pass for an SQLite header.
        for (int i = 0; i < 5000; ++i) garbage << static_cast<char>((i * 7919) % 251);
    }
    const RunResult run = RunGame("--headless --verbose --seconds 7.5 --data-dir '" + data.Path().string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Loaded scene HomeScreen"), std::string::npos) << run.output;
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(data.Path()))
        setAside |= entry.path().filename().string().rfind("settings.db.damaged-", 0) == 0;
    EXPECT_TRUE(setAside);
    if (HaveSqliteTool()) {
        EXPECT_EQ(Sqlite(data.Path() / "settings.db", "select value from settings where key='appStartedNumber'"), "1");
    }
}

TEST(ProgramTest, TheSameScriptGivesTheSameScreenshotsAndTheSameLog) {
    testing_support::TempDir work;
    {
        std::ofstream script(work.Path() / "road.txt");
        script << "wait 2.5\nscreenshot intro\nwait 6\nscreenshot home\ntap 960 340\nwait 0.35\n"
                  "screenshot cover\nwait 3\nscreenshot salon\nquit\n";
    }
    // Both runs use the same folders (a fresh data folder each time), so paths in the log agree.
    std::string logs[2];
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(work.Path() / "data");
        fs::remove_all(work.Path() / "shots");
        const RunResult run = RunGame("--headless --seed 7 --start-time '2026-12-24 18:00:00' --script '" +
                                (work.Path() / "road.txt").string() + "' --screenshots '" +
                                (work.Path() / "shots").string() + "' --data-dir '" + (work.Path() / "data").string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        logs[i] = run.output;
        // Moving the folder aside keeps the first run's images while the second run writes to the
        // same path as the first.
        fs::rename(work.Path() / "shots", work.Path() / ("run" + std::to_string(i)));
    }
    EXPECT_EQ(logs[0], logs[1]);
    for (const char* shot : {"intro", "home", "cover", "salon"}) {
        const std::string a = ReadFile(work.Path() / "run0" / (std::string(shot) + ".png"));
        const std::string b = ReadFile(work.Path() / "run1" / (std::string(shot) + ".png"));
        EXPECT_GT(a.size(), 1000u) << shot;
        EXPECT_EQ(a, b) << shot;
    }
}

TEST(ProgramTest, BadArgumentsAndUnknownScenesExitWithAMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"--frames many", "--frames takes a whole number"},
                          Case{"--bogus", "unknown option --bogus"},
                          Case{"--headless --frames 3 --scene NoSuchScene", "no scene called NoSuchScene"}}) {
        const RunResult run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
