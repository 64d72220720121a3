#include "game/ui/ThemeButton.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/ui/GameMenu.h"
#include "game/ui/ScoreUI.h"
#include "game/world/Level.h"

namespace game {

namespace {

const eng::Color kRedPrice{0.898f, 0.572f, 0.349f, 1.0f};
const eng::Color kRedIcon{1.0f, 0.847f, 0.741f, 0.55f};
const eng::Color kGreenPrice{0.416f, 0.898f, 0.349f, 1.0f};
const eng::Color kGreenIcon{0.741f, 1.0f, 0.772f, 0.55f};

void Show(const eng::Ref<eng::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void ThemeButton::Awake() {
  if (txtPrice) txtPrice->setText(std::to_string(price));
}

void ThemeButton::SetRed() {
  Show(lockOpened, false);
  Show(lockClosed, true);
  Show(bgImage, false);
  if (txtPrice) {
    txtPrice->gameObject().SetActive(true);
    txtPrice->color = kRedPrice;
  }
  if (priceIcon) priceIcon->color = kRedIcon;
  state = kRed;
}

void ThemeButton::SetGreen() {
  Show(lockOpened, true);
  Show(lockClosed, false);
  Show(bgImage, false);
  if (txtPrice) {
    txtPrice->gameObject().SetActive(true);
    txtPrice->color = kGreenPrice;
  }
  if (priceIcon) priceIcon->color = kGreenIcon;
  state = kGreen;
}

void ThemeButton::SetOpen() {
  Show(lockOpened, false);
  Show(lockClosed, false);
  Show(bgImage, true);
  if (txtPrice) txtPrice->gameObject().SetActive(false);
  state = kOpen;
}

void ThemeButton::SwitchTheme() {
  switch (state) {
    case kGreen: Buy(); break;
    case kOpen: Apply(); break;
    default: PlayShopSound(false); break;
  }
}

void ThemeButton::Buy() {
  // A button still green from the last refresh may no longer be affordable: ignored silently.
  if (Globals::scoreTotal < price) return;
  // The flag, the total and the digest land together or not at all, and only then does the
  // button open and the success sound play.
  const Progress::Purchase result = Progress::SaveThemePurchase(themeID, price);
  if (Globals::scoreUI && Globals::scoreUI->levelsTotal)
    Globals::scoreUI->levelsTotal->setText(std::to_string(Globals::scoreTotal));
  switch (result) {
    case Progress::Purchase::Bought:
      StartRoutine(buyAnimation());
      PlayShopSound(true);
      return;
    case Progress::Purchase::NotSaved:
      // Nothing reached the store: the points are kept, so the player can buy again once it works.
      PlayShopSound(false);
      engine().log().Warning("Shop: theme " + std::to_string(themeID) + " could not be saved; the points are kept");
      break;
    case Progress::Purchase::AlreadyOpen:
    case Progress::Purchase::TooExpensive:
      // Another copy of the game bought it or spent the points meanwhile: show the stored state.
      break;
  }
  if (Globals::menu) Globals::menu->CheckLevelButtonsState();
}

void ThemeButton::Apply() {
  // An unlock animation still running stops where it is, without its closing refresh.
  StopAllRoutines();
  if (Globals::level) Globals::level->ChangeTheme(themeID);
  if (Globals::menu) Globals::menu->CloseThemeScreen();
}

void ThemeButton::PlayShopSound(bool success) {
  if (!asrc_btnSound || !Globals::data) return;
  asrc_btnSound->clip = success ? Globals::data->snd_buySuccess : Globals::data->snd_buyError;
  asrc_btnSound->Play();
}

eng::Routine ThemeButton::buyAnimation() {
  return [](ThemeButton& button) -> eng::Routine {
    const eng::Time& time = button.engine().time();
    bool done = false;
    const float start = time.time();
    const eng::Ref<eng::GameObject> lock = button.lockOpened;
    const float s0 = lock ? lock->transform().localScale().x : 1.0f;
    eng::Ref<eng::Image> first = lock ? lock->GetComponent<eng::Image>() : nullptr;
    eng::Ref<eng::Image> second;
    if (lock && lock->transform().childCount() > 0)
      second = lock->transform().GetChild(0)->gameObject().GetComponent<eng::Image>();
    eng::Color c1 = first ? first->color : eng::Color(1.0f);
    eng::Color c2 = second ? second->color : eng::Color(1.0f);
    Show(button.lockClosed, false);
    Show(button.bgImage, true);
    if (button.txtPrice) button.txtPrice->gameObject().SetActive(false);
    button.state = kOpen;
    for (;;) {
      if (done) {
        if (Globals::menu) Globals::menu->CheckLevelButtonsState();
        Show(lock, false);
        co_return;
      }
      const float t = (time.time() - start) * (1.0f / kBuyAnimationLength);
      if (t > 1.0f) done = true;
      c1.a = eng::Lerp(1.0f, 0.0f, t);
      if (first) first->color = c1;
      // From the alpha of the step before: the glow fades faster than the lock.
      c2.a = eng::Lerp(c2.a, 0.0f, t);
      if (second) second->color = c2;
      const float k = eng::Lerp(s0, 4.0f * s0, t);
      if (lock) lock->transform().setLocalScale(eng::Vec3(k));
      co_await eng::NextFrame{};
    }
  }(*this)
                                        .Named("ThemeButton.buyAnimation");
}

void ThemeButton::Remap(const eng::CloneMap& map) {
  map(lockOpened);
  map(lockClosed);
  map(bgImage);
  map(txtPrice);
  map(priceIcon);
  map(asrc_btnSound);
}

}  // namespace game
