/*
 * Carries the player from one scene to another behind a loading cover, and counts launches on the
 * way to the home screen. A scene change stores its target in a static string, then plays the
 * cover's arriving animation; AnimEventsNew::LoadScene receives that animation's event and loads
 * the transition scene. There Loading waits a second and loads the stored target, whose own
 * MenuManager plays the departing animation on Awake. The target must be stored before the cover
 * starts, because the static string carries it across the change of scene.
 */
#include "game/shell/MenuManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/progression/PopUpLevelUp.h"
#include "game/shell/SoundManager.h"

using engine::Engine;
using engine::Log;
using engine::SceneObject;

namespace {
constexpr const char* kCoverPath = "LoadingMenu/LoadingHolder/AnimationHolder";
// Identity of the StartLoading listener on the level-up pop-up's exit button.
constexpr int kStartLoadingListener = 1;

engine::Animator* CoverAnimator(SceneObject& canvas) {
    SceneObject* holder = canvas.Find(kCoverPath);
    return holder ? holder->GetComponent<engine::Animator>() : nullptr;
}
}  // namespace

// The strings are the names by which scene data and calls such as Invoke reach these methods, so
// renaming one here breaks callers that the compiler can't check.
void MenuManager::DeclareOperations(engine::OperationTable<MenuManager>& ops) {
    ops.Add("LoadAdequateScene", &MenuManager::LoadAdequateScene);
    ops.Add("StartLoading", &MenuManager::StartLoading);
    ops.Add("LoadScene", &MenuManager::LoadScene);
    ops.Add("LoadSceneAsync", &MenuManager::LoadSceneAsync);
}

SceneObject* MenuManager::LevelUpExitButton() const {
    SceneObject* popUp = levelUpPopUp.Get();
    return popUp ? popUp->Find("AnimationHolder/Body/ButtonExit") : nullptr;
}

// An absent pop-up, or one without its PopUpLevelUp component, counts as not showing, so scene
// changes go ahead at once.
bool MenuManager::LevelUpPopUpShowing() const {
    SceneObject* popUp = levelUpPopUp.Get();
    const PopUpLevelUp* logic = popUp ? popUp->GetComponent<PopUpLevelUp>() : nullptr;
    return logic && logic->popUpLevelUpShown;
}

void MenuManager::Awake() {
    if (!levelUpPopUp) levelUpPopUp = Owner().Find("PopUps/PopUpLevelUp");
    // The new scene uncovers the screen.
    if (SceneObject* cover = Owner().Find("LoadingMenu")) {
        cover->SetActive(true);
        if (engine::Animator* animator = CoverAnimator(Owner()))
            animator->Play("LoadingGameplayDeparting", 0, 0.0f);
        else
            Log::Warning("No loading cover animation under " + Owner().Path());
    }
    // The owner and identity must match those LoadAdequateScene registers with, or the listener
    // wouldn't be found.
    if (SceneObject* exit = LevelUpExitButton())
        if (auto* button = exit->GetComponent<engine::Button>()) button->onClick.RemoveListener(this, kStartLoadingListener);
}

// The name is stored even when loading has to wait, and the listener carries no copy of it. A
// second request made while the pop-up is open therefore replaces the first: after "DressUp" then
// "Battle", closing the pop-up leads to "Battle".
void MenuManager::LoadAdequateScene(const std::string& nameOfScene) {
    nameOfSceneToLoad = nameOfScene;
    if (LevelUpPopUpShowing()) {
        // Loading starts once the player has closed the level-up pop-up.
        SceneObject* exit = LevelUpExitButton();
        auto* button = exit ? exit->GetComponent<engine::Button>() : nullptr;
        if (button) {
            // The click can come much later, so the callback holds a Ref and tests it; a raw this
            // might be gone by then.
            engine::Ref<MenuManager> self(this);
            button->onClick.AddListener(this, kStartLoadingListener, [self] {
                if (self) self->StartLoading();
            });
            return;
        }
        Log::Warning("The level-up pop-up has no exit button; loading at once");
    }
    StartLoading();
}

// Reaches the transition scene in one of two ways: through the animation's event, or directly when
// the cover or its animator is absent, since no event would then arrive and the player would stay
// where they are.
void MenuManager::StartLoading() {
    SceneObject* cover = Owner().Find("LoadingMenu");
    if (!cover) {
        Log::Error("No LoadingMenu under " + Owner().Path() + "; loading the transition scene directly");
        Engine::Current().Scenes().LoadScene(StageScene::Transition);
        return;
    }
    cover->SetActive(true);
    if (engine::Animator* animator = CoverAnimator(Owner())) {
        animator->Play("LoadingGameplayArriving", 0, 0.0f);
    } else {
        Log::Error("No loading cover animation under " + Owner().Path() + "; loading the transition scene directly");
        Engine::Current().Scenes().LoadScene(StageScene::Transition);
    }
}

// An empty name or a failed load ends in a log line, not an exception for the caller. This goes
// straight to the named scene, without the cover or the transition scene.
void MenuManager::LoadScene(const std::string& levelName) {
    if (levelName.empty()) {
        Log::Info("Can't load scene: Level name to set");
        return;
    }
    try {
        Engine::Current().Scenes().LoadScene(levelName);
    } catch (const std::exception& error) {
        Log::Info(std::string("Can't load scene: ") + error.what());
    }
}

void MenuManager::LoadSceneAsync(const std::string& levelName) {
    if (levelName.empty()) {
        Log::Info("Can't load scene: Level name to set");
        return;
    }
    try {
        Engine::Current().Scenes().LoadSceneAsync(levelName);
    } catch (const std::exception& error) {
        Log::Info(std::string("Can't load scene: ") + error.what());
    }
}

// --- Loading cover events ----------------------------------------------------------------------

void AnimEventsNew::DeclareOperations(engine::OperationTable<AnimEventsNew>& ops) {
    ops.Add("LoadScene", &AnimEventsNew::LoadScene);
    ops.Add("LoadingTurnOffObject", &AnimEventsNew::LoadingTurnOffObject);
    ops.Add("PhoneRinging", &AnimEventsNew::PhoneRinging);
    ops.Add("PhoneSms", &AnimEventsNew::PhoneSms);
    ops.Add("ShowLeaderBoard", &AnimEventsNew::ShowLeaderBoard);
}

void AnimEventsNew::LoadScene() { Engine::Current().Scenes().LoadScene(StageScene::Transition); }

// Two steps up from "LoadingMenu/LoadingHolder/AnimationHolder" is LoadingMenu, so the whole cover
// is switched off. StartLoading switches it on again before the next arriving animation.
void AnimEventsNew::LoadingTurnOffObject() {
    SceneObject* parent = Owner().Parent();
    SceneObject* grandparent = parent ? parent->Parent() : nullptr;
    if (grandparent) grandparent->SetActive(false);
}

void AnimEventsNew::PhoneRinging() {
    if (SoundManager* sound = SoundManager::Instance()) sound->Play_PhoneNotification();
}

void AnimEventsNew::PhoneSms() {
    if (SoundManager* sound = SoundManager::Instance()) sound->Play_PhoneSMS();
}

// --- Launch ------------------------------------------------------------------------------------

void IntroLoading::DeclareOperations(engine::OperationTable<IntroLoading>& ops) {
    ops.Add("LoadSpashScreen", &IntroLoading::LoadSpashScreen);
}

void IntroLoading::LoadSpashScreen() { Engine::Current().Scenes().LoadScene(StageScene::Splash); }

void SplashScene::Start() {
    // Overwrites whatever the scene data set, so an authored value has no effect.
    sceneToLoad = StageScene::HomeScreen;
    engine::SettingsStore& store = Engine::Current().Store();
    // The first launch gives 1; a stored 4 becomes 5.
    appStartedNumber = store.HasKey("appStartedNumber") ? store.GetInt("appStartedNumber") + 1 : 1;
    // No save here: the next save of the store, or the app's quit, makes it last.
    store.SetInt("appStartedNumber", appStartedNumber);
    StartSequence(LoadHomeScreenLater());
}

engine::TimedSequence SplashScene::LoadHomeScreenLater() {
    co_await engine::WaitSeconds(3.0f);
    Engine::Current().Scenes().LoadSceneAsync(sceneToLoad);
}

void Loading::DeclareOperations(engine::OperationTable<Loading>& ops) { ops.Add("Load", &Loading::Load); }

void Loading::Start() { Invoke("Load", 1.0f); }

void Loading::Load() {
    const std::string target = MenuManager::nameOfSceneToLoad;
    try {
        Engine::Current().Scenes().LoadScene(target);
    } catch (const std::exception& error) {
        // Never strand the player on the transition screen: go home instead.
        Log::Error("Can't load scene: " + std::string(error.what()) + "; going to the home screen");
        Engine::Current().Scenes().LoadScene(StageScene::HomeScreen);
    }
}
