/*
 * Turns queued pointer, touch and key events into the state the game reads for one frame. The
 * Queue methods only append; BeginFrame clears the one-frame flags, ages the touches and then
 * passes events to Apply in order. Apply returns false when an event would hide another in the
 * same frame, and that event and those behind it stay queued. The first touch in the list also
 * drives button 0 and the pointer.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace engine {

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kButtons && down_[button];
}
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kButtons && held_[button];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kButtons && up_[button];
}

bool Input::GetButtonDown(std::string_view name) const {
    return name == "Cancel" && backDown_;
}

void Input::QueuePointerDown(Vec2 position, int button) {
    queue_.push_back({EventKind::PointerDown, button, position});
}
void Input::QueuePointerMove(Vec2 position) {
    queue_.push_back({EventKind::PointerMove, 0, position});
}
void Input::QueuePointerUp(Vec2 position, int button) {
    queue_.push_back({EventKind::PointerUp, button, position});
}
void Input::QueueTouchDown(int fingerId, Vec2 position) {
    queue_.push_back({EventKind::TouchDown, fingerId, position});
}
void Input::QueueTouchMove(int fingerId, Vec2 position) {
    queue_.push_back({EventKind::TouchMove, fingerId, position});
}
void Input::QueueTouchUp(int fingerId, Vec2 position) {
    queue_.push_back({EventKind::TouchUp, fingerId, position});
}
void Input::QueueBackKey() {
    queue_.push_back({EventKind::Back, 0, {}});
}
void Input::QueueScroll(Vec2 notches) {
    queue_.push_back({EventKind::Scroll, 0, notches});
}
void Input::QueueReleaseAll() {
    queue_.push_back({EventKind::ReleaseAll, 0, {}});
}

// The pointer goes into touches_, so it must not be kept across an insertion or erase.
Touch* Input::FindTouch(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::BeginFrame() {
    // Saved before events are applied, so MouseDelta covers the moves of this frame.
    previousPointer_ = pointer_;
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    backDown_ = false;
    scroll_ = {};
    // Touches that ended last frame are gone; the rest rest until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    touchesChangedThisFrame_.clear();
    while (!queue_.empty()) {
        // Stopping at the first event that must wait keeps the order. With down and up queued
        // together, this frame applies the down; the next clears down_ and applies the up.
        if (!Apply(queue_.front())) break;
        queue_.pop_front();
    }
}

bool Input::Apply(const Event& e) {
    // Guards the button arrays; for touch events the id is a finger, checked separately.
    const bool button = e.id >= 0 && e.id < kButtons;
    auto touchedThisFrame = [&](int finger) {
        return std::find(touchesChangedThisFrame_.begin(), touchesChangedThisFrame_.end(),
                         finger) != touchesChangedThisFrame_.end();
    };
    switch (e.kind) {
        case EventKind::PointerDown:
            if (!button) return true;
            if (up_[e.id]) return false;  // released this frame already: press next frame
            pointer_ = e.position;
            // A repeated press of a held button raises no second down.
            if (!held_[e.id]) down_[e.id] = true;
            held_[e.id] = true;
            return true;
        case EventKind::PointerMove:
            pointer_ = e.position;
            return true;
        case EventKind::PointerUp:
            if (!button) return true;
            if (down_[e.id]) return false;  // pressed this frame: release next frame
            pointer_ = e.position;
            if (held_[e.id]) up_[e.id] = true;
            held_[e.id] = false;
            return true;
        case EventKind::TouchDown: {
            if (e.id < 0 || e.id >= kMaxFingers) return true;
            // A finger that ended this frame is still listed, so its id cannot begin again until
            // the next BeginFrame erases the old touch.
            if (touchedThisFrame(e.id)) return false;
            if (!multiTouch_ && !touches_.empty()) return true;  // a second finger is ignored
            if (FindTouch(e.id)) return true;
            touches_.push_back({e.id, e.position, {}, TouchPhase::Began});
            touchesChangedThisFrame_.push_back(e.id);
            if (touches_.size() == 1) {  // the first finger drives the primary pointer
                if (up_[0]) return true;
                pointer_ = e.position;
                if (!held_[0]) down_[0] = true;
                held_[0] = true;
            }
            return true;
        }
        case EventKind::TouchMove: {
            Touch* t = FindTouch(e.id);
            if (!t || t->phase == TouchPhase::Ended) return true;
            // Moves add up within a frame: steps of 3 and 4 pixels give a delta of 7.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // Began survives a move in the same frame, so the game still sees the touch start.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            // New touches go to the back and erasing keeps the order, so the front is the oldest
            // touch listed.
            if (&touches_.front() == t) pointer_ = e.position;
            return true;
        }
        case EventKind::TouchUp: {
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            // Ending now would overwrite Began before the game could read it.
            if (t->phase == TouchPhase::Began) return false;  // began this frame: end next frame
            const bool primary = &touches_.front() == t;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            // Makes a new press with the same finger id wait; otherwise FindTouch would find the
            // ended touch and the press would be dropped.
            touchesChangedThisFrame_.push_back(e.id);
            if (primary) {
                if (down_[0]) return true;
                pointer_ = e.position;
                if (held_[0]) up_[0] = true;
                held_[0] = false;
            }
            return true;
        }
        case EventKind::Back:
            backDown_ = true;
            return true;
        case EventKind::Scroll:
            scroll_ += e.position;
            return true;
        case EventKind::ReleaseAll:
            for (int b = 0; b < kButtons; ++b) {
                if (held_[b] && !down_[b]) up_[b] = true;
                held_[b] = false;
            }
            // Touches are marked rather than removed, so the game can see the cancellation this
            // frame.
            for (auto& t : touches_) t.phase = TouchPhase::Canceled;
            return true;
    }
    return true;
}

}  // namespace engine
