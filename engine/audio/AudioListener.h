#pragma once
// The listener's volume and mute, applied on top of every source's own. They live in the audio
// module: without it they read 1 and off, and setting them does nothing.

namespace engine {

class AudioListener {
public:
    static void SetVolume(float volume);
    static float Volume();
    static void SetMute(bool mute);
    static bool Muted();
};

}  // namespace engine
