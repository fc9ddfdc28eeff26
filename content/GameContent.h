#pragma once
// Everything the game's content registers with an engine: data loaders, sorting layers and
// every scene.

#include <string>

namespace engine {
class Engine;
}

namespace content {

inline constexpr const char* kFirstScene = "Intro";

void RegisterGameContent(engine::Engine& engine);

// The headless demo's input script (see app/InputScript.h for the format).
std::string DemoScript();

}  // namespace content
