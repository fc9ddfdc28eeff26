#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

Rect RectMask2D::WorldClipRect() const {
    return RectTransformUtility::WorldRect(Owner());
}

bool RectMask2D::ClipRectFor(const SceneObject& object, Rect& worldClip) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const RectMask2D* mask = o->GetComponent<RectMask2D>();
        if (!mask || !mask->Enabled() || !o->HasRectTransform()) continue;
        const Rect r = mask->WorldClipRect();
        if (!any) {
            x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
            any = true;
        } else {
            x0 = std::max(x0, r.xMin()), y0 = std::max(y0, r.yMin());
            x1 = std::min(x1, r.xMax()), y1 = std::min(y1, r.yMax());
        }
    }
    if (any) worldClip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    return any;
}

}  // namespace engine
