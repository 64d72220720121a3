#pragma once
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// A coloured, optionally textured rectangle filling its RectTransform.
class Image : public Behaviour<Image> {
 public:
  using NoSubclasses = Image;

  Color color{1.0f};
  TexturePtr sprite;  // null: plain colour
  TexturePtr mask;    // null: the whole rectangle; else cut to this texture's alpha (e.g. rounded)
  // Above 0: drawn as nine slices, so that rounded corners keep their shape on a stretched
  // rectangle. The sprite's outer `sliceUv` on each side shows `sliceBorder` canvas units wide
  // (at most half the rectangle), unstretched at the corners; the rest stretches between.
  float sliceBorder = 0.0f;
  float sliceUv = 0.25f;
  // Whether pointer presses on it count for buttons beneath the same object.
  bool raycastTarget = true;
};

}  // namespace eng
