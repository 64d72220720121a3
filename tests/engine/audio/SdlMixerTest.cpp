// [Audio][SdlMixer] what the desktop's mixer makes of its voices (levels, pitch, loops, the end of a
// clip) and a device that goes away under it.
#include "engine/audio/SdlMixer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Engine.h"

namespace {

constexpr int kRate = 8000;

std::unique_ptr<eng::SdlMixer> PausedMixer() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string why;
  auto mixer = eng::SdlMixer::Open(kRate, why);
  // The test mixes by hand: no callback runs while the output is paused.
  if (mixer) mixer->SetPaused(true);
  return mixer;
}

// Mixes `frames` stereo frames by hand.
std::vector<float> MixFrames(eng::SdlMixer& mixer, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(SdlMixer, MonoVoiceAtTheDeviceRateIsHeardOnBothSidesAtTheCentrePanTimesTheGains) {
  auto mixer = PausedMixer();
  if (!mixer) GTEST_SKIP() << "SDL could not open its dummy device here";
  ASSERT_EQ(mixer->rate(), kRate);
  const std::vector<int16_t> clip(4000, 16384);  // 0.5 s at half scale
  const uint32_t voice = mixer->AddVoice();
  mixer->Play(voice, clip.data(), static_cast<int64_t>(clip.size()), 1, kRate, 1.0f, 0.5f, false);
  mixer->SetListenerGain(0.5f);
  const auto out = MixFrames(*mixer, 256);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.5f * eng::SdlMixer::kMonoPan * 0.5f * 0.5f, 1e-4f) << i;
  mixer->SetGain(voice, 0.0f);
  for (float v : MixFrames(*mixer, 64)) ASSERT_EQ(v, 0.0f);
  mixer->SetGain(voice, 1.0f);
  mixer->Stop(voice);
  for (float v : MixFrames(*mixer, 64)) ASSERT_EQ(v, 0.0f) << "a stopped voice is silent";
}

TEST(SdlMixer, AClipRunsOutAfterItsLengthOverPitchAndALoopGoesOn) {
  auto mixer = PausedMixer();
  if (!mixer) GTEST_SKIP() << "SDL could not open its dummy device here";
  const std::vector<int16_t> clip(800, 12000);  // 0.1 s
  struct Case {
    float pitch;
    bool loop;
    int heardFrames;  // output frames until it ends (whole run when looping)
  };
  const Case cases[] = {{1.0f, false, 800}, {2.0f, false, 400}, {0.5f, false, 1600}, {2.0f, true, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << (c.loop ? " looping" : ""));
    const uint32_t voice = mixer->AddVoice();
    mixer->Play(voice, clip.data(), static_cast<int64_t>(clip.size()), 1, kRate, c.pitch, 1.0f, c.loop);
    int heard = 0;
    for (int block = 0; block < 50; ++block) {
      const auto out = MixFrames(*mixer, 80);
      for (size_t i = 0; i < out.size(); i += 2)
        heard += out[i] > 0.1f ? 1 : 0;  // 12000 / 32768 at the centre pan: 0.22
    }
    // The resampler's filter rounds the clip's edges by a few frames.
    EXPECT_NEAR(heard, c.heardFrames, 24);
    EXPECT_EQ(mixer->Info(voice).playing, c.loop);
    mixer->RemoveVoice(voice);
  }
  EXPECT_EQ(mixer->voiceCount(), 0);
}

TEST(SdlMixer, StereoVoicesKeepTheirSidesAndLoudVoicesAreClipped) {
  auto mixer = PausedMixer();
  if (!mixer) GTEST_SKIP() << "SDL could not open its dummy device here";
  std::vector<int16_t> stereo;
  for (int i = 0; i < 400; ++i) stereo.insert(stereo.end(), {16384, -8192});
  const uint32_t a = mixer->AddVoice(), b = mixer->AddVoice(), c = mixer->AddVoice();
  mixer->Play(a, stereo.data(), 400, 2, kRate, 1.0f, 1.0f, false);
  auto out = MixFrames(*mixer, 100);
  EXPECT_NEAR(out[0], 0.5f, 1e-4f);
  EXPECT_NEAR(out[1], -0.25f, 1e-4f);
  mixer->Play(b, stereo.data(), 400, 2, kRate, 1.0f, 1.0f, false);
  mixer->Play(c, stereo.data(), 400, 2, kRate, 1.0f, 1.0f, false);
  out = MixFrames(*mixer, 100);
  EXPECT_EQ(out[0], 1.0f) << "three half-scale voices clip at full scale";
  EXPECT_NEAR(out[1], -0.75f, 1e-4f);
  mixer->StopSamples(stereo.data());
  for (float v : MixFrames(*mixer, 50)) ASSERT_EQ(v, 0.0f) << "voices let go of samples that go away";
}

// The dummy device is closed behind the game's back, as SDL does when a device is unplugged: the
// next frame notices, warns once and opens a device again; the voice plays on from where it was.
TEST(SdlMixer, ADeviceThatGoesAwayIsOpenedAgainAndTheVoicesPlayOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::Engine engine;
  engine.log().SetEcho(false);
  auto* audio = engine.AddSystem(std::make_unique<eng::AudioSystem>(engine.time(), engine.log(), false));
  engine.Frame(0.125f);
  if (!audio->OpenDevice(kRate)) GTEST_SKIP() << "SDL could not open its dummy device here";
  auto* source = engine.scene().CreateObject("Speaker")->AddComponent<eng::AudioSource>();
  source->clip = eng::AudioClip::FromPcm(std::vector<int16_t>(kRate, 1000), kRate, 1, "hum");
  source->loop = true;
  source->Play();
  eng::SdlMixer& mixer = *audio->mixer();
  const SDL_AudioDeviceID first = mixer.device();
  ASSERT_NE(first, 0u);

  SDL_CloseAudioDevice(first);  // gone
  EXPECT_TRUE(mixer.Poll(engine.time().unscaledTime(), engine.log())) << "noticed and opened again";
  EXPECT_FALSE(mixer.lost());
  EXPECT_NE(mixer.device(), 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(mixer.device()), SDL_AUDIO_PLAYING);
  EXPECT_TRUE(mixer.Info(source->backendSource).playing) << "the voice goes on";
  EXPECT_TRUE(source->isPlaying());
  int warnings = 0;
  for (const auto& line : engine.log().Lines()) warnings += line.text.find("went away") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1);

  // The new device mixes: its callback runs in real time.
  const int64_t before = mixer.framesMixed();
  for (int i = 0; i < 200 && mixer.framesMixed() == before; ++i) SDL_Delay(5);
  EXPECT_GT(mixer.framesMixed(), before);
  engine.Frame(0.125f);  // a frame with the device there says nothing more
  EXPECT_FALSE(mixer.Poll(engine.time().unscaledTime(), engine.log()));
}

}  // namespace
