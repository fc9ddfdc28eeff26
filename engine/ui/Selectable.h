#pragma once
// Base of the UI controls the pointer can press. It tints a target graphic by its state
// (normal, highlighted while hovered, pressed, selected, disabled when not interactable), and
// becomes the event system's selected object when pressed while interactable.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    Color selectedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // unscaled seconds
};

class Selectable : public BehaviourOf<Selectable>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // null: the graphic on the same object (found when it wakes)

    // Interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;
    // Makes this the event system's selected object.
    void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    // Shows the state now (instant) or fading.
    void Transit(bool instant);
    // Shows the pressed tint for a moment (a press from code).
    void FlashPressed();

private:
    CanvasGroupCache groups_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    double flashUntil_ = -1;
    SelectionState shown_ = SelectionState::Normal;
    bool shownValid_ = false;
};

}  // namespace engine
