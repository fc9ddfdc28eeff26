#pragma once
// A decoded sound (WAV or OGG, loaded through Resources once the audio module is installed)
// and its length in seconds. A clip made in code may have no samples at all: it then plays
// silently for its length, which keeps sources' state the same as with real sound.

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    // A silent clip of the given length (tests, placeholders).
    AudioClip(std::string name, float lengthSeconds);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Takes ownership of a chunk decoded by the mixer.
    static std::shared_ptr<AudioClip> FromChunk(std::string name, Mix_Chunk* chunk,
                                                float lengthSeconds);

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    bool HasSamples() const { return chunk_ != nullptr; }
    Mix_Chunk* Chunk() const { return chunk_.get(); }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    std::string name_;
    float length_;
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
