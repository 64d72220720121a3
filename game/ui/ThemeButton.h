#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace eng {
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace game {

// One button of the theme screen, in one of three looks: too expensive, affordable or open.
class ThemeButton : public eng::Behaviour<ThemeButton> {
 public:
  enum Look { kRed = 0, kGreen = 1, kOpen = 2 };

  // Index of the theme (0 to 9); names its saved flag "LevelID_<themeID>".
  int themeID = 0;
  // Open lock, shown while affordable; carries an image, and its first child a second one.
  eng::Ref<eng::GameObject> lockOpened;
  // Closed lock, shown while too expensive.
  eng::Ref<eng::GameObject> lockClosed;
  // Shown once the theme is open.
  eng::Ref<eng::GameObject> bgImage;
  eng::Ref<eng::Text> txtPrice;
  eng::Ref<eng::Image> priceIcon;
  // Price in points.
  int price = 0;
  // 0 too expensive, 1 affordable, 2 open.
  int state = kRed;
  eng::Ref<eng::AudioSource> asrc_btnSound;

  void SetRed();
  void SetGreen();
  void SetOpen();

  // The tap action. Affordable: buys the theme (unlock animation, success sound, one save point).
  // Open: applies the theme and goes back to the main menu. Otherwise: the error sound.
  void SwitchTheme();
  // The 0.4 s unlock animation: the open lock grows fourfold while it fades out; ends with a
  // refresh of every button. Does nothing until started (SwitchTheme starts it on this button).
  eng::Routine buyAnimation();

  // Length of the unlock animation in seconds.
  static constexpr float kBuyAnimationLength = 0.4f;

 protected:
  void Awake() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  void Buy();
  void Apply();
  void PlayShopSound(bool success);
};

}  // namespace game
