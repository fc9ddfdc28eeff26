#pragma once
// The menu controller on every scene's "Canvas": the one road of scene changes (through the
// loading cover and the transition scene) and the scene's pop-ups.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class Menu;

class MenuManager : public engine::BehaviourOf<MenuManager> {
public:
    // The scene the transition scene loads next; the only state besides the game state that
    // crosses the transition scene.
    static inline std::string nameOfSceneToLoad{};

    engine::Ref<Menu> currentMenu;
    engine::Ref<Menu> currentPopUpMenu;
    std::vector<engine::Ref<engine::SceneObject>> disabledObjects;
    engine::Ref<engine::SceneObject> ratePopUp;
    engine::Ref<engine::SceneObject> levelUpPopUp;

    void Awake() override;

    // Scene changes.
    void LoadAdequateScene(const std::string& nameOfScene);
    void StartLoading();
    void LoadScene(const std::string& levelName);
    void LoadSceneAsync(const std::string& levelName);

    static void DeclareOperations(engine::OperationTable<MenuManager>& ops);

private:
    // The level-up pop-up's exit button, when the scene has one.
    engine::SceneObject* LevelUpExitButton() const;
    bool LevelUpPopUpShowing() const;
};

// The receiver of the loading cover's animation events, on
// "LoadingMenu/LoadingHolder/AnimationHolder".
class AnimEventsNew : public engine::BehaviourOf<AnimEventsNew> {
public:
    void LoadScene();
    void LoadingTurnOffObject();
    void PhoneRinging();
    void PhoneSms();
    void ShowLeaderBoard() {}
    static void DeclareOperations(engine::OperationTable<AnimEventsNew>& ops);
};

// The first scene's receiver: its data (an animation event) calls LoadSpashScreen.
class IntroLoading : public engine::BehaviourOf<IntroLoading> {
public:
    void LoadSpashScreen();
    static void DeclareOperations(engine::OperationTable<IntroLoading>& ops);
};

// The splash scene's controller: counts the launch and moves on to the home screen.
class SplashScene : public engine::BehaviourOf<SplashScene> {
public:
    int appStartedNumber = 0;
    std::string sceneToLoad = "HomeScreen";
    void Start() override;

private:
    engine::TimedSequence LoadHomeScreenLater();
};

// The transition scene's behaviour: loads the requested scene one second after it first runs.
class Loading : public engine::BehaviourOf<Loading> {
public:
    void Start() override;
    void Load();
    static void DeclareOperations(engine::OperationTable<Loading>& ops);
};

// Scene names of the game.
namespace StageScene {
inline constexpr const char* Splash = "Splash";
inline constexpr const char* Transition = "Transition";
inline constexpr const char* HomeScreen = "HomeScreen";
inline constexpr const char* BeautySalon = "BeautySalon";
inline constexpr const char* BeautySalonPunk = "BeautySalonPunk";
inline constexpr const char* HairAndMakeUp = "HairAndMakeUp";
inline constexpr const char* HairAndMakeUpPunk = "HairAndMakeUpPunk";
inline constexpr const char* DressUp = "DressUp";
inline constexpr const char* DressUpPunk = "DressUpPunk";
inline constexpr const char* Accessories = "Accessories";
inline constexpr const char* AccessoriesPunk = "AccessoriesPunk";
inline constexpr const char* Battle = "Battle";
}  // namespace StageScene
