// Sharing: the exact intent calls and texts through a recording bridge, a bridge that fails half
// way, and the desktop share control (clipboard and confirmation).
#include "game/services/Sharing.h"

#include <gtest/gtest.h>

#include "engine/platform/AndroidBridge.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSettings.h"
#include "game/ui/GameMenu.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;

// Records each call as one line and answers like Android would; fails at call number `failAt`.
class RecordingBridge : public eng::AndroidBridge {
 public:
  // One line for each call in the order made, the failing call included, because Record stores the
  // line before it decides the answer.
  std::vector<std::string> calls;
  // Counts from 0. The default of -1 lets every call succeed, since the index of a line just
  // stored is never below 0.
  int failAt = -1;

  // Forgets the calls; object numbers start again at 1.
  void Clear() {
    calls.clear();
    // Without this a second share would name its intent #3 instead of #1, as the first one uses up
    // two numbers. failAt is left as it was.
    next_ = 0;
  }

  std::optional<eng::AndroidObject> NewObject(const std::string& c) override {
    // The number is taken before Log decides, so a call that fails uses one up too.
    return Log("new " + c, eng::AndroidObject{++next_});
  }
  // Answers with the field's name in angle brackets, so a later line shows where its argument came
  // from: looking up ACTION_SEND makes the next call log setAction("<ACTION_SEND>").
  std::optional<std::string> GetStaticText(const std::string& c, const std::string& f) override {
    if (!Record("static " + c + "." + f)) return std::nullopt;
    return "<" + f + ">";
  }
  // Hands back the object it was called on, so the intent stays #1 throughout, whether or not the
  // caller goes on with the result.
  std::optional<eng::AndroidObject> CallMethod(eng::AndroidObject t, const std::string& m,
                                               const std::vector<eng::AndroidArg>& a) override {
    return Log("call #" + std::to_string(t.id) + "." + m + Args(a), t);
  }
  std::optional<eng::AndroidObject> CallStatic(const std::string& c, const std::string& m,
                                               const std::vector<eng::AndroidArg>& a) override {
    return Log("callStatic " + c + "." + m + Args(a), eng::AndroidObject{++next_});
  }
  // A fixed number well away from the counted ones, so the activity can't be mistaken for the
  // intent or the chooser in the log.
  std::optional<eng::AndroidObject> CurrentActivity() override { return Log("activity", eng::AndroidObject{100}); }

 private:
  bool Record(std::string line) {
    calls.push_back(std::move(line));
    // The line is already stored, so its index is the size less one: with failAt = 2 the third
    // call is logged and then refused.
    return static_cast<int>(calls.size()) - 1 != failAt;
  }
  std::optional<eng::AndroidObject> Log(std::string line, eng::AndroidObject result) {
    if (!Record(std::move(line))) return std::nullopt;
    return result;
  }
  // Writes strings in quotes and objects as their number, for example ("a", #2). An output longer
  // than the opening bracket means an argument has been written, so a comma is due.
  static std::string Args(const std::vector<eng::AndroidArg>& args) {
    std::string out = "(";
    for (const auto& a : args) {
      if (out.size() > 1) out += ", ";
      if (const auto* text = std::get_if<std::string>(&a)) out += "\"" + *text + "\"";
      else out += "#" + std::to_string(std::get<eng::AndroidObject>(a).id);
    }
    return out + ")";
  }
  int next_ = 0;
};

// The calls of one share of `text`, in order.
std::vector<std::string> ExpectedCalls(const std::string& text) {
  // The intent is the first object created and the chooser the second, hence #1 and #2. The field
  // lookups stand just before the calls that use their answers.
  return {"new android.content.Intent",
          "static android.content.Intent.ACTION_SEND",
          "call #1.setAction(\"<ACTION_SEND>\")",
          "call #1.setType(\"text/plain\")",
          "static android.content.Intent.EXTRA_SUBJECT",
          "call #1.putExtra(\"<EXTRA_SUBJECT>\", \"Hoplark\")",
          "static android.content.Intent.EXTRA_TEXT",
          "call #1.putExtra(\"<EXTRA_TEXT>\", \"" + text + "\")",
          "activity",
          "callStatic android.content.Intent.createChooser(#1, \"Share Via\")",
          "call #100.startActivity(#2)"};
}

RecordingBridge& InstallBridge(gametest::Round& round) {
  auto bridge = std::make_unique<RecordingBridge>();
  // Taken before the move, because the pointer is empty afterwards. The device's side now owns the
  // bridge, so the reference is good only while the bridge is kept there.
  RecordingBridge& raw = *bridge;
  round.engine().device().SetAndroidBridge(std::move(bridge));
  return raw;
}

// Looked up afresh on each use, so it follows the menu of the round now running. A round must
// exist first.
game::Sharing& Sharing() { return *Globals::menu->GetComponent<game::Sharing>(); }

const std::string kLink = "https://play.google.com/store/apps/details?id=com.hoplark.game";

TEST(Sharing, TheTextKeepsItsExactSpacing) {
  EXPECT_EQ(game::Sharing::ShareText(0, "L"), "I scored 0 points in the Hoplark \n\n L");
  EXPECT_EQ(game::Sharing::ShareText(1234, "https://x"), "I scored 1234 points in the Hoplark \n\n https://x");
}

TEST(Sharing, MakesTheIntentCallsInOrderWithTheBestScore) {
  gametest::Round round;
  round.session().Frames(1);
  RecordingBridge& bridge = InstallBridge(round);
  ASSERT_EQ(Globals::scoreBest, 0);
  EXPECT_TRUE(Sharing().Share());
  EXPECT_EQ(bridge.calls, ExpectedCalls("I scored 0 points in the Hoplark \n\n " + kLink));

  // A best of 4, then a round of 2: the best is shared, not the last round.
  for (const int perfect : {2, 1}) {
    round.LoseAfter(perfect);
    round.RunUntilMenu();
  }
  ASSERT_EQ(Globals::scoreBest, 4);
  bridge.Clear();
  EXPECT_TRUE(Sharing().Share());
  EXPECT_EQ(bridge.calls.size(), 11u);
  // Index 7 is the eighth call, the putExtra that carries the text. It names #1 again only because
  // Clear reset the numbering.
  EXPECT_EQ(bridge.calls[7],
            "call #1.putExtra(\"<EXTRA_TEXT>\", \"I scored 4 points in the Hoplark \n\n " + kLink + "\")");
}

TEST(Sharing, AFailingBridgeCallEndsTheShareThereAndChangesNothing) {
  gametest::Round round;
  round.session().Frames(1);
  RecordingBridge& bridge = InstallBridge(round);
  const auto expected = ExpectedCalls("I scored 0 points in the Hoplark \n\n " + kLink);
  // Fails each call in turn, from creating the intent to starting the activity, on one bridge and
  // one round.
  for (int step = 0; step < static_cast<int>(expected.size()); ++step) {
    SCOPED_TRACE(step);
    bridge.Clear();
    bridge.failAt = step;
    const int state = Globals::gameState;
    const std::string hash = Globals::hash;
    EXPECT_FALSE(Sharing().Share());
    // The expected log ends with the failing call itself: for step 2 it is the first three lines,
    // up to setAction, and nothing after it.
    EXPECT_EQ(bridge.calls, std::vector<std::string>(expected.begin(), expected.begin() + step + 1));
    EXPECT_EQ(Globals::gameState, state);
    EXPECT_EQ(Globals::hash, hash);
    EXPECT_EQ(round.engine().log().Lines().back().level, eng::LogLevel::Warning);
  }
}

TEST(ShareControl, CopiesTheTextToTheClipboardAndConfirmsForAMoment) {
  for (const auto& [language, confirmation] :
       {std::pair{"en", "Score copied to the clipboard"}, std::pair{"ru", "Рекорд скопирован в буфер обмена"}}) {
    SCOPED_TRACE(language);
    gametest::Round round(gametest::InLanguage(language));
    round.session().Frames(2);
    eng::GameObject* button = round.scene().Find("Canvas/scr_main/btn_share");
    ASSERT_NE(button, nullptr);
    eng::GameObject* notice = round.scene().Find("Canvas/scr_main/btn_share/shareNotice");
    // A null from Find is what counts as hidden, both here and after the wait at the end.
    ASSERT_EQ(notice, nullptr) << "hidden until a share";
    Click(round, *button);
    // With no bridge installed the share goes to the clipboard. The shared text is the same in
    // both languages; just the confirmation is translated.
    EXPECT_EQ(round.engine().device().GetClipboardText(), "I scored 0 points in the Hoplark \n\n " + kLink);
    // Looked up again, because the first search gave null and that pointer doesn't change when the
    // notice appears.
    notice = round.scene().Find("Canvas/scr_main/btn_share/shareNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(round.scene().Find("Canvas/scr_main/btn_share/shareNotice/Text")->GetComponent<eng::Text>()->text(),
              confirmation);
    EXPECT_EQ(Globals::gameState, game::State::menu) << "a press on the share control starts no round";
    round.session().Frames(120);
    EXPECT_EQ(round.scene().Find("Canvas/scr_main/btn_share/shareNotice"), nullptr);
  }
}

}  // namespace
