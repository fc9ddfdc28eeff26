/*
 * Builds the curtain-and-emblem cover and the two clips that close and open it. The clips find the
 * curtains and the emblem by child name, so those names must match between the layout and the
 * curves. An event at the end of each clip hands control back to the game code, and animated
 * covers share one controller.
 */
#include "content/LoadingCover.h"

#include "content/ContentKit.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "game/shell/MenuManager.h"

namespace content {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Property;
using engine::SceneObject;

namespace {
constexpr float kOff = 1400;  // far enough to clear the widest phone screens
constexpr float kLength = 0.7f;

// The weak pointer lets covers share the controller while one of them holds it. Once the last
// owner is gone, the next call builds it again.
std::shared_ptr<engine::AnimatorController> CoverController() {
    static std::weak_ptr<engine::AnimatorController> shared;
    if (auto existing = shared.lock()) return existing;

    auto arriving = std::make_shared<AnimationClip>("LoadingGameplayArriving");
    arriving->AddCurve("CurtainLeft", Property::AnchoredPositionX, AnimationCurve::EaseInOut(0, -kOff, 0.5f, 0));
    arriving->AddCurve("CurtainRight", Property::AnchoredPositionX, AnimationCurve::EaseInOut(0, kOff, 0.5f, 0));
    arriving->AddCurve("Emblem", Property::ScaleX, AnimationCurve::EaseInOut(0.45f, 0, kLength, 1));
    arriving->AddCurve("Emblem", Property::ScaleY, AnimationCurve::EaseInOut(0.45f, 0, kLength, 1));
    // Fires as the emblem reaches full size; the curtains have stopped at 0.5, so the screen is
    // covered before the scene changes.
    arriving->AddEvent(kLength, "LoadScene");

    auto departing = std::make_shared<AnimationClip>("LoadingGameplayDeparting");
    // The emblem is gone by 0.2, exactly when the curtains start to part, so it never hangs over
    // the open scene.
    departing->AddCurve("Emblem", Property::ScaleX, AnimationCurve::EaseInOut(0, 1, 0.2f, 0));
    departing->AddCurve("Emblem", Property::ScaleY, AnimationCurve::EaseInOut(0, 1, 0.2f, 0));
    departing->AddCurve("CurtainLeft", Property::AnchoredPositionX, AnimationCurve::EaseInOut(0.2f, 0, kLength, -kOff));
    departing->AddCurve("CurtainRight", Property::AnchoredPositionX, AnimationCurve::EaseInOut(0.2f, 0, kLength, kOff));
    departing->AddEvent(kLength, "LoadingTurnOffObject");

    auto controller = std::make_shared<engine::AnimatorController>("LoadingCover");
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("Covered");  // the layout's own look: closed
    layer.AddState("LoadingGameplayArriving", arriving);
    layer.AddState("LoadingGameplayDeparting", departing);
    shared = controller;
    return controller;
}
}  // namespace

SceneObject& AddLoadingCover(SceneObject& canvas, bool staticCover) {
    SceneObject& menu = AddStretch(canvas, "LoadingMenu");
    SceneObject& holder = AddStretch(menu, "LoadingHolder");
    SceneObject& anim = AddStretch(holder, "AnimationHolder");
    // The curtains overlap a little in the middle so no seam shows.
    SceneObject& left = AddRect(anim, "CurtainLeft", {0, 0}, {0.5f, 1}, {30, 0}, {60, 0});
    AddImage(left, "art/shell/Curtain");
    SceneObject& right = AddRect(anim, "CurtainRight", {0.5f, 0}, {1, 1}, {-30, 0}, {60, 0});
    AddImage(right, "art/shell/Curtain");
    // The negative X scale mirrors the same curtain art for the right half.
    right.GetTransform().SetLocalScale({-1, 1, 1});
    SceneObject& emblem = AddCentered(anim, "Emblem", {0, 0}, {320, 320});
    AddImage(emblem, "art/shell/Emblem").raycastTarget = false;
    if (!staticCover) {
        anim.AddComponent<engine::Animator>(CoverController());
        anim.AddComponent<AnimEventsNew>();
        menu.SetActive(false);  // the scene's menu controller shows it when it wakes
    }
    // The caller gets the outermost object, which is inactive unless the cover is static.
    return menu;
}

}  // namespace content
