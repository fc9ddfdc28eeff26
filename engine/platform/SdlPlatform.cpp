/*
 * Connects SDL to the engine: a window if asked for, device services, and input.
 * InstallSdlPlatform builds the platform and hands it to the engine. PumpEvents then drains SDL's
 * queue through HandleEvent, which converts positions to bottom-up screen pixels and queues them
 * in Input, where they wait for its BeginFrame. Losing focus or going to the background pauses the
 * engine and releases held input. Without a window the platform still works, but OpenURL only
 * logs.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

SdlPlatformConfig SdlPlatformConfig::Windowed(int width, int height) {
    SdlPlatformConfig c;
    c.windowed = true;
    c.window.width = width;
    c.window.height = height;
    return c;
}

SdlPlatform::SdlPlatform(Engine& engine, const SdlPlatformConfig& config)
    : engine_(engine), events_(SDL_INIT_EVENTS) {
    // The configured size holds until a window reports its drawable size, so a headless run keeps
    // it.
    SetScreenSize(engine.Config().screenWidth, engine.Config().screenHeight);
    if (config.windowed) {
        window_ = SdlWindow::Create(config.window);
        if (!window_) Log::Warning("No window; running headless");
    }
    // Whatever an earlier engine of this process left in SDL's queue is not ours.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    UpdateScreenSize();
}

// The body runs before members are destroyed, so the haptic device is closed while hapticSystem_
// still exists.
SdlPlatform::~SdlPlatform() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (window_ && keepAwake_) SDL_EnableScreenSaver();
}

bool SdlPlatform::IsOpenableUrl(const std::string& url) {
    static constexpr const char* kSchemes[] = {"https://", "http://", "market://", "itms-apps://"};
    std::string lower = url.substr(0, 16);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool known = std::any_of(std::begin(kSchemes), std::end(kSchemes),
                                   [&](const char* s) { return lower.rfind(s, 0) == 0; });
    // A control character or space could end the address early for the system's opener.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        // The cast matters where char is signed: bytes above 0x7f would be negative and count as
        // control characters.
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
    return known && clean && url.size() < 4096;
}

void SdlPlatform::OpenURL(const std::string& url) {
    if (!window_) {
        Platform::OpenURL(url);
        return;
    }
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open the address: " + url);
        return;
    }
    Log::Info("Open URL: " + url);
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::Warning(std::string("Could not open the address: ") + SDL_GetError());
}

void SdlPlatform::Vibrate() {
    if (!hapticTried_) {
        // Set before the attempt, so a failed start is not repeated on later calls.
        hapticTried_ = true;
        hapticSystem_ = std::make_unique<SdlSubsystem>(SDL_INIT_HAPTIC);
        if (hapticSystem_->Ok() && SDL_NumHaptics() > 0) {
            haptic_ = SDL_HapticOpen(0);
            // A device that cannot rumble is closed and nulled, so later calls go straight to the
            // log.
            if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
                SDL_HapticClose(haptic_);
                haptic_ = nullptr;
            }
        }
    }
    // Plays at strength 0.75 for 150 ms; with no device, or if playing fails, the request is
    // logged instead.
    if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.75f, 150) == 0) return;
    Log::Info("Vibrate");
}

void SdlPlatform::SetKeepScreenAwake(bool awake) {
    Platform::SetKeepScreenAwake(awake);
    // The base class has already stored the wish; the screen saver calls need SDL's video
    // subsystem.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void SdlPlatform::UpdateScreenSize() {
    if (!window_) return;
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    // An empty drawable leaves the last good size in place.
    if (w > 0 && h > 0) SetScreenSize(w, h);
}

void SdlPlatform::SetPaused(bool paused) {
    // One change can arrive as several events, such as minimized and focus lost; only the first
    // one acts.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        engine_.GetInput().QueueReleaseAll();
        // Later motion or up events of fingers pressed before the pause then find no slot and are
        // ignored.
        ReleaseFingers();
    }
    engine_.NotifyApplicationPause(paused);
}

Vec2 SdlPlatform::MouseToScreen(int x, int y) const {
    // Mouse events come in window coordinates, top-down; the screen is in drawable pixels,
    // bottom-up.
    float kx = 1, ky = 1;
    if (window_) {
        int ww = 0, wh = 0;
        window_->WindowSize(ww, wh);
        if (ww > 0 && wh > 0) {
            // With an 800x600 window and a 1600x1200 drawable both factors are 2, so mouse (100,
            // 50) becomes (200, 1100).
            kx = static_cast<float>(ScreenWidth()) / static_cast<float>(ww);
            ky = static_cast<float>(ScreenHeight()) / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * kx,
            static_cast<float>(ScreenHeight()) - static_cast<float>(y) * ky};
}

Vec2 SdlPlatform::FingerToScreen(float x, float y) const {
    // SDL gives finger positions as fractions of the window, top-down: (0.25, 0.25) on 1920x1080
    // becomes (480, 810).
    return {x * static_cast<float>(ScreenWidth()), (1.0f - y) * static_cast<float>(ScreenHeight())};
}

// Maps SDL's 64-bit finger ids to the small range Input accepts, 0 to kMaxFingers - 1. A known
// finger keeps its slot; a new one takes the lowest free slot if claim is set. Returns -1 when
// there is none.
int SdlPlatform::FingerSlot(std::int64_t fingerId, bool claim) {
    for (int i = 0; i < Input::kMaxFingers; ++i)
        if (fingerUsed_[i] && fingerIds_[i] == fingerId) return i;
    if (!claim) return -1;
    for (int i = 0; i < Input::kMaxFingers; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingerIds_[i] = fingerId;
            return i;
        }
    return -1;  // more fingers than the input keeps
}

void SdlPlatform::ReleaseFingers() {
    std::fill(std::begin(fingerUsed_), std::end(fingerUsed_), false);
}

namespace {
// SDL numbers the middle button before the right one, so the order is mapped by hand; other
// buttons give -1 and are dropped.
int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    Input& input = engine_.GetInput();
    switch (e.type) {
        case SDL_QUIT:
            engine_.Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events; SDL's mouse copy of them would double the pointer.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = MouseButtonIndex(e.button.button);
            if (button < 0) break;
            const Vec2 p = MouseToScreen(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.QueuePointerDown(p, button);
            else
                input.QueuePointerUp(p, button);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.QueuePointerMove(MouseToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL negates the values when the system flips scrolling; this turns them back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.QueueScroll(Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;  // the mouse pretending to be a finger
            // Only a press claims a slot, so a motion or release of an unknown finger is dropped.
            const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            const Vec2 p = FingerToScreen(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                input.QueueTouchDown(slot, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input.QueueTouchMove(slot, p);
            } else {
                input.QueueTouchUp(slot, p);
                // Freed once the up is queued. A new finger may take the slot in the same pump;
                // Input holds its press back until the old touch has gone.
                fingerUsed_[slot] = false;
            }
            break;
        }
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding Escape counts as one press.
            if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                  e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                input.QueueBackKey();
            else if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F12)
                screenshotRequested_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    if (window_) {
                        // Asks for the drawable size, since the event's size is in window
                        // coordinates and can differ from pixels.
                        UpdateScreenSize();
                    } else if (e.window.data1 > 0 && e.window.data2 > 0) {
                        SetScreenSize(e.window.data1, e.window.data2);
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::PumpEvents() {
    if (!events_.Ok()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

SdlPlatform& InstallSdlPlatform(Engine& engine, const SdlPlatformConfig& config) {
    auto platform = std::make_unique<SdlPlatform>(engine, config);
    // Taken before the move empties the pointer; the engine owns the platform, so the reference
    // lasts only as long as the engine keeps it.
    SdlPlatform& ref = *platform;
    engine.SetPlatform(std::move(platform));
    return ref;
}

}  // namespace engine
