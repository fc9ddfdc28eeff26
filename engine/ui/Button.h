#pragma once
// A pressable button. A tap (down and up on it) or OnSubmit() from code invokes onClick while the
// button is active and interactable; onClick.Invoke() runs the same listeners unconditionally.
//
//   button.onClick.AddPersistentListener(&menuManager, "ShowPopUpMenu", Ref<Object>(popUp));  //
//   scene data button.onClick.AddListener(this, kCloseKey, [this] { Close(); }); // run time
//   button.onClick.RemoveListener(this, kCloseKey);
//   button.onClick.RemoveAllListeners();  // the run-time ones only

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ButtonClickedEvent : public UiEvent<> {};

class Button : public BehaviourOf<Button, Selectable>, public IPointerClickHandler {
public:
    ButtonClickedEvent onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // A click from code (the back key clicks pop-up buttons this way): the same listeners as a
    // tap, with a short pressed tint. Nothing happens while the button is inactive or not
    // interactable.
    void OnSubmit();
    void RemapReferences(const CloneMap& map) override;

    static void DeclareOperations(OperationTable<Button>& ops);

private:
    void Press();
};

}  // namespace engine
