#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
}

namespace game {

class BgElement;
struct Colors;

// The background column of panels behind the stack, the palettes shown on panels, block and floor,
// and the theme switch. Its own scene object is the parent of every platform.
class Level : public eng::Behaviour<Level> {
 public:
  // The floor; takes the second gradient colour and the theme's floor textures.
  eng::Ref<eng::GameObject> floor;
  // Parent of every panel and of nothing else; moves +2 along z with each new panel.
  eng::Ref<eng::GameObject> bgContainer;
  // The platform template, cloned by round control and by the platforms.
  eng::Ref<eng::GameObject> platform_pfb;
  // The newest (top) panel; the scene sets it to the one panel present at load.
  eng::Ref<BgElement> lastBgElem;
  // The bottom panel.
  eng::Ref<BgElement> firstBgElem;

  // Stacks one new panel on lastBgElem, with a random height (10..19), tilt and palette.
  void CreateBgElement();
  // Cuts the column back to the bottom panel plus one new panel; container back to z 10.
  void Reset();
  // firstBgElem := lastBgElem.
  void InitLevel();

  // Growth factor of the column for a block at height blockY against the newest panel:
  // (newest.y - newest.height / 2 + 3 - blockY) / 6. At or below 0 a panel is due; clamped it
  // blends the next platform's colour from the panel below to the newest panel.
  static float ClimbFactor(const BgElement& newest, float blockY);

  // Colour schemes.
  // Opens the game with palette `id`: block, bottom panel, floor and the three colour sets.
  void RandomColorScheme(int id);
  // nextColors := a fresh set from palette `schemeID` (the previous set stays with its holders).
  void RandomNextColors(int schemeID);
  // currentColors := copy of nextColors.
  void SetCurrentColors();
  // firstColors and the bottom panel's set := copies of nextColors.
  void SetFirstColors();
  // Fills firstColors from palette `schemeID`; changes no material and logs nothing.
  void RandomFirstColors(int schemeID);
  // Shows the start screen blended from src to dest (t clamped to [0, 1]); the floor shows dest.
  void ColorsLerp(const Colors& src, const Colors& dest, float t);

  // Applies theme `id` to block, bottom and newest panel, floor, jump and hit sounds; saves it as
  // "LastTheme" and makes it current. `id` outside the theme list falls back to theme 0.
  void ChangeTheme(int id);

 protected:
  void Awake() override;
  void Start() override;
  void Remap(const eng::CloneMap& map) override;
};

}  // namespace game
