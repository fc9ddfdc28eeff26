#pragma once
// Reads the pointers each frame (the primary pointer, or the touches while there are any),
// finds the top-most raycast-target graphic under each, and sends pointer events (down, up,
// click, enter, exit, begin-drag, drag, end-drag, drop) to the hit object or its nearest ancestor
// that handles them. It also keeps the selected object: the last pressed interactable
// selectable. A scene has one, on an object of its own; the UI module runs the current one at
// FramePhase::UiEvents.
//
// A click is an up on the same object that took the down. A drag starts on the nearest drag
// handler above the pressed object once the pointer has moved `dragThreshold` canvas reference
// units; from then on the pressed object hears an up and gets no click (so a button in a scroll
// view scrolls it instead of clicking). Drag events keep going to the dragged object while the
// pointer is off it; an object destroyed meanwhile simply gets none. A turn of the mouse wheel
// goes to the nearest scroll handler above the object under the mouse.

#include <map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;
class UiModule;

class EventSystem : public BehaviourOf<EventSystem> {
public:
    // Canvas reference units the pointer must move before a drag starts.
    float dragThreshold = 10;
    // Canvas reference units a scroll view moves for one notch of the mouse wheel.
    float scrollUnitsPerNotch = 60;

    // The event system that handles input now (the first enabled one), or null.
    static EventSystem* Current();

    SceneObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // Tells the old selection it was deselected and the new one it is selected.
    void SetSelectedGameObject(SceneObject* object, PointerEventData* eventData = nullptr);
    // Whether a pointer (the mouse by default, or a finger id) is over a raycast-target graphic.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMousePointerId) const;
    // The pointer's state, or null when it is not known.
    const PointerEventData* PointerData(int pointerId) const;

    // Every raycast-target graphic under a screen point, top-most first.
    void RaycastAll(Vec2 screen, std::vector<RaycastResult>& out);

    // One frame of UI input (the UI module calls it).
    void Process();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Candidate {
        Graphic* graphic;
        int layer;
        int order;
        int sequence;
    };
    void ProcessInput();
    void Gather(SceneObject& object, const UiModule& module);
    RaycastResult RaycastTop(Vec2 screen);
    void ProcessPointer(PointerEventData& data, Vec2 position, bool pressed, bool released,
                        bool touch);
    void Press(PointerEventData& data);
    void Release(PointerEventData& data, bool touch);
    void Drag(PointerEventData& data);
    void Scroll(PointerEventData& data, Vec2 notches);
    void EnterExit(PointerEventData& data, SceneObject* newEnter);
    void ReleaseAll();
    float DragThresholdPixels() const;

    std::map<int, PointerEventData> pointers_;
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    bool processing_ = false;
    bool releasePending_ = false;  // disabled while processing: forget the pointers afterwards
    Vec2 lastMouse_;
    bool mouseSeen_ = false;
    std::vector<Candidate> candidates_;
    std::vector<RaycastResult> hits_;
};

}  // namespace engine
