// Clips and sources on the dummy audio driver: loading, the playing state by the engine clock,
// looping, pausing, volumes, channels, and sound-less runs that keep the same state.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A 16-bit mono PCM WAV of a sine.
void WriteSineWav(const fs::path& file, double seconds, int rate = 22050) {
    // Fractions of a frame are cut off; 0.3 s at 22050 Hz comes to about 6615 frames.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    // One channel of 16-bit samples takes two bytes per frame.
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    // Writes the value's bytes as they lie in memory. WAV fields are little-endian, so this relies
    // on a little-endian host.
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Size of the format fields that follow, from the PCM tag to the bits per sample.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, followed by the bytes per frame and the bits per sample; all three must
    // agree with mono 16-bit data.
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Fixture with its own asset folder. MakeConfig fills the folder and points the engine at it,
// SetUp adds the audio module, and MakeSource hangs sources under one shared scene object. The
// tests then advance the engine clock and compare the state of a source with the mixer channel it
// holds.
class AudioTest : public testing_support::EngineTest {
protected:
    EngineConfig MakeConfig() override {
        fs::create_directories(assets.Path() / "sounds");
        WriteSineWav(assets.Path() / "sounds" / "Beep.wav", 0.3);
        // Taken from the data folder next to this source file, so the source tree must be present
        // when the test runs.
        fs::copy_file(fs::path(__FILE__).parent_path() / "data" / "Chime.ogg",
                      assets.Path() / "sounds" / "Chime.ogg");
        // Begins like a WAV but holds no valid chunks, so the file is found and then fails in
        // decoding. The temporary stream closes at the end of the statement, which puts the text
        // on disk.
        std::ofstream(assets.Path() / "sounds" / "Broken.wav") << "RIFF this is not a sound";
        EngineConfig config;
        config.assetDir = assets.Path();
        return config;
    }
    void SetUp() override {
        EngineTest::SetUp();
        // With true the mixer opens on the dummy driver, so no sound device is needed.
        if (installAudio) InstallAudioModule(E(), true);
    }

    // One object per source under a "Sounds" root.
    AudioSource& MakeSource(const std::string& name, AudioClipPtr clip) {
        // Only the first source loads the scene; later ones join it, so that several can play side
        // by side.
        if (!E().Scenes().ActiveScene())
            LoadScene("Sounds", [](Scene& s) { s.CreateObject("Sounds"); });
        SceneObject& holder = *E().Scenes().ActiveScene()->Find("Sounds");
        auto& source = holder.AddChild(name).AddComponent<AudioSource>();
        source.clip = std::move(clip);
        return source;
    }
    AudioClipPtr Beep() { return E().Assets().Load<AudioClip>("sounds/Beep"); }
    AudioModule& Audio() { return *E().GetModule<AudioModule>(); }

    testing_support::TempDir assets;
    // Read once in SetUp, so a change made in a test body comes too late.
    bool installAudio = true;
};

TEST_F(AudioTest, WavAndOggClipsLoadWithTheirLengthAndBadFilesGiveNull) {
    ASSERT_TRUE(Audio().MixerOpen());
    EXPECT_EQ(Audio().DriverName(), "dummy");
    const AudioClipPtr beep = Beep();
    ASSERT_NE(beep, nullptr);
    EXPECT_TRUE(beep->HasSamples());
    EXPECT_EQ(beep->Name(), "Beep");
    EXPECT_NEAR(beep->Length(), 0.3f, 0.002f);
    // Compares pointers: a second load must return the very same clip.
    EXPECT_EQ(Beep(), beep);  // cached and shared

    const AudioClipPtr chime = E().Assets().Load<AudioClip>("sounds/Chime");
    ASSERT_NE(chime, nullptr);
    EXPECT_NEAR(chime->Length(), 0.25f, 0.002f);

    // A missing file and an undecodable one both give null, and only the log message tells them
    // apart.
    EXPECT_EQ(E().Assets().Load<AudioClip>("sounds/Missing"), nullptr);
    EXPECT_TRUE(Log::Contains("Asset not found: sounds/Missing"));
    EXPECT_EQ(E().Assets().Load<AudioClip>("sounds/Broken"), nullptr);
    EXPECT_TRUE(Log::Contains("Sound sounds/Broken could not be decoded"));
}

TEST_F(AudioTest, AOneShotPlaysForItsLengthByTheEngineClock) {
    AudioSource& source = MakeSource("Click", Beep());
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GE(source.Channel(), 0);
    EXPECT_EQ(Mix_Playing(source.Channel()), 1);
    // Nine frames of 1/60 s. The position follows the frames run, not the real time that passed.
    E().RunFrames(9);  // 0.15 s
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.15f, 1e-3f);

    // Playing again moves the end as well: the 0.3 s, or 18 frames, count from here and not from
    // the first Play.
    source.Play();  // again: from the start
    EXPECT_NEAR(source.Time(), 0, 1e-6f);
    // One frame short of the end.
    E().RunFrames(17);
    EXPECT_TRUE(source.IsPlaying());
    E().RunFrames(2);  // 19 frames > 0.3 s
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0);
    // A finished source gives its channel back, and -1 stands for having none.
    EXPECT_EQ(source.Channel(), -1);
    EXPECT_EQ(Audio().ChannelsInUse(), 0);
}

TEST_F(AudioTest, LoopsPlayOnAndStopEndsAnySound) {
    AudioSource& music = MakeSource("Music", Beep());
    music.loop = true;
    music.Play();
    E().RunSeconds(1.0);
    EXPECT_TRUE(music.IsPlaying());
    // Three full passes take 0.9 s, which leaves 0.1 s in the fourth.
    EXPECT_NEAR(music.Time(), 0.1f, 0.02f);  // 1.0 s into a 0.3 s loop
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Audio().ChannelsInUse(), 0);

    // Loop switched off mid-play: the current pass ends, then the source stops.
    music.Play();
    // The second pass runs from 0.3 s to 0.6 s, so this is 0.1 s into it.
    E().RunSeconds(0.4);  // into the second pass
    music.loop = false;
    // 0.55 s since Play: the pass under way must still be heard to its end.
    E().RunSeconds(0.15);
    EXPECT_TRUE(music.IsPlaying());
    // 0.65 s, past the end of the second pass, and no third one begins.
    E().RunSeconds(0.1);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Channel(), -1);
}

TEST_F(AudioTest, PausingFreezesTheTimeAndPushesTheEndBack) {
    AudioSource& source = MakeSource("Voice", Beep());
    source.Play();
    // A third of the clip is played, so 0.2 s remain after the pause.
    E().RunSeconds(0.1);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    const float at = source.Time();
    // Longer than the whole clip: if the paused time counted, the sound would be over by now.
    E().RunSeconds(1.0);
    EXPECT_FLOAT_EQ(source.Time(), at);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    // 0.1 s before the pause and 0.15 s after it make 0.25 s, still inside the 0.3 s.
    E().RunSeconds(0.15);
    EXPECT_TRUE(source.IsPlaying());
    E().RunSeconds(0.1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioTest, VolumeMuteAndTheListenerReachTheMixerChannel) {
    AudioSource& source = MakeSource("Shower", Beep());
    source.loop = true;
    source.volume = 0.5f;
    source.Play();
    const int ch = source.Channel();
    ASSERT_GE(ch, 0);
    // Passing -1 to Mix_Volume only reads the volume. The scale ends at 128, so 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 64);

    source.mute = true;
    // Changes to the source's fields reach the channel with the next frame, so the check needs
    // one.
    E().Frame();
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    EXPECT_TRUE(source.IsPlaying());  // muted sources go on
    source.mute = false;
    source.volume = 7;  // out of range: full
    E().Frame();
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);

    // The listener acts on the channel at once, without a frame. It scales the source's own
    // volume: 0.25 × 1 × 128 = 32.
    AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.25f);
    EXPECT_EQ(Mix_Volume(ch, -1), 32);
    AudioListener::SetMute(true);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    // Muting leaves the listener's volume as it was, so 32 comes back.
    AudioListener::SetMute(false);
    EXPECT_EQ(Mix_Volume(ch, -1), 32);
}

TEST_F(AudioTest, SourcesWithoutClipOrSwitchedOffDoNothingAndLogWhy) {
    AudioSource& empty = MakeSource("Empty", nullptr);
    empty.Play();
    // The second call must not log again; the count below stays at one.
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(Log::CountContaining("has no clip to play"), 1u);

    AudioSource& off = MakeSource("Off", Beep());
    off.SetEnabled(false);
    off.Play();
    EXPECT_FALSE(off.IsPlaying());
    EXPECT_TRUE(Log::Contains("Can not play a disabled audio source"));

    // Playing, then the object goes away or inactive: the sound stops with it.
    AudioSource& a = MakeSource("A", Beep());
    a.loop = true;
    a.Play();
    a.Owner().SetActive(false);
    EXPECT_FALSE(a.IsPlaying());
    AudioSource& b = MakeSource("B", Beep());
    b.loop = true;
    b.Play();
    // `b` refers to a destroyed component from here on, so the result is read from the module's
    // channel count instead.
    DestroyImmediate(b.Owner());
    EXPECT_EQ(Audio().ChannelsInUse(), 0);

    // playOnAwake plays on each enable.
    AudioSource& jingle = MakeSource("Jingle", Beep());
    // The object is already active when the flag is set, so it has to be switched off and on to
    // trigger it.
    jingle.playOnAwake = true;
    jingle.Owner().SetActive(false);
    jingle.Owner().SetActive(true);
    EXPECT_TRUE(jingle.IsPlaying());
}

TEST_F(AudioTest, ChannelsGrowPastThirtyTwo) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(&MakeSource("S" + std::to_string(i), Beep()));
        // Looping keeps each source on its channel, so all forty are held at the same time.
        sources.back()->loop = true;
        sources.back()->Play();
    }
    // Only a lower bound, as the mixer may hold more channels than are in use.
    EXPECT_GE(Audio().ChannelCount(), 40);
    EXPECT_EQ(Audio().ChannelsInUse(), 40);
    for (AudioSource* s : sources) EXPECT_GE(s->Channel(), 0);
    sources[3]->Stop();
    EXPECT_EQ(Audio().ChannelsInUse(), 39);
}

// The same script of plays and frames gives the same states with the mixer on the dummy
// driver, on the fallback from a missing device, and with no audio module at all.
std::vector<int> PlayScript(Engine& engine, AudioClipPtr clip) {
    // Builds its own scene so that it runs on any engine, with or without the fixture's set-up.
    engine.Scenes().Register("Script", [](Scene& s) { s.CreateObject("Sounds"); });
    engine.Scenes().LoadScene("Script");
    SceneObject& holder = *engine.Scenes().ActiveScene()->Find("Sounds");
    AudioSource& shot = holder.AddChild("Shot").AddComponent<AudioSource>();
    AudioSource& loop = holder.AddChild("Loop").AddComponent<AudioSource>();
    shot.clip = clip;
    loop.clip = clip;
    loop.loop = true;
    std::vector<int> states;
    for (int frame = 0; frame < 60; ++frame) {
        // The clip lasts 18 frames, so the first shot has ended before the second starts at frame
        // 30.
        if (frame == 2 || frame == 30) shot.Play();
        if (frame == 5) loop.Play();
        // The loop is held for five frames while the shot runs out, which puts pausing into the
        // recorded states too.
        if (frame == 20) loop.Pause();
        if (frame == 25) loop.UnPause();
        if (frame == 50) loop.Stop();
        engine.Frame();
        // Packs a frame into one number: 1 if the shot plays, 2 if the loop plays, and four times
        // the shot's position in milliseconds. After frame 2 the shot is 17 ms in and the loop is
        // not started: 1 + 17 × 4 = 69.
        states.push_back(shot.IsPlaying() * 1 + loop.IsPlaying() * 2 +
                         static_cast<int>(std::lround(shot.Time() * 1000)) * 4);
    }
    return states;
}

// The run on the dummy driver is the reference; the other two must match it frame by frame.
TEST_F(AudioTest, HeadlessNoDeviceAndNoModuleRunsKeepTheSameState) {
    const AudioClipPtr clip = Beep();
    const std::vector<int> dummy = PlayScript(E(), clip);

    // SDL_mixer has one device for the whole process, so the first engine goes before the next one
    // opens it. The clip lives on through the pointer held here.
    engine_.reset();
    {
        Engine noDevice;
        AudioModule::Options options;
        options.headless = false;
        // No driver has this name, so opening the output must fail and bring on the fallback.
        options.driver = "no-such-audio-driver";
        InstallAudioModule(noDevice, options);
        EXPECT_TRUE(noDevice.GetModule<AudioModule>()->FellBackToSilence());
        // The fallback still has an open mixer, only a silent one.
        EXPECT_TRUE(noDevice.GetModule<AudioModule>()->MixerOpen());
        EXPECT_EQ(Log::CountContaining("Audio output unavailable"), 1u);
        EXPECT_EQ(PlayScript(noDevice, clip), dummy);
    }
    {
        Engine bare;
        // This clip is made from just a name and a length, which shows that the playing state
        // needs no samples.
        EXPECT_EQ(PlayScript(bare, std::make_shared<AudioClip>("Silent", clip->Length())), dummy);
        EXPECT_TRUE(Log::Contains("Audio module is not installed"));
    }
}

}  // namespace
