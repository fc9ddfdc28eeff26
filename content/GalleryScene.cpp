/*
 * Builds a demo scene of sorted sprites, a swaying curtain, an animated dancer with particles, and
 * a UI with buttons and a scroll list. GalleryController ties them together: the buttons and the
 * list call its operations by name, and it updates the counters on screen. Animate sets a trigger,
 * the bounce clip plays, the clip's event calls OnBounceEnd, and that ends in Burst. BuildGallery
 * creates the dancer and its controller before the UI, because the listeners and text references
 * need the controller to exist.
 */
#include "content/GalleryScene.h"

#include "content/ContentKit.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteMesh.h"
#include "engine/render/SpriteMeshInstance.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace content {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Color;
using engine::Property;
using engine::SceneObject;
using engine::Vec2;

// The clip event and the UI listeners refer to methods by these strings, so a name changed here
// must also change in DancerController or BuildGallery.
void GalleryController::DeclareOperations(engine::OperationTable<GalleryController>& ops) {
    ops.Add("Animate", &GalleryController::Animate);
    ops.Add("Burst", &GalleryController::Burst);
    ops.Add("OnBounceEnd", &GalleryController::OnBounceEnd);
    ops.Add("ListScrolled", &GalleryController::ListScrolled);
}

void GalleryController::Animate() {
    // Looks for the animator on the controller's own object and does nothing if there is none. The
    // trigger name must match the one added in DancerController.
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Bounce");
}

void GalleryController::Burst() {
    // Counted before the references are tested, so the number covers calls even when no particle
    // system or text is attached.
    ++bursts;
    engine::Log::Info("Gallery: burst " + std::to_string(bursts));
    if (particles) particles->Emit(40);
    if (burstsText) burstsText->text = "Bursts: " + std::to_string(bursts);
}

void GalleryController::ListScrolled() {
    // The list can report many changes during one drag, so the flag limits the log to the first.
    if (!scrolled) engine::Log::Info("Gallery: list scrolled");
    scrolled = true;
}

void GalleryController::OnBounceEnd() {
    ++animationEvents;
    engine::Log::Info("Gallery: animation event " + std::to_string(animationEvents));
    if (eventsText) eventsText->text = "Animation events: " + std::to_string(animationEvents);
    // A bounce that reaches its event raises both counters, while the Burst button raises one. One
    // full bounce plus one press of Burst gives 1 event and 2 bursts.
    Burst();
}

namespace {

const Color kNavy{0.12f, 0.16f, 0.3f, 1};

SceneObject& WorldSprite(engine::Scene& scene, const std::string& name, const std::string& art, Vec2 at,
                         const std::string& layer, int order, Color tint = Color::White(), float scale = 1) {
    SceneObject& o = scene.CreateObject(name);
    o.GetTransform().SetLocalPosition({at.x, at.y, 0});
    o.GetTransform().SetLocalScale({scale, scale, 1});
    auto& r = o.AddComponent<engine::SpriteRenderer>();
    r.sprite = Art(art);
    r.color = tint;
    r.sortingLayerName = layer;
    r.sortingOrder = order;
    return o;
}

// Two states: Idle, which has no clip, and Bounce, entered by the trigger from any state and left
// when its clip has run through.
std::shared_ptr<engine::AnimatorController> DancerController() {
    auto bounce = std::make_shared<AnimationClip>("Bounce");
    // The squash and stretch roughly keep the area: 1.25 x 0.8 is 1.0 and 0.85 x 1.2 is 1.02.
    bounce->AddScale("", {{0.0f, {1, 1}}, {0.15f, {1.25f, 0.8f}}, {0.35f, {0.85f, 1.2f}}, {0.6f, {1, 1}}});
    bounce->AddCurve("", Property::RotationZ, AnimationCurve::Linear({{0, 0}, {0.3f, 12}, {0.6f, 0}}));
    // Set at the time of the last keys, so the event comes as the movement ends. Lengthening the
    // curves means moving it too.
    bounce->AddEvent(0.6f, "OnBounceEnd");
    auto controller = std::make_shared<engine::AnimatorController>("Dancer");
    controller->AddTrigger("Bounce");
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("Idle");
    layer.AddState("Bounce", bounce);
    // ToSelf lets the trigger start the bounce again while it is already playing.
    layer.AddAnyStateTransition("Bounce").If("Bounce").ToSelf();
    // Exit time is a fraction of the clip, so 1 means the whole 0.6 seconds.
    layer.AddTransition("Bounce", "Idle").ExitTime(1);
    return controller;
}

// The layer names used below are those listed by SetGameSortingLayers, which is not called from
// here.
void BuildGallery(engine::Scene& scene) {
    AddMainCamera(scene, {0.97f, 0.93f, 0.95f, 1});

    // World sprites: three overlapping emblems show the sorting order, back to front.
    WorldSprite(scene, "SortBack", "art/shell/Emblem", {-3.0f, 1.0f}, "Background", 0, {0.7f, 0.8f, 1, 1}, 0.6f);
    WorldSprite(scene, "SortMiddle", "art/shell/Emblem", {-2.3f, 0.3f}, "Default", 5, {1, 0.85f, 0.6f, 1}, 0.6f);
    // The layer is compared before the order, so this emblem covers SortMiddle although its order
    // is 0 against 5.
    WorldSprite(scene, "SortFront", "art/shell/Emblem", {-1.6f, -0.4f}, "Character", 0, Color::White(), 0.6f);

    // A sprite mesh hung on a bone that sways.
    SceneObject& bone = scene.CreateObject("Bone");
    bone.GetTransform().SetLocalPosition({2.9f, 2.4f, 0});
    SceneObject& part = bone.AddChild("Curtain");
    // Hung below the bone's origin, so turning the bone swings the curtain about a point above its
    // centre instead of spinning it in place.
    part.GetTransform().SetLocalPosition({0, -1.6f, 0});
    part.GetTransform().SetLocalScale({0.18f, 0.28f, 1});
    auto& mesh = part.AddComponent<engine::SpriteMeshInstance>();
    mesh.spriteMesh = engine::SpriteMesh::FromSprite(Art("art/shell/Curtain"));
    mesh.sortingLayerName = "Character";
    auto sway = std::make_shared<AnimationClip>("Sway", /*loop=*/true);
    // The first and last keys are equal, so the loop repeats every 2 seconds without a jump.
    // Halfway between keys, at 0.5 seconds, the angle is 0.
    sway->AddCurve("", Property::RotationZ, AnimationCurve::Linear({{0, -10}, {1, 10}, {2, -10}}));
    bone.AddComponent<engine::Animator>(engine::AnimatorController::FromClips("Bone", {sway}));

    // The dancer: an animation with an event, which also fires the particle burst.
    SceneObject& dancer = WorldSprite(scene, "Dancer", "art/shell/Emblem", {0.9f, -1.2f}, "Character", 2, Color::White(), 0.7f);
    dancer.AddComponent<engine::Animator>(DancerController());
    // Must sit on the same object as the animator, since Animate finds it with GetComponent.
    auto& controller = dancer.AddComponent<GalleryController>();
    SceneObject& sparkles = scene.CreateObject("Sparkles");
    sparkles.GetTransform().SetLocalPosition({0.9f, -1.2f, 0});
    auto& ps = engine::AddParticleSystem(sparkles);
    // With no start on awake and a rate of zero, the particles come from the Emit call in Burst.
    ps.playOnAwake = false;
    ps.looping = false;
    ps.rateOverTime = 0;
    ps.startLifetime = {0.6f, 1.2f};
    ps.startSpeed = {2, 5};
    ps.startSize = {0.15f, 0.35f};
    ps.startColor = {Color{1, 0.3f, 0.6f, 1}, Color{1, 0.85f, 0.3f, 1}};
    ps.gravityModifier = 0.3f;
    ps.shape.type = engine::ParticleShapeType::Circle;
    ps.shape.radius = 0.5f;
    if (auto* pr = sparkles.GetComponent<engine::ParticleSystemRenderer>()) {
        // Tools lies after Character and before UI, so the sparkles appear over the dancer but
        // under the panels.
        pr->sortingLayerName = "Tools";
        pr->blend = engine::BlendMode::Additive;
    }
    controller.particles = engine::Ref<engine::ParticleSystem>(&ps);

    // UI: title, the two buttons with their counters, and a scroll list.
    SceneObject& canvas = AddCanvas(scene);
    // Anchored to the top centre: with a height of 100 and its middle 70 down, the title covers 20
    // to 120 units below the canvas edge.
    SceneObject& title = AddRect(canvas, "TextTitle", {0.5f, 1}, {0.5f, 1}, {0, -70}, {1200, 100});
    AddText(title, "Engine gallery", 72, kNavy, true);

    SceneObject& right = AddRect(canvas, "Controls", {1, 0.5f}, {1, 0.5f}, {-300, 0}, {480, 700});
    MakeSliced(AddImage(right, "art/ui/Panel"), 40);
    auto& animate = AddLabelButton(right, "ButtonAnimate", "Animate", {0, 200}, {380, 120});
    // Bound by name to an operation declared in DeclareOperations, not to a function pointer.
    animate.onClick.AddPersistentListener(&controller, "Animate");
    auto& burst = AddLabelButton(right, "ButtonBurst", "Burst", {0, 40}, {380, 120});
    burst.onClick.AddPersistentListener(&controller, "Burst");
    SceneObject& eventsText = AddCentered(right, "TextEvents", {0, -120}, {440, 70});
    controller.eventsText = engine::Ref<engine::Text>(&AddText(eventsText, "Animation events: 0", 36));
    SceneObject& burstsText = AddCentered(right, "TextBursts", {0, -200}, {440, 70});
    controller.burstsText = engine::Ref<engine::Text>(&AddText(burstsText, "Bursts: 0", 36));

    SceneObject& list = AddRect(canvas, "ScrollList", {0, 0.5f}, {0, 0.5f}, {300, -40}, {440, 700});
    MakeSliced(AddImage(list, "art/ui/Panel"), 40);
    // The negative size leaves a margin of 20 on each side, so a 440 x 700 panel gets a 400 x 660
    // viewport.
    SceneObject& viewport = AddRect(list, "Viewport", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
    viewport.AddComponent<engine::RectMask2D>();
    // Clear, but a raycast target: the gaps between rows take drags and wheel turns too.
    AddImage(viewport, "", Color{1, 1, 1, 0});
    // Anchored and pivoted at the top edge, so the box grows downwards as its height increases and
    // the first row stays at the top.
    SceneObject& contentBox = AddRect(viewport, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& layout = contentBox.AddComponent<engine::VerticalLayoutGroup>();
    layout.spacing = 12;
    layout.childControlWidth = true;
    // The layout sets the rows' width but not their height, so each keeps the 90 units given in
    // the loop below.
    layout.childControlHeight = false;
    layout.childForceExpandHeight = false;
    auto& fitter = contentBox.AddComponent<engine::ContentSizeFitter>();
    // Takes the height from the layout: 20 rows of 90 and 19 gaps of 12 make 2028 units, well over
    // the 660 of the viewport, so there is something to scroll.
    fitter.verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 1; i <= 20; ++i) {
        SceneObject& row = AddRect(contentBox, "Row" + std::to_string(i), {0, 1}, {1, 1}, {0, 0}, {0, 90});
        AddImage(row, "", i % 2 ? Color{1, 0.86f, 0.9f, 1} : Color{0.86f, 0.91f, 1, 1});
        SceneObject& label = AddStretch(row, "Text");
        AddText(label, "Row " + std::to_string(i), 40);
    }
    // Sits on the viewport, the object with the clear image, so that drags caught there reach it.
    auto& scroll = viewport.AddComponent<engine::ScrollRect>();
    scroll.content = engine::Ref<SceneObject>(&contentBox);
    scroll.horizontal = false;
    scroll.movementType = engine::ScrollRect::MovementType::Elastic;
    scroll.onValueChanged.AddPersistentListener(&controller, "ListScrolled");
}

}  // namespace

// Only stores the builder under the scene's name; the objects are made when that scene is loaded.
void RegisterGalleryScene(engine::SceneManager& scenes) { scenes.Register(kGalleryScene, BuildGallery); }

}  // namespace content
