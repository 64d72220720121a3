#pragma once
#include <memory>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng::test {

inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A headless engine with the UI system and one canvas (reference 1080x1920, match 0.5).
struct UiFixture {
  explicit UiFixture(int screenWidth = 540, int screenHeight = 960, const std::string& font = kFontPath) {
    engine.log().SetEcho(false);
    engine.device().screenWidth = screenWidth;
    engine.device().screenHeight = screenHeight;
    ui = engine.AddSystem(std::make_unique<UiSystem>(engine, font));
    canvasObject = engine.scene().CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
  }

  // A rectangle of `size` whose anchors and pivot are all `anchor`, at `anchored` from that anchor.
  RectTransform* AddRect(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 anchored) {
    GameObject* object = engine.scene().CreateObject(name, parent ? parent : canvasObject);
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorAt(anchor);
    rect->sizeDelta = size;
    rect->setAnchoredPosition(anchored);
    return rect;
  }

  // One frame with the pointer events the callback feeds.
  template <class Feed>
  void Frame(Feed&& feed) {
    engine.input().BeginFrame();
    feed(engine.input());
    engine.Frame(1.0f / 60.0f);
  }
  void Frame() {
    Frame([](Input&) {});
  }

  Engine engine;
  UiSystem* ui = nullptr;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace eng::test
