/*
 * Routes pointer clicks and submits through Press(), which invokes onClick if the button may be
 * used.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::DeclareOperations(OperationTable<Button>& ops) {
    ops.Add("OnSubmit", &Button::OnSubmit);
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    Press();
}

void Button::OnSubmit() {
    // Checked here as well as in Press(), so that a button that can't be used doesn't flash.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    FlashPressed();
    Press();
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    onClick.RemapReferences(map);
}

}  // namespace engine
