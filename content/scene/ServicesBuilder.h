#pragma once
#include "content/scene/SceneContext.h"

namespace eng {
class GameObject;
}

namespace game {
class GameMenu;
}

namespace content {

// The online services' part of the scene: the leaderboard and share controls on the main menu,
// the leaderboard screen (shown by the desktop games service), the share confirmation, and the
// Sharing component on the main controller. Call after the menus are built.
void BuildServices(SceneContext& context, eng::GameObject& canvas, eng::GameObject& controller, game::GameMenu& menu);

}  // namespace content
