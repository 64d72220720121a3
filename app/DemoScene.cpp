/*
 * Builds a fixed showcase scene and runs it in a window or headless. BuildDemoScene places a
 * camera, quads, sprites and a text canvas in the engine's scene; DemoBlur, a component on one of
 * the quads, swaps that quad's texture for a blurred copy when it starts. RunDemo sets the device
 * facts and adds the systems before it builds the scene, then steps frames until the count runs
 * out or the engine asks to quit. The screenshot comes last, so it shows the state after the final
 * frame.
 */
#include "app/DemoScene.h"

#include <iostream>

#include "app/WindowHost.h"
#include "content/ContentPaths.h"
#include "content/scene/AssetCache.h"
#include "content/scene/UiKit.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace app {
namespace {

// Blurs its quad's texture once drawing is available, through the "Custom/BlurEffect" shader.
class DemoBlur : public eng::Behaviour<DemoBlur> {
 protected:
  // Draws the quad's texture once into a target of the same size and then puts that target in the
  // material. Without a quad renderer or a texture it does nothing.
  void Start() override {
    auto* quad = GetComponent<eng::QuadRenderer>();
    if (!quad || !quad->material().mainTexture) return;
    const eng::TexturePtr source = quad->material().mainTexture;
    auto target = std::make_shared<eng::RenderTexture>(source->width(), source->height(), 0, "DemoBlurred");
    eng::Material blur("Custom/BlurEffect");
    blur.SetFloat("_BlurSize", 3.0f);
    // Without a GPU the target stands in for its source, so the quad still shows something.
    target->setStandIn(source);
    // The blit comes before the material is repointed: the source has to be the sharp texture, and
    // from the next line on the quad shows the target.
    eng::Graphics::Blit(*source, *target, blur);
    quad->material().mainTexture = target;
    blurred_ = target;
  }

 private:
  std::shared_ptr<eng::RenderTexture> blurred_;
};

// The size goes into the object's x and y scale. The caller gets the renderer back and only has to
// fill in its material.
eng::QuadRenderer* Quad(eng::Scene& scene, const char* name, eng::Vec3 position, eng::Vec2 size) {
  eng::GameObject* o = scene.CreateObject(name);
  o->transform().setPosition(position);
  o->transform().setLocalScale({size.x, size.y, 1.0f});
  return o->AddComponent<eng::QuadRenderer>();
}

}  // namespace

void BuildDemoScene(eng::Engine& engine) {
  eng::Scene& scene = engine.scene();
  const content::ContentPaths paths = content::ContentPaths::Default();
  content::AssetCache assets(paths, engine.log());
  // Everything the demo creates sits between this call and EndLoad, so new objects belong inside
  // the pair too.
  scene.BeginLoad();

  eng::GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->transform().setPosition({0.0f, 0.0f, -10.0f});
  auto* camera = cameraObject->AddComponent<eng::Camera>();
  // Half the height of the view: 6 units tall, and 6 * 540 / 960 = 3.375 wide at the default size,
  // which the 3.4 by 6 panel just covers.
  camera->orthographicSize = 3.0f;
  camera->backgroundColor = {0.08f, 0.09f, 0.12f, 1.0f};

  // A gradient panel behind everything: main colour and "_Color2".
  auto* panel = Quad(scene, "GradientPanel", {0.0f, 0.0f, 5.0f}, {3.4f, 6.0f});
  panel->material().color = {0.95f, 0.55f, 0.35f, 1.0f};
  panel->material().SetColor("_Color2", {0.25f, 0.30f, 0.75f, 1.0f});
  panel->material().mainTexture = assets.Texture("theme0_bg.png");
  panel->material().mainTextureScale = {2.0f, 3.0f};

  // Textured quads with and without their masks, in two themes.
  auto* textured = Quad(scene, "Textured", {-0.8f, 1.6f, 1.0f}, {1.2f, 1.2f});
  textured->material().color = {0.3f, 0.8f, 0.6f, 1.0f};
  textured->material().mainTexture = assets.Texture("theme2_player.png");
  auto* masked = Quad(scene, "Masked", {0.8f, 1.6f, 1.0f}, {1.2f, 1.2f});
  masked->material().color = {0.3f, 0.8f, 0.6f, 1.0f};
  masked->material().mainTexture = assets.Texture("theme2_player.png");
  masked->material().SetTexture("_MaskTex", assets.Texture("theme2_playerMask.png"));

  // A tiled, offset platform strip.
  auto* strip = Quad(scene, "Tiled", {0.0f, 0.45f, 1.0f}, {2.8f, 0.5f});
  strip->material().color = {0.9f, 0.85f, 0.3f, 1.0f};
  strip->material().mainTexture = assets.Texture("theme6_platform.png");
  strip->material().SetTexture("_MaskTex", assets.Texture("theme6_platformMask.png"));
  // The tiling equals the quad's size, so one repeat of the texture covers one world unit and is
  // not stretched; the offset then shifts it by a quarter of a repeat.
  strip->material().mainTextureScale = {2.8f, 0.5f};
  strip->material().mainTextureOffset = {0.25f, 0.0f};

  // Sprites with alpha, overlapping so the blend shows.
  const eng::Color spriteColors[3] = {{1.0f, 0.3f, 0.3f, 0.8f}, {0.3f, 1.0f, 0.4f, 0.8f}, {0.3f, 0.5f, 1.0f, 0.8f}};
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* o = scene.CreateObject("Sprite" + std::to_string(i));
    // The x positions are -0.9, -0.45 and 0, and each sprite is 0.8 wide, so neighbours overlap by
    // 0.35. The z values 0.5, 0.4 and 0.3 bring each later sprite nearer to the camera at z -10.
    o->transform().setPosition({-0.9f + 0.45f * static_cast<float>(i), -0.6f, 0.5f - 0.1f * static_cast<float>(i)});
    auto* sprite = o->AddComponent<eng::SpriteRenderer>();
    sprite->setSprite(assets.Texture("sprite_circle.png"));
    sprite->setColor(spriteColors[i]);
    sprite->size = {0.8f, 0.8f};
  }

  // The same texture sharp and blurred.
  auto* sharp = Quad(scene, "Sharp", {0.75f, -0.6f, 1.0f}, {0.9f, 0.9f});
  sharp->material().mainTexture = assets.Texture("theme7_player.png");
  auto* blurred = Quad(scene, "Blurred", {0.75f, -1.7f, 1.0f}, {0.9f, 0.9f});
  // Starts with the same texture as the sharp quad; DemoBlur later replaces it in this quad's
  // material only.
  blurred->material().mainTexture = assets.Texture("theme7_player.png");
  blurred->gameObject().AddComponent<DemoBlur>();

  // Text above the world, in English and Russian.
  eng::GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  canvas->AddComponent<eng::EventSystem>();
  namespace ui = content::ui;
  eng::GameObject* title = ui::Rect(scene, "English", canvas, ui::kTop, {0.0f, -120.0f}, {1000.0f, 120.0f});
  // The demo shows the bare glyphs on its dark backdrop: no halo under them.
  const eng::Color bare(0.0f, 0.0f, 0.0f, 0.0f);
  ui::AddText(*title, "Hoplark engine demo", 72.0f)->outline = bare;
  eng::GameObject* russian = ui::Rect(scene, "Russian", canvas, ui::kTop, {0.0f, -230.0f}, {1000.0f, 100.0f});
  ui::AddText(*russian, "Привет, мир! Ёжик в тумане", 60.0f, {1.0f, 0.95f, 0.6f, 1.0f})->outline = bare;
  eng::GameObject* note = ui::Rect(scene, "Note", canvas, ui::kBottom, {0.0f, 140.0f}, {1000.0f, 160.0f});
  ui::AddText(*note, "textured / masked / tiled\nsprites, sharp and blurred", 44.0f, {1.0f, 1.0f, 1.0f, 0.8f})
      ->outline = bare;
  scene.EndLoad();
}

int RunDemo(const Options& o, std::chrono::steady_clock::time_point startedAt) {
  // Declared before the engine, so it is destroyed after it: the engine may still use the window
  // while it shuts down.
  std::unique_ptr<WindowHost> window;
  if (!o.headless) {
    window = WindowHost::Open(o.width, o.height, startedAt);
    if (!window) {
      std::cerr << "hoplark: no window could be opened; try --headless --screenshot FILE.png\n";
      return 1;
    }
  }
  eng::Engine engine(o.seed);
  engine.log().SetEcho(!o.quiet);
  // The screen size is settled in three steps: defaults here, then the window's own facts, then
  // the sizes asked for. With only a width of 800 given, the width ends as 800 and the height is
  // what the window reported, or 960 when headless.
  engine.device().screenWidth = o.width.value_or(540);
  engine.device().screenHeight = o.height.value_or(960);
  if (window) window->ApplyDeviceFacts(engine);
  if (o.width) engine.device().screenWidth = *o.width;
  if (o.height) engine.device().screenHeight = *o.height;
  const content::ContentPaths paths = content::ContentPaths::Default();
  engine.AddSystem(std::make_unique<eng::UiSystem>(engine, paths.Asset("DejaVuSans.ttf")));
  if (window) {
    window->Attach(engine);
  } else if (!o.screenshotPath.empty()) {
    // Drawing from the first frame, so the blur runs on the GPU too.
    auto* render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Null));
    render->EnableOffscreen();
  }
  BuildDemoScene(engine);
  // A negative count means no limit, so a window runs until quit is requested, while a headless
  // run stops after 3 frames unless told otherwise.
  const int64_t frames = o.frames.value_or(window ? -1 : 3);
  for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
    // Must come before PumpEvents, so that the events pumped now count as input of this frame.
    engine.input().BeginFrame();
    // A window supplies the frame's length itself; a headless run uses the fixed step from the
    // options, which keeps it repeatable.
    const float dt = window ? window->PumpEvents(engine) : o.dt;
    engine.Frame(dt);
    if (engine.quitRequested()) break;
  }
  if (!o.screenshotPath.empty() && !SaveScreenshot(engine, o.screenshotPath)) {
    std::cerr << "hoplark: could not save the screenshot '" << o.screenshotPath << "'\n";
    return 1;
  }
  return 0;
}

}  // namespace app
