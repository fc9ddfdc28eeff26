/*
 * Turns script text into a list of commands and plays that list into the engine's input queue,
 * frame by frame. ParseScript checks each line completely, so the player can use a command's
 * points without testing them again. ScriptPlayer keeps its place between frames: a pending
 * release, a running drag and a wait are each dealt with before the next command is read.
 * BeforeFrame must run ahead of the engine's frame and AfterFrame behind it, since screenshots are
 * noted in the first and taken in the second.
 */
#include "app/InputScript.h"

#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/time/FrameClock.h"

namespace app {

using engine::Vec2;
using Kind = ScriptCommand::Kind;

namespace {
// The name becomes part of a file path, so dots, slashes and spaces are refused and it can't leave
// the screenshot folder. The cast matters because isalnum is undefined for negative char values.
bool SafeName(const std::string& n) {
    if (n.empty() || n.size() > 100) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}
}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptCommand> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Cutting the comment before splitting lets it follow a command on the same line. Lines
        // left without words are skipped but still counted, so error messages match the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        ScriptCommand c{};
        c.line = number;
        // The suffix is removed before the word counts are checked: \"tap 10 20 touch\" is then
        // three words, just like the mouse form.
        if (w.back() == "touch") {
            c.touch = true;
            w.pop_back();
        }
        // Reads words from..to-1 and appends their values. A word must be a finite number to its
        // last character, so \"12px\", \"nan\" and \"inf\" fail. The range must lie inside w,
        // which is why callers test the size first.
        auto numbers = [&](std::size_t from, std::size_t to, std::vector<double>& vals) {
            for (std::size_t i = from; i < to; ++i) {
                char* end = nullptr;
                const double v = std::strtod(w[i].c_str(), &end);
                if (end != w[i].c_str() + w[i].size() || !std::isfinite(v)) return false;
                vals.push_back(v);
            }
            return true;
        };
        const std::string& verb = w[0];
        std::vector<double> v;
        if (verb == "wait") {
            if (w.size() != 2) return fail("wait takes one amount");
            std::string amount = w[1];
            // \"30f\" loses its f and gives 30 frames; \"1.5\" has none and gives 1.5 seconds.
            const bool frames = !amount.empty() && amount.back() == 'f';
            if (frames) amount.pop_back();
            char* end = nullptr;
            c.amount = std::strtod(amount.c_str(), &end);
            // Written as a negated >= so that NaN, which fails every comparison, is refused along
            // with negative amounts.
            if (amount.empty() || end != amount.c_str() + amount.size() || !(c.amount >= 0))
                return fail("bad wait amount " + w[1]);
            c.kind = frames ? Kind::WaitFrames : Kind::WaitSeconds;
        } else if (verb == "tap" || verb == "press" || verb == "move" || verb == "release") {
            if (w.size() != 3 || !numbers(1, 3, v)) return fail(verb + " takes X Y");
            c.kind = verb == "tap"     ? Kind::Tap
                     : verb == "press" ? Kind::Press
                     : verb == "move"  ? Kind::Move
                                       : Kind::Release;
            c.points.push_back({static_cast<float>(v[0]), static_cast<float>(v[1])});
        } else if (verb == "drag") {
            std::size_t end = w.size();
            c.amount = 0.5;
            // The duration is peeled off the end first, so that only coordinates remain. For
            // \"drag 0 0 100 0 over 2\" there are 7 words: the amount becomes 2, end drops from 7
            // to 5, and words 1 to 4 make two points.
            if (end >= 2 && w[end - 2] == "over") {
                std::vector<double> d;
                if (!numbers(end - 1, end, d) || !(d[0] > 0)) return fail("bad drag duration");
                c.amount = d[0];
                end -= 2;
            }
            if (end < 5 || (end - 1) % 2 != 0 || !numbers(1, end, v))
                return fail("drag takes at least two X Y points");
            for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                c.points.push_back({static_cast<float>(v[i]), static_cast<float>(v[i + 1])});
            c.kind = Kind::Drag;
        } else if (verb == "scroll") {
            // The wheel has no touch form, so the suffix is an error here.
            if (w.size() != 4 || !numbers(1, 4, v) || c.touch)
                return fail("scroll takes X Y NOTCHES");
            c.kind = Kind::Scroll;
            c.points.push_back({static_cast<float>(v[0]), static_cast<float>(v[1])});
            c.amount = v[2];
        } else if (verb == "back") {
            c.kind = Kind::Back;
        } else if (verb == "screenshot") {
            if (w.size() != 2 || !SafeName(w[1]))
                return fail("screenshot takes a NAME of letters, digits, - and _");
            c.kind = Kind::Screenshot;
            c.name = w[1];
        } else if (verb == "quit") {
            c.kind = Kind::Quit;
        } else {
            return fail("unknown command " + verb);
        }
        out.push_back(std::move(c));
    }
    return out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, ScreenshotFn screenshot)
    : commands_(std::move(commands)), screenshot_(std::move(screenshot)) {}

// Both axes use the height's scale, which keeps shapes undistorted whatever the screen's aspect.
// At a height of 720 the factor is 2/3, and (960, 540) becomes (640, 360).
Vec2 ScriptPlayer::ToScreen(engine::Engine& engine, Vec2 reference) {
    const float k = static_cast<float>(engine.GetPlatform().ScreenHeight()) / 1080.0f;
    return reference * k;
}

// Takes reference units and converts them itself, so callers must not scale first. Kinds other
// than press, move and release queue nothing.
void ScriptPlayer::Pointer(engine::Engine& engine, Kind kind, Vec2 p, bool touch) {
    engine::Input& in = engine.GetInput();
    const Vec2 s = ToScreen(engine, p);
    switch (kind) {
        case Kind::Press:
            touch ? in.QueueTouchDown(0, s) : in.QueuePointerDown(s);
            break;
        case Kind::Move:
            touch ? in.QueueTouchMove(0, s) : in.QueuePointerMove(s);
            break;
        case Kind::Release:
            touch ? in.QueueTouchUp(0, s) : in.QueuePointerUp(s);
            break;
        default:
            break;
    }
}

void ScriptPlayer::BeforeFrame(engine::Engine& engine) {
    const double now = engine.Clock().Time();
    // There is no return after this release, so the command that follows a tap or a drag can be
    // queued in the same frame.
    if (releasePending_) {  // the second half of a tap
        Pointer(engine, Kind::Release, releaseAt_, releaseTouch_);
        releasePending_ = false;
    }
    if (dragging_) {
        // The press took the previous frame, so counting starts at 1 and the first move is already
        // one step along the path.
        ++dragFrame_;
        const double t =
            dragFrames_ > 0 ? std::min(1.0, static_cast<double>(dragFrame_) / dragFrames_) : 1.0;
        // Position along the polyline by its length.
        const auto& pts = drag_.points;
        // Takes the share t of the whole length and walks the segments until it is used up. For
        // (0,0), (100,0), (100,300) at t = 0.5, want is 200 of 400; the first segment uses 100,
        // and the other 100 of 300 puts the pointer at (100,100).
        double total = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) total += Vec2::Distance(pts[i - 1], pts[i]);
        double want = total * t;
        Vec2 at = pts.back();
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const double seg = Vec2::Distance(pts[i - 1], pts[i]);
            // The last segment takes whatever is left, so rounding in the sums can't run past the
            // end. A zero-length segment would divide by zero and goes straight to its end point
            // instead.
            if (want <= seg || i + 1 == pts.size()) {
                const float f = seg > 0 ? static_cast<float>(std::min(1.0, want / seg)) : 1.0f;
                at = Vec2::Lerp(pts[i - 1], pts[i], f);
                break;
            }
            want -= seg;
        }
        Pointer(engine, Kind::Move, at, drag_.touch);
        if (t >= 1.0) {
            releasePending_ = true;  // let go on the next frame, where the pointer now is
            releaseTouch_ = drag_.touch;
            releaseAt_ = pts.back();
            dragging_ = false;
        }
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (waitUntil_ >= 0) {
        // The tolerance stops rounding in the clock from stretching a wait by a frame.
        if (now + 1e-6 < waitUntil_) return;
        waitUntil_ = -1;
    }
    // Runs on until a command takes up the frame. Waits, input and quit return; a screenshot and a
    // zero-frame wait let the next command run at once.
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
            case Kind::WaitSeconds:
                waitUntil_ = now + c.amount;
                return;
            case Kind::WaitFrames:
                // The current frame counts as the first one waited. With 30f the counter becomes
                // 29 and the next command runs 30 frames later; 1f gives 0 and resumes in the next
                // frame; 0f gives -1 and does not wait.
                waitFrames_ = static_cast<long>(c.amount) - 1;
                if (waitFrames_ < 0) continue;
                return;
            case Kind::Tap:
                Pointer(engine, Kind::Press, c.points[0], c.touch);
                releasePending_ = true;
                releaseTouch_ = c.touch;
                releaseAt_ = c.points[0];
                return;  // the release goes in the next frame
            case Kind::Press:
            case Kind::Move:
            case Kind::Release:
                Pointer(engine, c.kind, c.points[0], c.touch);
                return;
            case Kind::Drag:
                // A copy, because the drag outlives this call and is read again in each of its
                // frames.
                drag_ = c;
                dragging_ = true;
                dragFrame_ = 0;
                // Seconds become a number of fixed steps: 0.5 s with a step of 1/60 s gives 30
                // moves. The minimum of 1 keeps a very short drag from having no move at all.
                dragFrames_ = std::max<long>(1, std::lround(c.amount / engine.Clock().FixedStep()));
                Pointer(engine, Kind::Press, c.points[0], c.touch);
                return;
            case Kind::Scroll:
                // The mouse is moved to the point before the wheel turns, so the scroll has a
                // position to apply to.
                Pointer(engine, Kind::Move, c.points[0], false);
                engine.GetInput().QueueScroll({0, static_cast<float>(c.amount)});
                return;
            case Kind::Back:
                engine.GetInput().QueueBackKey();
                return;
            case Kind::Screenshot:
                pendingShots_.push_back(c.name);
                continue;  // taken after this frame is drawn
            case Kind::Quit:
                engine.Quit();
                return;
        }
    }
}

void ScriptPlayer::AfterFrame(engine::Engine&) {
    // A missing callback is reported like a failed save. The list is cleared in either case, so a
    // failed screenshot is not tried again in the next frame.
    for (const std::string& name : pendingShots_)
        if (!screenshot_ || !screenshot_(name))
            engine::Log::Error("Screenshot " + name + " could not be saved");
    pendingShots_.clear();
}

}  // namespace app
