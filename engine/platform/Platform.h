#pragma once
// Services of the device the game runs on. The base class is what a headless run has: every
// request is logged. The windowed backend overrides what SDL can really do.

#include <string>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;
    // Opens a web or store address in the browser (or store app).
    virtual void OpenURL(const std::string& url);
    // A short vibration.
    virtual void Vibrate();
    virtual void SetKeepScreenAwake(bool awake);
    bool KeepScreenAwake() const { return keepAwake_; }
    // Screen size in pixels (the headless surface or the window's drawable).
    virtual int ScreenWidth() const { return screenWidth_; }
    virtual int ScreenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

protected:
    bool keepAwake_ = false;
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
};

}  // namespace engine
