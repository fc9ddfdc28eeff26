/*
 * Finds the clip area of an object by walking up its parents and narrowing one running rectangle,
 * kept as edges, with each mask met.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

Rect RectMask2D::WorldClipRect() const {
    return RectTransformUtility::WorldRect(Owner());
}

bool RectMask2D::ClipRectFor(const SceneObject& object, Rect& worldClip) {
    ClipIntersection clip;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const RectMask2D* mask = o->GetComponent<RectMask2D>();
        // A mask without a rect has to be skipped: its world rectangle would be empty and clip
        // everything away.
        if (!mask || !mask->Enabled() || !o->HasRectTransform()) continue;
        clip.Add(mask->WorldClipRect());
    }
    return clip.Get(worldClip);
}

void ClipIntersection::Add(const Rect& r) {
    if (!any_) {
        x0_ = r.xMin(), y0_ = r.yMin(), x1_ = r.xMax(), y1_ = r.yMax();
        any_ = true;
        return;
    }
    x0_ = std::max(x0_, r.xMin()), y0_ = std::max(y0_, r.yMin());
    x1_ = std::min(x1_, r.xMax()), y1_ = std::min(y1_, r.yMax());
}

bool ClipIntersection::Get(Rect& out) const {
    // Rectangles that don't meet leave crossed edges, such as 20 and 10; the width then becomes 0
    // and the result is still true, meaning nothing shows.
    if (any_) out = {x0_, y0_, std::max(0.0f, x1_ - x0_), std::max(0.0f, y1_ - y0_)};
    return any_;
}

}  // namespace engine
