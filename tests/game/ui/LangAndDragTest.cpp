// Localised labels and the physical drag threshold.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Globals.h"
#include "game/ui/GameMenu.h"
#include "game/ui/Lang.h"
#include "game/ui/PhysicalDragThreshold.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

using game::Globals;
using game::Lang;

// A Lang made as the scene builder makes one: fields set before its creation step runs.
struct LangLabel {
  // Without a Text the label holds just the Lang, which shows what the component does when it has
  // nothing to write to.
  LangLabel(const std::string& language, bool withText, const std::string& english = "Play",
            const std::string& russian = "Играть") {
    engine.log().SetEcho(false);
    // The language, the Text and both strings must all be in place before EndLoad, since the
    // creation step reads them.
    engine.device().language = language;
    engine.scene().BeginLoad();
    eng::GameObject* object = engine.scene().CreateObject("Label");
    if (withText) text = object->AddComponent<eng::Text>();
    // A marker: if the Lang failed to write its choice, the tests would find this word instead of
    // a translation.
    if (text) text->setText("before");
    lang = object->AddComponent<Lang>();
    lang->eng = english;
    lang->rus = russian;
    engine.scene().EndLoad();
  }
  // Owns the objects that the two pointers below refer to, so they are valid only as long as this
  // struct.
  eng::Engine engine;
  eng::Text* text = nullptr;
  Lang* lang = nullptr;
};

TEST(Lang, TheSystemLanguageWithOrWithoutRegionOrCapitalsPicksTheText) {
  // Case and whatever follows a dash or underscore are ignored, but the code itself must match
  // whole: "rus" gets English although it begins with "ru". Other languages and an empty one get
  // English as well.
  const std::pair<const char*, const char*> cases[] = {
      {"ru", "Играть"},    {"uk", "Играть"}, {"be", "Играть"},    {"ru-RU", "Играть"},
      {"ru_RU", "Играть"}, {"RU", "Играть"}, {"Uk_UA", "Играть"}, {"de", "Play"},
      {"en_US", "Play"},   {"", "Play"},     {"rus", "Play"},     {"bg", "Play"},
  };
  for (const auto& [language, shown] : cases) {
    SCOPED_TRACE(language);
    LangLabel label(language, true);
    EXPECT_EQ(label.text->text(), shown);
    EXPECT_EQ(label.lang->mainString, shown);
  }
}

TEST(Lang, ABackslashNBreaksTheLineAndWithoutALabelNothingChanges) {
  // The doubled backslash puts two characters, a backslash and an n, into the field. The creation
  // step turns the pair into one line break.
  LangLabel twoLines("de", true, "Rate\\nit!", "Оцени\\nеё!");
  EXPECT_EQ(twoLines.text->text(), "Rate\nit!");
  EXPECT_EQ(twoLines.lang->eng, "Rate\nit!");    // the chosen field is stored back
  EXPECT_EQ(twoLines.lang->rus, "Оцени\\nеё!");  // the other is left as written

  LangLabel bare("ru", false);
  // Even with a matching language nothing is chosen when there is no Text beside the Lang.
  EXPECT_EQ(bare.lang->mainString, "");
  EXPECT_EQ(bare.lang->rus, "Играть");
}

TEST(Lang, TheMenuSpeaksTheSystemLanguage) {
  for (const auto& [language, play] :
       {std::pair{"ru_RU", "НАЖМИ, ЧТОБЫ ИГРАТЬ"}, std::pair{"RU", "НАЖМИ, ЧТОБЫ ИГРАТЬ"},
        std::pair{"uk-UA", "НАЖМИ, ЧТОБЫ ИГРАТЬ"}, std::pair{"fr", "TAP TO PLAY"}}) {
    SCOPED_TRACE(language);
    gametest::Round round(gametest::InLanguage(language));
    round.session().Frames(1);
    const eng::GameObject* label = round.scene().Find("Canvas/scr_main/PlayLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<eng::Text>()->text(), play);
    ASSERT_NE(label->GetComponent<Lang>(), nullptr);
  }
}

TEST(PhysicalDragThreshold, TwoMillimetresInPixelsAtEachDensity) {
  // The first argument is in centimetres and the result is cut, not rounded: 0.2 / 2.54 * 480 =
  // 37.8 gives 37, and 96 dpi gives 7.56, so 7.
  const std::pair<float, int> cases[] = {{160.0f, 12}, {320.0f, 25}, {420.0f, 33}, {480.0f, 37}, {96.0f, 7}};
  for (const auto& [dpi, pixels] : cases)
    EXPECT_EQ(game::PhysicalDragThreshold::ThresholdPixels(0.2f, dpi), pixels) << dpi;
}

// The threshold the scene's event system ends up with, and what a slightly shaky press does.
TEST(PhysicalDragThreshold, TheDensityFeedsTheEventSystemAndAnUnknownOneStillClicks) {
  struct Case {
    float dpi;
    int threshold;
    float jitter;  // pixels the pointer moves between down and up
    bool clicks;
  };
  const Case cases[] = {
      {420.0f, 33, 20.0f, true},  // well inside 2 mm on a dense phone
      {420.0f, 33, 40.0f, false},
      {0.0f, 7, 1.0f, true},  // unknown density: the desktop's usual 96 dpi, not 0
      {0.0f, 7, 20.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.jitter << " px");
    app::SessionOptions options = gametest::Options();
    // Set before the round is built, so that the scene sees this density from its start.
    options.dpi = c.dpi;
    gametest::Round round(options);
    round.session().Frames(2);
    const auto* events = round.scene().FindFirst<eng::EventSystem>();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->pixelDragThreshold, c.threshold);

    eng::UiSystem& ui = *round.engine().system<eng::UiSystem>();
    const eng::Vec2 at = ui.ScreenCenterOf(*Globals::menu->btn_soundOn);
    // Pressed at the centre and released `jitter` pixels to the right. At a threshold of 33, a
    // move of 20 is still a click and one of 40 is a drag.
    gametest::Tap(round, at, at + eng::Vec2(c.jitter, 0.0f));
    // The control mutes when clicked, so a volume of 0 shows that the click went through.
    EXPECT_EQ(Globals::soundVolume == 0, c.clicks);
  }
}

}  // namespace
