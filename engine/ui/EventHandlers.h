#pragma once
// Pointer events of the UI and the small handler interfaces behaviours implement next to
// Behaviour to receive them:
//
//   class Knob : public BehaviourOf<Knob>, public IBeginDragHandler, public IDragHandler {
//       void OnBeginDrag(PointerEventData& e) override;
//       void OnDrag(PointerEventData& e) override;
//   };
//
// The event system sends each event to the object under the pointer, or to its nearest
// ancestor that has an active, enabled behaviour with the interface.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Graphic;

// What a pointer hits: the top-most raycast-target graphic under it.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    Vec3 worldPosition;
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = 0;  // draw sequence within equal sorting: higher is drawn later (on top)
    bool IsValid() const { return gameObject.IsAlive(); }
};

class PointerEventData {
public:
    static constexpr int kMousePointerId = -1;

    int pointerId = kMousePointerId;  // finger id for touches
    int button = 0;                   // 0: left / primary
    Vec2 position;                    // screen pixels, origin bottom-left
    Vec2 delta;                       // since the previous frame
    Vec2 pressPosition;
    Vec2 scrollDelta;

    Ref<SceneObject> pointerEnter;  // hovered object
    Ref<SceneObject>
        pointerPress;  // object that took the press (cleared when a drag starts elsewhere)
    Ref<SceneObject> rawPointerPress;  // object under the pointer at the press
    Ref<SceneObject> lastPress;
    Ref<SceneObject>
        pointerDrag;  // object receiving drag events (kept while the pointer is off it)
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool used = false;
    int clickCount = 0;
    double clickTime = 0;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.SqrLength() > 0; }
    bool IsTouch() const { return pointerId >= 0; }
    SceneObject* PressedObject() const;
    SceneObject* DraggedObject() const;
    // The position and delta in canvas reference units (1080 high, origin bottom-left).
    Vec2 ReferencePosition() const;
    Vec2 ReferenceDelta() const;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// Up on the same object that took the down.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Sent at the press to the object that would receive the drag (scroll views stop coasting).
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Released over this object at the end of a drag.
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
// The event system's selected object changed to / away from this object.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace engine
