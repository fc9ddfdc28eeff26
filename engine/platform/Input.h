#pragma once
// Pointer and touch input as the game reads it each frame. Mouse and first touch drive one
// primary pointer (button 0); touches keep their phases and finger ids; the back key (Escape,
// the phone's back button) arrives as the "Cancel" button. Backends and input scripts feed
// events; they take effect at the start of the next frame.

#include <deque>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kMaxFingers = 20;

    // --- What the game reads ---------------------------------------------------------------
    bool GetMouseButtonDown(int button) const;  // went down this frame
    bool GetMouseButton(int button) const;      // held
    bool GetMouseButtonUp(int button) const;    // released this frame
    Vec2 MousePosition() const { return pointer_; }
    Vec2 MouseDelta() const { return pointer_ - previousPointer_; }
    // Mouse-wheel turn this frame in notches: y > 0 away from the user, x > 0 to the right.
    Vec2 MouseScrollDelta() const { return scroll_; }

    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches_; }

    // Only the first finger counts while multi-touch is off.
    bool MultiTouchEnabled() const { return multiTouch_; }
    void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

    // Virtual buttons by name; "Cancel" is the back key.
    bool GetButtonDown(std::string_view name) const;
    bool BackPressed() const { return backDown_; }

    // --- What backends and scripts feed ---------------------------------------------------
    void QueuePointerDown(Vec2 position, int button = 0);
    void QueuePointerMove(Vec2 position);
    void QueuePointerUp(Vec2 position, int button = 0);
    void QueueTouchDown(int fingerId, Vec2 position);
    void QueueTouchMove(int fingerId, Vec2 position);
    void QueueTouchUp(int fingerId, Vec2 position);
    void QueueBackKey();
    void QueueScroll(Vec2 notches);
    // Forget held buttons and touches (focus lost, app paused).
    void QueueReleaseAll();

    // Frame step 1: applies queued events. A press and a release of the same button (or
    // finger) in one frame are split over two frames so every press is seen.
    void BeginFrame();
    bool HasQueuedEvents() const { return !queue_.empty(); }

private:
    enum class EventKind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        Back,
        Scroll,
        ReleaseAll
    };
    struct Event {
        EventKind kind;
        int id;  // button or finger
        Vec2 position;
    };
    static constexpr int kButtons = 3;
    bool Apply(const Event& e);  // false: must wait for the next frame
    Touch* FindTouch(int fingerId);

    std::deque<Event> queue_;
    bool held_[kButtons] = {};
    bool down_[kButtons] = {};
    bool up_[kButtons] = {};
    Vec2 pointer_;
    Vec2 previousPointer_;
    Vec2 scroll_;
    std::vector<Touch> touches_;
    std::vector<int> touchesChangedThisFrame_;
    bool multiTouch_ = true;
    bool backDown_ = false;
};

}  // namespace engine
