// [Input][Pad] Controller buttons: down, up and held per frame, and what they stand for.
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/Input.h"
#include "engine/input/PadBinding.h"

namespace {

using eng::Input;
using eng::Key;
using eng::PadButton;

// Checks controller buttons on two levels. PressPad and ReleasePad change only the button state in
// Input, with the same per-frame flags as keys; PressPadButton and ReleasePadButton also press and
// release the key a button stands for. Menus and games can thus be driven through keys alone,
// while the button itself stays readable. The last test looks up buttons by name.
TEST(PadInput, ButtonsGoDownAndUpInOneFrameEachAndStayHeldBetween) {
  Input input;
  input.BeginFrame();
  input.PressPad(PadButton::A);
  EXPECT_TRUE(input.GetPadDown(PadButton::A));
  EXPECT_TRUE(input.FaceButtonWentDown());
  EXPECT_FALSE(input.GetPadDown(PadButton::B));
  input.BeginFrame();
  input.PressPad(PadButton::A);  // still held: not down again
  EXPECT_FALSE(input.GetPadDown(PadButton::A));
  EXPECT_TRUE(input.GetPad(PadButton::A));
  input.BeginFrame();
  input.ReleasePad(PadButton::A);
  EXPECT_TRUE(input.GetPadUp(PadButton::A));
  EXPECT_TRUE(input.FaceButtonWentUp());
  EXPECT_FALSE(input.GetPad(PadButton::A));
  input.BeginFrame();
  EXPECT_FALSE(input.GetPadUp(PadButton::A));
  input.ReleasePad(PadButton::A);  // a release of a button not held is no event
  EXPECT_FALSE(input.GetPadUp(PadButton::A));
  EXPECT_FALSE(input.GetPad(PadButton::Count));
  // An out-of-range button must not pass for a face button.
  input.PressPad(PadButton::Count);
  EXPECT_FALSE(input.FaceButtonWentDown());
}

TEST(PadBinding, FaceButtonsAreSpaceAndStartOrBackAreEscape) {
  const struct {
    PadButton button;
    // Empty for buttons that stand for no key. An empty optional equals no key, so the checks
    // below then expect both Space and Escape to stay up.
    std::optional<Key> key;
    bool face;
  } cases[] = {
      {PadButton::A, Key::Space, true},       {PadButton::B, Key::Space, true},
      {PadButton::X, Key::Space, true},       {PadButton::Y, Key::Space, true},
      {PadButton::Start, Key::Escape, false}, {PadButton::Back, Key::Escape, false},
      {PadButton::Up, std::nullopt, false},   {PadButton::Left, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    Input input;
    input.BeginFrame();
    eng::PressPadButton(input, c.button);
    EXPECT_TRUE(input.GetPadDown(c.button));
    EXPECT_EQ(input.FaceButtonWentDown(), c.face);
    EXPECT_EQ(input.GetKeyDown(Key::Space), c.key == Key::Space);
    EXPECT_EQ(input.GetKeyDown(Key::Escape), c.key == Key::Escape);
    input.BeginFrame();
    eng::ReleasePadButton(input, c.button);
    // The key has to be let go with its button, or it would stay held after the player's finger
    // has left.
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Escape));
    EXPECT_TRUE(input.GetPadUp(c.button));
  }
}

TEST(PadBinding, ButtonNamesForScripts) {
  EXPECT_EQ(eng::PadButtonNamed("a"), PadButton::A);
  EXPECT_EQ(eng::PadButtonNamed("y"), PadButton::Y);
  EXPECT_EQ(eng::PadButtonNamed("start"), PadButton::Start);
  EXPECT_EQ(eng::PadButtonNamed("back"), PadButton::Back);
  EXPECT_EQ(eng::PadButtonNamed("right"), PadButton::Right);
  // Names match exactly: capitals, trailing blanks and the empty name find nothing, and neither
  // does the enum's own Count.
  for (const char* bad : {"", "A", "select", "a ", "count"}) EXPECT_FALSE(eng::PadButtonNamed(bad)) << bad;
}

}  // namespace
