// [Input] Went-down flags last one frame; held keys and buttons do not go down again.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace {

using eng::Input;
using eng::Key;

// Feeds Input by hand and checks which presses and releases it reports in which frame. BeginFrame
// clears the went-down and went-up flags, the event calls after it set them again, and the queries
// read them until the next BeginFrame. Held state and the pointer position outlast the frame.
// Hence the order in the tests: begin a frame, feed events, then ask.
TEST(Input, KeyWentDownOnlyInTheFrameItWentDown) {
  Input input;
  input.BeginFrame();
  input.PressKey(Key::Space);
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  EXPECT_FALSE(input.GetKeyDown(Key::Escape));

  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  input.PressKey(Key::Space);  // the host's key repeat while held
  EXPECT_FALSE(input.GetKeyDown(Key::Space));

  input.BeginFrame();
  input.ReleaseKey(Key::Space);
  EXPECT_FALSE(input.GetKey(Key::Space));
  // The key was let go in the frame before, so this press starts a new hold and counts again.
  input.BeginFrame();
  input.PressKey(Key::Space);
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
}

// A tap shorter than a frame leaves nothing held by the time anyone asks. The went-down flag
// therefore has to be set by the press itself and survive the release; comparing held state
// between frames would miss the tap.
TEST(Input, KeyPressedAndReleasedInOneFrameStillWentDown) {
  Input input;
  input.BeginFrame();
  input.PressKey(Key::P);
  input.ReleaseKey(Key::P);
  EXPECT_TRUE(input.GetKeyDown(Key::P));
  EXPECT_FALSE(input.GetKey(Key::P));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::P));
}

TEST(Input, KeyWentUpOnlyInTheFrameItWentUpAndOnlyIfHeld) {
  Input input;
  input.BeginFrame();
  // With no hold to end, the release sets no flag, and the press that follows must not bring one
  // out either.
  input.ReleaseKey(Key::Enter);
  EXPECT_FALSE(input.GetKeyUp(Key::Enter)) << "a key never held does not go up";
  input.PressKey(Key::Enter);
  EXPECT_FALSE(input.GetKeyUp(Key::Enter));
  input.BeginFrame();
  input.ReleaseKey(Key::Enter);
  EXPECT_TRUE(input.GetKeyUp(Key::Enter));
  EXPECT_FALSE(input.GetKeyUp(Key::Space));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyUp(Key::Enter));
  EXPECT_FALSE(input.GetKeyUp(Key::Count));
}

// Consuming clears the went-down flag alone, so one press can be used up by its first taker while
// later readers still see the key held and the pointer's release.
TEST(Input, AConsumedPressNoLongerReadsAsGoneDownButStaysHeldAndUp) {
  Input input;
  input.BeginFrame();
  input.PointerDown({3.0f, 4.0f});
  input.PointerUp({3.0f, 4.0f});
  input.PressKey(Key::Space);
  input.PressPad(eng::PadButton::A);
  input.ConsumePointerDown();
  input.ConsumeKeyDown(Key::Space);
  input.ConsumePadDown(eng::PadButton::A);
  // Count lies outside the real keys and buttons, so consuming it has to do nothing.
  input.ConsumeKeyDown(Key::Count);
  input.ConsumePadDown(eng::PadButton::Count);
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  EXPECT_FALSE(input.GetPadDown(eng::PadButton::A));
  EXPECT_TRUE(input.GetPad(eng::PadButton::A));
  input.BeginFrame();
  // Space is still held from the frame before. Without this release the next press would be taken
  // for a key repeat and set no flag.
  input.ReleaseKey(Key::Space);
  input.PressKey(Key::Space);
  EXPECT_TRUE(input.GetKeyDown(Key::Space)) << "the next press is whole again";
}

TEST(Input, KeysAreIndependentAndAnOutOfRangeKeyIsIgnored) {
  Input input;
  input.BeginFrame();
  input.PressKey(Key::Escape);
  input.PressKey(Key::F11);
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  EXPECT_TRUE(input.GetKeyDown(Key::F11));
  EXPECT_FALSE(input.GetKey(Key::Space));
  input.PressKey(Key::Count);
  input.ReleaseKey(Key::Count);
  EXPECT_FALSE(input.GetKeyDown(Key::Count));
  EXPECT_FALSE(input.GetKey(Key::Count));
  // The out-of-range press and release left the real keys as they were.
  EXPECT_TRUE(input.GetKey(Key::F11));
}

TEST(Input, PointerFlagsLastOneFrameAndThePositionStays) {
  Input input;
  input.BeginFrame();
  input.PointerDown({270.0f, 480.0f});
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), eng::Vec2(270.0f, 480.0f));

  input.BeginFrame();
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerHeld());
  // A move changes the position and no flag, even while the pointer is held.
  input.PointerMove({300.0f, 500.0f});
  EXPECT_EQ(input.PointerPosition(), eng::Vec2(300.0f, 500.0f));
  EXPECT_FALSE(input.PointerWentDown());

  input.BeginFrame();
  // The release brings its own position, which stays readable after the flags are gone.
  input.PointerUp({310.0f, 505.0f});
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerHeld());
  input.BeginFrame();
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), eng::Vec2(310.0f, 505.0f));
}

// The quick test says "something" whenever any went-down or went-up flag of a key or controller
// button is set, and "nothing" after a frame of pointer events and repeats only.
TEST(Input, KeyOrPadWentDownOrUpCoversEveryKeyAndButtonFlag) {
  using eng::PadButton;
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*feed)(Input&);
    bool expected;
  };
  const Case cases[] = {
      {"nothing", [](Input&) {}, false},
      {"pointer only",
       [](Input& in) {
         in.PointerDown({1.0f, 2.0f});
         in.PointerMove({3.0f, 4.0f});
         in.PointerUp({3.0f, 4.0f});
       },
       false},
      {"a held key repeated", [](Input& in) { in.PressKey(Key::Enter); }, false},
      {"a held button repeated", [](Input& in) { in.PressPad(PadButton::Up); }, false},
      {"a key never held let go", [](Input& in) { in.ReleaseKey(Key::Space); }, false},
      {"key down", [](Input& in) { in.PressKey(Key::Escape); }, true},
      {"key up", [](Input& in) { in.ReleaseKey(Key::Enter); }, true},
      {"button down", [](Input& in) { in.PressPad(PadButton::A); }, true},
      {"button up", [](Input& in) { in.ReleasePad(PadButton::Up); }, true},
      {"a consumed key down",
       [](Input& in) {
         // Consuming takes away the key's own flag but not the quick answer, which still says
         // something happened in this frame.
         in.PressKey(Key::Space);
         in.ConsumeKeyDown(Key::Space);
       },
       true},
  };
  for (const Case& c : cases) {
    Input input;
    input.BeginFrame();
    input.PressKey(Key::Enter);
    input.PressPad(PadButton::Up);
    EXPECT_TRUE(input.KeyOrPadWentDownOrUp()) << c.what;
    // Clears the flags but leaves Enter and Up held. The cases build on that: pressing either is a
    // repeat, and releasing either is a real went-up.
    input.BeginFrame();
    EXPECT_FALSE(input.KeyOrPadWentDownOrUp()) << c.what;
    c.feed(input);
    EXPECT_EQ(input.KeyOrPadWentDownOrUp(), c.expected) << c.what;
  }
}

}  // namespace
