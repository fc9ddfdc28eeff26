/*
 * Keeps a table, owners_, that maps each mixer channel to the source playing on it, with
 * appliedVolume_ as a parallel list of the levels last sent to the mixer. Sources ask for channels
 * and give them back; Sync goes the other way, letting each owner update its state, which may
 * release its channel, before its volume is applied. When the mixer can't be opened both lists
 * stay empty, so the range checks turn channel calls into no-ops.
 */
#include "engine/audio/AudioModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {
constexpr const char* kDummyDriver = "dummy";
constexpr int kChunkSize = 1024;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

AudioModule::AudioModule(const Options& options) {
    const std::string wanted = options.headless ? kDummyDriver : options.driver;
    frequency_ = options.frequency > 0 ? options.frequency : 44100;
    // The dummy driver is not tried a second time when it was the one asked for.
    if (!Open(wanted) && wanted != kDummyDriver) {
        // No sound card, no server: keep going on the silent driver so clips still decode and
        // sources behave the same.
        Log::Warning("Audio output unavailable (" + std::string(SDL_GetError()) +
                     "); sounds are silent");
        fellBack_ = Open(kDummyDriver);
    }
    if (!mixerOpen_) {
        Log::Error("Audio could not be started (" + std::string(Mix_GetError()) +
                   "); sounds are silent and only WAV clips can be loaded");
        fellBack_ = true;
        return;
    }
    const int wantedChannels = std::max(32, options.channels);
    // The mixer reports how many channels it really allocated; sizing the table from that keeps
    // its indices equal to mixer channel numbers.
    owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(wantedChannels)));
    // -1 lies outside the mixer's volume range, so it marks a level not yet applied.
    appliedVolume_.assign(owners_.size(), -1);
    Log::Debug("Audio on driver " + driverName_ + ", " + std::to_string(frequency_) + " Hz, " +
               std::to_string(owners_.size()) + " channels");
}

AudioModule::~AudioModule() {
    Close();
}

bool AudioModule::Open(const std::string& driver) {
    // The driver is chosen when the subsystem starts; the hint is dropped again right after so
    // it doesn't outlive this module.
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;
    subsystemOpen_ = true;
    // If the mixer fails to open, the subsystem is shut again, so a second Open with another
    // driver starts afresh.
    if (Mix_OpenAudio(frequency_, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemOpen_ = false;
        return false;
    }
    mixerOpen_ = true;
    mixInitFlags_ = Mix_Init(MIX_INIT_OGG);
    // Missing OGG support is only a warning, because WAV clips still decode.
    if ((mixInitFlags_ & MIX_INIT_OGG) == 0)
        Log::Warning("OGG decoding unavailable: " + std::string(Mix_GetError()));
    Uint16 format = 0;
    // The device may differ from the request, so the real rate and channel count replace it;
    // LoadClip needs them to work out lengths.
    Mix_QuerySpec(&frequency_, &format, &outputChannels_);
    bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    const char* name = SDL_GetCurrentAudioDriver();
    driverName_ = name ? name : "";
    return true;
}

void AudioModule::Close() {
    // Sources can outlive the module, so they are made to forget their channel numbers before the
    // table goes.
    for (std::size_t ch = 0; ch < owners_.size(); ++ch) {
        if (AudioSource* s = owners_[ch].Get()) {
            s->channel_ = -1;
            s->channelLooping_ = false;
        }
    }
    owners_.clear();
    appliedVolume_.clear();
    if (mixerOpen_) {
        // Teardown runs opposite to Open: playback is halted, the mixer closed, and the SDL
        // subsystem released last.
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        if (mixInitFlags_) Mix_Quit();
        mixerOpen_ = false;
    }
    if (subsystemOpen_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemOpen_ = false;
    }
}

AudioModule* AudioModule::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetModule<AudioModule>() : nullptr;
}

// Counts owned channels, which can include one-shots whose samples have already run out in the
// mixer.
int AudioModule::ChannelsInUse() const {
    return static_cast<int>(std::count_if(owners_.begin(), owners_.end(),
                                          [](const Ref<AudioSource>& r) { return r.IsAlive(); }));
}

// --- Clips ------------------------------------------------------------------------------------

AudioClipPtr AudioModule::LoadClip(const std::filesystem::path& file, std::string_view assetPath) {
    const std::string name = file.stem().string();
    if (mixerOpen_) {
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        // The 1 hands the stream to the mixer, which closes it whether or not decoding succeeds.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            Log::Error("Sound " + std::string(assetPath) +
                       " could not be decoded: " + Mix_GetError());
            return nullptr;
        }
        // The mixer has converted the samples to the output format, so length follows from the
        // device's figures, not the file's. At 44100 Hz, 2 channels and 2 bytes per sample that is
        // 176400 bytes a second, so 88200 bytes last 0.5 s.
        const double bytesPerSecond =
            static_cast<double>(frequency_) * outputChannels_ * std::max(1, bytesPerSample_);
        return AudioClip::FromChunk(name, chunk, static_cast<float>(chunk->alen / bytesPerSecond));
    }
    // No mixer at all: a WAV header still tells the length, so the clip plays silently.
    if (Lower(file.extension().string()) == ".wav") {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) {
            // Here the samples are unconverted, so the file's own rate, channels and format give
            // the length.
            const double bytesPerSecond = static_cast<double>(spec.freq) * spec.channels *
                                          (SDL_AUDIO_BITSIZE(spec.format) / 8);
            SDL_FreeWAV(buffer);
            if (bytesPerSecond > 0)
                return std::make_shared<AudioClip>(name,
                                                   static_cast<float>(length / bytesPerSecond));
        }
        Log::Error("Sound " + std::string(assetPath) + " could not be read: " + SDL_GetError());
        return nullptr;
    }
    Log::Error("Sound " + std::string(assetPath) + " can't be decoded without audio output");
    return nullptr;
}

// --- Channels ---------------------------------------------------------------------------------

int AudioModule::StartChannel(const AudioSource& source, const AudioClip& clip, bool looping) {
    // -1 is not an error for the source: it keeps time by its own clock and simply makes no sound.
    if (!mixerOpen_ || !clip.HasSamples()) return -1;
    // Our own table decides which channels are free: a one-shot the mixer finished early
    // (audio runs ahead of a clamped frame clock) still belongs to its source until the
    // source's clock says it ended.
    auto free = std::find_if(owners_.begin(), owners_.end(),
                             [](const Ref<AudioSource>& r) { return !r.IsAlive(); });
    if (free == owners_.end()) {
        const std::size_t before = owners_.size();
        // The table doubles when full, for example from 32 to 64; the first new channel is then
        // index 32. Growing leaves the sounds already playing untouched.
        const int grown =
            Mix_AllocateChannels(static_cast<int>(std::max<std::size_t>(32, before * 2)));
        owners_.resize(static_cast<std::size_t>(grown));
        appliedVolume_.resize(owners_.size(), -1);
        if (owners_.size() <= before) {
            Log::Warning("No free sound channel for " + clip.Name());
            return -1;
        }
        free = owners_.begin() + static_cast<std::ptrdiff_t>(before);
    }
    const int channel = static_cast<int>(free - owners_.begin());
    const std::size_t ch = static_cast<std::size_t>(channel);
    const int volume = MixerVolume(source);
    // Set before playback starts, so the sound does not begin at the level left by the channel's
    // previous owner.
    Mix_Volume(channel, volume);
    if (Mix_PlayChannel(channel, clip.Chunk(), looping ? -1 : 0) < 0) {
        Log::Warning("Sound " + clip.Name() + " could not be played: " + Mix_GetError());
        return -1;
    }
    // Ownership is recorded only once playback has started, so a failed start leaves the channel
    // free.
    owners_[ch] = Ref<AudioSource>(const_cast<AudioSource*>(&source));
    appliedVolume_[ch] = volume;
    return channel;
}

void AudioModule::ReleaseChannel(int channel, const AudioSource& source) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= owners_.size()) return;
    const std::size_t ch = static_cast<std::size_t>(channel);
    // A stale channel number must not halt a sound that now belongs to another source.
    if (owners_[ch].Get() != &source) return;
    Mix_HaltChannel(channel);
    owners_[ch].Reset();
    appliedVolume_[ch] = -1;
}

// Playing on the same channel replaces what is there, so ownership and volume need no change. It
// fails when the source does not own the channel or the clip is silent.
bool AudioModule::RestartChannel(int channel, const AudioSource& source, const AudioClip& clip,
                                 bool looping) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= owners_.size()) return false;
    if (owners_[static_cast<std::size_t>(channel)].Get() != &source || !clip.HasSamples())
        return false;
    return Mix_PlayChannel(channel, clip.Chunk(), looping ? -1 : 0) >= 0;
}

void AudioModule::PauseChannel(int channel, bool paused) {
    // This check matters for -1, which SDL_mixer takes to mean all channels: a silent source would
    // otherwise pause everyone.
    if (channel < 0 || static_cast<std::size_t>(channel) >= owners_.size()) return;
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

// Multiplies the two clamped volumes and scales to the mixer's 0 to 128. Source 0.5 under listener
// 0.5 gives 0.25, so 32. Either mute gives 0.
int AudioModule::MixerVolume(const AudioSource& source) const {
    if (source.mute || listenerMute_) return 0;
    const float v = std::clamp(source.volume, 0.0f, 1.0f) * std::clamp(listenerVolume_, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

void AudioModule::ApplyVolume(const AudioSource& source) {
    const int channel = source.channel_;
    if (channel < 0 || static_cast<std::size_t>(channel) >= owners_.size()) return;
    const std::size_t ch = static_cast<std::size_t>(channel);
    const int volume = MixerVolume(source);
    // Sync comes here every frame, so unchanged levels are not sent to the mixer again.
    if (appliedVolume_[ch] == volume) return;
    Mix_Volume(channel, volume);
    appliedVolume_[ch] = volume;
}

void AudioModule::SetListenerVolume(float volume) {
    // Clamping would let NaN through, so a non-finite volume becomes 1 first.
    listenerVolume_ = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    for (const auto& owner : owners_)
        if (const AudioSource* s = owner.Get()) ApplyVolume(*s);
}

void AudioModule::SetListenerMute(bool mute) {
    listenerMute_ = mute;
    for (const auto& owner : owners_)
        if (const AudioSource* s = owner.Get()) ApplyVolume(*s);
}

void AudioModule::Sync() {
    for (std::size_t ch = 0; ch < owners_.size(); ++ch) {
        const AudioSource* s = owners_[ch].Get();
        if (!s) continue;
        s->Refresh();  // may end the sound and free the channel
        // Refresh may have cleared this entry through ReleaseChannel, so ownership is checked
        // again before the volume is touched.
        if (owners_[ch].Get() == s) ApplyVolume(*s);
    }
}

// --- Installation -----------------------------------------------------------------------------

void InstallAudioModule(Engine& engine, bool headless) {
    AudioModule::Options options;
    options.headless = headless;
    InstallAudioModule(engine, options);
}

void InstallAudioModule(Engine& engine, const AudioModule::Options& options) {
    // Installing twice keeps the first module and its options, and avoids a second loader and Sync
    // system.
    if (engine.GetModule<AudioModule>()) return;
    AudioModule& audio = engine.InstallModule(std::make_unique<AudioModule>(options));
    engine.Assets().RegisterLoader<AudioClip>(
        {".wav", ".ogg", ".WAV", ".OGG"},
        [&engine](const std::filesystem::path& file, std::string_view path) -> AudioClipPtr {
            // Looked up at each load, so a load without the module yields null.
            AudioModule* module = engine.GetModule<AudioModule>();
            return module ? module->LoadClip(file, path) : nullptr;
        });
    engine.AddSystem(FramePhase::AfterRender, "Audio", [&audio] { audio.Sync(); });
}

}  // namespace engine
