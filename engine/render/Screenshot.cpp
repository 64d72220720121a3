#include "engine/render/Screenshot.h"

#include "engine/platform/ScreenFit.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TexturePng.h"
#include "engine/scene/Engine.h"

namespace eng {

bool SaveScreenshot(RenderSystem& renderSystem, const std::string& pngPath) {
  Engine& engine = renderSystem.engine();
  // The whole surface, bars included: what a window of that shape shows.
  const int w = SurfaceWidth(engine.device()), h = SurfaceHeight(engine.device());
  if (!renderSystem.hasGpu() && !renderSystem.EnableOffscreen(w, h)) {
    engine.log().Warning("Screenshot: not saved to " + pngPath + " (no GL context)");
    return false;
  }
  RenderTexture frame(w, h, 0, "Screenshot");
  std::shared_ptr<Texture> pixels = renderSystem.RenderInto(frame) ? frame.ReadBack() : nullptr;
  if (!pixels) {
    engine.log().Warning("Screenshot: not saved to " + pngPath + " (drawing failed)");
    return false;
  }
  // A screen has no transparency; the blend leaves alpha below one where quads were translucent.
  std::vector<uint8_t> opaque = pixels->pixels();
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  pixels->SetPixels(std::move(opaque));
  if (!SavePng(*pixels, pngPath, engine.log())) return false;
  engine.log().Info("Screenshot: saved " + pngPath);
  return true;
}

}  // namespace eng
