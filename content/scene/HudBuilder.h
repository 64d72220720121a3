#pragma once
#include "content/scene/SceneContext.h"

namespace eng {
class GameObject;
}

namespace game {
class Data;
}

namespace content {

// The score labels of the game screen ("Canvas/Score" carries ScoreUI) and the two floating "+N"
// label templates, which go into `data`. Returns the score label's object.
eng::GameObject* BuildHud(SceneContext& context, eng::GameObject& canvas, game::Data& data);

}  // namespace content
