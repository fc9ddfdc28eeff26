#pragma once
// Timed input for headless (or windowed) runs. One command per line, '#' starts a comment.
// Coordinates are canvas reference units: 1920 × 1080, origin at the bottom-left, y up.
//
//   wait 1.5                 wait seconds of game time
//   wait 30f                 wait frames
//   tap X Y [touch]          press, then release on the next frame
//   press X Y [touch]        press and hold
//   move X Y [touch]         move the held pointer
//   release X Y [touch]      let go
//   drag X1 Y1 X2 Y2 ... [over S] [touch]   press at the first point, move along the path over
//                            S seconds (default 0.5), release at the last point
//   back                     the back key
//   screenshot NAME          save NAME.png after this frame is drawn (letters, digits, - and _)
//   quit                     end the run (the store is saved)
// "touch" drives finger 0 instead of the mouse.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace app {

struct ScriptCommand {
    enum class Kind {
        WaitSeconds,
        WaitFrames,
        Tap,
        Press,
        Move,
        Release,
        Drag,
        Scroll,
        Back,
        Screenshot,
        Quit
    };
    Kind kind;
    std::vector<engine::Vec2> points;
    double amount = 0;  // seconds or frames, drag duration, wheel notches
    bool touch = false;
    std::string name;
    int line = 0;
};

// Parses a script; nullopt and `error` ("line 3: ...") when a line is not understood.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

class ScriptPlayer {
public:
    using ScreenshotFn = std::function<bool(const std::string& name)>;
    ScriptPlayer(std::vector<ScriptCommand> commands, ScreenshotFn screenshot);

    // Before each frame: queues this frame's input into the engine.
    void BeforeFrame(engine::Engine& engine);
    // After each frame: takes the screenshots asked for in this frame.
    void AfterFrame(engine::Engine& engine);
    bool Finished() const { return next_ >= commands_.size() && !dragging_; }

    // Canvas reference point → screen pixels for the engine's screen size.
    static engine::Vec2 ToScreen(engine::Engine& engine, engine::Vec2 reference);

private:
    void Pointer(engine::Engine& engine, ScriptCommand::Kind kind, engine::Vec2 p, bool touch);

    std::vector<ScriptCommand> commands_;
    ScreenshotFn screenshot_;
    std::size_t next_ = 0;
    long waitFrames_ = 0;
    double waitUntil_ = -1;
    bool dragging_ = false;
    ScriptCommand drag_;
    long dragFrame_ = 0, dragFrames_ = 0;
    std::vector<std::string> pendingShots_;
    bool releasePending_ = false;
    bool releaseTouch_ = false;
    engine::Vec2 releaseAt_;
};

}  // namespace app
