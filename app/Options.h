#pragma once
// The game's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::filesystem::path assetDir;  // empty: the build's asset folder
    std::string scene;               // empty: the intro
    std::filesystem::path script;
    std::filesystem::path screenshots = "screenshots";
    int width = 0, height = 0;  // 0: the backend's default
    bool demo = false;
    bool verbose = false;
    std::string startTime;  // fixed local start time ("2026-12-22 10:00:00") for repeatable runs
    bool help = false;
};

// Parses argv; on a bad argument returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// $XDG_DATA_HOME/makeover-battle, else ~/.local/share/makeover-battle, else ./data.
std::filesystem::path DefaultDataDir();

}  // namespace app
