#include "content/scene/MenuBuilder.h"

#include <string>

#include "content/scene/UiKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/GameController.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/services/Leaderboard.h"
#include "game/ui/ButtonPlay.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/ui/ThemeButton.h"

namespace content {

namespace {

using eng::Ref;
using eng::Vec2;
using ui::IconButton;
using ui::LocalText;

const eng::Color kScreenShade{0.0f, 0.0f, 0.0f, 0.8f};
const eng::Color kButtonFace{1.0f, 1.0f, 1.0f, 0.18f};
// Dialog buttons are opaque, and their colours say what they do: red leaves or declines for good,
// green goes on, grey puts off.
const eng::Color kLeaveFace{0.78f, 0.24f, 0.22f, 1.0f};
const eng::Color kGoOnFace{0.16f, 0.55f, 0.33f, 1.0f};
const eng::Color kPutOffFace{0.33f, 0.35f, 0.40f, 1.0f};
const eng::Color kIndicator{1.0f, 0.3f, 0.3f, 1.0f};

// The theme grid, in canvas units from the top of the screen.
const Vec2 kThemeButtonSize{240.0f, 240.0f};
constexpr float kThemeColumn = 170.0f;     // centre of each column from the middle
constexpr float kThemeFirstRow = -540.0f;  // centre of the first row
constexpr float kThemeRowStep = 260.0f;

// The play control and its label, in canvas units above the centre of the screen.
constexpr float kPlayY = 480.0f;
constexpr float kPlayLabelY = 150.0f;
const Vec2 kPlayLabelSize{900.0f, 100.0f};

// A full-screen screen whose shade catches presses meant for what lies beneath.
eng::GameObject* Screen(SceneContext& c, const char* name, eng::GameObject& canvas, bool shaded) {
  eng::GameObject* screen = ui::FullRect(c.scene, name, &canvas);
  if (shaded) ui::AddImage(*screen, nullptr, kScreenShade);
  return screen;
}

// A labelled button on an opaque face of its own colour, as wide as its label needs.
eng::GameObject* TextButton(SceneContext& c, const char* name, eng::GameObject* parent, const Vec2& position,
                            const std::string& key, const std::string& fallback, const eng::Color& face,
                            std::function<void()> onClick) {
  constexpr float kWidth = 520.0f;
  eng::GameObject* button = ui::Rect(c.scene, name, parent, ui::kCentre, position, {kWidth, 140.0f});
  ui::AddImage(*button, c.assets.Texture("sprite_round.png"), face)->sliceBorder = 70.0f;  // round ends
  ui::AddButton(*button, std::move(onClick));
  eng::GameObject* text = ui::Rect(c.scene, "Label", button, ui::kCentre, {0.0f, 0.0f}, {kWidth - 20.0f, 120.0f});
  ui::FitPill(*button, *text, *LocalText(c, *text, key, fallback, 60.0f), kWidth);
  return button;
}

void BuildMainScreen(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu, game::GameController& rounds) {
  eng::Scene& s = c.scene;
  eng::GameObject* screen = Screen(c, "scr_main", canvas, false);
  menu.scr_main = screen;

  // A round starts from the menu only; the reset routine shows this screen again.
  const Ref<game::GameController> gc = &rounds;
  const Ref<game::GameMenu> gm = &menu;
  // Above the block, which waits in the lower half of the view.
  eng::GameObject* play = ui::Rect(s, "btn_play", screen, ui::kCentre, {0.0f, kPlayY}, {560.0f, 560.0f});
  ui::AddImage(*play, nullptr, eng::Color(1.0f, 1.0f, 1.0f, 0.0f));
  ui::AddButton(*play, [gc, gm] {
    if (!gc || !gm || game::Globals::gameState != game::State::menu) return;
    if (gm->scr_rateThisLabel && gm->scr_rateThisLabel->activeSelf()) return;
    gc->StartGame();
    if (gm->scr_main) gm->scr_main->SetActive(false);
  });
  eng::GameObject* icon = ui::Rect(s, "Icon", play, ui::kCentre, {0.0f, 0.0f}, {320.0f, 320.0f});
  // The label below says "tap": an invisible part of this control lies under it, so a tap there
  // plays too, while the controller's focus still knows one play control.
  eng::GameObject* labelHit = ui::Rect(s, "LabelHit", play, ui::kCentre, {0.0f, kPlayLabelY - kPlayY}, kPlayLabelSize);
  ui::AddImage(*labelHit, nullptr, eng::Color(1.0f, 1.0f, 1.0f, 0.0f));
  auto* press = play->AddComponent<game::ButtonPlay>();
  press->image = ui::AddImage(*icon, c.assets.Texture("sprite_play.png"), eng::Color(1.0f, 1.0f, 1.0f, 0.85f));
  menu.btn_play = play;

  eng::GameObject* hint = ui::Rect(s, "PlayLabel", screen, ui::kCentre, {0.0f, kPlayLabelY}, kPlayLabelSize);
  LocalText(c, *hint, "play", "TAP TO PLAY", 64.0f);

  eng::GameObject* levels = IconButton(c, "btn_levels", screen, ui::kBottom, {0.0f, 220.0f}, "sprite_themes.png", [gm] {
    if (!gm) return;
    if (gm->scr_main) gm->scr_main->SetActive(false);
    if (gm->scr_levels) gm->scr_levels->SetActive(true);
  });
  eng::GameObject* marker = ui::Rect(s, "indicator_btnLevels", levels, ui::kTopRight, {-10.0f, -10.0f}, {40.0f, 40.0f});
  ui::AddImage(*marker, c.assets.Texture("sprite_circle.png"), kIndicator);
  marker->SetActive(false);
  menu.indicator_btnLevels = marker;

  menu.btn_soundOn = IconButton(c, "btn_soundOn", screen, ui::kTopLeft, {110.0f, -110.0f}, "sprite_soundOn.png", [gm] {
    if (gm) gm->MuteSound(true);
  });
  menu.btn_soundOff =
      IconButton(c, "btn_soundOff", screen, ui::kTopLeft, {110.0f, -110.0f}, "sprite_soundOff.png", [gm] {
        if (gm) gm->MuteSound(false);
      });
  menu.btn_soundOff->SetActive(false);

  eng::GameObject* record = ui::Rect(s, "lab_newRecord", screen, ui::kTop, {0.0f, -160.0f}, {800.0f, 90.0f});
  LocalText(c, *record, "newRecord", "NEW RECORD!", 64.0f);
  eng::GameObject* value = ui::Rect(s, "txt_newRecordValue", record, ui::kCentre, {0.0f, -100.0f}, {400.0f, 100.0f});
  menu.txt_newRecordValue = ui::AddText(*value, "0", 90.0f);
  record->SetActive(false);
  menu.lab_newRecord = record;
}

// Preview tints: each theme borrows a palette, so the greyscale textures read as they do in play.
eng::Color PreviewTint(const SceneContext& c, int id, bool block) {
  if (c.content.palettes.empty()) return eng::Color(1.0f);
  const PaletteRecord& palette = c.content.palettes[static_cast<size_t>(id) % c.content.palettes.size()];
  const std::vector<eng::Color>& colors = block ? palette.player : palette.gradient;
  return colors.empty() ? eng::Color(1.0f) : colors.front();
}

void BuildThemeButton(SceneContext& c, eng::GameObject& screen, int id, const Vec2& position, game::GameMenu& menu,
                      eng::AudioSource& sound) {
  eng::Scene& s = c.scene;
  const ThemeRecord& theme = c.content.themes[static_cast<size_t>(id)];
  eng::GameObject* object =
      ui::Rect(s, "ThemeButton" + std::to_string(id), &screen, ui::kTop, position, kThemeButtonSize);
  ui::AddImage(*object, c.assets.Texture("sprite_round.png"), kButtonFace);
  auto* button = object->AddComponent<game::ThemeButton>();
  const Ref<game::ThemeButton> tap = button;
  ui::AddButton(*object, [tap] {
    if (tap) tap->SwitchTheme();
  });
  button->themeID = id;
  button->price = theme.price;
  button->asrc_btnSound = &sound;

  // The open look: a panel of the theme with its block standing on it.
  eng::GameObject* preview = ui::Rect(s, "bgImage", object, ui::kCentre, {0.0f, 0.0f}, {200.0f, 200.0f});
  eng::Image* panel = ui::AddImage(*preview, c.assets.Texture(theme.bg), PreviewTint(c, id, false));
  panel->raycastTarget = false;
  panel->mask = c.assets.Texture("sprite_round.png");  // rounded like the tile it sits on
  eng::GameObject* block = ui::Rect(s, "Block", preview, ui::kCentre, {0.0f, -10.0f}, {100.0f, 100.0f});
  ui::AddImage(*block, c.assets.Texture(theme.player), PreviewTint(c, id, true))->raycastTarget = false;
  button->bgImage = preview;
  eng::GameObject* closed = ui::Rect(s, "lockClosed", object, ui::kCentre, {0.0f, 20.0f}, {110.0f, 110.0f});
  ui::AddImage(*closed, c.assets.Texture("sprite_lock.png"));
  button->lockClosed = closed;
  eng::GameObject* open = ui::Rect(s, "lockOpened", object, ui::kCentre, {0.0f, 20.0f}, {110.0f, 110.0f});
  ui::AddImage(*open, c.assets.Texture("sprite_lockOpen.png"));
  eng::GameObject* glow = ui::Rect(s, "Glow", open, ui::kCentre, {0.0f, 0.0f}, {160.0f, 160.0f});
  ui::AddImage(*glow, c.assets.Texture("sprite_circle.png"), eng::Color(1.0f, 1.0f, 1.0f, 0.5f));
  open->SetActive(false);
  button->lockOpened = open;
  eng::GameObject* price = ui::Rect(s, "txtPrice", object, ui::kBottom, {-20.0f, 45.0f}, {160.0f, 60.0f});
  button->txtPrice = ui::AddText(*price, std::to_string(theme.price), 44.0f);
  // The icon belongs to the price: it goes with the price label once the theme is open.
  eng::GameObject* priceIcon = ui::Rect(s, "priceIcon", price, ui::kCentre, {100.0f, 0.0f}, {40.0f, 40.0f});
  button->priceIcon = ui::AddImage(*priceIcon, c.assets.Texture("sprite_icon.png"));
  preview->SetActive(false);

  menu.themeButton.push_back(button);
}

void BuildThemeScreen(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu, game::ScoreUI& score) {
  eng::Scene& s = c.scene;
  // Opaque: the shop is a screen of its own, nothing of the round shows through.
  eng::GameObject* screen = ui::FullRect(s, "scr_levels", &canvas);
  ui::AddImage(*screen, nullptr, ui::kOpaqueScreen);
  menu.scr_levels = screen;
  auto* sound = screen->AddComponent<eng::AudioSource>();

  // Laid out for the 1080 x 1920 reference canvas; every supported screen gives a canvas at least
  // that tall and at most that wide, and the grid is far narrower than the narrowest one.
  eng::GameObject* title = ui::Rect(s, "Title", screen, ui::kTop, {0.0f, -150.0f}, {900.0f, 110.0f});
  LocalText(c, *title, "themes", "THEMES", 84.0f);
  // The total and its icon are centred as one group under the title, however many digits it has:
  // the label takes its text's width and the icon hangs off its right edge.
  constexpr float kTotalIconSize = 60.0f, kTotalIconGap = 14.0f;
  eng::GameObject* total = ui::Rect(s, "levelsTotal", screen, ui::kTop,
                                    {-(kTotalIconSize + kTotalIconGap) * 0.5f, -270.0f}, {400.0f, 80.0f});
  score.levelsTotal = ui::AddText(*total, "0", 64.0f);
  score.levelsTotal->fitToText = true;
  eng::GameObject* icon = ui::Rect(s, "levelsTotalIcon", total, {1.0f, 0.5f},
                                   {kTotalIconGap + kTotalIconSize * 0.5f, 0.0f}, {kTotalIconSize, kTotalIconSize});
  ui::AddImage(*icon, c.assets.Texture("sprite_icon.png"))->raycastTarget = false;
  eng::GameObject* opened = ui::Rect(s, "levelsOpened", screen, ui::kTop, {0.0f, -360.0f}, {400.0f, 70.0f});
  score.levelsOpened = ui::AddText(*opened, "1/10", 56.0f);

  // Two columns of five, theme 0 at the top left.
  for (int id = 0; id < game::GameMenu::kThemeCount; ++id) {
    const float x = (id % 2 == 0) ? -kThemeColumn : kThemeColumn;
    const float y = kThemeFirstRow - static_cast<float>(id / 2) * kThemeRowStep;
    BuildThemeButton(c, *screen, id, {x, y}, menu, *sound);
  }

  const Ref<game::GameMenu> gm = &menu;
  IconButton(c, "btn_back", screen, ui::kBottomLeft, {110.0f, 110.0f}, "sprite_play.png",
             [gm] {
               if (gm) gm->CloseThemeScreen();
             })
      ->transform()
      .setLocalEulerAngles({0.0f, 0.0f, 180.0f});
  screen->SetActive(false);
}

void BuildExitScreen(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu) {
  eng::GameObject* screen = Screen(c, "scr_exit", canvas, true);
  menu.scr_exit = screen;
  eng::GameObject* title = ui::Rect(c.scene, "Title", screen, ui::kCentre, {0.0f, 220.0f}, {900.0f, 120.0f});
  LocalText(c, *title, "exitTitle", "Quit the game?", 72.0f);
  const Ref<game::GameMenu> gm = &menu;
  TextButton(c, "btn_yes", screen, {0.0f, 0.0f}, "exitYes", "Yes", kLeaveFace, [gm] {
    if (gm) gm->Quit();
  });
  TextButton(c, "btn_no", screen, {0.0f, -180.0f}, "exitNo", "No", kGoOnFace, [gm] {
    if (gm) gm->ShowExit(false);
  });
  screen->SetActive(false);
}

void BuildRatePrompt(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu) {
  eng::GameObject* screen = Screen(c, "scr_rateThisLabel", canvas, true);
  menu.scr_rateThisLabel = screen;
  eng::GameObject* title = ui::Rect(c.scene, "Title", screen, ui::kCentre, {0.0f, 300.0f}, {900.0f, 220.0f});
  LocalText(c, *title, "rateTitle", "Enjoying the game?\nRate it!", 72.0f);
  const Ref<game::GameMenu> gm = &menu;
  TextButton(c, "btn_rate", screen, {0.0f, 0.0f}, "rateNow", "Rate now", kGoOnFace, [gm] {
    if (!gm) return;
    gm->RateThis_Rate();
    gm->CloseRatePrompt();
  });
  TextButton(c, "btn_later", screen, {0.0f, -180.0f}, "rateLater", "Later", kPutOffFace, [gm] {
    if (!gm) return;
    gm->RateThis_Later();
    gm->CloseRatePrompt();
  });
  TextButton(c, "btn_never", screen, {0.0f, -360.0f}, "rateNever", "Never", kLeaveFace, [gm] {
    if (!gm) return;
    gm->RateThis_Never();
    gm->CloseRatePrompt();
  });
  screen->SetActive(false);
}

}  // namespace

void BuildMenus(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu, game::GameController& rounds,
                game::ScoreUI& score, game::Leaderboard& leaderboard) {
  BuildMainScreen(c, canvas, menu, rounds);
  BuildThemeScreen(c, canvas, menu, score);
  BuildExitScreen(c, canvas, menu);
  BuildRatePrompt(c, canvas, menu);

  eng::GameObject* debug = ui::Rect(c.scene, "LeaderboardDebug", &canvas, ui::kBottom, {0.0f, 40.0f}, {900.0f, 60.0f});
  leaderboard.txtdebug = ui::AddText(*debug, "", 44.0f);
  debug->SetActive(false);
}

}  // namespace content
