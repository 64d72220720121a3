#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/EngineSystem.h"

namespace eng {

class Engine;
class GameObject;
class RectTransform;

// Lays out canvases, measures text, dispatches pointer presses to buttons and hands the drawing
// backend its quads. Layout works the same headless, so clicks by path and text sizes need no GPU.
class UiSystem : public EngineSystem, public OverlaySource {
 public:
  // fontPath: a TrueType font (DejaVu Sans); a missing font logs one warning and text measures 0.
  UiSystem(Engine& engine, const std::string& fontPath);
  ~UiSystem() override;

  // Recomputes the rectangle (and fitted text size) of one object now.
  void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Centre of an object's rectangle in screen pixels (origin bottom-left).
  Vec2 ScreenCenterOf(const GameObject& object);
  // Corners of an object's rectangle in screen pixels: min (bottom-left) and max (top-right).
  void ScreenRectOf(const GameObject& object, Vec2& min, Vec2& max);

  void BeforeUpdate() override;
  void CollectOverlay(std::vector<OverlayQuad>& out) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
