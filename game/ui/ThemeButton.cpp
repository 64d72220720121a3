#include "game/ui/ThemeButton.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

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

void ThemeButton::Remap(const eng::CloneMap& map) {
  map(lockOpened);
  map(lockClosed);
  map(bgImage);
  map(txtPrice);
  map(priceIcon);
  map(asrc_btnSound);
}

}  // namespace game
