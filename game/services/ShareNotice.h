#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
}

namespace game {

// A short confirmation after a share landed on the clipboard (desktops have no share sheet):
// shows `label` for `seconds` of game time. Sits on an object that stays active while the label
// may show (the share control); the label goes when that object does.
class ShareNotice : public eng::Behaviour<ShareNotice> {
 public:
  eng::Ref<eng::GameObject> label;
  float seconds = 1.6f;

  // Shows the label (again) for the full time.
  void Show();

 protected:
  void OnDisable() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  eng::Routine HideLater();
};

}  // namespace game
