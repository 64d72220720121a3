// [Audio][AudioSource] play state by clip length and pitch, on the silent backend and on a null device.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlMixer.h"
#include "engine/scene/Engine.h"

namespace {

constexpr float kDt = 0.125f;  // exact in binary, so frame times add up without rounding
constexpr int kRate = 8000;

// The frame count is seconds times kRate, cut to a whole number: 0.5 s gives 4000 frames, and 0 s
// gives an empty clip. The sample count is frames times channels, so a stereo clip lasts as long
// as a mono one of the same seconds.
eng::AudioClipPtr Tone(float seconds, int channels = 1) {
  const auto frames = static_cast<size_t>(seconds * kRate);
  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000.0 * std::sin(0.05 * i));
  return eng::AudioClip::FromPcm(std::move(samples), kRate, channels, "tone");
}

enum class Backend { Silent, NullDevice };

// The engine owns the audio system through the unique_ptr handed to AddSystem. The audio member is
// a plain pointer to it and is valid only while the engine lives.
struct AudioScene {
  eng::Engine engine;
  eng::AudioSystem* audio = nullptr;

  explicit AudioScene(Backend backend) {
    engine.log().SetEcho(false);
    // No sound card on the test machines: SDL's dummy driver plays into nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The driver variable has to be set before the system can open a device, as SDL reads it when
    // its audio starts. The 0 passed to setenv leaves a driver already chosen in the environment
    // alone. The last argument here makes the system silent.
    audio =
        engine.AddSystem(std::make_unique<eng::AudioSystem>(engine.time(), engine.log(), backend == Backend::Silent));
    engine.Frame(kDt);  // time is past zero, as in a running game
  }
  // Each call makes a new object in the scene, which keeps it. The source is returned unstarted,
  // so a test can set loop or volume before it calls Play.
  eng::AudioSource* Source(eng::AudioClipPtr clip, float pitch = 1.0f) {
    auto* source = engine.scene().CreateObject("Speaker")->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->pitch = pitch;
    return source;
  }
  // Frames (including the moment of Play) during which the source reports playing.
  int FramesPlaying(eng::AudioSource& source, int limit = 400) {
    int n = 0;
    // The check comes before the step, so the moment of Play counts as the first frame. A 0.5 s
    // clip reports playing at 0, 0.125, 0.25 and 0.375 s and has ended at 0.5 s, which gives 4.
    // The limit ends the count for a source that loops.
    while (n < limit && source.isPlaying()) {
      ++n;
      engine.Frame(kDt);
    }
    return n;
  }
};

// Every TEST_P below runs once per backend, so the play state has to come out the same with and
// without a mixer.
class AudioPlayState : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<AudioScene>(GetParam());
    // The device is opened up front here rather than by the first Play. If that fails, the skip in
    // SetUp also keeps the test body from running.
    if (GetParam() == Backend::NullDevice && !scene_->audio->OpenDevice(kRate))
      GTEST_SKIP() << "SDL could not open its dummy device here";
  }
  AudioScene& s() { return *scene_; }
  std::unique_ptr<AudioScene> scene_;
};

struct PitchCase {
  float pitch;
  int framesPlaying;  // a 0.5 s clip, 0.125 s frames
};

TEST_P(AudioPlayState, LastsClipLengthOverPitch) {
  // Playing time is clip length over pitch, counted in steps of 0.125 s: 0.5 / 2 = 0.25 s is 2
  // frames, 0.5 / 0.5 = 1 s is 8, and 0.5 / 4 = 0.125 s is 1.
  const PitchCase cases[] = {{1.0f, 4}, {2.0f, 2}, {0.5f, 8}, {4.0f, 1}};
  for (const PitchCase& c : cases) {
    eng::AudioSource* source = s().Source(Tone(0.5f), c.pitch);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_EQ(s().FramesPlaying(*source), c.framesPlaying) << "pitch " << c.pitch;
    EXPECT_FALSE(source->isPlaying());
  }
}

TEST_P(AudioPlayState, NonPositivePitchPlaysVerySlowlyNotForever) {
  eng::AudioSource* source = s().Source(Tone(0.01f), 0.0f);
  source->Play();
  // A pitch of zero would mean dividing by zero, so kMinPitch is the floor. The resulting 1 s
  // makes 8 frames.
  const float expected = 0.01f / eng::AudioSource::kMinPitch;  // 1 s
  EXPECT_EQ(s().FramesPlaying(*source), static_cast<int>(expected / kDt));
  // A negative pitch meets the same floor, so it does not play backwards and lasts as long as
  // pitch zero.
  source->pitch = -3.0f;
  source->Play();
  EXPECT_EQ(s().FramesPlaying(*source), static_cast<int>(expected / kDt));
}

TEST_P(AudioPlayState, StopEndsAndPlayRestarts) {
  eng::AudioSource* source = s().Source(Tone(0.5f));
  source->Play();
  s().engine.Frame(kDt);
  // Only one of the clip's four frames has passed, so the false below comes from Stop and not from
  // the clip's end.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  s().engine.Frame(kDt);
  s().engine.Frame(kDt);
  // Two of the four frames are used up by now. Without a restart the count below would be 2.
  source->Play();  // from the start again
  EXPECT_EQ(s().FramesPlaying(*source), 4);
}

TEST_P(AudioPlayState, LoopPlaysUntilStoppedAndDisableStops) {
  eng::AudioSource* source = s().Source(Tone(0.25f));
  source->loop = true;
  source->Play();
  // The clip alone would last 2 frames. Forty frames are 5 s, or twenty rounds of it, so the count
  // ends at the limit and not at the clip.
  EXPECT_EQ(s().FramesPlaying(*source, 40), 40);
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioPlayState, UnscaledTimeRulesEvenWhenTheGameIsFrozen) {
  // At time scale zero the scaled game time stands still, and a play state measured by it would
  // never end.
  s().engine.time().setTimeScale(0.0f);
  eng::AudioSource* source = s().Source(Tone(0.5f));
  source->Play();
  EXPECT_EQ(s().FramesPlaying(*source), 4);
}

TEST_P(AudioPlayState, WithoutAClipPlayDoesNothing) {
  eng::AudioSource* source = s().Source(nullptr);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  // A backendSource of 0 means that the source holds no voice.
  EXPECT_EQ(source->backendSource, 0u);
  source->clip = Tone(0.0f);  // an empty clip is over at once
  source->Play();
  EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioPlayState, CloneCopiesSettingsButNotPlayState) {
  eng::AudioSource* source = s().Source(Tone(0.5f), 1.5f);
  source->volume = 0.25f;
  source->loop = true;
  source->Play();
  eng::GameObject* copy = s().engine.scene().Clone(source->gameObject());
  auto* copied = copy->GetComponent<eng::AudioSource>();
  // This compares pointers: both sources share one clip, and the samples are not duplicated.
  EXPECT_EQ(copied->clip, source->clip);
  EXPECT_FLOAT_EQ(copied->pitch, 1.5f);
  EXPECT_FLOAT_EQ(copied->volume, 0.25f);
  EXPECT_TRUE(copied->loop);
  EXPECT_FALSE(copied->isPlaying());
  // The voice handle must not be copied, or two sources would steer the same voice.
  EXPECT_EQ(copied->backendSource, 0u);
  EXPECT_TRUE(source->isPlaying());
}

TEST_P(AudioPlayState, PlayOnAwakeStartsWhenCreatedByAClone) {
  eng::GameObject* tpl = s().engine.scene().CreateTemplate("Jingle");
  auto* source = tpl->AddComponent<eng::AudioSource>();
  source->clip = Tone(0.5f);
  source->playOnAwake = true;
  auto* live = s().engine.scene().Clone(*tpl)->GetComponent<eng::AudioSource>();
  // The copy plays as soon as Clone returns, with no frame in between, while the template itself
  // stays quiet.
  EXPECT_TRUE(live->isPlaying());
  EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioPlayState, ListenerVolumeIsClamped) {
  // NaN needs its own case because every ordered comparison with it is false, so a plain min and
  // max clamp can let it through. It has to end up as 0, which is silence.
  const struct {
    float in, out;
  } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
  EXPECT_FLOAT_EQ(s().audio->ListenerVolume(), 1.0f);
  for (const auto& c : cases) {
    s().audio->SetListenerVolume(c.in);
    EXPECT_FLOAT_EQ(s().audio->ListenerVolume(), c.out) << c.in;
    // The silent backend has no mixer to ask, so the gain is checked only where a device is open.
    if (s().audio->hasDevice()) {
      EXPECT_FLOAT_EQ(s().audio->mixer()->listenerGain(), c.out);
    }
  }
}

// The lambda replaces the numeric suffix of each test name with the backend's name, so a failure
// shows which one it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, AudioPlayState, ::testing::Values(Backend::Silent, Backend::NullDevice),
                         [](const auto& info) { return info.param == Backend::Silent ? "Silent" : "NullDevice"; });

TEST(AudioBackend, SilentSystemOpensNoDeviceAndSaysNothing) {
  AudioScene s(Backend::Silent);
  EXPECT_FALSE(s.audio->hasDevice());
  eng::AudioSource* source = s.Source(Tone(0.5f));
  source->Play();
  EXPECT_EQ(source->backendSource, 0u);
  EXPECT_EQ(source->clip->backendBuffer, 0u);
  // Even an explicit request opens nothing on a silent system. The empty log below shows that this
  // refusal is not reported as an error.
  EXPECT_FALSE(s.audio->OpenDevice());
  EXPECT_FALSE(s.audio->hasDevice());
  EXPECT_TRUE(s.engine.log().Lines().empty());
}

TEST(AudioBackend, DeviceOpensWithTheFirstSoundAtTheClipsRateWithAVoicePerSource) {
  AudioScene s(Backend::NullDevice);
  EXPECT_FALSE(s.audio->hasDevice()) << "no sound yet, so no mixer";
  s.audio->SetListenerVolume(0.5f);
  eng::AudioSource* quiet = s.Source(nullptr);
  quiet->Play();
  EXPECT_FALSE(s.audio->hasDevice()) << "a source without a clip needs no device";
  eng::AudioSource* source = s.Source(Tone(0.5f));
  source->Play();
  // The skip can only come after Play, since it is the first Play with a clip that opens the
  // device.
  if (!s.audio->hasDevice()) GTEST_SKIP() << "SDL could not open its dummy device here";
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NE(source->backendSource, 0u);
  const eng::SdlMixer& mixer = *s.audio->mixer();
  EXPECT_EQ(mixer.rate(), kRate);
  EXPECT_EQ(mixer.voiceCount(), 1) << "the voices the game plays, no more";
  EXPECT_FLOAT_EQ(mixer.listenerGain(), 0.5f) << "a volume set before the device opened applies to it";
  // Playing the same source again reuses its voice, so after the second source starts the count is
  // 2 and not 3.
  source->Play();
  s.Source(Tone(0.25f))->Play();
  EXPECT_EQ(mixer.voiceCount(), 2) << "a source keeps its voice";
  EXPECT_TRUE(s.audio->OpenDevice()) << "opening again keeps the open device";
}

TEST(AudioBackend, DeviceVoiceFollowsThePlayState) {
  AudioScene s(Backend::NullDevice);
  if (!s.audio->OpenDevice(kRate)) GTEST_SKIP() << "SDL could not open its dummy device here";
  eng::AudioSource* source = s.Source(Tone(0.5f, 2), 2.0f);
  source->volume = 0.5f;
  source->Play();
  ASSERT_NE(source->backendSource, 0u);
  const eng::SdlMixer& mixer = *s.audio->mixer();
  // Paused output, so that the voice cannot run out in real time while the test looks at it.
  s.audio->SetSuspended(true);
  eng::SdlMixer::VoiceInfo voice = mixer.Info(source->backendSource);
  EXPECT_TRUE(voice.playing);
  EXPECT_FLOAT_EQ(voice.pitch, 2.0f);
  EXPECT_FLOAT_EQ(voice.gain, 0.5f);

  source->volume = 0.75f;  // applied at the end of the frame
  s.engine.Frame(kDt);
  EXPECT_FLOAT_EQ(mixer.Info(source->backendSource).gain, 0.75f);

  // The paused output uses up no samples, so the voice cannot have run out by itself. It stops
  // because the play state ended and the system passed that on.
  s.engine.Frame(kDt);  // 0.25 s at pitch 2: over
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(mixer.Info(source->backendSource).playing);
}

TEST(AudioBackend, ClipsOutliveTheDeviceSafely) {
  eng::AudioClipPtr kept = Tone(0.5f);
  eng::AudioClipPtr swapped = Tone(0.25f);
  {
    // The inner scope destroys the engine and its device while kept is still held outside it.
    AudioScene s(Backend::NullDevice);
    if (!s.audio->OpenDevice(kRate)) GTEST_SKIP() << "SDL could not open its dummy device here";
    s.audio->SetSuspended(true);  // nothing runs out in real time meanwhile
    eng::AudioSource* source = s.Source(swapped);
    source->loop = true;
    source->Play();
    EXPECT_TRUE(s.audio->mixer()->Info(source->backendSource).playing);
    source->clip = kept;  // the voice still reads the old clip's samples
    // The source has already moved on to the other clip, so this drops the last reference and the
    // samples are freed. A voice still reading them would touch dead memory, hence it must stop
    // first.
    swapped.reset();      // which go now, while the device lives
    EXPECT_FALSE(s.audio->mixer()->Info(source->backendSource).playing) << "the voice let go of them";
    source->Play();
    EXPECT_TRUE(s.audio->mixer()->Info(source->backendSource).playing);
  }
  // The engine and its device are gone; the clip was let go of and stays usable.
  EXPECT_FLOAT_EQ(kept->length(), 0.5f);
  AudioScene again(Backend::Silent);
  eng::AudioSource* source = again.Source(kept);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

// With no audio system added, the play state runs on the engine's time alone: 0.25 s is over after
// two frames.
TEST(AudioBackend, SourcesWithoutAnAudioSystemKeepThePlayState) {
  eng::Engine engine;
  engine.Frame(kDt);
  auto* source = engine.scene().CreateObject("Speaker")->AddComponent<eng::AudioSource>();
  source->clip = Tone(0.25f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  engine.Frame(kDt);
  EXPECT_TRUE(source->isPlaying());
  engine.Frame(kDt);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace

namespace {

enum VoiceState { kStopped, kPaused, kPlaying };

// What is heard of a source's voice: nothing, held by the paused output, or playing.
VoiceState StateOf(const AudioScene& s, const eng::AudioSource& source) {
  const eng::SdlMixer* mixer = s.audio->mixer();
  // The null check comes first because a system without an open device has no mixer. Pausing acts
  // on the whole output, so a held voice still reports playing and has to be told apart by
  // paused().
  if (!mixer || !mixer->Info(source.backendSource).playing) return kStopped;
  return mixer->paused() ? kPaused : kPlaying;
}

TEST(AudioSuspend, PausesThePlayingVoicesAndResumesExactlyThose) {
  AudioScene s(Backend::NullDevice);
  if (!s.audio->OpenDevice(kRate)) GTEST_SKIP() << "SDL could not open its dummy device here";
  // Looping, so that no voice ends on its own in real time while the test looks at it.
  eng::AudioSource* playing = s.Source(Tone(0.5f));
  playing->loop = true;
  playing->Play();
  eng::AudioSource* stopped = s.Source(Tone(0.5f));
  stopped->loop = true;
  stopped->Play();
  // Stopped before the suspension, this source must not be brought back by the resume.
  stopped->Stop();
  ASSERT_EQ(StateOf(s, *playing), kPlaying);

  s.audio->SetSuspended(true);
  EXPECT_TRUE(s.audio->suspended());
  EXPECT_EQ(StateOf(s, *playing), kPaused);
  EXPECT_NE(StateOf(s, *stopped), kPlaying);
  eng::AudioSource* startedMeanwhile = s.Source(Tone(0.5f));
  startedMeanwhile->loop = true;
  startedMeanwhile->Play();
  EXPECT_NE(StateOf(s, *startedMeanwhile), kPlaying) << "a sound started while suspended waits";
  eng::AudioSource* stoppedMeanwhile = s.Source(Tone(0.5f));
  stoppedMeanwhile->loop = true;
  stoppedMeanwhile->Play();
  // Started and stopped while the output is held, it must leave nothing behind that sounds on
  // resume.
  stoppedMeanwhile->Stop();
  EXPECT_TRUE(playing->isPlaying()) << "the play state does not change";

  s.audio->SetSuspended(false);
  EXPECT_FALSE(s.audio->suspended());
  EXPECT_EQ(StateOf(s, *playing), kPlaying);
  EXPECT_EQ(StateOf(s, *startedMeanwhile), kPlaying);
  EXPECT_NE(StateOf(s, *stopped), kPlaying);
  EXPECT_NE(StateOf(s, *stoppedMeanwhile), kPlaying);
}

TEST(AudioSuspend, AVoiceWhosePlayEndsWhileHeldIsNotResumedAndRepeatsAreHarmless) {
  AudioScene s(Backend::NullDevice);
  if (!s.audio->OpenDevice(kRate)) GTEST_SKIP() << "SDL could not open its dummy device here";
  eng::AudioSource* source = s.Source(Tone(0.5f));
  source->loop = true;
  source->Play();
  s.audio->SetSuspended(true);
  s.audio->SetSuspended(true);
  source->loop = false;  // its play state now ends by length
  // The clip needs four frames to end. The bound of ten keeps a source that never ends from
  // hanging the test, and the assert below then reports it.
  for (int i = 0; i < 10 && source->isPlaying(); ++i) s.engine.Frame(kDt);
  ASSERT_FALSE(source->isPlaying());
  s.audio->SetSuspended(false);
  EXPECT_NE(StateOf(s, *source), kPlaying);
  s.audio->SetSuspended(false);
  EXPECT_NE(StateOf(s, *source), kPlaying);
}

TEST(AudioSuspend, SilentSystemKeepsItsPlayState) {
  AudioScene s(Backend::Silent);
  eng::AudioSource* source = s.Source(Tone(0.5f));
  source->Play();
  s.audio->SetSuspended(true);
  EXPECT_TRUE(s.audio->suspended());
  EXPECT_TRUE(source->isPlaying());
  s.audio->SetSuspended(false);
  // No frame passes between Play and this count, so all four frames of the clip are still to come.
  EXPECT_EQ(s.FramesPlaying(*source), 4);
  EXPECT_FALSE(s.audio->hasDevice());
}

}  // namespace
