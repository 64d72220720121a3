#pragma once
#include <string>
#include <vector>

#include "engine/platform/GamesServiceClient.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace game {

// The desktop's own leaderboard screen: the top entries with their dates, the player's own best
// marked. It sits on the screen object; opening it hides the main menu and loads the scores,
// which fill the rows when they arrive.
class LeaderboardScreen : public eng::Behaviour<LeaderboardScreen> {
 public:
  // One line of the table.
  struct Row {
    eng::Ref<eng::GameObject> root;
    eng::Ref<eng::Text> name;  // "1. name"
    eng::Ref<eng::Text> score;
    eng::Ref<eng::Text> date;
    eng::Ref<eng::GameObject> mark;   // shown on the player's own entry
    eng::Ref<eng::GameObject> watch;  // shown on an entry whose run can be watched; pressing the row watches it
    // Type sizes the row is laid out for; a text too wide for its box is set smaller.
    float nameFontSize = 50.0f;
    float scoreFontSize = 60.0f;
  };
  std::vector<Row> rows;
  // The main menu screen, hidden while this one shows.
  eng::Ref<eng::GameObject> scr_main;
  // "Loading...", "No scores yet" or empty once rows show.
  eng::Ref<eng::Text> status;
  std::string loadingText = "Loading...";
  std::string emptyText = "No scores yet";
  // Under the rows when the shared board could not be reached and this machine's board shows.
  std::string offlineText = "Offline: the scores of this machine";
  // In place of the date of a run the service is still verifying.
  std::string pendingText = "being verified";
  eng::Color rowColor{1.0f};
  eng::Color ownColor{1.0f, 0.85f, 0.3f, 1.0f};

  // Characters of a player's name shown; longer names end in an ellipsis. A name still too wide
  // for its box (wide letters) is set in smaller type, down to kNameMinScale of its size, and
  // loses further letters only below that. A score too wide is set smaller, never cut.
  static constexpr size_t kNameChars = 18;
  static constexpr float kNameMinScale = 0.7f;

  // Shows the screen over the hidden main menu and asks for the scores.
  void Open();
  // Back to the main menu (the back control; Escape goes through the menu).
  void Close();
  // Fills the rows from loaded scores, best first.
  void Fill(const std::vector<eng::LeaderboardScore>& scores);
  // Watches the run shown in row `index`: downloads its replay and hands it to the device's
  // replay viewer. False (and nothing happens) when the row has no run or there is no viewer.
  bool Watch(size_t index);

 protected:
  void Remap(const eng::CloneMap& map) override;

 private:
  int request_ = 0;                // answers of an earlier opening are stale
  std::vector<std::string> runs_;  // the run shown in each row; empty for none
};

}  // namespace game
