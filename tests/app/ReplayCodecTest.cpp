/*
 * Holds the two written forms of a replay, compact bytes and readable text, to the same content
 * and the same limits. One sample replay goes through each encoder and its decoder and must come
 * back equal, and the compact form must stay small for quiet and tapped runs. The rest feeds cut,
 * damaged or malformed input to the decoders, which must return nothing and give the reason in the
 * error string. Many of the expected reasons include a line number or a limit, so a change to a
 * message or a bound has to be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ReplayBinary.h"
#include "app/ReplayFile.h"
#include "app/ReplayText.h"

namespace {

using app::Replay;
using app::ReplayEvent;
using app::ReplayOp;

// Sets only what every event has; the caller fills in the fields its op uses, and the others keep
// their defaults.
ReplayEvent Event(int64_t frame, ReplayOp op) {
  ReplayEvent e;
  e.frame = frame;
  e.op = op;
  return e;
}

// One of every event, with the floats and texts that are easy to get wrong.
Replay Sample() {
  Replay r;
  r.version = "hoplark 9.9";
  r.content = "0123456789abcdef0123456789abcdef";
  // The largest 64-bit value, which a reader going through a signed integer or a double would not
  // give back.
  r.seed = 18446744073709551615ull;
  r.language = "pt-BR";
  // Spaces, quotes and a # inside one value: the text form has to quote it and must not end the
  // line at the #.
  r.player = "p 1 \"quoted\" #not-a-comment";
  r.device = {1080, 1920, 1920, 1920, 420, 0, 1.77777779f, 401.5f, 96.0f};
  r.dt = 1.0f / 60.0f;
  // Preferences hold numbers or texts. The text one has a line break, a backslash, a quote and a
  // control byte, which must not split or end its line in the readable form.
  r.prefs = {{"BestScore", 12}, {"Hash", std::string("ab\ncd\\\"e\x01")}, {"LevelID_3", -7}, {"LastTheme", 2}};
  r.claimedScore = -3;
  r.state = "00ff00ff00ff00ff";
  r.frames = 100000;
  auto add = [&](ReplayEvent e) { r.events.push_back(e); };
  ReplayEvent drop = Event(0, ReplayOp::PointerDrop);
  drop.position = {3.25f, 4.0f};
  add(drop);
  for (ReplayOp op : {ReplayOp::KeyDrop, ReplayOp::PadDrop, ReplayOp::KeyPress, ReplayOp::KeyRelease,
                      ReplayOp::PadPress, ReplayOp::PadRelease}) {
    ReplayEvent e = Event(0, op);
    e.index = 3;
    add(e);
  }
  // The first two places are equal, so a position is also repeated from one frame to a later one.
  // One drop and six indexed events come before these, and each place adds three, so the third
  // place, with its -0.0, starts at events[7 + 2 * 3], the events[13] checked below.
  const eng::Vec2 places[] = {{270.0f, 480.0f}, {270.0f, 480.0f}, {-0.0f, 0.1f}, {1e-7f, 33000.25f}, {5.0f, -2.0f}};
  int64_t frame = 1;
  for (const eng::Vec2& p : places) {
    for (ReplayOp op : {ReplayOp::PointerDown, ReplayOp::PointerUp, ReplayOp::PointerMove}) {
      ReplayEvent e = Event(frame, op);
      e.position = p;
      add(e);
    }
    frame += 127;  // waits of 126, 127 and 128 frames straddle the short form's limit
  }
  // The step and the device change share frame 700, so their order within a frame has to survive
  // as well.
  ReplayEvent step = Event(700, ReplayOp::FrameStep);
  step.dt = 0.0173461139f;
  add(step);
  ReplayEvent device = Event(700, ReplayOp::DeviceChange);
  device.device = {800, 600, 0, 0, -5, 7, 0.0f, 0.0f, 160.0f};
  add(device);
  // Frame 99999 is the last one a replay of 100000 frames can have an event on; the empty text
  // must come back as empty.
  ReplayEvent player = Event(99999, ReplayOp::Player);
  player.text = "";
  add(player);
  return r;
}

// The sign of -0.0 gets a check of its own because ordinary float comparison takes -0.0 and 0.0 as
// equal.
TEST(ReplayCodecTest, BothFormsGiveBackTheSameReplayBitForBit) {
  const Replay r = Sample();
  std::string error;
  const auto fromBinary = app::DecodeReplayBinary(app::EncodeReplayBinary(r), error);
  ASSERT_TRUE(fromBinary) << error;
  EXPECT_TRUE(*fromBinary == r);
  const auto fromText = app::ReplayFromText(app::ReplayToText(r), error);
  ASSERT_TRUE(fromText) << error;
  EXPECT_TRUE(*fromText == r);
  // The -0.0 position survives as -0.0, not as 0.
  EXPECT_TRUE(std::signbit(fromText->events[13].position.x));
  // Either form is read by the same call.
  EXPECT_TRUE(app::ParseReplay(app::ReplayToText(r), error));
  EXPECT_TRUE(app::ParseReplay(app::EncodeReplayBinary(r), error));
}

TEST(ReplayCodecTest, QuietFramesCostNothingAndATapAFewBytes) {
  Replay r;
  r.frames = 10800;
  EXPECT_LT(app::EncodeReplayBinary(r).size(), 100u);
  // Presses fall on frames 30, 90 and so on up to 10770, each released one frame later, which
  // makes 180 taps. The bound below is then 180 * 4 + 100 = 820 bytes.
  for (int64_t f = 30; f + 1 < r.frames; f += 60) {
    ReplayEvent down = Event(f, ReplayOp::PointerDown);
    down.position = {270.0f, 480.0f};
    ReplayEvent up = down;
    up.frame = f + 1;
    up.op = ReplayOp::PointerUp;
    r.events.push_back(down);
    r.events.push_back(up);
  }
  // 180 taps in three minutes: a byte for each press and release, a byte for each wait.
  EXPECT_LT(app::EncodeReplayBinary(r).size(), 180u * 4u + 100u);
}

TEST(ReplayCodecTest, EveryCutOfAReplayIsRefused) {
  const std::string bytes = app::EncodeReplayBinary(Sample());
  // Stops one short of the full size, since the whole replay is valid. The error string is new for
  // each cut, so a reason left from an earlier one cannot pass for this one's.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    EXPECT_FALSE(app::DecodeReplayBinary(bytes.substr(0, n), error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
  // Damaged bytes never crash the reader, whatever they decode to.
  for (size_t i = 5; i < bytes.size(); ++i) {
    std::string damaged = bytes, error;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    (void)app::DecodeReplayBinary(damaged, error);
  }
}

TEST(ReplayCodecTest, BadBinaryRecordsAreRefusedWithAReason) {
  Replay r;
  r.frames = 4;
  const std::string good = app::EncodeReplayBinary(r);
  std::string error;
  ASSERT_TRUE(app::DecodeReplayBinary(good, error)) << error;
  // The wait is the last byte, 0x83 for 4 frames, as 0x84 is for 5. Most cases below put a bad
  // event before that same 0x83, so the frames still add up and the event alone is at fault. In
  // the key press case the wait comes first, which puts the press on frame 4, while the last frame
  // is 3.
  const std::string head = good.substr(0, good.size() - 1);  // without the wait of 4 frames
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HOPX" + good.substr(4), "no HOPR mark"},
      {std::string("HOPR\x02", 5) + good.substr(5), "format 2"},
      {head + "\x84", "past its last frame"},                                // a wait of 5 frames in a replay of 4
      {head + "\x1f\x83", "damaged event"},                                  // key 15 is no key
      {head + "\x3f\x83", "damaged event"},                                  // button 15 is no button
      {head + "\x53\x83", "damaged event"},                                  // position form 3 is none
      {head + "\x05\x83", "damaged event"},                                  // op 5 is none
      {head + "\x83\x10", "events past its last frame"},                     // a key press after the last frame
      {head + std::string("\x02\x00\x00\xc0\x7f\x83", 6), "damaged event"},  // a NaN step
  };
  // The reason is compared too, because a record refused for some other fault would leave its own
  // rule untested.
  for (const auto& [bytes, why] : cases) {
    EXPECT_FALSE(app::DecodeReplayBinary(bytes, error)) << why;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
}

TEST(ReplayCodecTest, BadTextLinesAreRefusedWithTheirLineNumber) {
  const std::string head = "hoplark-replay 1\nscore 3\nframes 10\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hoplark-replay 2\n", "replay:1: not a replay"},
      {"hoplark-replay 1\nscore 3\n", "needs its 'score' and 'frames'"},
      {"hoplark-replay 1\nframes 10\n0 keydown space\nseed 3\n", "replay:4: 'seed' belongs before"},
      {"hoplark-replay 1\n0 keydown space\n", "replay:2: events come after"},
      {head + "5 keydown space\n4 keyup space\n", "replay:5: '4' is not a frame"},
      {head + "10 keydown space\n", "replay:4: '10' is not a frame"},
      {head + "1 keydown tab\n", "replay:4: bad arguments for keydown"},
      {head + "1 down 3\n", "replay:4: bad arguments for down"},
      {head + "1 down 3 nan\n", "replay:4: bad arguments for down"},
      {head + "1 hop\n", "replay:4: unknown event 'hop'"},
      {head + "1 dt -0.5\n", "replay:4: bad arguments for dt"},
      {head + "1 device 0 960 0 0 0 0 0 0 96\n", "replay:4: bad arguments for device"},
      {"hoplark-replay 1\nplayer \"open\nscore 1\nframes 1\n", "replay:2: an unclosed quote"},
      {"hoplark-replay 1\nframes 999999999999\nscore 1\n", "replay:2: bad value for frames"},
      {"hoplark-replay 1\nfrobs 1\n", "replay:2: unknown line 'frobs'"},
  };
  for (const auto& [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(app::ReplayFromText(text, error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << "got: " << error << "\nwanted: " << why;
  }
}

TEST(ReplayCodecTest, TheReadableFormHoldsNoMoreThanTheCompactOne) {
  // A readable replay at the compact form's bounds reads, and comes back through the compact form.
  const std::string most(app::Replay::kMaxText, 'v');
  std::string atBounds = "hoplark-replay 1\nversion " + most + "\n";
  // Fills the preferences exactly to the bound, each under a name of its own.
  for (size_t i = 0; i < app::Replay::kMaxPrefs; ++i) atBounds += "pref LevelID_" + std::to_string(i) + " 1\n";
  atBounds += "score 1\nframes 2\n1 player " + most + "\n";
  std::string error;
  const auto read = app::ReplayFromText(atBounds, error);
  ASSERT_TRUE(read) << error;
  const auto back = app::DecodeReplayBinary(app::EncodeReplayBinary(*read), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(*back == *read);

  // One byte or one preference more is refused, as the compact form would refuse it.
  const std::string tail = "score 1\nframes 2\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hoplark-replay 1\nversion " + most + "v\n" + tail, "replay:2: a word longer than 4096 bytes"},
      {"hoplark-replay 1\ntext Hash \"" + most + "v\"\n" + tail, "replay:2: a word longer than 4096 bytes"},
      {"hoplark-replay 1\n" + tail + "1 player " + most + "v\n", "replay:4: a word longer than 4096 bytes"},
      {atBounds.substr(0, atBounds.find("score")) + "text Hash x\n" + tail, "replay:4099: more than 4096 preferences"},
  };
  for (const auto& [text, why] : cases) {
    EXPECT_FALSE(app::ReplayFromText(text, error)) << why;
    EXPECT_NE(error.find(why), std::string::npos) << "got: " << error << "\nwanted: " << why;
  }
}

}  // namespace
