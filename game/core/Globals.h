#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/Colors.h"

namespace eng {
class Canvas;
class Engine;
class Text;
}  // namespace eng

namespace game {

class CameraController;
class Data;
class GameController;
class GameMenu;
class Leaderboard;
class Level;
class Player;
class ScoreUI;

// The registry of shared state. Its creation step finds the main components by scene-object name
// and publishes them here; every other component reads and writes these statics directly.
// Put it first in the scene so that it wakes before everything else.
class Globals : public eng::Behaviour<Globals> {
 public:
  // Main components (the scene owns them; these read as missing once destroyed).
  static eng::Ref<Player> player;
  static eng::Ref<CameraController> cc;
  static eng::Ref<GameController> gc;
  static eng::Ref<Level> level;
  static eng::Ref<Data> data;
  static eng::Ref<GameMenu> menu;
  static eng::Ref<eng::Canvas> canvas;
  static eng::Ref<eng::Text> scoreLabel;
  static eng::Ref<ScoreUI> scoreUI;
  static eng::Ref<Leaderboard> leaderboard;

  static int gameState;   // one of the State values
  static int scoreLevel;  // points of the current round
  static int scoreBest;
  static int scoreTotal;  // running total; ahead of "ScoreTotal" while a round runs
  static int levelsOpened;
  static std::string hash;  // progress digest as loaded from or written to "Hash"
  static bool clickable;    // extra gate of the jump input; true from the creation step on

  static ColorsPtr firstColors;    // bottom panel and start screen
  static ColorsPtr currentColors;  // copy of the palette below the newest panel
  static ColorsPtr nextColors;     // newest panel; replaced by a fresh set on every new palette

  static int themeID;
  static int launchCounter;
  static int rateCounter;
  static int soundVolume;  // 1 sound on, 0 muted

  // The engine running the scene whose registry woke last; statics that need the clock, the
  // random source or the store go through it. Null before a registry has woken.
  static eng::Engine* sceneEngine;

  // The open-themes text: the value of each "LevelID_" key 0 to 9 in decimal, concatenated.
  static std::string GetOpenedLevels();
  // Whether `hash` equals the digest of the current best score, total and open themes.
  static bool CheckHash();
  // Resets best score, total and open themes, in memory and in the store, with a matching digest.
  static void Crash();

  // Back to the state of a fresh process, for every static of the shell and gameplay classes
  // (registry, platforms' widths, effect streak, settings). Scene builders call it before building.
  static void ResetStatics();

 protected:
  void Awake() override;
};

}  // namespace game
