// Cost of drawing a game-like frame offscreen: 40 world quads (background panels, platforms,
// floor and block, each with texture and mask), 20 sprites (dust and a shadow frame) and 10
// labels of glyph quads, at the two portrait sizes. Reports frames per second, draw calls and
// quads per frame; the Null variant shows what a headless frame pays for counting, and the blur
// variant what the background blur costs per frame.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Engine.h"

namespace {

using eng::Color;

std::shared_ptr<eng::Texture> Pattern(int size, int seed) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const auto v = static_cast<uint8_t>(160 + ((x * (seed + 3) + y * (seed + 5)) / 7 % 2) * 95);
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4u;
      rgba[i] = rgba[i + 1] = rgba[i + 2] = v;
      rgba[i + 3] = 255;
    }
  return eng::Texture::FromPixels(size, size, std::move(rgba), "pattern" + std::to_string(seed));
}

// Ten labels of six glyphs each from one coverage atlas.
struct LabelOverlay : eng::EngineSystem, eng::OverlaySource {
  explicit LabelOverlay(eng::Engine& e) : engine(e) {}
  void CollectOverlay(std::vector<eng::OverlayQuad>& out) override {
    const float w = static_cast<float>(engine.device().screenWidth);
    const float h = static_cast<float>(engine.device().screenHeight);
    const float glyph = w / 20.0f;
    for (int label = 0; label < 10; ++label)
      for (int g = 0; g < 6; ++g) {
        eng::OverlayQuad q;
        q.texture = atlas.get();
        const float x = w * 0.2f + static_cast<float>(g) * glyph, y = h * (0.1f + 0.08f * static_cast<float>(label));
        q.corners[0] = {x, y};
        q.corners[1] = {x + glyph, y};
        q.corners[2] = {x + glyph, y + glyph * 1.4f};
        q.corners[3] = {x, y + glyph * 1.4f};
        const float u = static_cast<float>(g % 8) / 8.0f;
        q.uv[0] = {u, 0.0f};
        q.uv[1] = {u + 0.125f, 0.0f};
        q.uv[2] = {u + 0.125f, 1.0f};
        q.uv[3] = {u, 1.0f};
        q.color = {1, 1, 1, 1};
        q.alphaOnly = true;
        out.push_back(q);
      }
  }
  eng::Engine& engine;
  std::shared_ptr<eng::Texture> atlas = Pattern(256, 9);
};

struct GameLikeScene {
  GameLikeScene(int width, int height, eng::RenderTarget target) {
    engine.log().SetEcho(false);
    engine.device().screenWidth = width;
    engine.device().screenHeight = height;
    render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, target));
    engine.AddSystem(std::make_unique<LabelOverlay>(engine));
    eng::GameObject* cam = engine.scene().CreateObject("Main Camera");
    cam->transform().setPosition({0, 1.5f, -10});
    camera = cam->AddComponent<eng::Camera>();
    camera->orthographicSize = 1.5f;
    for (int i = 0; i < 8; ++i) textures.push_back(Pattern(i < 2 ? 256 : 128, i));
    dust = Pattern(32, 20);

    // 4 background panels, 2 x 2 units, behind everything.
    for (int i = 0; i < 4; ++i) AddQuad({0, static_cast<float>(i) * 2.0f - 1.0f, 5.0f}, {2.0f, 2.0f}, 0);
    // Floor, block and 34 stacked platforms.
    AddQuad({0, -0.2f, 1.0f}, {1.6875f, 0.5f}, 6);
    AddQuad({0.1f, 2.7f, 0.0f}, {0.7f, 0.3f}, 2);
    for (int i = 0; i < 34; ++i)
      AddQuad({0.05f * static_cast<float>(i % 5), 0.1f * static_cast<float>(i), 0.25f}, {0.8f, 0.1f}, 4);
    // 11 dust specks and a 9-tile shadow frame.
    for (int i = 0; i < 20; ++i) {
      eng::GameObject* o = engine.scene().CreateObject("sprite");
      o->transform().setPosition({-0.7f + 0.07f * static_cast<float>(i), 0.5f + 0.1f * static_cast<float>(i), 0.5f});
      o->transform().setLocalScale(i < 11 ? eng::Vec3(0.03f, 0.03f, 1) : eng::Vec3(0.3f, 0.3f, 1));
      auto* s = o->AddComponent<eng::SpriteRenderer>();
      s->setSprite(dust);
      s->setColor({1, 1, 1, 0.4f});
    }
  }
  void AddQuad(const eng::Vec3& p, const eng::Vec2& size, int textureIndex) {
    eng::GameObject* o = engine.scene().CreateObject("quad");
    o->transform().setPosition(p);
    o->transform().setLocalScale({size.x, size.y, 1});
    auto* q = o->AddComponent<eng::QuadRenderer>();
    q->material().color = {0.9f, 0.5f, 0.3f, 1};
    q->material().SetColor("_Color2", {0.3f, 0.5f, 0.9f, 1});
    q->material().mainTexture = textures[static_cast<size_t>(textureIndex)];
    q->material().SetTexture("_MaskTex", textures[static_cast<size_t>(textureIndex + 1)]);
  }

  eng::Engine engine;
  eng::RenderSystem* render = nullptr;
  eng::Camera* camera = nullptr;
  std::vector<std::shared_ptr<eng::Texture>> textures;
  std::shared_ptr<eng::Texture> dust;
};

void Report(benchmark::State& state, const eng::RenderSystem& render) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = render.lastFrameStats().drawCalls;
  state.counters["quads"] = render.lastFrameStats().quads;
}

void BM_OffscreenGameFrame(benchmark::State& state) {
  GameLikeScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), eng::RenderTarget::Offscreen);
  if (!scene.render->hasGpu()) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  scene.render->Render();  // uploads textures once
  glFinish();
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.01f;
    scene.camera->transform().setPosition({0.02f * std::sin(t), 1.5f + 0.01f * t, -10.0f});
    scene.render->Render();
    glFinish();  // count the rasterising, as presenting a frame would
  }
  Report(state, *scene.render);
}
BENCHMARK(BM_OffscreenGameFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->UseRealTime();

// One blur as the background blur component makes it each frame: the source copied into a
// 256 x 256 target, then `iterations` round trips through a 512 x 512 temporary, two passes each.
void BM_BlurEffectFrame(benchmark::State& state) {
  GameLikeScene scene(540, 960, eng::RenderTarget::Offscreen);
  if (!scene.render->hasGpu()) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  const int iterations = static_cast<int>(state.range(0));
  auto source = Pattern(256, 4);
  auto dest = std::make_shared<eng::RenderTexture>(256, 256, 32);
  eng::Material blur("Custom/BlurEffect");
  for (auto _ : state) {
    eng::Graphics::Blit(*source, *dest);
    auto tmp = eng::RenderTexture::GetTemporary(512, 512);
    for (int i = 0; i < iterations; ++i) {
      eng::Graphics::Blit(*dest, *tmp, blur);
      eng::Graphics::Blit(*tmp, *dest, blur);
    }
    eng::RenderTexture::ReleaseTemporary(tmp);
    glFinish();
  }
  state.counters["blursPerSecond"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlurEffectFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NullGameFrame(benchmark::State& state) {
  GameLikeScene scene(540, 960, eng::RenderTarget::Null);
  for (auto _ : state) scene.render->Render();
  Report(state, *scene.render);
}
BENCHMARK(BM_NullGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
