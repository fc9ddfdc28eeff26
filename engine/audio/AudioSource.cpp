/*
 * Tracks playback against the engine's unscaled clock and treats the mixer as output only, so
 * state and time are the same with or without sound. Play records the start of the pass and asks
 * the audio module for a channel; Refresh later compares elapsed time with the clip's length and
 * either wraps the loop or ends the sound. IsPlaying and Time refresh first, so their answers are
 * current between frames too.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/time/FrameClock.h"

namespace engine {

namespace {
std::string PathOf(const AudioSource& s) {
    return s.OwnerPtr() ? s.Owner().Path() : std::string("?");
}
}  // namespace

// Copies the settings but not the playback state, so the copy does not take over the original's
// channel.
AudioSource::AudioSource(const AudioSource& other)
    : BehaviourOf<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
    ReleaseChannel();
}

double AudioSource::Now() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Clock().UnscaledTime() : 0.0;
}

void AudioSource::Play() {
    if (!clip) {
        if (!warnedNoClip_) {
            warnedNoClip_ = true;
            Log::Warning("AudioSource on " + PathOf(*this) + " has no clip to play");
        }
        return;
    }
    if (!Enabled() || !OwnerPtr() || !Owner().ActiveInHierarchy()) {
        Log::Warning("Can not play a disabled audio source: " + PathOf(*this));
        return;
    }
    // Playing again restarts: the old channel is halted before a new one is requested.
    ReleaseChannel();
    playing_ = true;
    paused_ = false;
    passStart_ = Now();
    // Holds the clip that is sounding, so assigning another to clip mid-play affects only the next
    // Play.
    playingClip_ = clip;
    StartSound(loop);
}

void AudioSource::StartSound(bool looping) const {
    channelLooping_ = looping;
    AudioModule* audio = AudioModule::Find();
    if (!audio) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning("Audio module is not installed: sounds are silent");
        }
        return;
    }
    channel_ = audio->StartChannel(*this, *playingClip_, looping);
}

void AudioSource::Stop() {
    ReleaseChannel();
    playing_ = false;
    paused_ = false;
    playingClip_.reset();
}

void AudioSource::Pause() {
    if (!IsPlaying()) return;
    paused_ = true;
    pausedAt_ = Now();
    if (AudioModule* audio = AudioModule::Find()) audio->PauseChannel(channel_, true);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    // Moves the start forward by the time spent paused: a sound paused 3 s in for 10 s resumes at
    // 3 s.
    passStart_ += Now() - pausedAt_;
    paused_ = false;
    if (AudioModule* audio = AudioModule::Find()) audio->PauseChannel(channel_, false);
}

bool AudioSource::IsPlaying() const {
    Refresh();
    return playing_ && !paused_;
}

float AudioSource::Time() const {
    Refresh();
    if (!playing_ || !playingClip_) return 0;
    const double at = (paused_ ? pausedAt_ : Now()) - passStart_;
    return static_cast<float>(std::clamp(at, 0.0, static_cast<double>(playingClip_->Length())));
}

// Does nothing until a pass has run its length. A clip of length 0 therefore ends at the first
// refresh, even with loop set, which also avoids dividing by zero.
void AudioSource::Refresh() const {
    if (!playing_ || paused_) return;
    const double length = playingClip_ ? playingClip_->Length() : 0.0;
    const double elapsed = Now() - passStart_;
    if (elapsed < length) return;
    if (loop && length > 0) {
        // Skips whole passes and keeps the remainder: 5 s into a 2 s clip moves the start by 4 s,
        // leaving 1 s.
        passStart_ += std::floor(elapsed / length) * length;
        if (!channelLooping_) {
            // Looping was switched on during a one-shot pass: go on looping from here.
            channelLooping_ = true;
            if (AudioModule* audio = AudioModule::Find())
                audio->RestartChannel(channel_, *this, *playingClip_, true);
        }
        return;
    }
    playing_ = false;
    // With loop switched off mid-play the mixer would repeat endlessly; releasing the channel at
    // the end of the pass stops it.
    ReleaseChannel();
    playingClip_.reset();
}

void AudioSource::ReleaseChannel() const {
    if (channel_ >= 0)
        if (AudioModule* audio = AudioModule::Find()) audio->ReleaseChannel(channel_, *this);
    channel_ = -1;
    channelLooping_ = false;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
