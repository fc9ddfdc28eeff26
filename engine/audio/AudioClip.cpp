/*
 * Ties a mixer chunk's lifetime to the clip that holds it; a clip built without one has only a
 * name and a length.
 */
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace engine {

// Negative lengths become 0, so playback code can rely on a length that is not below zero.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : name_(std::move(name)), length_(std::max(0.0f, lengthSeconds)) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromChunk(std::string name, Mix_Chunk* chunk,
                                                float lengthSeconds) {
    auto clip = std::make_shared<AudioClip>(std::move(name), lengthSeconds);
    clip->chunk_.reset(chunk);
    return clip;
}

void AudioClip::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    // Safe after the mixer closed: it then only frees the buffer.
    Mix_FreeChunk(chunk);
}

}  // namespace engine
