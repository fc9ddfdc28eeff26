#pragma once
// The engine gallery (--scene Gallery): sprites on sorting layers, a sprite mesh on a swaying
// bone, UI text and buttons, a scroll list, an animation with an event and a particle burst.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Text;
class ParticleSystem;
class Animator;
}  // namespace engine

namespace content {

inline constexpr const char* kGalleryScene = "Gallery";

// On the dancing sprite: the buttons' handlers and the receiver of its animation's event.
class GalleryController : public engine::BehaviourOf<GalleryController> {
public:
    engine::Ref<engine::Text> eventsText;
    engine::Ref<engine::Text> burstsText;
    engine::Ref<engine::ParticleSystem> particles;
    int animationEvents = 0;
    int bursts = 0;

    void Animate();
    void Burst();
    void OnBounceEnd();  // the animation's event
    void ListScrolled();
    bool scrolled = false;
    static void DeclareOperations(engine::OperationTable<GalleryController>& ops);
};

void RegisterGalleryScene(engine::SceneManager& scenes);

}  // namespace content
