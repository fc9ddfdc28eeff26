#include "engine/platform/SdlSubsystem.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags) {
    // Touches and mouse are mapped by the event pump itself: SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    ok_ = SDL_InitSubSystem(flags) == 0;
    if (!ok_) Log::Error(std::string("SDL could not start: ") + SDL_GetError());
}

SdlSubsystem::~SdlSubsystem() {
    if (ok_) SDL_QuitSubSystem(flags_);
}

}  // namespace engine
