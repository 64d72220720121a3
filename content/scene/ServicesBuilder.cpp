/*
 * Adds the leaderboard screen, a button that asks for it and the share control to menus that
 * already exist, and wires their presses to game components. BuildServices is the entry: it puts
 * Sharing on the controller, builds the screen and its rows, gives a desktop games service a
 * callback that opens the screen, then hangs two controls on the main screen. Button callbacks
 * hold Ref handles and test them before use. The menu's scr_main must be set beforehand, because
 * both the board and the controls take it from there.
 */
#include "content/scene/ServicesBuilder.h"

#include <string>

#include "content/scene/UiKit.h"
#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/GamesService.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "game/core/Globals.h"
#include "game/services/Leaderboard.h"
#include "game/services/LeaderboardScreen.h"
#include "game/services/ShareNotice.h"
#include "game/services/Sharing.h"
#include "game/ui/GameMenu.h"

namespace content {

namespace {

using eng::Ref;
using eng::Vec2;
using ui::IconButton;
using ui::LocalText;

const eng::Color kRowFace{1.0f, 1.0f, 1.0f, 0.08f};
// Shared by the dot on a row and the board's ownColor, so the two marks of an own entry match.
const eng::Color kOwnMark{1.0f, 0.85f, 0.3f, 1.0f};
const eng::Color kNoticeFace{0.0f, 0.0f, 0.0f, 0.6f};

// Rows are 104 high and 120 apart, leaving gaps of 16: row 0 is centred 420 below the top, row 3
// at 780. Across a row, measured from its centre, the name spans -370 to 130, the watch icon 130
// to 170 and the score 180 to 420, so widening one means moving its neighbours.
void BuildRow(SceneContext& c, eng::GameObject& screen, int index, game::LeaderboardScreen& board) {
  eng::Scene& s = c.scene;
  const float y = -420.0f - static_cast<float>(index) * 120.0f;
  game::LeaderboardScreen::Row row;
  eng::GameObject* root = ui::Rect(s, "Row" + std::to_string(index), &screen, ui::kTop, {0.0f, y}, {900.0f, 104.0f});
  ui::AddImage(*root, c.assets.Texture("sprite_round.png"), kRowFace)->sliceBorder = 30.0f;
  row.root = root;
  // Inside the row's own left end: the row is nearly as wide as the narrowest canvas.
  eng::GameObject* mark = ui::Rect(s, "ownMark", root, ui::kCentre, {-410.0f, 0.0f}, {36.0f, 36.0f});
  ui::AddImage(*mark, c.assets.Texture("sprite_circle.png"), kOwnMark)->raycastTarget = false;
  row.mark = mark;
  eng::GameObject* name = ui::Rect(s, "Name", root, ui::kCentre, {-120.0f, 18.0f}, {500.0f, 62.0f});
  row.name = ui::AddText(*name, "", 50.0f, eng::Color(1.0f), eng::TextAlign::Left);
  // 44 units: the smallest type that keeps 12 pixels of capital height on a 720-pixel-high screen.
  eng::GameObject* date = ui::Rect(s, "Date", root, ui::kCentre, {-120.0f, -28.0f}, {500.0f, 48.0f});
  row.date = ui::AddText(*date, "", 44.0f, eng::Color(1.0f), eng::TextAlign::Left);
  eng::GameObject* score = ui::Rect(s, "Score", root, ui::kCentre, {300.0f, 0.0f}, {240.0f, 80.0f});
  row.score = ui::AddText(*score, "", 60.0f, eng::Color(1.0f), eng::TextAlign::Right);
  // Read back from the labels, so a change of type size above reaches the board without a second
  // edit.
  row.nameFontSize = row.name->fontSize;
  row.scoreFontSize = row.score->fontSize;
  // A run on the shared board can be watched: the mark says so, pressing the row does it.
  eng::GameObject* watch = ui::Rect(s, "watch", root, ui::kCentre, {150.0f, -28.0f}, {40.0f, 40.0f});
  ui::AddImage(*watch, c.assets.Texture("sprite_play.png"))->raycastTarget = false;
  watch->SetActive(false);
  row.watch = watch;
  const Ref<game::LeaderboardScreen> ref = &board;
  // The index is captured by value and rows are appended in building order, so it has to stay
  // equal to the row's place in board.rows.
  ui::AddButton(*root, [ref, index] {
    if (ref) ref->Watch(static_cast<size_t>(index));
  });
  root->SetActive(false);
  board.rows.push_back(row);
}

// Needs menu.scr_main already filled in, as the board copies it here, and registers the finished
// screen in menu.scr_leaderboard.
game::LeaderboardScreen& BuildLeaderboardScreen(SceneContext& c, eng::GameObject& canvas, game::GameMenu& menu) {
  eng::Scene& s = c.scene;
  eng::GameObject* screen = ui::FullRect(s, "scr_leaderboard", &canvas);
  ui::AddImage(*screen, nullptr, ui::kOpaqueScreen);  // modal: presses never reach the menu beneath
  auto* board = screen->AddComponent<game::LeaderboardScreen>();
  board->scr_main = menu.scr_main;
  board->loadingText = c.Text("leaderboardLoading", "Loading...");
  board->emptyText = c.Text("leaderboardEmpty", "No scores yet");
  // The component's own default serves as the fallback here and for pendingText, so that wording
  // is kept in one place.
  board->offlineText = c.Text("leaderboardOffline", board->offlineText);
  board->pendingText = c.Text("leaderboardPending", board->pendingText);
  board->ownColor = kOwnMark;

  eng::GameObject* title = ui::Rect(s, "Title", screen, ui::kTop, {0.0f, -160.0f}, {900.0f, 110.0f});
  LocalText(c, *title, "leaderboard", "LEADERBOARD", 84.0f);
  eng::GameObject* status = ui::Rect(s, "Status", screen, ui::kTop, {0.0f, -300.0f}, {900.0f, 80.0f});
  board->status = ui::AddText(*status, "", 52.0f);
  // The row count follows the service's load limit; raising that limit adds rows further down the
  // screen, 120 units each.
  for (int i = 0; i < eng::DesktopGamesService::kMaxLoaded; ++i) BuildRow(c, *screen, i, *board);

  const Ref<game::LeaderboardScreen> ref = board;
  IconButton(c, "btn_back", screen, ui::kBottomLeft, {110.0f, 110.0f}, "sprite_play.png",
             [ref] {
               if (ref) ref->Close();
             })
      ->transform()
      .setLocalEulerAngles({0.0f, 0.0f, 180.0f});
  screen->SetActive(false);
  menu.scr_leaderboard = screen;
  return *board;
}

void BuildShareControl(SceneContext& c, eng::GameObject& screen, game::Sharing& sharing) {
  eng::Scene& s = c.scene;
  const Ref<game::Sharing> share = &sharing;
  eng::GameObject* button = ui::Rect(s, "btn_share", &screen, ui::kBottom, {260.0f, 220.0f}, {140.0f, 140.0f});
  ui::AddImage(*button, c.assets.Texture("sprite_share.png"));
  // The notice component sits on the button rather than on the label it controls, so switching the
  // label off leaves the component's own object active.
  auto* notice = button->AddComponent<game::ShareNotice>();
  const Ref<game::ShareNotice> noticeRef = notice;
  ui::AddButton(*button, [share, noticeRef] {
    // The confirmation depends on Share() returning true; a false result shows nothing.
    if (share && share->Share() && noticeRef) noticeRef->Show();
  });
  // Above the control, inside the screen: the controls sit near the bottom edge.
  eng::GameObject* label = ui::Rect(s, "shareNotice", button, ui::kCentre, {-260.0f, 150.0f}, {760.0f, 90.0f});
  // The label is a child of the button, so its x offset of -260 cancels the button's 260: the pill
  // is centred on the screen, 370 above the bottom edge.
  eng::Image* pill = ui::AddImage(*label, c.assets.Texture("sprite_round.png"), kNoticeFace);
  pill->raycastTarget = false;
  pill->sliceBorder = 45.0f;  // round ends, however wide its text makes it
  eng::GameObject* text = ui::Rect(s, "Text", label, ui::kCentre, {0.0f, 0.0f}, {740.0f, 80.0f});
  // With no minimum width the pill follows its text: 600 units of text plus the height of 90 gives
  // 690.
  ui::FitPill(*label, *text, *LocalText(c, *text, "shareCopied", "Score copied to the clipboard", 44.0f), 0.0f);
  label->SetActive(false);
  notice->label = label;
}

}  // namespace

void BuildServices(SceneContext& c, eng::GameObject& canvas, eng::GameObject& controller, game::GameMenu& menu) {
  auto* sharing = controller.AddComponent<game::Sharing>();
  game::LeaderboardScreen& board = BuildLeaderboardScreen(c, canvas, menu);
  // A desktop's games service has no screen of its own: it shows ours.
  if (auto* desktop = dynamic_cast<eng::DesktopGamesService*>(c.engine.device().gamesService().client())) {
    // With another kind of client, or none, the cast gives null and no callback is set.
    const Ref<game::LeaderboardScreen> ref = &board;
    desktop->showScreen = [ref] {
      if (ref) ref->Open();
    };
  }
  // Without a main screen there is nothing to hang the controls on, but Sharing and the
  // leaderboard screen are already in place.
  if (!menu.scr_main) return;
  // Looked up once, so the Leaderboard component must be on the controller before this call;
  // otherwise the button does nothing.
  const Ref<game::Leaderboard> leaderboard = controller.GetComponent<game::Leaderboard>();
  IconButton(c, "btn_leaderboard", menu.scr_main.Get(), ui::kBottom, {-260.0f, 220.0f}, "sprite_leaderboard.png",
             [leaderboard] {
               if (leaderboard) leaderboard->ShowLeaderboard();
             });
  BuildShareControl(c, *menu.scr_main, *sharing);
}

}  // namespace content
