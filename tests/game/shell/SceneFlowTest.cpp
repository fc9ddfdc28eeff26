// The road from launch to the home screen, and every scene change through the loading cover
// and the transition scene.

#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/Button.h"
#include "game/progression/PopUpLevelUp.h"
#include "game/shell/MenuManager.h"
#include "game/state/GlobalVariables.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class SceneFlowTest : public testing_support::GameFixture {
protected:
    MenuManager& Menu() {
        SceneObject* canvas = E().FindObject("Canvas");
        EXPECT_NE(canvas, nullptr);
        return *canvas->GetComponent<MenuManager>();
    }
    // Starts the game straight in a scene (as --scene does) and lets its cover open.
    void StartIn(const std::string& scene) {
        E().Scenes().LoadScene(scene);
        E().RunSeconds(1.0);
    }
    SceneObject* Cover() { return E().Scenes().ActiveScene()->Find("Canvas/LoadingMenu"); }
};

TEST_F(SceneFlowTest, LaunchGoesFromTheIntroThroughTheSplashToTheHomeScreen) {
    E().Scenes().LoadScene(content::kFirstScene);
    EXPECT_NE(GlobalVariables::instance.Get(), nullptr);
    ASSERT_TRUE(RunUntilScene(StageScene::Splash, 5));
    const double splashAt = E().Clock().Time();
    EXPECT_EQ(E().Store().GetInt("appStartedNumber"), 0);  // counted when the splash first runs
    E().Frame();
    EXPECT_EQ(E().Store().GetInt("appStartedNumber"), 1);
    EXPECT_TRUE(E().Store().HasUnsavedChanges());  // written without a save
    ASSERT_TRUE(RunUntilScene(StageScene::HomeScreen, 6));
    // Three seconds of splash, then a background load that takes one more frame.
    EXPECT_NEAR(E().Clock().Time() - splashAt, 3.0, 0.1);
    // The holder came with the intro and survived both loads.
    EXPECT_NE(GlobalVariables::instance.Get(), nullptr);
}

TEST_F(SceneFlowTest, EveryLaunchCountsOneMore) {
    for (int launch = 1; launch <= 5; ++launch) {
        E().Scenes().LoadScene(content::kFirstScene);
        ASSERT_TRUE(RunUntilScene(StageScene::HomeScreen, 10)) << "launch " << launch;
        EXPECT_EQ(E().Store().GetInt("appStartedNumber"), launch);
        Shutdown();  // the quit saves
        Launch();
    }
    EXPECT_EQ(E().Store().GetInt("appStartedNumber"), 5);
}

TEST_F(SceneFlowTest, ASceneChangeCoversTheScreenThenWaitsOneSecondInTheTransitionScene) {
    StartIn(StageScene::HomeScreen);
    EXPECT_FALSE(Cover()->ActiveSelf());  // uncovered once the departing animation ended
    Menu().LoadAdequateScene(StageScene::BeautySalon);
    EXPECT_EQ(MenuManager::nameOfSceneToLoad, StageScene::BeautySalon);
    EXPECT_TRUE(Cover()->ActiveSelf());
    auto* animator = Cover()->Find("LoadingHolder/AnimationHolder")->GetComponent<Animator>();
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("LoadingGameplayArriving"));
    ASSERT_TRUE(RunUntilScene(StageScene::Transition, 2));
    const double transitionAt = E().Clock().Time();
    ASSERT_TRUE(RunUntilScene(StageScene::BeautySalon, 3));
    EXPECT_NEAR(E().Clock().Time() - transitionAt, 1.0, 0.05);
    // The new scene uncovers itself, then hides the cover.
    EXPECT_TRUE(Cover()->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !Cover()->ActiveSelf(); }, 2));
}

TEST_F(SceneFlowTest, TheSecondOfTwoQuickRequestsWins) {
    StartIn(StageScene::HomeScreen);
    Menu().LoadAdequateScene(StageScene::BeautySalon);
    E().RunFrames(5);
    Menu().LoadAdequateScene(StageScene::DressUp);
    ASSERT_TRUE(RunUntilScene(StageScene::Transition, 2));
    ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() != StageScene::Transition; }, 3));
    EXPECT_EQ(ActiveSceneName(), StageScene::DressUp);
}

TEST_F(SceneFlowTest, AnOpenLevelUpPopUpHoldsTheChangeUntilItsExitButtonIsPressed) {
    StartIn(StageScene::DressUp);
    SceneObject* popUp = E().Scenes().ActiveScene()->Find("Canvas/PopUps/PopUpLevelUp");
    ASSERT_NE(popUp, nullptr);
    popUp->SetActive(true);
    popUp->GetComponent<PopUpLevelUp>()->popUpLevelUpShown = true;
    Menu().LoadAdequateScene(StageScene::Accessories);
    E().RunSeconds(3);
    EXPECT_EQ(ActiveSceneName(), StageScene::DressUp);
    EXPECT_FALSE(Cover()->ActiveSelf());
    popUp->Find("AnimationHolder/Body/ButtonExit")->GetComponent<Button>()->OnSubmit();
    EXPECT_TRUE(Cover()->ActiveSelf());
    ASSERT_TRUE(RunUntilScene(StageScene::Accessories, 4));
    // The new scene's exit button carries no pending listener.
    SceneObject* exit = E().Scenes().ActiveScene()->Find("Canvas/PopUps/PopUpLevelUp/AnimationHolder/Body/ButtonExit");
    EXPECT_EQ(exit->GetComponent<Button>()->onClick.RuntimeListenerCount(), 0u);
}

TEST_F(SceneFlowTest, WithoutAShowingPopUpTheChangeStartsAtOnce) {
    StartIn(StageScene::DressUp);
    SceneObject* popUp = E().Scenes().ActiveScene()->Find("Canvas/PopUps/PopUpLevelUp");
    popUp->SetActive(true);  // open but with nothing to show: not holding
    Menu().LoadAdequateScene(StageScene::Accessories);
    EXPECT_TRUE(Cover()->ActiveSelf());
}

TEST_F(SceneFlowTest, DirectLoadsReportBadNames) {
    StartIn(StageScene::HomeScreen);
    Menu().LoadScene("");
    EXPECT_TRUE(Log::Contains("Can't load scene: Level name to set"));
    Menu().LoadSceneAsync("NoSuchScene");
    EXPECT_TRUE(Log::Contains("Can't load scene: Scene 'NoSuchScene' couldn't be loaded"));
    Menu().LoadScene(StageScene::BeautySalon);  // immediate: no cover, no transition
    E().Frame();
    EXPECT_EQ(ActiveSceneName(), StageScene::BeautySalon);
}

TEST_F(SceneFlowTest, AnUnknownTargetNeverStrandsThePlayerOnTheTransitionScreen) {
    StartIn(StageScene::HomeScreen);
    Menu().LoadAdequateScene("Nowhere");  // the request itself is not checked
    ASSERT_TRUE(RunUntilScene(StageScene::Transition, 2));
    ASSERT_TRUE(RunUntilScene(StageScene::HomeScreen, 3));
    EXPECT_TRUE(Log::Contains("Can't load scene: Scene 'Nowhere'"));
}

}  // namespace
