#pragma once
#include "content/scene/SceneContext.h"

namespace eng {
class GameObject;
}

namespace game {
class GameController;
class GameMenu;
class Leaderboard;
class ScoreUI;
}  // namespace game

namespace content {

// The menu screens under the canvas, bound to the menu, round control, the score display (the theme
// screen's two labels) and the leaderboard (its diagnostic label).
void BuildMenus(SceneContext& context, eng::GameObject& canvas, game::GameMenu& menu, game::GameController& rounds,
                game::ScoreUI& score, game::Leaderboard& leaderboard);

}  // namespace content
