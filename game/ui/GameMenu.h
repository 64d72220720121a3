#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace game {

class ThemeButton;

// The menu screens and the small actions behind them: Escape (the phone's back button), the exit
// screen that freezes game time, the sound switch, quitting and the rate prompt.
class GameMenu : public eng::Behaviour<GameMenu> {
 public:
  eng::Ref<eng::GameObject> scr_main;
  eng::Ref<eng::GameObject> scr_levels;
  eng::Ref<eng::GameObject> scr_exit;
  eng::Ref<eng::GameObject> scr_rateThisLabel;
  // The leaderboard screen where the platform's games service has none of its own; may be unset.
  eng::Ref<eng::GameObject> scr_leaderboard;
  // Nothing in the game shows or hides it.
  eng::Ref<eng::GameObject> lab_newRecord;
  // Best score of the new-record label, written when a round sets a new best.
  eng::Ref<eng::Text> txt_newRecordValue;
  // Carries ButtonPlay.
  eng::Ref<eng::GameObject> btn_play;
  eng::Ref<eng::GameObject> btn_soundOn;
  eng::Ref<eng::GameObject> btn_soundOff;
  // Marker on the theme-screen button: something can be bought.
  eng::Ref<eng::GameObject> indicator_btnLevels;
  // The ten theme buttons, index = theme id.
  std::vector<eng::Ref<ThemeButton>> themeButton;

  // Opens (true) or closes (false) the exit screen; open freezes game time.
  void ShowExit(bool state);
  // true mutes all sound, false turns it on; remembered as "SoundVolume".
  void MuteSound(bool val);
  // Asks the platform to end the application.
  void Quit();
  // Has no effect.
  void Share() {}
  // Rate prompt answers.
  void RateThis_Rate();
  void RateThis_Later();
  void RateThis_Never();
  // Hides the rate prompt and gives the play button its pressed look back (every answer does).
  void CloseRatePrompt();
  // Back from the theme screen to the main menu (Escape and the back button).
  void CloseThemeScreen();
  // Refreshes the theme buttons, the open count ("N/10") and the marker from the store and total.
  void CheckLevelButtonsState();

  // Number of themes the shop offers.
  static constexpr int kThemeCount = 10;

 protected:
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  bool mainOldState_ = false;
  int oldGameState_ = 0;
};

}  // namespace game
