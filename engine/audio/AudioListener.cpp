/*
 * Forwards each call to the current engine's audio module, looked up every time, so no volume or
 * mute state is held here and the calls work before installation.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"

namespace engine {

void AudioListener::SetVolume(float volume) {
    if (AudioModule* audio = AudioModule::Find()) audio->SetListenerVolume(volume);
}

float AudioListener::Volume() {
    const AudioModule* audio = AudioModule::Find();
    return audio ? audio->ListenerVolume() : 1.0f;
}

void AudioListener::SetMute(bool mute) {
    if (AudioModule* audio = AudioModule::Find()) audio->SetListenerMute(mute);
}

bool AudioListener::Muted() {
    const AudioModule* audio = AudioModule::Find();
    return audio && audio->ListenerMuted();
}

}  // namespace engine
