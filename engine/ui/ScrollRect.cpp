/*
 * Scrolls by changing the content's anchored position, from drags, the wheel, code or its own
 * motion over time. The limits come from the view and content bounds, both in the view's local
 * space, so UpdateBounds has to run before CalculateOffset or a normalised position is worked out.
 * Input handlers move the content at once; LateUpdate then coasts, springs or clamps it, measures
 * the drag's velocity and compares the outcome with the snapshot from UpdatePrevData to decide
 * whether listeners are told. Enabling or disabling invalidates that snapshot.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// Turns the distance past an edge into a shorter one with the same sign that approaches viewSize
// without reaching it. Example: 100 past the edge of a 200 view gives k = 1 - 1 / 1.275, about
// 0.216, so the content shows about 43 past it.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float k = 1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1);
    return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards a target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the output reached or passed the target from either side; it then lands exactly
    // there with velocity 0. The division needs dt above zero, which LateUpdate checks before
    // calling.
    if ((target - current > 0) == (output > target)) {  // overshot
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

float AxisOf(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float& AxisRef(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Min(const Rect& r, int axis) {
    return axis == 0 ? r.xMin() : r.yMin();
}
float Size(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}

double UnscaledDelta() {
    Engine* e = Engine::CurrentOrNull();
    // Without an engine no time passes, and LateUpdate then neither moves the content nor updates
    // the velocity.
    return e ? e->Clock().UnscaledDeltaTime() : 0;
}
}  // namespace

// A viewport without a rect is treated like a null one. The result is null only if the owner has
// no rect either, so callers have to check it.
SceneObject* ScrollRect::ViewObject() const {
    if (SceneObject* v = viewport.Get(); v && v->HasRectTransform()) return v;
    return OwnerPtr() && Owner().HasRectTransform() ? OwnerPtr() : nullptr;
}

RectTransform* ScrollRect::ContentRect() const {
    SceneObject* c = content.Get();
    return c ? c->GetRectTransform() : nullptr;
}

void ScrollRect::UpdateBounds() {
    const SceneObject* view = ViewObject();
    viewBounds_ = view ? view->GetRectTransform()->GetRect() : Rect{};
    const RectTransform* cr = ContentRect();
    if (!cr || !view) {
        contentBounds_ = {};
        return;
    }
    const Affine2D& m = view->GetTransform().LocalToWorld();
    // A view scaled to zero has no inverse; the content bounds from the last successful update
    // stay in place.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-20f) return;
    const Affine2D toView = m.Inverse();
    const auto corners = cr->GetWorldCorners();
    Vec2 lo = toView.Apply(corners[0].xy()), hi = lo;
    for (const Vec3& c : corners) {
        const Vec2 p = toView.Apply(c.xy());
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    // Content smaller than the view counts as the view's size, kept at its pivot.
    const Vec2 excess = viewBounds_.size() - size;
    const Vec2 pivot = cr->Pivot();
    // Example: content 100 wide in a 300 view has an excess of 200. With pivot 0 the centre moves
    // right by 100, so the widened bounds keep the content's left edge; with pivot 1 they keep its
    // right edge.
    if (excess.x > 0) {
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewBounds_.width;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewBounds_.height;
    }
    contentBounds_ = {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

// Returns the correction that brings the content back to the view's edge if it were moved by delta
// from where the bounds were measured, or zero where it still covers the view. Example: view 0 to
// 100, content 0 to 300 and delta 20 open a gap of 20 on the left, so offset.x is -20. Gaps up to
// 0.001 are ignored, and a disabled axis gets no correction.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 lo = contentBounds_.min(), hi = contentBounds_.max();
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        const float maxOffset = viewBounds_.xMax() - hi.x, minOffset = viewBounds_.xMin() - lo.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        const float maxOffset = viewBounds_.yMax() - hi.y, minOffset = viewBounds_.yMin() - lo.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    RectTransform* cr = ContentRect();
    if (!cr) return;
    const Vec2 current = cr->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    // Measures again only after a real move, so later code in the same call sees bounds that match
    // the new position.
    if (position != current) {
        cr->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::EnsureLayoutHasRebuilt() {
    if (SceneObject* c = content.Get()) LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
}

float ScrollRect::NormalizedOnAxis(int axis) {
    UpdateBounds();
    const float cs = Size(contentBounds_, axis), vs = Size(viewBounds_, axis);
    // Content no larger than the view has no scroll range to divide by, so the answer is just one
    // end or the other.
    if (cs <= vs || Approximately(cs, vs))
        return Min(viewBounds_, axis) > Min(contentBounds_, axis) ? 1.0f : 0.0f;
    // Example: a view from 0 to 100 and content from -50 to 250 give 50 / 200 = 0.25.
    return (Min(viewBounds_, axis) - Min(contentBounds_, axis)) / (cs - vs);
}

void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* cr = ContentRect();
    // A NaN would pass into the anchored position and from there into the bounds.
    if (!cr || std::isnan(value)) return;
    // Children added this frame may not be laid out yet; the hidden length below needs the
    // content's final size.
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = Size(contentBounds_, axis) - Size(viewBounds_, axis);
    // Inverse of NormalizedOnAxis: with 200 hidden and the view starting at 0, 0.25 puts the
    // content's edge at -50. Values outside 0..1 aren't limited here and place the content past
    // its edge.
    const float contentMin = Min(viewBounds_, axis) - value * hidden;
    const float shift = contentMin - Min(contentBounds_, axis);
    if (std::fabs(shift) > 0.01f) {
        Vec2 p = cr->AnchoredPosition();
        AxisRef(p, axis) += shift;
        cr->SetAnchoredPosition(p);
        // Otherwise earlier coasting would carry the content away from the position just set.
        AxisRef(velocity, axis) = 0;
        UpdateBounds();
    }
}

Vec2 ScrollRect::NormalizedPosition() {
    return {NormalizedOnAxis(0), NormalizedOnAxis(1)};
}
void ScrollRect::SetNormalizedPosition(Vec2 value) {
    SetNormalizedPositionOnAxis(value.x, 0);
    SetNormalizedPositionOnAxis(value.y, 1);
}
float ScrollRect::HorizontalNormalizedPosition() {
    return NormalizedOnAxis(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPositionOnAxis(value, 0);
}
float ScrollRect::VerticalNormalizedPosition() {
    return NormalizedOnAxis(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPositionOnAxis(value, 1);
}

void ScrollRect::OnEnable() {
    // Makes the next LateUpdate rebuild the content's layout and take a fresh snapshot without
    // raising onValueChanged.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
    hasPrev_ = false;
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content = map.Remap(content);
    viewport = map.Remap(viewport);
    onValueChanged.RemapReferences(map);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    velocity = {};  // a finger on a coasting list stops it
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != 0 || !ContentRect() || !ViewObject()) return;
    UpdateBounds();
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewObject(), eventData.position,
                                                                  pointerStartLocal_))
        return;
    // Each drag step is worked out from this start and not from the previous step, so edge damping
    // doesn't build up over a drag.
    contentStartPosition_ = ContentRect()->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != 0 || !ContentRect() || !ViewObject()) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewObject(), eventData.position,
                                                                  local))
        return;
    UpdateBounds();
    Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The bounds were measured at the content's current position, so the correction needs the move
    // from there, not the whole drag since its start.
    const Vec2 offset = CalculateOffset(position - ContentRect()->AnchoredPosition());
    // Puts the content exactly on the edge. Clamped movement stops there; elastic movement gives
    // part of the overshoot back below. Example: dragged 100 too far right in a 200 view, offset.x
    // is -100 and the content ends about 43 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        // Past the edge the content follows the finger less and less.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    // The velocity measured during the drag is kept, and LateUpdate coasts on from it.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    RectTransform* cr = ContentRect();
    if (!cr) return;
    UpdateBounds();
    Vec2 delta = eventData.scrollDelta;
    delta.y *= -1;  // wheel up shows what is above
    if (vertical && !horizontal) {
        // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel also
        // scrolls a vertical list: (3, -1) becomes (0, 3).
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = cr->AnchoredPosition() + delta * scrollSensitivity;
    // Only clamped content is held at the edge here; elastic content may pass it and is pulled
    // back by LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - cr->AnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    RectTransform* cr = ContentRect();
    if (!cr) return;
    if (!hasPrev_) EnsureLayoutHasRebuilt();  // the first look sees the content's laid-out size
    UpdateBounds();
    const float dt = static_cast<float>(UnscaledDelta());
    Vec2 offset = CalculateOffset({});
    // While a drag is on, the pointer alone decides the position, even past an edge.
    if (dt > 0 && !dragging_ && (offset != Vec2{} || velocity != Vec2{})) {
        Vec2 position = cr->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = AxisRef(velocity, axis);
            // The velocity can be set from outside; an infinite or NaN value would otherwise reach
            // the position.
            if (!std::isfinite(v)) v = 0;
            if (movementType == MovementType::Elastic && AxisOf(offset, axis) != 0) {
                const float from = AxisOf(cr->AnchoredPosition(), axis);
                float speed = v;
                // An axis past its edge springs towards that edge, starting with the velocity it
                // already has, so a fast coast flows into the spring. Below 1 unit per second the
                // speed is cut to 0, though the pull goes on while an offset remains.
                AxisRef(position, axis) =
                    SmoothDamp(from, from + AxisOf(offset, axis), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                v = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: at 0.135,
                // two steps of half a second each keep about 0.367, together 0.135 as in a single
                // step of one second.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                AxisRef(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - cr->AnchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dt > 0 && dragging_ && inertia) {
        // Smooths the measured speed over several frames, so one uneven frame doesn't decide the
        // coast after release. At dt 0.02 the velocity moves a fifth of the way to the new
        // measurement; from 0.1 on it takes it over fully.
        const Vec2 moved = (cr->AnchoredPosition() - prevPosition_) / dt;
        velocity = Vec2::Lerp(velocity, moved, std::min(1.0f, dt * 10));
    }
    // Comparing states rather than tracking moves also catches positions set from code and size
    // changes of the view or content.
    const bool changed = viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
                         cr->AnchoredPosition() != prevPosition_;
    if (hasPrev_ && changed) {
        // The snapshot is taken before the listeners run: if one of them moves the content, the
        // next frame sees a difference and reports that move as well.
        UpdatePrevData();
        onValueChanged.Invoke(NormalizedPosition());
    } else if (!hasPrev_ || changed) {
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData() {
    const RectTransform* cr = ContentRect();
    // Without content the position is stored as zero.
    prevPosition_ = cr ? cr->AnchoredPosition() : Vec2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

}  // namespace engine
