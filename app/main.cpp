// Makeover Battle: the program. Windowed when a display is there, headless with --headless
// (or when no window can be opened); see Usage() for the options.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "makeover-battle: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return app::RunGame(*options, &g_stop);
}
