// [UI][Layout] The screens' own layout on real screen sizes: centred groups, pills as wide as their
// text, type large enough to read, marks inside the canvas, dialog buttons that can be told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Data.h"
#include "game/ui/ScoreUI.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using gametest::Round;

// Measures the game's screens as rectangles in screen pixels and compares them with each other,
// with the text they hold and with the screen edges. A test starts a Round at a chosen screen
// size, runs one frame, and switches the wanted screens on directly through Globals::menu.
// ScreenBox then turns an object path into a Box, while PixelsPerUnit turns a font size into
// pixels. Both canvas scale and menu are read through Globals, so the Round has to be running
// before a helper is called.
struct Box {
  eng::Vec2 min, max;
  float centreX() const { return (min.x + max.x) * 0.5f; }
  float width() const { return max.x - min.x; }
};

// Lays the canvas out again before measuring, so a label or screen changed since the last frame is
// measured in its new state. A path that is not found records a failure but lets the test go on.
// Hidden objects are not found by path, so callers switch them on first.
Box ScreenBox(Round& round, const std::string& path) {
  eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
  ui.RebuildLayout();
  Box b;
  const eng::GameObject* object = round.scene().Find(path);
  EXPECT_NE(object, nullptr) << path;
  if (object) ui.ScreenRectOf(*object, b.min, b.max);
  return b;
}

eng::Text& TextAt(Round& round, const std::string& path) {
  eng::GameObject* object = round.scene().Find(path);
  EXPECT_NE(object, nullptr) << path;
  return *object->GetComponent<eng::Text>();
}

// The digits and the icon count as one group, centred by its outer edges. On a screen 540 wide,
// digits from 200 to 290 and an icon from 300 to 340 give (200 + 340) / 2 = 270, the middle of the
// screen. Totals of one to seven digits make the group's width change, so a fixed position for
// either part would fail.
TEST(ScreenLayout, TheShopTotalAndItsIconAreCentredUnderTheTitleWhateverTheTotal) {
  for (const auto& [w, h] : {std::pair{540, 960}, {1080, 2340}, {1536, 2048}}) {
    Round round(gametest::Options(w, h));
    round.session().Frames(1);
    Globals::menu->scr_main->SetActive(false);
    Globals::menu->scr_levels->SetActive(true);
    for (int total : {0, 7, 4096, 1234567}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " total " + std::to_string(total));
      Globals::scoreTotal = total;
      // SetScore also writes Globals::scoreTotal into the shop's total label, so the total must be
      // set before this call. The frame after it runs the game with the new text before anything
      // is measured.
      Globals::scoreUI->SetScore(0);
      round.session().Frames(1);
      const Box title = ScreenBox(round, "Canvas/scr_levels/Title");
      const Box digits = ScreenBox(round, "Canvas/scr_levels/levelsTotal");
      const Box icon = ScreenBox(round, "Canvas/scr_levels/levelsTotal/levelsTotalIcon");
      EXPECT_NEAR((digits.min.x + icon.max.x) * 0.5f, title.centreX(), 1.0f);
      EXPECT_NEAR(title.centreX(), static_cast<float>(w) * 0.5f, 1.0f);
      EXPECT_GT(icon.min.x, digits.max.x);              // beside the digits
      // The allowed gap grows with the screen: 27 pixels at a width of 540, 54 at 1080.
      EXPECT_LT(icon.min.x - digits.max.x, 0.05f * w);  // and close to them
      EXPECT_NEAR(ScreenBox(round, "Canvas/scr_levels/levelsOpened").centreX(), title.centreX(), 1.0f);
    }
  }
}

// The pill must hold its text with room at both rounded ends (half the pill's height each).
void ExpectPillHoldsText(Round& round, const std::string& pill, const std::string& label) {
  SCOPED_TRACE(pill);
  const eng::Text& text = TextAt(round, label);
  // PreferredSize is in canvas units and the boxes are in screen pixels, so the text width is
  // scaled before the two are compared.
  const float scale = Globals::canvas->scaleFactor();
  const float textWidth = text.PreferredSize().x * scale;
  const Box box = ScreenBox(round, pill);
  // An empty label would satisfy the width checks below without proving anything. A failure here
  // leaves only this helper; the calling test continues with its next pill.
  ASSERT_GT(textWidth, 0.0f);
  // Half the height at each end adds up to one full height. A text 200 pixels wide in a pill 60
  // high needs at least 259.5 pixels, the last half pixel being slack for rounding.
  EXPECT_GE(box.width(), textWidth + (box.max.y - box.min.y) - 0.5f) << text.text();
  EXPECT_GE(ScreenBox(round, label).width(), textWidth - 0.5f) << text.text();
  EXPECT_GE(box.min.x, -0.5f);
  EXPECT_LE(box.max.x, static_cast<float>(round.engine().device().screenWidth) + 0.5f);
}

// The same pills are measured in two languages because a width that suits one text can be too
// small for its translation. The 360-pixel screen also tests the opposite limit: a pill grown for
// a long text must still fit between the screen edges.
TEST(ScreenLayout, PillsAndDialogButtonsAreSizedFromTheirTextInEveryLanguage) {
  for (const char* language : {"en", "ru"}) {
    for (const auto& [w, h] : {std::pair{540, 960}, {360, 800}}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(w) + "x" + std::to_string(h));
      app::SessionOptions options = gametest::Options(w, h);
      options.language = language;
      Round round(options);
      round.session().Frames(1);
      eng::GameObject* notice = round.scene().Find("Canvas/scr_main/btn_share/shareNotice");
      ASSERT_EQ(notice, nullptr);  // hidden until a share
      gametest::Click(round, "Canvas/scr_main/btn_share");
      round.session().Frames(1);
      ExpectPillHoldsText(round, "Canvas/scr_main/btn_share/shareNotice", "Canvas/scr_main/btn_share/shareNotice/Text");

      // Both dialogs are opened at once. Only rectangles are measured, so it does not matter that
      // one may cover the other.
      Globals::menu->scr_exit->SetActive(true);
      Globals::menu->scr_rateThisLabel->SetActive(true);
      for (const char* button : {"scr_exit/btn_yes", "scr_exit/btn_no", "scr_rateThisLabel/btn_rate",
                                 "scr_rateThisLabel/btn_later", "scr_rateThisLabel/btn_never"}) {
        const std::string path = std::string("Canvas/") + button;
        ExpectPillHoldsText(round, path, path + "/Label");
      }
    }
  }
}

TEST(ScreenLayout, DialogButtonsAreOpaqueAndTheirAnswersLookDifferent) {
  Round round;
  round.session().Frames(1);
  Globals::menu->scr_exit->SetActive(true);
  Globals::menu->scr_rateThisLabel->SetActive(true);
  const auto face = [&](const std::string& path) {
    eng::GameObject* object = round.scene().Find("Canvas/" + path);
    EXPECT_NE(object, nullptr) << path;
    return object ? object->GetComponent<eng::Image>()->color : eng::Color(0.0f);
  };
  // Sums the differences of red, green and blue, giving 0 for equal colours and 3 for black
  // against white. Colours (0.2, 0.7, 0.3) and (0.8, 0.2, 0.2) differ by 0.6 + 0.5 + 0.1 = 1.2.
  // Alpha is left out because it is checked separately.
  const auto differ = [](const eng::Color& a, const eng::Color& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  };
  const std::vector<std::vector<std::string>> dialogs = {
      {"scr_exit/btn_yes", "scr_exit/btn_no"},
      {"scr_rateThisLabel/btn_rate", "scr_rateThisLabel/btn_later", "scr_rateThisLabel/btn_never"}};
  for (const auto& buttons : dialogs) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      SCOPED_TRACE(buttons[i]);
      EXPECT_EQ(face(buttons[i]).a, 1.0f);  // nothing of the round shows through
      // Comparing a button with the ones before it covers each pair once: for three buttons, 1
      // with 0, then 2 with 0 and 2 with 1.
      for (size_t j = 0; j < i; ++j) EXPECT_GT(differ(face(buttons[i]), face(buttons[j])), 0.4f) << buttons[j];
    }
  }
}

// DejaVu Sans capitals are 0.729 em high.
constexpr float kCapHeight = 0.729f;

// The on-screen size of one canvas unit of this object: the canvas scale times every local scale.
float PixelsPerUnit(const eng::GameObject& object) {
  float scale = Globals::canvas->scaleFactor();
  // The walk up the parents ends at the object that carries the Canvas, whose scale is already
  // counted by scaleFactor. A text scaled 0.5 inside a panel scaled 0.8, on a canvas with factor
  // 0.5, gets 0.2 pixels per unit. Only y is used, as the limit is on height.
  for (const eng::Transform* t = &object.transform(); t && !t->gameObject().GetComponent<eng::Canvas>();
       t = t->parent())
    scale *= t->localScale().y;
  return scale;
}

// The limit applies to capital letters, not to the font size itself. At one pixel per unit a text
// needs 12 / 0.729, about 16.5 units. The wide and the narrow screen share a height of 720, so a
// canvas scale that depends on width is tested too.
TEST(ScreenLayout, EveryTextIsAtLeastTwelvePixelsHighOnAScreen720PixelsHigh) {
  for (const auto& [w, h] : {std::pair{1280, 720}, {405, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Round round(gametest::Options(w, h));
    round.session().Frames(1);
    int checked = 0;
    for (const eng::Component* c : round.scene().LiveComponents()) {
      const auto* text = dynamic_cast<const eng::Text*>(c);
      if (!text) continue;
      ++checked;
      EXPECT_GE(text->fontSize * PixelsPerUnit(text->gameObject()) * kCapHeight, 12.0f - 0.01f)
          << text->gameObject().name() << " \"" << text->text() << "\" at " << text->fontSize << " units";
    }
    // Guards against a pass in which the search found few texts or none.
    EXPECT_GT(checked, 30);
    // The floating labels, shown at the scale the score display gives them.
    const float small = Globals::data->plus1effect->GetComponent<eng::Text>()->fontSize * 0.35f;
    const float big = Globals::data->plus1effectBig->GetComponent<eng::Text>()->fontSize;
    // The smaller label decides for both. With a canvas factor of 0.5 it would need about 33 units
    // after its own scale: 12 / (0.5 * 0.729).
    EXPECT_GE(std::min(small, big) * Globals::canvas->scaleFactor() * kCapHeight, 12.0f);
  }
}

TEST(ScreenLayout, TheLeaderboardsOwnMarkStaysInsideTheCanvasOnTallPhones) {
  for (const auto& [w, h] : {std::pair{412, 915}, {360, 800}, {540, 960}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Round round(gametest::Options(w, h));
    round.session().Frames(1);
    Globals::menu->scr_main->SetActive(false);
    eng::GameObject* board = Globals::menu->scr_leaderboard.Get();
    ASSERT_NE(board, nullptr);
    board->SetActive(true);
    // The board's children have to be active before the rows can be found by path, and each row's
    // children before their parts can be. Hence two passes in this order. No frame is run
    // afterwards, since ScreenBox rebuilds the layout itself.
    for (int i = 0; i < static_cast<int>(board->transform().childCount()); ++i)
      board->transform().GetChild(i)->gameObject().SetActive(true);
    for (int i = 0; i < 10; ++i) {
      eng::GameObject* row = round.scene().Find("Canvas/scr_leaderboard/Row" + std::to_string(i));
      ASSERT_NE(row, nullptr);
      for (int k = 0; k < static_cast<int>(row->transform().childCount()); ++k)
        row->transform().GetChild(k)->gameObject().SetActive(true);
    }
    const eng::Device& device = round.engine().device();
    // Screen rectangles start at (0, 0), so the device size in pixels is the far corner.
    const Box canvas{{0.0f, 0.0f}, {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)}};
    for (int i = 0; i < 10; ++i) {
      const std::string rowPath = "Canvas/scr_leaderboard/Row" + std::to_string(i);
      const Box row = ScreenBox(round, rowPath);
      for (const char* part : {"ownMark", "Name", "Date", "Score"}) {
        SCOPED_TRACE(rowPath + "/" + part);
        const Box b = ScreenBox(round, rowPath + "/" + part);
        EXPECT_GE(b.min.x, canvas.min.x - 0.01f);
        EXPECT_LE(b.max.x, canvas.max.x + 0.01f);
        EXPECT_GE(b.min.x, row.min.x - 0.01f);  // inside its own row as well
        EXPECT_LE(b.max.x, row.max.x + 0.01f);
      }
      // The mark sits left of the name, clear of it.
      EXPECT_LT(ScreenBox(round, rowPath + "/ownMark").max.x, ScreenBox(round, rowPath + "/Name").min.x);
    }
  }
}

}  // namespace
