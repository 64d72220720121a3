/*
 * Turns the live game into JSON for inspection. DumpGameState fills one key per area of the
 * output, and the helpers above it each read one area from the game's globals or from the engine's
 * scene and services. They change no game values, though DumpUi lays the interface out again
 * before measuring it. Absent objects become null, an empty object or a left-out key, so a dump
 * can be taken before the game is fully set up.
 */
#include "app/StateDump.h"

#include "app/WorldDump.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/DesktopIntentBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Globals.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Hit.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/services/Leaderboard.h"
#include "game/ui/GameMenu.h"

namespace app {
namespace {

nlohmann::json DumpPlayer() {
  game::Player* player = game::Globals::player.Get();
  if (!player) return nullptr;
  eng::Transform& t = player->transform();
  nlohmann::json p;
  p["position"] = Vec(t.position());
  p["rotationZ"] = Num(t.eulerAngles().z);
  p["localScale"] = Vec(t.localScale());
  p["width"] = Num(game::Player::GetScale(t));
  p["jumping"] = player->jumpFlag;
  // The key is left out when there is no body, which differs from a body that is not kinematic.
  if (auto* body = player->GetComponent<eng::Rigidbody2D>()) p["kinematic"] = body->isKinematic();
  if (eng::Renderer* r = player->GetRenderer()) {
    p["color"] = Vec(r->material().color);
    p["textureOffset"] = Vec(r->material().mainTextureOffset);
    p["textureScale"] = Vec(r->material().mainTextureScale);
  }
  return p;
}

nlohmann::json DumpCamera() {
  game::CameraController* cc = game::Globals::cc.Get();
  if (!cc || !cc->cam) return nullptr;
  return {{"position", Vec(cc->cam->transform().position())},
          {"orthographicSize", Num(cc->cam->orthographicSize)},
          {"worldWidth", Num(cc->worldWidth)}};
}

// The two sizes are static and so are written even without a player. A null "next" means that
// there is either no player or no next platform.
nlohmann::json DumpPlatforms() {
  nlohmann::json out;
  out["evenSize"] = Num(game::Platform::evenSize);
  out["oddSize"] = Num(game::Platform::oddSize);
  game::Player* player = game::Globals::player.Get();
  game::Platform* next = player ? player->nextPlatform.Get() : nullptr;
  if (!next) {
    out["next"] = nullptr;
  } else {
    out["next"] = {{"position", Vec(next->transform().position())},
                   {"width", Num(next->Width())},
                   {"isEven", next->isEven},
                   {"isMoving", next->isMoving}};
  }
  return out;
}

// Each entry has three possible values: true or false for the object's own active flag, and null
// when the reference is empty. Without a menu the result is an empty object. A parent that is
// switched off does not show here, since activeSelf ignores it; DumpUi reports activeInHierarchy
// instead.
nlohmann::json DumpScreens() {
  nlohmann::json out = nlohmann::json::object();
  game::GameMenu* menu = game::Globals::menu.Get();
  if (!menu) return out;
  auto flag = [](const eng::Ref<eng::GameObject>& o) -> nlohmann::json {
    if (!o) return nullptr;
    return o->activeSelf();
  };
  out["scr_main"] = flag(menu->scr_main);
  out["scr_levels"] = flag(menu->scr_levels);
  out["scr_exit"] = flag(menu->scr_exit);
  out["scr_rateThisLabel"] = flag(menu->scr_rateThisLabel);
  out["scr_leaderboard"] = flag(menu->scr_leaderboard);
  out["btn_soundOn"] = flag(menu->btn_soundOn);
  out["btn_soundOff"] = flag(menu->btn_soundOff);
  out["indicator_btnLevels"] = flag(menu->indicator_btnLevels);
  return out;
}

// What the game asked of the platform's services and what they answered.
nlohmann::json DumpServices(eng::Engine& engine) {
  // Stays null when there is no leaderboard, so that can be told from a leaderboard with no
  // reports, which gives empty arrays.
  nlohmann::json board = nullptr;
  if (const game::Leaderboard* lb = game::Globals::leaderboard.Get()) {
    nlohmann::json reports = nlohmann::json::array();
    for (const auto& r : lb->reports()) {
      nlohmann::json ok = nullptr;  // not answered yet
      if (r.ok) ok = *r.ok;
      reports.push_back({{"score", r.score}, {"leaderboard", r.leaderboard}, {"ok", ok}});
    }
    nlohmann::json loaded = nlohmann::json::array();
    for (const auto& s : lb->loaded())
      loaded.push_back({{"player", s.playerId}, {"value", s.formattedValue}, {"date", eng::FormatDateTime(s.date)}});
    board = {{"signedIn", lb->signedIn()},
             {"label", lb->txtdebug ? nlohmann::json(lb->txtdebug->text()) : nlohmann::json(nullptr)},
             {"reports", reports},
             {"loaded", loaded}};
  }
  eng::Device& device = engine.device();
  nlohmann::json bridge = nlohmann::json::array();
  nlohmann::json shared = nlohmann::json::array();
  // Only the desktop bridge keeps a list of its calls and shared texts; with another bridge both
  // arrays stay empty.
  if (const auto* desktop = dynamic_cast<const eng::DesktopIntentBridge*>(&device.androidBridge())) {
    for (const auto& call : desktop->calls()) bridge.push_back(call);
    for (const auto& text : desktop->shared()) shared.push_back(text);
  }
  return {{"leaderboard", board}, {"bridge", bridge}, {"shared", shared}, {"openedUris", device.openedUris()}};
}

// Every user-interface object by scene path: shown or not, its rectangle in canvas units
// ([x, y, w, h], lower-left corner, origin at the canvas centre) and its text if it has one.
// The canvas itself gives the size every other rectangle must fit in.
nlohmann::json DumpUi(eng::Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  auto* ui = engine.system<eng::UiSystem>();
  const eng::Canvas* canvas = engine.scene().FindFirst<eng::Canvas>();
  if (!ui || !canvas) return out;
  // The transforms and rectangles read below come from the layout, so it has to be current before
  // the first of them is read.
  ui->RebuildLayout();
  const float scale = canvas->scaleFactor();
  const eng::Vec2 size = canvas->size();
  // The origin is the centre, so a canvas of 1080 by 1920 gives [-540, -960, 1080, 1920].
  out[canvas->gameObject().Path()] = {{"active", canvas->gameObject().activeInHierarchy()},
                                      {"rect", {Num(-size.x * 0.5f), Num(-size.y * 0.5f), Num(size.x), Num(size.y)}}};
  const eng::Device& device = engine.device();
  const eng::Vec2 centre(static_cast<float>(device.screenWidth) * 0.5f, static_cast<float>(device.screenHeight) * 0.5f);
  // Inactive objects are not filtered out; their "active" entry tells them apart. Objects marked
  // hideAndDontSave are skipped.
  for (const eng::Component* c : engine.scene().LiveComponents()) {
    const auto* rect = dynamic_cast<const eng::RectTransform*>(c);
    if (!rect || rect->gameObject().hideAndDontSave()) continue;
    const eng::GameObject& object = rect->gameObject();
    // As UiSystem::ScreenRectOf, on the one layout made above (it would lay out again per object).
    const glm::mat4 m = object.transform().localToWorldMatrix();
    const eng::Vec2 lo = rect->rectMin(), hi = rect->rectMax();
    // All four corners are transformed, because under a rotation the lowest and highest points
    // need not come from lo and hi. The result is the upright box around the rotated rectangle.
    const eng::Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    eng::Vec2 min(0.0f), max(0.0f);
    for (int i = 0; i < 4; ++i) {
      const glm::vec4 p = m * glm::vec4(corners[i], 0.0f, 1.0f);
      const eng::Vec2 screen(p.x, p.y);
      // The first corner sets both bounds; starting from the zeros above would stretch every box
      // to include the screen's origin.
      min = i == 0 ? screen : glm::min(min, screen);
      max = i == 0 ? screen : glm::max(max, screen);
    }
    // From screen pixels to canvas units around the centre: on a 540 pixel wide screen with scale
    // 0.5, x = 405 becomes (405 - 270) / 0.5 = 270.
    min = (min - centre) / scale;
    max = (max - centre) / scale;
    nlohmann::json entry = {{"active", object.activeInHierarchy()},
                            {"rect", {Num(min.x), Num(min.y), Num(max.x - min.x), Num(max.y - min.y)}}};
    if (const auto* text = object.GetComponent<eng::Text>()) entry["text"] = text->text();
    // Keyed by scene path, so of two objects with the same path only the later one remains.
    out[object.Path()] = std::move(entry);
  }
  return out;
}

}  // namespace

// Sets its own keys in the given object, replacing earlier values under those names and leaving
// other keys alone.
void DumpGameState(eng::Engine& engine, nlohmann::json& out) {
  using game::Globals;
  out["globals"] = {{"gameState", Globals::gameState},         {"scoreLevel", Globals::scoreLevel},
                    {"scoreBest", Globals::scoreBest},         {"scoreTotal", Globals::scoreTotal},
                    {"levelsOpened", Globals::levelsOpened},   {"hash", Globals::hash},
                    {"clickable", Globals::clickable},         {"themeID", Globals::themeID},
                    {"launchCounter", Globals::launchCounter}, {"rateCounter", Globals::rateCounter},
                    {"soundVolume", Globals::soundVolume}};
  out["player"] = DumpPlayer();
  out["camera"] = DumpCamera();
  out["streak"] = {{"sequence", game::Hit::sequence}, {"pitch", Num(game::Hit::pitch)}};
  out["platforms"] = DumpPlatforms();
  out["screens"] = DumpScreens();
  out["services"] = DumpServices(engine);
  // Covers every text component in the scene by path, whether or not a canvas or UI system exists,
  // which DumpUi needs.
  nlohmann::json labels = nlohmann::json::object();
  // Inactive labels too: a hidden score label still holds its text.
  for (const eng::Component* c : engine.scene().LiveComponents())
    if (const auto* text = dynamic_cast<const eng::Text*>(c))
      if (!text->gameObject().hideAndDontSave()) labels[text->gameObject().Path()] = text->text();
  out["labels"] = labels;
  out["ui"] = DumpUi(engine);
  out["world"] = DumpWorld(engine);
}

}  // namespace app
