#pragma once
// Small helpers shared by the drawing tests: tiny scenes drawn offscreen and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Engine.h"

namespace rendertest {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// An engine with an offscreen RenderSystem on a small square screen and a camera at z = -10
// whose view is exactly 2 x 2 world units, so a quad of scale 2 at the origin fills the screen.
class OffscreenScene : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    engine.log().SetEcho(false);
    engine.device().screenWidth = kSize;
    engine.device().screenHeight = kSize;
    render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Offscreen));
    if (!render->hasGpu()) GTEST_SKIP() << "no GL context could be created (SDL_VIDEODRIVER=offscreen needs EGL)";
    eng::GameObject* camObject = engine.scene().CreateObject("Main Camera");
    camObject->transform().setPosition({0.0f, 0.0f, -10.0f});
    camera = camObject->AddComponent<eng::Camera>();
    camera->orthographicSize = 1.0f;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  }

  eng::QuadRenderer* AddQuad(const char* name, const Vec3& position, const Vec3& scale) {
    eng::GameObject* o = engine.scene().CreateObject(name);
    o->transform().setPosition(position);
    o->transform().setLocalScale(scale);
    return o->AddComponent<eng::QuadRenderer>();
  }

  eng::SpriteRenderer* AddSprite(const char* name, const Vec3& position, const Color& color) {
    eng::GameObject* o = engine.scene().CreateObject(name);
    o->transform().setPosition(position);
    auto* s = o->AddComponent<eng::SpriteRenderer>();
    s->setColor(color);
    return s;
  }

  // Draws one frame and returns it read back (bottom row first).
  std::shared_ptr<eng::Texture> DrawFrame() {
    render->Render();
    return render->offscreenTarget() ? render->offscreenTarget()->ReadBack() : nullptr;
  }

  eng::Engine engine;
  eng::RenderSystem* render = nullptr;
  eng::Camera* camera = nullptr;
};

// Colour of pixel (x, y) of a read-back texture, origin bottom-left.
inline Color PixelAt(const eng::Texture& t, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4u;
  const auto& p = t.pixels();
  return {p[i] / 255.0f, p[i + 1] / 255.0f, p[i + 2] / 255.0f, p[i + 3] / 255.0f};
}

inline float MaxChannelDifference(const Color& a, const Color& b, bool withAlpha = false) {
  float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
  return withAlpha ? std::max(d, std::fabs(a.a - b.a)) : d;
}

// A w x h texture filled by f(x, y) -> colour, bottom row first.
template <class F>
std::shared_ptr<eng::Texture> MakeTexture(int w, int h, F f, const char* name = "test") {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = f(x, y);
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u;
      rgba[i] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
      rgba[i + 1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
      rgba[i + 2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
      rgba[i + 3] = static_cast<uint8_t>(std::lround(c.a * 255.0f));
    }
  return eng::Texture::FromPixels(w, h, std::move(rgba), name);
}

}  // namespace rendertest
