#pragma once
// Clips the graphics at and below its object to the object's rectangle (drawing and pointer
// hits alike). Nested masks clip to their intersection.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// The intersection of the clip rectangles of the masks above a graphic.
class ClipIntersection {
public:
    void Add(const Rect& r);
    // False when nothing was added.
    bool Get(Rect& out) const;

private:
    bool any_ = false;
    float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

class RectMask2D : public BehaviourOf<RectMask2D> {
public:
    // The world rectangle it clips to (the bounds of its rect's world corners).
    Rect WorldClipRect() const;

    // The intersection of the enabled masks at and above an object; false when none clips.
    static bool ClipRectFor(const SceneObject& object, Rect& worldClip);
};

}  // namespace engine
