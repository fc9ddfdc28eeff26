/*
 * Plays the game's effects and music through one shared player, and lets a toggle in a scene
 * switch both on or off. Play calls check the static soundOn and musicOn flags, so a switched-off
 * sound simply isn't started. Both classes read the flags from the settings store in Start, and
 * SoundSettings::SoundOnOff writes them back. Awake settles which player stays before Start does
 * any lasting work.
 */
#include "game/shell/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"

using engine::Engine;
using engine::Log;

// Looks the player up on demand, so a caller that runs before the player's Awake can still get it.
// With no engine or no player found, nothing is recorded and the next call searches again.
SoundManager* SoundManager::Instance() {
    if (!instance) {
        Engine* e = Engine::CurrentOrNull();
        if (SoundManager* found = e ? e->FindFirstComponent<SoundManager>() : nullptr)
            instance = engine::Ref<SoundManager>(found);
    }
    return instance.Get();
}

void SoundManager::DeclareOperations(engine::OperationTable<SoundManager>& ops) {
    ops.Add("Play_GameplayMusic", &SoundManager::Play_GameplayMusic);
    ops.Add("Stop_GameplayMusic", &SoundManager::Stop_GameplayMusic);
    ops.Add("Play_ButtonClick", &SoundManager::Play_ButtonClick);
    ops.Add("Play_ButtonClick2", &SoundManager::Play_ButtonClick2);
    ops.Add("Play_ButtonClick3", &SoundManager::Play_ButtonClick3);
    ops.Add("Play_ButtonClick4", &SoundManager::Play_ButtonClick4);
    ops.Add("Play_ButtonClick5", &SoundManager::Play_ButtonClick5);
    ops.Add("Play_PimplesPop", &SoundManager::Play_PimplesPop);
    ops.Add("Play_PlasterPop", &SoundManager::Play_PlasterPop);
    ops.Add("Play_EyebowsPop", &SoundManager::Play_EyebowsPop);
    ops.Add("Play_CharacterSelected", &SoundManager::Play_CharacterSelected);
    ops.Add("Play_CharacterLocked", &SoundManager::Play_CharacterLocked);
    ops.Add("Play_ApplyCreme", &SoundManager::Play_ApplyCreme);
    ops.Add("Stop_ApplyCreme", &SoundManager::Stop_ApplyCreme);
    ops.Add("Play_ApplyShampoo", &SoundManager::Play_ApplyShampoo);
    ops.Add("Stop_ApplyShampoo", &SoundManager::Stop_ApplyShampoo);
    ops.Add("Play_PhoneNotification", &SoundManager::Play_PhoneNotification);
    ops.Add("Play_PhoneSMS", &SoundManager::Play_PhoneSMS);
    ops.Add("Play_Voting", &SoundManager::Play_Voting);
    ops.Add("Play_ItemPickUp", &SoundManager::Play_ItemPickUp);
    ops.Add("Play_ItemShower", &SoundManager::Play_ItemShower);
    ops.Add("Stop_ItemShower", &SoundManager::Stop_ItemShower);
    ops.Add("Play_ItemSteamer", &SoundManager::Play_ItemSteamer);
    ops.Add("Stop_ItemSteamer", &SoundManager::Stop_ItemSteamer);
    ops.Add("Play_ItemMassage", &SoundManager::Play_ItemMassage);
    ops.Add("Stop_ItemMassage", &SoundManager::Stop_ItemMassage);
    ops.Add("Play_MenuMusic", &SoundManager::Play_MenuMusic);
    ops.Add("Stop_MenuMusic", &SoundManager::Stop_MenuMusic);
    ops.Add("Play_ScissorsCut", &SoundManager::Play_ScissorsCut);
    ops.Add("Play_HairGrowSpray", &SoundManager::Play_HairGrowSpray);
    ops.Add("Play_HairColorBrush", &SoundManager::Play_HairColorBrush);
    ops.Add("Stop_HairColorBrush", &SoundManager::Stop_HairColorBrush);
    ops.Add("Play_ItemDryer", &SoundManager::Play_ItemDryer);
    ops.Add("Stop_ItemDryer", &SoundManager::Stop_ItemDryer);
    ops.Add("MuteAllSounds", &SoundManager::MuteAllSounds);
    ops.Add("UnmuteAllSounds", &SoundManager::UnmuteAllSounds);
}

// The first player to be recorded stays. Instance() may have recorded this very object before its
// Awake, in which case neither branch applies; any other player destroys its whole owner object,
// not just this component.
void SoundManager::Awake() {
    if (!instance) {
        instance = engine::Ref<SoundManager>(this);
    } else if (instance.Get() != this) {
        engine::Destroy(Owner());
    }
}

void SoundManager::Start() {
    // Keeps a duplicate that Awake has given up from making itself persistent, should its Start
    // still run.
    if (instance.Get() != this) return;
    if (!Owner().Parent()) engine::DontDestroyOnLoad(Owner());
    engine::SettingsStore& store = Engine::Current().Store();
    // SoundOnOff writes both keys together, so finding SoundOn is taken to mean that MusicOn
    // exists too. With neither stored, both switches keep their current values, 1 by default.
    if (store.HasKey("SoundOn")) {
        musicOn = store.GetInt("MusicOn");
        soundOn = store.GetInt("SoundOn");
    }
    Engine::Current().GetPlatform().SetKeepScreenAwake(true);
}

void SoundManager::PlayEffect(const Source& source) {
    engine::AudioSource* s = source.Get();
    if (s && s->clip && soundOn == 1) s->Play();
}

void SoundManager::StopEffect(const Source& source) {
    engine::AudioSource* s = source.Get();
    if (s && s->clip && soundOn == 1) s->Stop();
}

void SoundManager::Play_GameplayMusic() {
    engine::AudioSource* s = gameplayMusic.Get();
    if (s && s->clip && musicOn == 1) s->Play();
}

void SoundManager::Stop_GameplayMusic() {
    engine::AudioSource* s = gameplayMusic.Get();
    if (s && s->clip) s->Stop();
}

void SoundManager::Play_ItemPickUp() {
    Log::Info("item picked up");
    PlayEffect(itemPickUp);
}

// Each pass lowers the volume once and waits a frame. From volume 1 with step 0.25 it goes through
// 0.75, 0.5, 0.25 and 0; the fifth pass stops the source and puts 1 back. The step must be above
// zero, or an audible source never reaches the end condition.
engine::TimedSequence SoundManager::FadeOut(engine::AudioSource* sound, float step) {
    // The source may be destroyed between frames; testing the Ref on each pass lets the fade just
    // end.
    engine::Ref<engine::AudioSource> source(sound);
    if (!source) co_return;
    const float start = source->volume;
    for (;;) {
        if (!source) co_return;
        if (source->volume <= 0) {
            // Stopping comes first, so that the restored volume isn't heard.
            source->Stop();
            source->volume = start;
            co_return;
        }
        source->volume = std::max(0.0f, source->volume - step);
        co_await engine::WaitFrame();
    }
}

// Sets the mute flag on direct children alone and leaves soundOn, musicOn and the store untouched,
// so it works apart from the player's saved choice.
void SoundManager::SetMuteOfChildren(bool mute) {
    for (const auto& child : Owner().Children())
        if (auto* s = child->GetComponent<engine::AudioSource>()) s->mute = mute;
}

void SoundManager::MuteAllSounds() { SetMuteOfChildren(true); }
void SoundManager::UnmuteAllSounds() { SetMuteOfChildren(false); }

// --- The toggle --------------------------------------------------------------------------------

void SoundSettings::DeclareOperations(engine::OperationTable<SoundSettings>& ops) {
    ops.Add("SoundOnOff", &SoundSettings::SoundOnOff);
}

void SoundSettings::Start() {
    engine::SettingsStore& store = Engine::Current().Store();
    // Reads the store itself, so the display is right even if this Start runs before
    // SoundManager's.
    if (store.HasKey("SoundOn")) {
        SoundManager::musicOn = store.GetInt("MusicOn");
        SoundManager::soundOn = store.GetInt("SoundOn");
    }
    if (SoundManager::soundOn == 0 && soundOnOff) soundOnOff->SetActive(true);
}

void SoundSettings::SoundOnOff() {
    SoundManager* sound = SoundManager::Instance();
    // The click plays before the switches flip: heard when turning sound off, not when on.
    if (sound) sound->Play_ButtonClick();
    // soundOn alone decides the direction, and both flags then take the same value. Without a
    // player the switches still flip and are saved.
    if (SoundManager::soundOn == 1) {
        if (sound) sound->Stop_GameplayMusic();
        SoundManager::musicOn = 0;
        SoundManager::soundOn = 0;
        if (soundOnOff) soundOnOff->SetActive(true);
        Log::Info("iskljui muziku");
    } else {
        // musicOn has to be 1 before Play_GameplayMusic below, which otherwise does nothing.
        SoundManager::musicOn = 1;
        SoundManager::soundOn = 1;
        if (soundOnOff) soundOnOff->SetActive(false);
        if (sound) sound->Play_GameplayMusic();
        Log::Info("ukljuci muziku");
    }
    engine::SettingsStore& store = Engine::Current().Store();
    store.SetInt("SoundOn", SoundManager::soundOn);
    store.SetInt("MusicOn", SoundManager::musicOn);
    store.Save();
}
