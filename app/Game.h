#pragma once
// Builds the engine with every module, registers the game's content and runs the frame loop.

#include <csignal>
#include <memory>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// Runs until the game quits, a bound (--frames/--seconds) is reached, the script ends with
// quit, or `stop` turns non-zero (a signal). Returns the process exit code.
int RunGame(const Options& options, volatile std::sig_atomic_t* stop);

// The engine and modules as the program builds them (tests build the same).
std::unique_ptr<engine::Engine> MakeEngine(const Options& options, bool headless);

}  // namespace app
