#pragma once
// Plays a clip: from the start, once or looping, with a volume and a mute switch.
//
// The source's state (playing, paused, time) follows the engine's unscaled clock and the
// clip's length, never the sound device, so a headless run (dummy audio driver) or a machine
// without sound keeps exactly the state a windowed run has; the mixer only follows that
// state. Disabling the source (or its object) stops it; `playOnAwake` plays it whenever it is
// enabled with a clip.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioModule;

class AudioSource : public BehaviourOf<AudioSource> {
public:
    AudioSource() = default;
    // A copy takes the settings, not the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1;   // 0..1
    bool loop = false;  // may change while playing: honoured at the end of the current pass
    bool mute = false;  // keeps playing, silently
    bool playOnAwake = false;

    // From the start (again, if it was playing). Without a clip: a warning, nothing else.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // True while a one-shot clip is within its length or a looping one runs; false while paused.
    bool IsPlaying() const;
    bool IsPaused() const { return playing_ && paused_; }
    // Seconds into the current pass of the clip; 0 when stopped.
    float Time() const;
    // The mixer channel in use, or -1 (silent: no module, no samples, or stopped).
    int Channel() const { return channel_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioModule;
    double Now() const;
    // Brings the state up to the clock: ends a finished one-shot, moves a loop to its current
    // pass. Called by the queries and once per frame by the module.
    void Refresh() const;
    void ReleaseChannel() const;
    void StartSound(bool looping) const;

    mutable bool playing_ = false;
    bool paused_ = false;
    mutable double passStart_ = 0;  // clock time at which the current pass began
    double pausedAt_ = 0;
    mutable AudioClipPtr playingClip_;
    mutable int channel_ = -1;
    mutable bool channelLooping_ = false;
    bool warnedNoClip_ = false;
};

}  // namespace engine
