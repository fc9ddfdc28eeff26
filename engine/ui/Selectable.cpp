/*
 * Reduces the control's flags, the interactable test and a flash deadline to one state, then fades
 * the target graphic to that state's colour. The pointer and selection handlers change their flag
 * and call Transit, which records the state in shown_. Update compares shown_ with a freshly
 * computed state, so changes that come without an event, such as a flash running out, are picked
 * up too.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
double UnscaledNow() {
    Engine* e = Engine::CurrentOrNull();
    // Without an engine the time is 0, still later than the idle flashUntil_ of -1, so no flash
    // shows by default.
    return e ? e->Clock().UnscaledTime() : 0;
}
}  // namespace

bool Selectable::IsInteractable() const {
    return interactable && (!OwnerPtr() || groups_.AllowsInteraction(Owner()));
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    // The order of these tests is the priority. A held button counts as pressed only while the
    // pointer is inside: dragging off falls through to Selected or Normal, and coming back shows
    // Pressed again.
    if (!IsInteractable()) return SelectionState::Disabled;
    if ((pointerDown_ && pointerInside_) || UnscaledNow() < flashUntil_)
        return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    if (hasSelection_) return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(OwnerPtr());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Reads the selection afresh instead of relying on the flag kept from before; with no event
    // system the old flag stays.
    if (EventSystem* es = EventSystem::Current())
        hasSelection_ = es->CurrentSelectedGameObject() == OwnerPtr();
    Transit(true);
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    flashUntil_ = -1;
    // Back to the plain look at once, as a disabled control is not tinted.
    if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint)
        g->CrossFadeColor(Color::White(), 0, true, true);
    shownValid_ = false;
}

void Selectable::Update() {
    // `interactable` is a plain field: its changes show from the next frame.
    if (!shownValid_ || CurrentSelectionState() != shown_) Transit(false);
}

void Selectable::Transit(bool instant) {
    shown_ = CurrentSelectionState();
    // Set before the early return below, so a control with no graphic doesn't call Transit again
    // on each Update.
    shownValid_ = true;
    Graphic* g = targetGraphic.Get();
    if (!g || transition != Transition::ColorTint) return;
    Color c = colors.normalColor;
    switch (shown_) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    // The multiplier scales alpha as well: at 0.5 an opaque normal colour becomes half
    // transparent.
    const float m = colors.colorMultiplier;
    g->CrossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0 : colors.fadeDuration, true,
                      true);
}

void Selectable::FlashPressed() {
    // The flash lasts one fade: started at 5.0 with a fadeDuration of 0.1 it holds until 5.1, when
    // Update finds the state changed and fades back.
    flashUntil_ = UnscaledNow() + colors.fadeDuration;
    Transit(false);
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic = map.Remap(targetGraphic);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    if (IsInteractable())
        if (EventSystem* es = EventSystem::Current())
            es->SetSelectedGameObject(OwnerPtr(), &eventData);
    // Recorded even when not interactable, so a control enabled under a held button shows Pressed.
    pointerDown_ = true;
    Transit(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    pointerDown_ = false;
    Transit(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    Transit(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    Transit(false);
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    Transit(false);
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    Transit(false);
}

}  // namespace engine
