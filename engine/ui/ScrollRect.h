#pragma once
// A scroll view: dragging moves `content` inside `viewport` (its own rect when null) along the
// enabled axes. On release the content coasts with inertia (the velocity decays by
// `decelerationRate` per second) and, when elastic, springs back inside the viewport's bounds;
// clamped content never leaves them. The normalised position is 0..1 per axis (0: left /
// bottom edge of the content in view). Put a RectMask2D on the viewport to clip the content.
//
// `velocity` is in viewport units per second and can be read and set; the scroll view keeps
// working on positions set from code (snapping pickers, button glides). Disabling it stops
// dragging and coasting (and clears the velocity), but its position can still be set.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class ScrollRectEvent : public UiEvent<Vec2> {};

class ScrollRect : public BehaviourOf<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<SceneObject> content;
    Ref<SceneObject> viewport;  // null: this object's rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back (smoothing time)
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity left after one second of coasting
    float scrollSensitivity = 1;
    Vec2 velocity;
    ScrollRectEvent onValueChanged;  // with the normalised position

    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 value);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);
    void StopMovement() { velocity = {}; }
    bool IsDragging() const { return dragging_; }

    // The viewport's and the content's bounds in the viewport's local space (after the last
    // update; content smaller than the viewport counts as the viewport's size).
    Rect ViewBounds() const { return viewBounds_; }
    Rect ContentBounds() const { return contentBounds_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

private:
    SceneObject* ViewObject() const;
    RectTransform* ContentRect() const;
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 position);
    void SetNormalizedPositionOnAxis(float value, int axis);
    float NormalizedOnAxis(int axis);
    void EnsureLayoutHasRebuilt();
    void UpdatePrevData();

    Rect viewBounds_;
    Rect contentBounds_;
    Rect prevViewBounds_;
    Rect prevContentBounds_;
    Vec2 prevPosition_;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    bool dragging_ = false;
    bool hasPrev_ = false;
};

}  // namespace engine
