// Placeholder entry point; the real command line comes with the shell.
#include "engine/core/Engine.h"

int main() {
    engine::Engine engine;
    engine.RunFrames(1);
    return 0;
}
