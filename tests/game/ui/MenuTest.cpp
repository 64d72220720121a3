// Menu screens: the play control, Escape, the exit screen, the sound switch and the rate prompt.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/ui/ButtonPlay.h"
#include "game/ui/GameMenu.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;
using game::State;

// Read from the global on each call, so it gives the menu of the current round. It can't be used
// before a round exists.
game::GameMenu& Menu() { return *Globals::menu; }
// An empty reference counts as not shown, so a missing object fails an expectation instead of
// being dereferenced.
bool Shown(const eng::Ref<eng::GameObject>& object) { return object && object->activeSelf(); }

TEST(Menu, ThePlayButtonStartsARoundAndHidesTheMainScreen) {
  gametest::Round round;
  round.session().Frames(2);
  ASSERT_TRUE(Shown(Menu().scr_main));
  Click(round, *Menu().btn_play);
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_FALSE(Shown(Menu().scr_main));
  // Starting a round must also give the player a block to aim for, not just change the state.
  EXPECT_TRUE(Globals::player->nextPlatform.IsValid());
}

// The label under the play control asks for a tap: a tap on it plays as the control does, and
// only from the menu.
TEST(Menu, ATapOnThePlayLabelStartsARoundToo) {
  gametest::Round round;
  round.session().Frames(2);
  const eng::GameObject& label = *round.scene().Find("Canvas/scr_main/PlayLabel");
  // One play control for a game controller: down from it passes the label by.
  eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  // The press and the release each follow their own BeginFrame, so Down is held for the one frame
  // that moves the focus.
  input.PressPad(eng::PadButton::Down);
  round.engine().Frame(1.0f / 60.0f);
  input.BeginFrame();
  input.ReleasePad(eng::PadButton::Down);
  // Checked first, since the next lines dereference it. The focus must have left the play control
  // and landed on something other than the label; moving it starts no round.
  ASSERT_NE(ui.focusedButton(), nullptr);
  EXPECT_NE(&ui.focusedButton()->gameObject(), &label);
  EXPECT_NE(&ui.focusedButton()->gameObject(), Menu().btn_play.Get());
  EXPECT_EQ(Globals::gameState, State::menu);

  Click(round, label);
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_FALSE(Shown(Menu().scr_main));
}

TEST(Menu, MuteSoundSwitchesVolumeButtonsAndTheStoredSetting) {
  gametest::Round round;
  round.session().Frames(1);
  eng::AudioSystem& audio = *round.engine().system<eng::AudioSystem>();
  // Ends on mute so that btn_soundOff is the visible button for the clicks below.
  for (bool mute : {true, false, true}) {
    Menu().MuteSound(mute);
    EXPECT_FLOAT_EQ(audio.ListenerVolume(), mute ? 0.0f : 1.0f);
    EXPECT_EQ(Globals::soundVolume, mute ? 0 : 1);
    EXPECT_EQ(round.engine().prefs()->GetInt("SoundVolume"), mute ? 0 : 1);
    // The buttons show the present state, not what a press will do: btn_soundOff is visible while
    // muted, and clicking it brings the sound back.
    EXPECT_EQ(Shown(Menu().btn_soundOff), mute);
    EXPECT_EQ(Shown(Menu().btn_soundOn), !mute);
  }
  // The on-screen buttons do the same.
  Click(round, *Menu().btn_soundOff);
  EXPECT_EQ(Globals::soundVolume, 1);
  Click(round, *Menu().btn_soundOn);
  EXPECT_EQ(Globals::soundVolume, 0);
}

TEST(Menu, EscapeOnTheThemeScreenGoesBackToTheMainScreenOnly) {
  gametest::Round round;
  round.session().Frames(1);
  // Puts the screens in place directly, so the test covers Escape alone and not the way into the
  // theme screen.
  Menu().scr_main->SetActive(false);
  Menu().scr_levels->SetActive(true);
  PressEscape(round);
  EXPECT_FALSE(Shown(Menu().scr_levels));
  EXPECT_TRUE(Shown(Menu().scr_main));
  EXPECT_FALSE(Shown(Menu().scr_exit));
  EXPECT_EQ(Globals::gameState, State::menu);
  // The exit screen sets the time scale to 0, so a scale of 1 confirms that Escape did not open it
  // as well.
  EXPECT_FLOAT_EQ(round.engine().time().timeScale(), 1.0f);
}

TEST(Menu, EscapeAnswersTheRatePromptWithLater) {
  gametest::Launches launches;
  // The prompt comes up on the third launch over the same store, so two launches are started and
  // dropped first. Next destroys the previous round, which is why just the last reference is kept.
  launches.Next();
  launches.Next();
  gametest::Round& round = launches.Next();
  round.session().Frames(1);
  ASSERT_TRUE(Shown(Menu().scr_rateThisLabel));
  // While the prompt is open the play control is disabled; any way of closing the prompt that
  // forgot to enable it again would leave the menu unable to start a round.
  ASSERT_FALSE(Menu().btn_play->GetComponent<game::ButtonPlay>()->enabled());
  PressEscape(round);
  // The same counter as the Later answer: 0, where Rate and Never store -1.
  EXPECT_EQ(round.engine().prefs()->GetInt("RateCounter"), 0);
  EXPECT_EQ(Globals::rateCounter, 0);
  EXPECT_FALSE(Shown(Menu().scr_rateThisLabel));
  EXPECT_TRUE(Menu().btn_play->GetComponent<game::ButtonPlay>()->enabled());
  EXPECT_FALSE(Shown(Menu().scr_exit));
}

TEST(Menu, EscapeTwiceDuringARoundFreezesItAndResumesWhereItStopped) {
  gametest::Round round;
  round.Start();
  round.session().Frames(10);
  // Taken while the block is still moving, to compare with the place where the freeze catches it.
  const eng::Vec3 before = round.next().transform().position();
  PressEscape(round);
  EXPECT_TRUE(Shown(Menu().scr_exit));
  EXPECT_EQ(Globals::gameState, State::exit);
  EXPECT_FLOAT_EQ(round.engine().time().timeScale(), 0.0f);
  const eng::Vec3 frozen = round.next().transform().position();
  round.session().Frames(30);
  // Exact equality is right here: at a time scale of 0, thirty frames must not move the block at
  // all.
  EXPECT_EQ(round.next().transform().position(), frozen);
  // Allows a small distance, as the block may still move a little while the key press is handled.
  EXPECT_NEAR(frozen.x, before.x, 0.05f);

  PressEscape(round);
  EXPECT_FALSE(Shown(Menu().scr_exit));
  // Resuming returns to the round, not to the menu, so the main screen has to stay hidden.
  EXPECT_FALSE(Shown(Menu().scr_main));
  EXPECT_EQ(Globals::gameState, State::game);
  EXPECT_FLOAT_EQ(round.engine().time().timeScale(), 1.0f);
  round.session().Frames(5);
  EXPECT_NE(round.next().transform().position().x, frozen.x);
}

TEST(Menu, TheExitScreenRestoresTheMainScreenAndQuits) {
  gametest::Round round;
  round.session().Frames(1);
  PressEscape(round);
  ASSERT_TRUE(Shown(Menu().scr_exit));
  // Opened from the menu, the exit screen takes the main screen's place, and "No" has to bring it
  // back.
  EXPECT_FALSE(Shown(Menu().scr_main));
  Click(round, *round.scene().Find("Canvas/scr_exit/btn_no"));
  EXPECT_FALSE(Shown(Menu().scr_exit));
  EXPECT_TRUE(Shown(Menu().scr_main));
  EXPECT_EQ(Globals::gameState, State::menu);
  EXPECT_FLOAT_EQ(round.engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(round.engine().quitRequested());
  // Called directly instead of through the "Yes" button. The check just before it shows that "No"
  // had not asked to quit.
  Menu().Quit();
  EXPECT_TRUE(round.engine().quitRequested());
}

TEST(Menu, RateAnswersStoreTheCounterAndRateOpensTheStorePage) {
  struct Case {
    // A pointer to the menu method that gives the answer, so one loop can run all three.
    void (game::GameMenu::*answer)();
    int counter;
    bool opensStore;
  };
  for (const Case& c : {Case{&game::GameMenu::RateThis_Rate, -1, true}, Case{&game::GameMenu::RateThis_Later, 0, false},
                        Case{&game::GameMenu::RateThis_Never, -1, false}}) {
    // A new round for each answer, so that the list of opened pages holds only what this answer
    // opened.
    gametest::Round round;
    round.session().Frames(1);
    (Menu().*c.answer)();
    EXPECT_EQ(round.engine().prefs()->GetInt("RateCounter"), c.counter);
    EXPECT_EQ(Globals::rateCounter, c.counter);
    const auto& uris = round.engine().device().openedUris();
    EXPECT_EQ(uris.size(), c.opensStore ? 1u : 0u);
    // A failed size check doesn't end the test, so this keeps back() from being called on an empty
    // list.
    if (c.opensStore && !uris.empty()) {
      EXPECT_EQ(uris.back(), game::GameSettings::current.storeUrl);
    }
  }
}

TEST(Menu, ThePlayImageGrowsWhilePressedOnItAndEasesBackWhenThePointerLeaves) {
  gametest::Round round;
  round.session().Frames(2);
  game::ButtonPlay& press = *Menu().btn_play->GetComponent<game::ButtonPlay>();
  eng::Image& image = *press.image;
  // Read before the press, because the image's alpha rises towards 1 while held and must later
  // return to this value.
  const float restAlpha = image.color.a;
  // On the reference screen canvas units are pixels, as the press tracking takes them.
  eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
  // The layout has to be up to date before the control's centre is asked for.
  ui.RebuildLayout();
  const eng::Vec2 centre = ui.ScreenCenterOf(*Menu().btn_play);
  eng::Input& input = round.engine().input();
  input.BeginFrame();
  input.PointerDown(centre);
  round.engine().Frame(1.0f / 60.0f);
  // No further pointer event is sent, so the press stays held. Together with the frame above, this
  // gives the easing about half a second to come within 0.01 of its target.
  for (int i = 0; i < 30; ++i) {
    input.BeginFrame();
    round.engine().Frame(1.0f / 60.0f);
  }
  EXPECT_NEAR(image.transform().localScale().x, press.scaleFactor, 0.01f);
  EXPECT_NEAR(image.color.a, 1.0f, 0.01f);
  // Slide off while still held: back towards rest.
  input.PointerMove({10.0f, 10.0f});
  for (int i = 0; i < 30; ++i) {
    input.BeginFrame();
    round.engine().Frame(1.0f / 60.0f);
  }
  EXPECT_NEAR(image.transform().localScale().x, 1.0f, 0.01f);
  EXPECT_NEAR(image.color.a, restAlpha, 0.01f);
  // Back on, still held: it grows again; a press that began elsewhere would not.
  input.PointerMove(centre);
  input.BeginFrame();
  round.engine().Frame(1.0f / 60.0f);
  // One frame only begins the growth, so the test asks for more than 1 and not for the full
  // scaleFactor.
  EXPECT_GT(image.transform().localScale().x, 1.0f);
  input.BeginFrame();
  // Let go away from the control, the press is no click, so no round starts.
  input.PointerUp({10.0f, 10.0f});
  round.engine().Frame(1.0f / 60.0f);
  EXPECT_EQ(Globals::gameState, State::menu);
}

// The further images take the scale just written to the main image, eased once more towards the
// target: they keep in step with it even when they start out of step.
TEST(Menu, ThePlayButtonsFollowerImagesEaseFromTheMainImagesScale) {
  gametest::Round round;
  round.session().Frames(2);
  game::ButtonPlay& press = *Menu().btn_play->GetComponent<game::ButtonPlay>();
  eng::GameObject* follower = round.scene().CreateObject("Follower");
  follower->transform().SetParent(&Menu().btn_play->transform(), false);
  follower->AddComponent<eng::RectTransform>();
  press.images.push_back(follower->AddComponent<eng::Image>());
  // Far from the main image's scale and different on each axis. Easing from its own scale would
  // leave the follower visibly off after the single frame that follows.
  follower->transform().setLocalScale({3.0f, 2.0f, 1.0f});
  round.session().Frames(1);
  const eng::Vec3 image = press.image->transform().localScale();
  // At rest both the scale and its target are 1 in x and y, so the values are exact. The easing
  // writes 0 to z, and the follower's z goes from 1 to 0 with it.
  EXPECT_EQ(image, eng::Vec3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(follower->transform().localScale(), eng::Vec3(1.0f, 1.0f, 0.0f));
}

}  // namespace
