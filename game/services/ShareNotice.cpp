/*
 * Shows the label and hides it from a timed routine, or at once on disable.
 */
#include "game/services/ShareNotice.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"

namespace game {

void ShareNotice::Show() {
  if (!label) return;
  // A hide still pending from an earlier call would cut the new showing short.
  StopAllRoutines();
  label->SetActive(true);
  StartRoutine(HideLater());
}

eng::Routine ShareNotice::HideLater() {
  co_await eng::WaitSeconds{seconds};
  if (label) label->SetActive(false);
}

void ShareNotice::OnDisable() {
  StopAllRoutines();
  if (label) label->SetActive(false);
}

void ShareNotice::Remap(const eng::CloneMap& map) { map(label); }

}  // namespace game
