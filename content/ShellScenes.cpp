/*
 * Builds the object trees of the launch scenes and the layout that stage scenes share. Each
 * builder receives a scene and adds a camera, a canvas and the canvas's children, then attaches
 * the component that drives the scene once its objects exist. Objects are found later by name or
 * path, and the order in which children are added decides what lies over what, so names and call
 * order both matter. RegisterShellScenes links the three private builders to their scene names,
 * while BuildStageLayout and StageContent are called directly by stage code.
 */
#include "content/ShellScenes.h"

#include "content/ContentKit.h"
#include "content/LoadingCover.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progression/PopUpLevelUp.h"
#include "game/shell/MenuManager.h"
#include "game/shell/SoundManager.h"
#include "game/state/GlobalVariables.h"

namespace content {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Color;
using engine::SceneObject;
using engine::Vec2;

namespace {

// Camera colour of the intro, splash and transition scenes; BuildStageLayout passes none and takes
// the default of AddMainCamera.
const Color kCream{1.0f, 0.97f, 0.93f, 1};
const Color kNavy{0.12f, 0.16f, 0.3f, 1};

// The sound player and its sources: one child per effect, named after its clip.
void AddSoundManager(engine::Scene& scene) {
    // The clip name serves as both the child's name and the end of its asset path: "PimplesPop"
    // becomes a child of that name playing "sounds/PimplesPop". Changing the string therefore
    // changes both.
    SceneObject& root = scene.CreateObject("SoundManager");
    auto& sound = root.AddComponent<SoundManager>();
    auto source = [&](const char* clipName, bool loop = false) {
        SceneObject& child = root.AddChild(clipName);
        auto& s = child.AddComponent<engine::AudioSource>();
        s.clip = engine::Engine::Current().Assets().Load<engine::AudioClip>(std::string("sounds/") + clipName);
        s.loop = loop;
        return engine::Ref<engine::AudioSource>(&s);
    };
    sound.gameplayMusic = source("GameplayMusic", true);
    // Volume is set through the returned reference because the helper takes only a name and a loop
    // flag.
    sound.gameplayMusic->volume = 0.6f;
    sound.buttonClick = source("ButtonClick1");
    sound.buttonClick2 = source("ButtonClick2");
    sound.buttonClick3 = source("ButtonClick3");
    sound.buttonClick4 = source("ButtonClick4");
    sound.buttonClick5 = source("ButtonClick5");
    sound.pimplesPop = source("PimplesPop");
    sound.plasterPop = source("PlasterPop");
    sound.eyebowsPop = source("EyebowsPop");
    sound.characterSelected = source("CharacterSelected");
    sound.characterLocked = source("CharacterLocked");
    sound.applyCreme = source("ApplyCreme", true);
    sound.applyShampoo = source("ApplyShampoo", true);
    sound.phoneNotification = source("PhoneNotification");
    sound.phoneSms = source("PhoneSMS");
    sound.voting = source("Voting");
    sound.itemPickUp = source("ItemPickUp");
    sound.itemShower = source("ItemShower", true);
    sound.itemSteamer = source("ItemSteamer", true);
    sound.itemMassage = source("ItemMassage", true);
}

// The studio's intro: the emblem and the title fade in, then its animation calls
// LoadSpashScreen. The intro also carries the game state holder and the sound player.
void BuildIntro(engine::Scene& scene) {
    scene.CreateObject("GlobalVariables").AddComponent<GlobalVariables>();
    AddSoundManager(scene);
    AddMainCamera(scene, kCream);
    SceneObject& canvas = AddCanvas(scene);
    SceneObject& intro = AddStretch(canvas, "Intro");
    AddImage(intro, "", kCream);
    SceneObject& emblem = AddCentered(intro, "Emblem", {0, 90}, {420, 420});
    AddImage(emblem, "art/shell/Emblem");
    SceneObject& title = AddCentered(intro, "Title", {0, -230}, {1400, 140});
    AddText(title, "Makeover Battle", 110, kNavy, true);

    auto clip = std::make_shared<AnimationClip>("IntroLogo");
    // The paths are relative to the Intro object that holds the animator, so they must match the
    // names given to its children above. The two fades overlap: at 0.4 s the emblem is half opaque
    // and the title is only starting.
    clip->AddColor("Emblem", "Image", {{0.0f, {1, 1, 1, 0}}, {0.8f, {1, 1, 1, 1}}});
    // AddColor drives all four channels, so the navy is repeated in both keys and only alpha
    // moves. Before 0.4 s the curve holds its first key, which keeps the title invisible.
    clip->AddColor("Title", "Text", {{0.4f, {kNavy.r, kNavy.g, kNavy.b, 0}}, {1.2f, kNavy}});
    clip->AddScale("Emblem", {{0.0f, {0.8f, 0.8f}}, {0.8f, {1, 1}}});
    // As the last entry in the clip, this event sets its length to 2.2 s and leaves the finished
    // picture still for one second after the title's last key. The operation is named by a string,
    // so the compiler won't catch a changed spelling.
    clip->AddEvent(2.2f, "LoadSpashScreen");
    intro.AddComponent<engine::Animator>(engine::AnimatorController::FromClips("Intro", {clip}));
    intro.AddComponent<IntroLoading>();
}

// The plate spans y from -150 to 270 (centre 60, height 420), which leaves room for both the title
// at 120 and the subtitle at -40. They are siblings of the plate, not its children, so moving the
// plate means moving the texts too.
void BuildSplash(engine::Scene& scene) {
    AddMainCamera(scene, kCream);
    SceneObject& canvas = AddCanvas(scene);
    SceneObject& background = AddStretch(canvas, "Background");
    AddImage(background, "art/shell/SplashBackground");
    SceneObject& plate = AddCentered(canvas, "TitlePlate", {0, 60}, {1500, 420});
    MakeSliced(AddImage(plate, "art/ui/Panel", {1, 1, 1, 0.9f}), 40);
    SceneObject& title = AddCentered(canvas, "Title", {0, 120}, {1600, 200});
    AddText(title, "Makeover Battle", 150, kNavy, true);
    SceneObject& subtitle = AddCentered(canvas, "Subtitle", {0, -40}, {1400, 100});
    AddText(subtitle, "Classy  vs  Punk", 72, {1.0f, 0.18f, 0.56f, 1}, true);
    canvas.AddComponent<SplashScene>();
}

void BuildTransition(engine::Scene& scene) {
    AddMainCamera(scene, kCream);
    SceneObject& canvas = AddCanvas(scene, "Canvas", "Loading");
    AddLoadingCover(canvas, /*staticCover=*/true);
    // Added after the cover so that the text lies over it.
    SceneObject& label = AddRect(canvas, "TextLoading", {0.5f, 0}, {0.5f, 0}, {0, 110}, {800, 90});
    AddText(label, "Loading...", 56, Color::White(), true);
    canvas.AddComponent<Loading>();
}

}  // namespace

// Finds the holder or creates it. BuildStageLayout makes the first call between the background and
// the pop-ups, so later calls get that same holder and whatever they add stays under the pop-ups.
SceneObject& StageContent(SceneObject& canvas) {
    if (SceneObject* holder = canvas.Find("StageHolder")) return *holder;
    return AddStretch(canvas, "StageHolder");
}

// The calls run from back to front: background, stage holder, pop-ups, loading cover. Moving one
// changes what hides what.
SceneObject& BuildStageLayout(engine::Scene& scene, const std::string& title) {
    AddMainCamera(scene);
    SceneObject& canvas = AddCanvas(scene);
    SceneObject& background = AddStretch(canvas, "Background");
    AddImage(background, "art/shell/SplashBackground", {1, 1, 1, 0.55f});
    SceneObject& stage = StageContent(canvas);
    SceneObject& heading = AddRect(stage, "TextTitle", {0.5f, 1}, {0.5f, 1}, {0, -90}, {1400, 110});
    AddText(heading, title, 80, kNavy, true);

    // Pop-ups start closed; the level-up pop-up's exit button is where a waiting scene change hangs.
    SceneObject& popUps = AddStretch(canvas, "PopUps");
    SceneObject& levelUp = AddStretch(popUps, "PopUpLevelUp");
    levelUp.AddComponent<PopUpLevelUp>();
    SceneObject& body = AddStretch(AddStretch(levelUp, "AnimationHolder"), "Body");
    // The navy of the titles at 60% opacity, dimming the stage behind the panel.
    AddImage(body, "", {0.12f, 0.16f, 0.3f, 0.6f});
    SceneObject& panel = AddCentered(body, "Panel", {0, 0}, {900, 560});
    MakeSliced(AddImage(panel, "art/ui/Panel"), 40);
    SceneObject& levelText = AddCentered(panel, "TextHeader", {0, 150}, {800, 120});
    AddText(levelText, "Level up!", 84, kNavy, true);
    // The button hangs from Body rather than Panel, which gives it the path
    // "AnimationHolder/Body/ButtonExit". At y -170 it still falls within the panel, which reaches
    // down to -280.
    AddLabelButton(body, "ButtonExit", "OK", {0, -170});
    levelUp.SetActive(false);

    // Comes after the pop-ups so that an open one is covered as well during a scene change.
    AddLoadingCover(canvas);
    canvas.AddComponent<MenuManager>();
    return canvas;
}

void RegisterShellScenes(engine::SceneManager& scenes) {
    scenes.Register(kIntroScene, BuildIntro);
    scenes.Register(StageScene::Splash, BuildSplash);
    scenes.Register(StageScene::Transition, BuildTransition);
}

}  // namespace content
