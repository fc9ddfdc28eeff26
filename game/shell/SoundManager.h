#pragma once
// The one surviving sound player: a source per effect plus the music, and the sound and music
// switches kept in the settings store. Everything plays its effects through it by name.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SoundManager : public engine::BehaviourOf<SoundManager> {
public:
    static inline int musicOn = 1;
    static inline int soundOn = 1;
    static inline engine::Ref<SoundManager> instance{};
    // The recorded player, else the first one in the loaded scenes (recorded then); may be null.
    static SoundManager* Instance();

    using Source = engine::Ref<engine::AudioSource>;
    Source gameplayMusic;
    Source buttonClick, buttonClick2, buttonClick3, buttonClick4, buttonClick5;
    Source pimplesPop, plasterPop, eyebowsPop;
    Source characterSelected, characterLocked;
    Source applyCreme, applyShampoo;
    Source phoneNotification, phoneSms;
    Source voting;
    Source itemPickUp;
    Source itemShower, itemSteamer, itemMassage;

    void Awake() override;
    void Start() override;

    void Play_GameplayMusic();
    void Stop_GameplayMusic();
    void Play_ButtonClick() { PlayEffect(buttonClick); }
    void Play_ButtonClick2() { PlayEffect(buttonClick2); }
    void Play_ButtonClick3() { PlayEffect(buttonClick3); }
    void Play_ButtonClick4() { PlayEffect(buttonClick4); }
    void Play_ButtonClick5() { PlayEffect(buttonClick5); }
    void Play_PimplesPop() { PlayEffect(pimplesPop); }
    void Play_PlasterPop() { PlayEffect(plasterPop); }
    void Play_EyebowsPop() { PlayEffect(eyebowsPop); }
    void Play_CharacterSelected() { PlayEffect(characterSelected); }
    void Play_CharacterLocked() { PlayEffect(characterLocked); }
    void Play_ApplyCreme() { PlayEffect(applyCreme); }
    void Stop_ApplyCreme() { StopEffect(applyCreme); }
    void Play_ApplyShampoo() { PlayEffect(applyShampoo); }
    void Stop_ApplyShampoo() { StopEffect(applyShampoo); }
    void Play_PhoneNotification() { PlayEffect(phoneNotification); }
    void Play_PhoneSMS() { PlayEffect(phoneSms); }
    void Play_Voting() { PlayEffect(voting); }
    void Play_ItemPickUp();
    void Play_ItemShower() { PlayEffect(itemShower); }
    void Stop_ItemShower() { StopEffect(itemShower); }
    void Play_ItemSteamer() { PlayEffect(itemSteamer); }
    void Stop_ItemSteamer() { StopEffect(itemSteamer); }
    void Play_ItemMassage() { PlayEffect(itemMassage); }
    void Stop_ItemMassage() { StopEffect(itemMassage); }
    // Kept for callers; this game has no such sounds.
    void Play_MenuMusic() {}
    void Stop_MenuMusic() {}
    void Play_ScissorsCut() {}
    void Play_HairGrowSpray() {}
    void Play_HairColorBrush() {}
    void Stop_HairColorBrush() {}
    void Play_ItemDryer() {}
    void Stop_ItemDryer() {}

    // Fades a source out by `step` volume per frame, then stops it and restores its volume.
    engine::TimedSequence FadeOut(engine::AudioSource* sound, float step);
    void MuteAllSounds();
    void UnmuteAllSounds();

    static void DeclareOperations(engine::OperationTable<SoundManager>& ops);

private:
    void PlayEffect(const Source& source);
    void StopEffect(const Source& source);
    void SetMuteOfChildren(bool mute);
};

// The sound toggle button of a scene.
class SoundSettings : public engine::BehaviourOf<SoundSettings> {
public:
    engine::Ref<engine::SceneObject> soundOnOff;  // shown while sound is off
    void Start() override;
    void SoundOnOff();
    static void DeclareOperations(engine::OperationTable<SoundSettings>& ops);
};
