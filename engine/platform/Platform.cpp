/*
 * Default services: requests are logged or kept as plain state.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

namespace engine {

void Platform::OpenURL(const std::string& url) { Log::Info("Open URL: " + url); }
void Platform::Vibrate() { Log::Info("Vibrate"); }
void Platform::SetKeepScreenAwake(bool awake) { keepAwake_ = awake; }
// Sizes below 1 become 1, so neither dimension is ever zero.
void Platform::SetScreenSize(int width, int height) {
    screenWidth_ = width > 0 ? width : 1;
    screenHeight_ = height > 0 ? height : 1;
}

}  // namespace engine
