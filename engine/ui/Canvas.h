#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// Root of a user-interface tree, drawn above the world. Canvas units scale to the screen so that
// the reference resolution fits: 0 matches the width, 1 the height, in between blends (log scale).
// The UI system places the canvas object at the screen centre, scaled by scaleFactor(), so its
// world space is screen pixels. Canvases inside canvases are not supported.
class Canvas : public Behaviour<Canvas> {
 public:
  using NoSubclasses = Canvas;

  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  // When set, a screen wider than the reference's shape still shows the reference height in full
  // (the layout keeps its height and gains width) instead of the blended scale shrinking it.
  bool keepReferenceHeight = false;
  // Screen pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // The canvas rectangle's size in canvas units for the current screen.
  Vec2 size() const;

  // Scale factor for a screen and reference resolution (1 when either is empty).
  static float ScaleFor(const Vec2& screen, const Vec2& reference, float matchWidthOrHeight,
                        bool keepReferenceHeight = false);

 protected:
  // A live canvas is known to the UI system, which lays it out and draws it.
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The last scale worked out and what it was worked out from: the layout asks for it many times
  // a frame, and its logarithms are not cheap.
  struct ScaleKey {
    Vec2 screen{0.0f}, reference{0.0f};
    float match = 0.0f;
    bool keepHeight = false;
    bool operator==(const ScaleKey&) const = default;
  };
  mutable ScaleKey scaleKey_;
  mutable float scale_ = 0.0f;
  mutable bool scaleKnown_ = false;
};

}  // namespace eng
