/*
 * Turns each frame's mouse or touch input into pointer events for scene objects. Process() reads
 * the input, and ProcessPointer() raycasts at each pointer's position and then runs press,
 * release, hover and drag steps in a fixed order. What must last between frames, such as the
 * pressed, dragged and hovered objects, sits in one PointerEventData per pointer id in pointers_.
 * Handlers may destroy objects or disable this system while events are being sent, so objects are
 * held through Ref and looked up again after calls, and clearing pointers_ waits until the pass is
 * over.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {
constexpr double kDoubleClickSeconds = 0.3;

// Finds the nearest object that is a or b itself or an ancestor of both; null when they belong to
// separate trees.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (SceneObject* x = a; x; x = x->Parent())
        for (SceneObject* y = b; y; y = y->Parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

SceneObject* PointerEventData::PressedObject() const {
    return pointerPress.Get();
}
SceneObject* PointerEventData::DraggedObject() const {
    return pointerDrag.Get();
}
Vec2 PointerEventData::ReferencePosition() const {
    return Canvas::ScreenToReference(position);
}
Vec2 PointerEventData::ReferenceDelta() const {
    // The conversion only scales and has no offset, so it works for distances as well as for
    // positions.
    return Canvas::ScreenToReference(delta);
}

EventSystem* EventSystem::Current() {
    UiModule* module = FindUiModule();
    return module ? module->CurrentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    if (UiModule* module = FindUiModule()) module->Register(*this);
}

void EventSystem::OnDisable() {
    // A handler may switch the event system off while it is sending: the pointer states it is
    // using go once it is done.
    if (processing_)
        releasePending_ = true;
    else
        ReleaseAll();
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->Unregister(*this);
}

void EventSystem::ReleaseAll() {
    // Hovered objects hear that the pointer left; presses and drags are forgotten.
    for (auto& [id, data] : pointers_) EnterExit(data, nullptr);
    // Cleared after the exits, because EnterExit() works on the entries themselves.
    pointers_.clear();
    SetSelectedGameObject(nullptr);
}

void EventSystem::SetSelectedGameObject(SceneObject* object, PointerEventData*) {
    // Without this guard, a handler that selects something from OnSelect() or OnDeselect() would
    // start a second change inside an unfinished one.
    if (selecting_) {
        Log::Warning("SetSelectedGameObject called while the selection is changing; ignored");
        return;
    }
    if (selected_.Get() == object) return;
    selecting_ = true;
    ExecuteEvents::Execute<IDeselectHandler>(selected_.Get(),
                                             [](IDeselectHandler& h) { h.OnDeselect(); });
    // Set between the two calls: selected_ still holds the old object during OnDeselect() and
    // already the new one during OnSelect().
    selected_ = object;
    ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = PointerData(pointerId);
    // Answers from the raycast of the last processed input, not from a new one.
    return d && d->pointerCurrentRaycast.IsValid();
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

float EventSystem::DragThresholdPixels() const {
    Engine* e = Engine::CurrentOrNull();
    const float s =
        e ? Canvas::ScaleFactorFor(e->GetPlatform().ScreenWidth(), e->GetPlatform().ScreenHeight())
          : 1;
    // dragThreshold is in reference units, so a value of 10 becomes 20 pixels on a 2160-high
    // screen and a drag needs the same share of the screen everywhere.
    return dragThreshold * s;
}

// --- Raycasts ---------------------------------------------------------------------------------

void EventSystem::Gather(SceneObject& object, const UiModule& module) {
    // The walk comes down from the roots, so testing the object's own flag is enough: an inactive
    // parent has already cut off its subtree.
    if (!object.ActiveSelf()) return;
    for (const auto& c : object.Components()) {
        // The module knows its graphics: no cast per component of every object.
        if (!module.IsGraphic(c.get())) continue;
        auto* g = static_cast<Graphic*>(c.get());
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        const Canvas* canvas = g->GetCanvas();
        if (!canvas || !canvas->IsActiveAndEnabled() || !g->BlocksRaycasts()) continue;
        // The number of candidates so far serves as the sequence. Parents are visited before
        // children and siblings in order, so a higher number means drawn later.
        candidates_.push_back(
            {g, g->SortingLayerIndex(), g->SortingOrder(), static_cast<int>(candidates_.size())});
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Gather(*object.Child(i), module);
}

void EventSystem::RaycastAll(Vec2 screen, std::vector<RaycastResult>& out) {
    out.clear();
    candidates_.clear();
    Engine& engine = Engine::Current();
    const UiModule* module = engine.GetModule<UiModule>();
    if (!module) return;
    SceneManager& scenes = engine.Scenes();
    // The order the renderer draws in: the active scene, then the survivors.
    if (Scene* active = scenes.ActiveScene(); active && active->IsLoaded())
        for (const auto& root : active->Roots()) Gather(*root, *module);
    for (const auto& root : scenes.PersistentScene().Roots()) Gather(*root, *module);
    // Sorts the top-most first. Sequences are unique, so no two candidates tie and the unstable
    // sort still gives one fixed order.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.layer != b.layer) return a.layer > b.layer;
        if (a.order != b.order) return a.order > b.order;
        return a.sequence > b.sequence;
    });
    for (const Candidate& c : candidates_) {
        // Converted anew for each candidate, since canvases can differ in camera and depth.
        // Gather() has already made sure that the canvas exists.
        const Vec3 world = c.graphic->GetCanvas()->ScreenToWorldPoint(screen);
        if (!c.graphic->Raycast(world.xy())) continue;
        RaycastResult r;
        r.gameObject = c.graphic->OwnerPtr();
        r.graphic = c.graphic;
        r.worldPosition = world;
        r.sortingLayer = c.layer;
        r.sortingOrder = c.order;
        r.depth = c.sequence;
        out.push_back(std::move(r));
    }
}

RaycastResult EventSystem::RaycastTop(Vec2 screen) {
    RaycastAll(screen, hits_);
    // Returned by value, so a later raycast that refills hits_ doesn't change a result already
    // handed out.
    return hits_.empty() ? RaycastResult{} : hits_.front();
}

// --- Pointers ---------------------------------------------------------------------------------

void EventSystem::Process() {
    processing_ = true;
    ProcessInput();
    processing_ = false;
    // The release happens even if a handler enabled the system again during the same pass.
    if (releasePending_) {
        releasePending_ = false;
        ReleaseAll();
    }
}

void EventSystem::ProcessInput() {
    Input& input = Engine::Current().GetInput();
    if (input.TouchCount() > 0) {
        // Touches drive the primary pointer too; only the touches are read.
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch t = input.GetTouch(i);
            PointerEventData& data = pointers_[t.fingerId];
            // The lookup creates the entry for a new finger, so its id has to be filled in here.
            data.pointerId = t.fingerId;
            const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(data, t.position, t.phase == TouchPhase::Began, released, true);
            if (input.TouchCount() <= i) break;  // cannot shrink within a frame, but stay safe
        }
        // Drops the state of fingers that ended, were cancelled or are no longer reported. The
        // mouse entry has a negative id and is kept.
        for (auto it = pointers_.begin(); it != pointers_.end();) {
            bool live = false;
            for (const Touch& t : input.Touches())
                if (t.fingerId == it->first && t.phase != TouchPhase::Ended &&
                    t.phase != TouchPhase::Canceled)
                    live = true;
            it = (it->first >= 0 && !live) ? pointers_.erase(it) : std::next(it);
        }
        lastMouse_ = input.MousePosition();  // no hovering where a finger lifted
        mouseSeen_ = true;
        return;
    }
    const Vec2 position = input.MousePosition();
    const bool pressed = input.GetMouseButtonDown(0);
    const bool released = input.GetMouseButtonUp(0);
    // The first reading counts as movement, so a mouse that starts out resting on an object still
    // gets its enter event.
    const bool moved = !mouseSeen_ || position != lastMouse_;
    lastMouse_ = position;
    mouseSeen_ = true;
    auto it = pointers_.find(PointerEventData::kMousePointerId);
    const bool known = it != pointers_.end();
    // A pointer that is over, pressing or dragging something is processed even when still, because
    // objects can move or vanish beneath it.
    const bool busy =
        known && (it->second.pointerEnter || it->second.pointerPress || it->second.pointerDrag);
    const Vec2 wheel = input.MouseScrollDelta();
    // An idle, unmoved mouse over nothing needs no raycast.
    if (!pressed && !released && !input.GetMouseButton(0) && !moved && !busy && wheel == Vec2{})
        return;
    PointerEventData& data = pointers_[PointerEventData::kMousePointerId];
    data.pointerId = PointerEventData::kMousePointerId;
    ProcessPointer(data, position, pressed, released, false);
    if (wheel != Vec2{}) Scroll(data, wheel);
}

void EventSystem::Scroll(PointerEventData& data, Vec2 notches) {
    // Set only for the length of this call, so other events of this pointer don't carry the wheel
    // movement.
    data.scrollDelta = notches * scrollUnitsPerNotch;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.Get(),
                                                    [&](IScrollHandler& h) { h.OnScroll(data); });
    data.scrollDelta = {};
}

void EventSystem::ProcessPointer(PointerEventData& data, Vec2 position, bool pressed, bool released,
                                 bool touch) {
    data.used = false;
    data.button = 0;
    // A press starts with no movement; otherwise a finger that lands would report the jump from
    // its entry's old position.
    data.delta = pressed ? Vec2{} : position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = RaycastTop(position);
    if (pressed) {
        // A finger has no hover before it lands, so the enter events are sent ahead of the down
        // event.
        if (touch) EnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
        Press(data);
    }
    if (released) {
        // A release frame returns before Drag(), so its last movement brings no OnDrag() and is
        // visible to the handlers only in the event data.
        Release(data, touch);
        if (!touch) EnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
        return;
    }
    EnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
    Drag(data);
}

void EventSystem::Press(PointerEventData& data) {
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    // Reset before the potential-drag call below, whose handler may turn it off to have the drag
    // begin without any travel.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    const Ref<SceneObject> over = data.pointerCurrentRaycast.gameObject;

    // Pressing anything but the selection deselects it (a selectable selects itself on down).
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over.Get()) != selected_.Get())
        SetSelectedGameObject(nullptr, &data);

    Ref<SceneObject> pressed(ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); }));
    // An object that handles clicks but not downs still has to become the pressed object, or
    // Release() would have nothing to click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());

    const double now = Engine::Current().Clock().UnscaledTime();
    // Another press on the same object within 0.3 s of the previous press raises the count.
    // Unscaled time keeps that window independent of the game's time scale.
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = over;

    // Only the candidate for a drag is stored here; Drag() decides when it begins.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over.Get());
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        data.pointerDrag.Get(),
        [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Release(PointerEventData& data, bool touch) {
    // The order is up, then click or drop, then end of drag. pointerDrag is cleared last, so a
    // drop handler can still read what was dragged.
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(
        data.pointerCurrentRaycast.gameObject.Get());
    // The click needs the release to resolve to the same handler as the press. An object that took
    // both press and drag keeps its press, so it can still be clicked after being dragged, and
    // then no drop is sent.
    if (data.pointerPress && data.pointerPress.Get() == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            data.pointerPress.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.pointerDrag && data.dragging) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(data.pointerCurrentRaycast.gameObject.Get(),
                                                      [&](IDropHandler& h) { h.OnDrop(data); });
    }
    data.eligibleForClick = false;
    // After a drag that took the press away this stores null, so the next press counts as a first
    // click.
    data.lastPress = data.pointerPress;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(),
                                                [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
    // A lifted finger is over nothing, so the hovered objects get their exit events now.
    if (touch) EnterExit(data, nullptr);
}

void EventSystem::Drag(PointerEventData& data) {
    if (!data.pointerDrag) {
        data.dragging = false;
        return;
    }
    if (!data.dragging) {
        const float threshold = DragThresholdPixels();
        // Compares squares to avoid a root: with a threshold of 10 pixels, a move of (6, 8) gives
        // 100 against 100 and starts the drag.
        const bool far = (data.pressPosition - data.position).SqrLength() >= threshold * threshold;
        // With the threshold off, the drag begins in the press frame itself; OnDrag() still waits
        // for movement, as the delta is zero then.
        if (!data.useDragThreshold || far) {
            ExecuteEvents::Execute<IBeginDragHandler>(
                data.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            // Set after the call, so OnBeginDrag() still sees dragging as false.
            data.dragging = true;
        }
    }
    // pointerDrag is tested again because the begin handler may have destroyed the object. A
    // pointer at rest sends no OnDrag().
    if (!data.dragging || !data.IsPointerMoving() || !data.pointerDrag) return;
    // The press turns into a drag: the pressed object lets go and won't click.
    if (data.pointerPress.Get() != data.pointerDrag.Get()) {
        // For a button inside a scroll view, the button gets its up event here and the view goes
        // on with the drag.
        ExecuteEvents::Execute<IPointerUpHandler>(
            data.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(),
                                         [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::EnterExit(PointerEventData& data, SceneObject* newEnter) {
    // Held as a Ref because the exit handlers below may destroy the object about to be entered.
    const Ref<SceneObject> target(newEnter);
    if (!newEnter || !data.pointerEnter) {
        // Goes by index and copies each entry, so the loop doesn't depend on iterators while
        // handlers run.
        for (std::size_t i = 0; i < data.hovered.size(); ++i) {
            const Ref<SceneObject> h = data.hovered[i];
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        }
        data.hovered.clear();
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter && data.pointerEnter.Get() == target.Get()) return;
    // Moving from child A to child B of one panel exits A and enters B, while the panel hears
    // nothing. Moving from a parent onto its child makes the parent the common object, so it gets
    // no exit.
    const Ref<SceneObject> common(FindCommonRoot(data.pointerEnter.Get(), target.Get()));
    // Exit from the old object up to (not including) the common ancestor.
    for (Ref<SceneObject> t = data.pointerEnter; t && t.Get() != common.Get();) {
        ExecuteEvents::Execute<IPointerExitHandler>(
            t.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        // Also drops entries whose objects are gone, so hovered doesn't collect dead references.
        std::erase_if(data.hovered,
                      [&](const Ref<SceneObject>& r) { return !r || r.Get() == t.Get(); });
        // If the handler destroyed the object, its parent can't be reached and the exits end here.
        t = t ? t->Parent() : nullptr;
    }
    data.pointerEnter = target;
    for (Ref<SceneObject> t = target; t && t.Get() != common.Get();) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            t.Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        // Recorded after the handler has run, and only if the object survived it, so that a later
        // exit matches this enter.
        if (t) data.hovered.push_back(t);
        t = t ? t->Parent() : nullptr;
    }
}

}  // namespace engine
