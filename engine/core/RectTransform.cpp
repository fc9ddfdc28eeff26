/*
 * Stores anchors, pivot, anchored position and size delta, and works out sizes and positions from
 * them on demand. GetRect asks for the parent's rectangle, which asks for its own parent's, so a
 * query climbs until an object has no parent or no rect transform. Nothing derived is cached here;
 * the mutators end by marking the owner's Transform dirty.
 */
#include "engine/core/RectTransform.h"

#include "engine/core/SceneObject.h"

namespace engine {

void RectTransform::CopyFrom(const RectTransform& other) {
    anchorMin_ = other.anchorMin_;
    anchorMax_ = other.anchorMax_;
    pivot_ = other.pivot_;
    anchoredPosition_ = other.anchoredPosition_;
    sizeDelta_ = other.sizeDelta_;
    Changed();
}

void RectTransform::Changed() { owner_->GetTransform().MarkDirty(); }

void RectTransform::SetAnchorMin(Vec2 v) {
    anchorMin_ = v;
    Changed();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    anchorMax_ = v;
    Changed();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}
void RectTransform::SetPivot(Vec2 v) {
    pivot_ = v;
    Changed();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    Changed();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    Changed();
}

Vec2 RectTransform::OffsetMin() const {
    return anchoredPosition_ - Vec2::Scale(sizeDelta_, pivot_);
}
Vec2 RectTransform::OffsetMax() const {
    return anchoredPosition_ + Vec2::Scale(sizeDelta_, Vec2{1, 1} - pivot_);
}
// Moves the minimum edges and leaves the maximum edges in place, by changing size and position
// together. With pivot 0.5, size delta 100 and position 0 the edges are -50 and 50; setting the
// minimum to -30 gives size delta 80 and position 10, so the edges are -30 and 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vec2::Scale(offset, Vec2{1, 1} - pivot_);
    Changed();
}
void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vec2::Scale(offset, pivot_);
    Changed();
}

Rect RectTransform::ParentRect() const {
    const SceneObject* parent = owner_->Parent();
    if (!parent || !parent->GetRectTransform()) return {};
    return parent->GetRectTransform()->GetRect();
}

Rect RectTransform::GetRect() const {
    const Rect parent = ParentRect();
    // Anchors that are apart stretch with the parent: a span of 0 to 1 in a parent 200 wide with
    // size delta -20 gives 180. With pivot 0.5 the rectangle then runs from -90 to 90.
    const Vec2 size = Vec2::Scale(anchorMax_ - anchorMin_, parent.size()) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Solves the size formula of GetRect for the size delta: for size 150 in a parent 200 wide with an
// anchor span of 0.5, it stores 50. The result holds for the parent's present size only.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect parent = ParentRect();
    const float parentSize = i == 0 ? parent.width : parent.height;
    const float anchorSpan = i == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
    (i == 0 ? sizeDelta_.x : sizeDelta_.y) = size - parentSize * anchorSpan;
    Changed();
}

Vec2 RectTransform::LocalPositionFromLayout() const {
    const Rect parent = ParentRect();
    // Lerp at 0 is simply anchorMin_, so the reference point lies between the anchors at the
    // pivot's fraction.
    const Vec2 anchorRef = Vec2::Lerp(anchorMin_, anchorMax_, 0) +
                           Vec2::Scale(anchorMax_ - anchorMin_, pivot_);
    return parent.min() + Vec2::Scale(anchorRef, parent.size()) + anchoredPosition_;
}

void RectTransform::SetLocalPositionXY(Vec2 p) {
    // Taking the anchored position out leaves the anchor reference point, from which the new
    // offset is measured.
    const Vec2 current = LocalPositionFromLayout() - anchoredPosition_;
    anchoredPosition_ = p - current;
    Changed();
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = GetRect();
    return {Vec3{r.xMin(), r.yMin(), 0}, Vec3{r.xMin(), r.yMax(), 0}, Vec3{r.xMax(), r.yMax(), 0},
            Vec3{r.xMax(), r.yMin(), 0}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    const Transform& t = owner_->GetTransform();
    for (auto& c : corners) c = t.TransformPoint(c);
    return corners;
}

}  // namespace engine
