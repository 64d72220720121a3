/*
 * Works out how many screen pixels one canvas unit covers and, from that, the canvas size in its
 * own units. scaleFactor keeps ScaleFor's last result with the inputs it came from, so a resized
 * screen or an edited setting takes effect at the next call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/PortableMath.h"
#include "engine/ui/UiSystem.h"

namespace eng {

float Canvas::ScaleFor(const Vec2& screen, const Vec2& reference, float matchWidthOrHeight, bool keepReferenceHeight) {
  if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // Blending logarithms keeps the scale between the two ratios fair: a screen twice as wide and half
  // as tall as the reference gets 1 at the halfway point.
  const float logWidth = PortableLog2(screen.x / reference.x);
  const float logHeight = PortableLog2(screen.y / reference.y);
  const float blended = PortableExp2(logWidth + (logHeight - logWidth) * Clamp01(matchWidthOrHeight));
  // A 2160 x 1920 screen against 1080 x 1920 has logarithms 1 and 0, so a match of 0.5 blends to
  // about 1.41; the height ratio caps that at 1, which keeps the canvas 1920 units tall.
  return keepReferenceHeight ? std::min(blended, screen.y / reference.y) : blended;
}

float Canvas::scaleFactor() const {
  const Device& device = engine().device();
  const ScaleKey key{Vec2(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)),
                     referenceResolution, matchWidthOrHeight, keepReferenceHeight};
  if (!scaleKnown_ || !(key == scaleKey_)) {
    scale_ = ScaleFor(key.screen, key.reference, key.match, key.keepHeight);
    scaleKey_ = key;
    scaleKnown_ = true;
  }
  return scale_;
}

Vec2 Canvas::size() const {
  const Device& device = engine().device();
  const Vec2 screen(static_cast<float>(device.screenWidth > 0 ? device.screenWidth : 0),
                    static_cast<float>(device.screenHeight > 0 ? device.screenHeight : 0));
  // An empty screen has scale 1, so this never divides by zero there.
  return screen / scaleFactor();
}

void Canvas::OnEnable() {
  if (auto* ui = engine().system<UiSystem>()) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (auto* ui = engine().system<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace eng
