#pragma once
// Sound output over SDL_mixer: opens the device (the dummy driver when headless), decodes
// clips for Resources (".wav", ".ogg"), hands out mixer channels to playing sources (as many as
// needed, 32 to start with) and once per frame brings the channels in line with the sources'
// state and volumes. Without a usable device it logs once and falls back to the dummy driver,
// so clips still load and sources keep the same state, silently.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioSource;

class AudioModule : public EngineModule {
public:
    struct Options {
        bool headless = true;
        // An SDL audio driver to ask for (empty: the platform's choice; headless: "dummy").
        std::string driver;
        int frequency = 44100;
        int channels = 32;
    };

    explicit AudioModule(const Options& options);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    static AudioModule* Find();

    // The mixer runs (on the device asked for, or on the silent fallback).
    bool MixerOpen() const { return mixerOpen_; }
    // The device asked for could not be opened: output goes nowhere.
    bool FellBackToSilence() const { return fellBack_; }
    const std::string& DriverName() const { return driverName_; }
    int ChannelCount() const { return static_cast<int>(owners_.size()); }
    int ChannelsInUse() const;

    // Decodes a WAV or OGG file; null (logged) when it can't.
    AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view assetPath);

    // Global volume and mute over every source.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerMute(bool mute);
    bool ListenerMuted() const { return listenerMute_; }

    // Once per frame (FramePhase::AfterRender).
    void Sync();

private:
    friend class AudioSource;
    int StartChannel(const AudioSource& source, const AudioClip& clip, bool looping);
    void ReleaseChannel(int channel, const AudioSource& source);
    // Plays the clip again on the source's own channel (a loop switched on mid-play).
    bool RestartChannel(int channel, const AudioSource& source, const AudioClip& clip,
                        bool looping);
    void PauseChannel(int channel, bool paused);
    void ApplyVolume(const AudioSource& source);
    int MixerVolume(const AudioSource& source) const;
    bool Open(const std::string& driver);
    void Close();

    bool subsystemOpen_ = false;
    bool mixerOpen_ = false;
    bool fellBack_ = false;
    int mixInitFlags_ = 0;
    int frequency_ = 0;
    int outputChannels_ = 0;
    int bytesPerSample_ = 0;
    std::string driverName_;
    float listenerVolume_ = 1;
    bool listenerMute_ = false;
    std::vector<Ref<AudioSource>> owners_;  // by mixer channel
    std::vector<int> appliedVolume_;        // by mixer channel
};

// Opens the audio output and registers the clip loader; `headless` forces SDL's dummy driver.
void InstallAudioModule(Engine& engine, bool headless);
void InstallAudioModule(Engine& engine, const AudioModule::Options& options);

}  // namespace engine
