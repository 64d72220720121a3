/*
 * Removes a cut-off piece once its centre falls far enough below the main camera's view.
 */
#include "game/gameplay/Split.h"

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"

namespace game {

void Split::Start() {
  if (eng::Camera* main = eng::Camera::Main(scene())) cam = &main->gameObject();
}

void Split::Update() {
  if (!cam) return;
  const eng::Camera* camera = cam->GetComponent<eng::Camera>();
  const float size = camera ? camera->orthographicSize : 0.0f;
  // Camera y 3 and size 5 give a limit of 3 - 5 - 0.5 = -2.5.
  if (transform().position().y < cam->transform().position().y - size - kBelowViewMargin)
    scene().Destroy(&gameObject());
}

}  // namespace game
