#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/scene/EngineMath.h"
#include "engine/scene/EngineSystem.h"

namespace eng {

class Button;
class Canvas;
class Engine;
class GameObject;
class RectTransform;

// Lays out canvases, measures text, dispatches pointer presses to buttons and hands the drawing
// backend its quads. Layout works the same headless, so clicks by path and text sizes need no GPU.
// It never calls the GPU itself: glyph atlases are CPU textures the backend uploads.
class UiSystem : public EngineSystem, public OverlaySource {
 public:
  // fontPath: a TrueType font (DejaVu Sans); a missing font logs one warning and text measures 0.
  UiSystem(Engine& engine, const std::string& fontPath);
  ~UiSystem() override;

  // Recomputes the rectangle (and fitted text size) of one object now, and of its active children.
  void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Lays out every live canvas now (each BeforeUpdate and CollectOverlay does it too).
  void RebuildLayout();
  // Centre of an object's rectangle in screen pixels (origin bottom-left).
  Vec2 ScreenCenterOf(const GameObject& object);
  // Corners of an object's rectangle in screen pixels: min (bottom-left) and max (top-right).
  // With rotation this is the box around the turned rectangle. Without a RectTransform: a point.
  void ScreenRectOf(const GameObject& object, Vec2& min, Vec2& max);

  // The button a press at this screen point would go to: the topmost (drawn last) active, enabled,
  // interactable button whose rectangle, or an active raycast-target Image beneath it in the
  // hierarchy, contains the point. Null when none. Uses the last layout.
  Button* ButtonAt(const Vec2& screenPoint) const;
  // True while a press that began on a button is held (from the frame it went down).
  bool IsPressingButton() const;
  // Game controllers and keys: the direction pad moves the focus to the nearest reachable button
  // that way; a face button, Space or Enter pressed and released on the focused button clicks it.
  // The focus starts at the event system's firstSelected (or its fallbacks). Null until a
  // controller or one of those keys has been used, and while none can be had. A press that goes
  // down and clicks within one frame (pointer or key) reads as not gone down for the rest of it.
  Button* focusedButton() const;
  // While a controller or the keys are in use (until the pointer next moves or presses), the focused button
  // gets a thin frame so the player sees what a press will do.
  bool showsFocus() const;
  // Whether an active raycast-target Image that belongs to no button swallows presses beneath it,
  // like a modal panel. Off: only buttons take part in hit tests.
  bool imagesBlockPresses = false;

  // Size of text in canvas units, as Text::PreferredSize measures it.
  Vec2 MeasureText(std::string_view text, float fontSize, float lineSpacing = 1.0f) const;
  bool hasFont() const;

  // Canvas only: live canvases register themselves, in the order they go live (their draw order).
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  void BeforeUpdate() override;
  void CollectOverlay(std::vector<OverlayQuad>& out) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
