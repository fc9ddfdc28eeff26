// The sound player and its toggle: switches, stored keys, fades, and one player per run.

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "game/shell/SoundManager.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Runs the sound player and its toggle on a small hand-built scene with a headless audio module.
// Build loads the scene and steps one frame, after which Player and Toggle look the two components
// up for the test to drive. Checks then read the audio sources, the log and the settings store.
// The player instance and the two switches are static, so they outlive a scene load and have to be
// reset around each test.
class SoundManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Needs the engine that the base SetUp provides, so it comes after that call.
        InstallAudioModule(E(), /*headless=*/true);
        SoundManager::instance.Reset();
        SoundManager::musicOn = SoundManager::soundOn = 1;
    }
    void TearDown() override {
        // Clears the statics again so that a later test in the same process starts with no
        // registered player and both switches on.
        SoundManager::instance.Reset();
        SoundManager::musicOn = SoundManager::soundOn = 1;
        EngineTest::TearDown();
    }
    // A player with a looping music source and a looping shower, and a toggle with its
    // "sound off" mark.
    void Build() {
        LoadScene("Stage", [](Scene& s) {
            SceneObject& root = s.CreateObject("SoundManager");
            auto& player = root.AddComponent<SoundManager>();
            auto source = [&](const char* name, float seconds, bool loop) {
                auto& a = root.AddChild(name).AddComponent<AudioSource>();
                a.clip = std::make_shared<AudioClip>(name, seconds);
                a.loop = loop;
                return Ref<AudioSource>(&a);
            };
            player.gameplayMusic = source("Music", 4, true);
            player.itemShower = source("Shower", 2, true);
            player.buttonClick = source("Click", 0.1f, false);
            SceneObject& toggle = s.CreateObject("ButtonSound");
            auto& settings = toggle.AddComponent<SoundSettings>();
            SceneObject& off = toggle.AddChild("SoundOff");
            off.SetActive(false);
            settings.soundOnOff = Ref<SceneObject>(&off);
        });
        // Tests read the switches and the mark straight after Build, so the new objects get a
        // frame first.
        E().Frame();
    }
    SoundManager& Player() { return *SoundManager::Instance(); }
    SoundSettings& Toggle() { return *E().FindObject("ButtonSound")->GetComponent<SoundSettings>(); }
};

TEST_F(SoundManagerTest, TurningSoundOffStopsTheMusicOnlyAndIsStoredWithASave) {
    Build();
    EXPECT_TRUE(E().GetPlatform().KeepScreenAwake());
    Player().Play_GameplayMusic();
    Player().Play_ItemShower();
    Toggle().SoundOnOff();
    EXPECT_TRUE(Log::Contains("iskljui muziku"));
    EXPECT_FALSE(Player().gameplayMusic->IsPlaying());
    EXPECT_TRUE(Player().itemShower->IsPlaying());  // the effect keeps going...
    Player().Stop_ItemShower();                     // ...and its own stop does nothing now
    EXPECT_TRUE(Player().itemShower->IsPlaying());
    EXPECT_TRUE(Toggle().soundOnOff->ActiveSelf());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(E().Store().GetInt("SoundOn", -1), 0);
    EXPECT_EQ(E().Store().GetInt("MusicOn", -1), 0);
    EXPECT_FALSE(E().Store().HasUnsavedChanges());
}

TEST_F(SoundManagerTest, TheToggleClicksOnlyWhenTurningSoundOffAndTurningOnStartsTheMusic) {
    Build();
    Toggle().SoundOnOff();  // off: the click played before the switch flipped
    EXPECT_TRUE(Player().buttonClick->IsPlaying());
    // Outlasts the 0.1 second click, so a click heard after the next toggle could only come from
    // that toggle.
    E().RunSeconds(0.5);
    Toggle().SoundOnOff();  // on: the click came while sound was still off
    EXPECT_FALSE(Player().buttonClick->IsPlaying());
    EXPECT_TRUE(Player().gameplayMusic->IsPlaying());
    EXPECT_TRUE(Log::Contains("ukljuci muziku"));
    EXPECT_FALSE(Toggle().soundOnOff->ActiveSelf());
}

TEST_F(SoundManagerTest, StoredSwitchesAreReadOnlyWhenSoundOnExists) {
    // Must be stored before Build, because the switches are read while the scene starts up.
    E().Store().SetInt("MusicOn", 0);  // without "SoundOn" this is ignored
    Build();
    EXPECT_EQ(SoundManager::musicOn, 1);
    EXPECT_FALSE(Toggle().soundOnOff->ActiveSelf());
    E().Store().SetInt("SoundOn", 0);
    // Drops the first player so that the second Build starts over. musicOn is still 1 here, so the
    // 0 expected below has to come from the store.
    SoundManager::instance.Reset();
    Build();
    EXPECT_EQ(SoundManager::soundOn, 0);
    EXPECT_EQ(SoundManager::musicOn, 0);
    EXPECT_TRUE(Toggle().soundOnOff->ActiveSelf());
}

TEST_F(SoundManagerTest, FadeOutSilencesInTwentyFramesAndRestoresTheVolume) {
    Build();
    Player().Play_GameplayMusic();
    AudioSource* music = Player().gameplayMusic.Get();
    // From volume 1.0, steps of 0.05 need 1.0 / 0.05 = 20 frames to reach silence.
    Player().StartSequence(Player().FadeOut(music, 0.05f));
    for (int i = 0; i < 19; ++i) E().Frame();
    EXPECT_TRUE(music->IsPlaying());
    // Brings the total to 21 frames, one past the expected 20, which leaves room for rounding in
    // the repeated subtraction.
    E().RunFrames(2);
    EXPECT_FALSE(music->IsPlaying());
    // A source left at zero volume would be silent the next time it played.
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
}

TEST_F(SoundManagerTest, ASecondPlayerGoesAndTheFirstKeepsPlaying) {
    Build();
    Player().Play_GameplayMusic();
    Ref<SoundManager> first(&Player());
    // Has to precede the second Build, whose scene load would otherwise take the first player away
    // with the old scene.
    DontDestroyOnLoad(first->Owner());
    Build();  // a scene that carries another player
    E().Frame();
    EXPECT_EQ(SoundManager::Instance(), first.Get());
    EXPECT_TRUE(first->gameplayMusic->IsPlaying());
    // The instance check alone would still pass if the second player lingered unregistered, so the
    // active players are counted too.
    EXPECT_EQ(E().FindActiveComponents<SoundManager>().size(), 1u);
}

}  // namespace
