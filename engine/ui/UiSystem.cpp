#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClickTracker.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextPainter.h"
#include "engine/ui/UiTree.h"

namespace eng {

struct UiSystem::Impl {
  Impl(Engine& e, const std::string& fontPath)
      : engine(e), openFont(Font::Open(fontPath)), font(*openFont), painter(font) {}

  Engine& engine;
  std::shared_ptr<Font> openFont;
  Font& font;
  TextPainter painter;
  std::vector<Ref<Canvas>> canvases;  // draw order
  UiTree tree;
  ClickTracker clicks;
  Ref<Button> focused;     // the controller's focus
  Ref<Button> padPressed;  // the button a face button went down on
  bool padInUse = false;
  std::vector<GlyphAtlas*> labelAtlases;  // per tree element, for the frame being drawn
  bool overflowReported = false;

  Vec2 Screen() const {
    const Device& d = engine.device();
    return {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
  }

  void Rebuild() {
    std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c.IsValid(); });
    tree.Rebuild(canvases, Screen());
  }

  // A button the pointer could reach at its own centre: active, enabled, interactable and not
  // under a modal screen. Read from the last layout, which must not change while this is used.
  struct Reachable {
    Button* button;
    Vec2 centre;  // screen pixels
  };

  static Vec2 CentreOf(const UiElement& e) {
    const glm::vec4 p = e.toScreen * glm::vec4((e.rectMin + e.rectMax) * 0.5f, 0.0f, 1.0f);
    return {p.x, p.y};
  }

  std::vector<Reachable> ReachableButtons(bool imagesBlock) const {
    std::vector<Reachable> out;
    for (const UiElement& e : tree.elements()) {
      if (!e.button || !e.button->enabled() || !e.button->interactable) continue;
      const Vec2 centre = CentreOf(e);
      if (tree.ButtonAt(centre, imagesBlock) == e.button) out.push_back({e.button, centre});
    }
    return out;
  }

  static const Reachable* Find(const std::vector<Reachable>& reachable, const Button* button) {
    for (const Reachable& r : reachable)
      if (r.button == button) return &r;
    return nullptr;
  }

  const Reachable* DefaultFocus(const std::vector<Reachable>& reachable) const {
    if (const EventSystem* events = engine.scene().FindFirst<EventSystem>()) {
      if (events->firstSelected)
        if (const Reachable* first = Find(reachable, events->firstSelected->GetComponent<Button>())) return first;
      for (const Ref<GameObject>& fallback : events->fallbackSelected)
        if (fallback)
          if (const Reachable* r = Find(reachable, fallback->GetComponent<Button>())) return r;
    }
    return reachable.empty() ? nullptr : &reachable.front();
  }

  // The nearest reachable button whose centre lies in the direction `way` from `from`'s; straying
  // sideways costs twice as much as going the right way. None that way: stay.
  static const Reachable* Neighbour(const Reachable& from, Vec2 way, const std::vector<Reachable>& reachable) {
    const Reachable* best = nullptr;
    float bestScore = 0.0f;
    for (const Reachable& r : reachable) {
      const Vec2 d = r.centre - from.centre;
      const float along = glm::dot(d, way);
      if (r.button == from.button || along <= 0.5f) continue;
      const float score = along + 2.0f * std::abs(d.x * way.y - d.y * way.x);
      if (!best || score < bestScore) {
        best = &r;
        bestScore = score;
      }
    }
    return best ? best : &from;
  }

  // The keys that press the focused control, as a controller's face buttons do.
  static constexpr Key kPressKeys[] = {Key::Space, Key::Enter};
  static constexpr PadButton kFaceButtons[] = {PadButton::A, PadButton::B, PadButton::X, PadButton::Y};

  static bool PressWentDown(const Input& input) {
    return input.FaceButtonWentDown() || input.GetKeyDown(Key::Space) || input.GetKeyDown(Key::Enter);
  }
  static bool PressWentUp(const Input& input) {
    return input.FaceButtonWentUp() || input.GetKeyUp(Key::Space) || input.GetKeyUp(Key::Enter);
  }
  static bool PressHeld(const Input& input) {
    for (const Key key : kPressKeys)
      if (input.GetKey(key)) return true;
    for (const PadButton button : kFaceButtons)
      if (input.GetPad(button)) return true;
    return false;
  }

  void HandlePad(bool imagesBlock) {
    Input& input = engine.input();
    if (input.PointerWentDown() || input.PointerWentUp() || input.PointerPosition() != lastPointer) padInUse = false;
    lastPointer = input.PointerPosition();
    if (!input.KeyOrPadWentDownOrUp()) return;  // most frames: no direction, no press
    Vec2 way(0.0f);
    if (input.GetPadDown(PadButton::Up)) way = {0.0f, 1.0f};
    if (input.GetPadDown(PadButton::Down)) way = {0.0f, -1.0f};
    if (input.GetPadDown(PadButton::Left)) way = {-1.0f, 0.0f};
    if (input.GetPadDown(PadButton::Right)) way = {1.0f, 0.0f};
    const bool moved = way != Vec2(0.0f);
    const bool wentDown = PressWentDown(input), wentUp = PressWentUp(input);
    if (!moved && !wentDown && !wentUp) return;
    padInUse = true;
    Rebuild();  // a click earlier in this frame may have changed the screens
    const std::vector<Reachable> reachable = ReachableButtons(imagesBlock);
    const Reachable* focus = Find(reachable, focused.Get());
    if (!focus) focus = DefaultFocus(reachable);
    if (focus && moved) focus = Neighbour(*focus, way, reachable);
    Button* button = focus ? focus->button : nullptr;
    focused = button;
    if (wentDown) padPressed = button;
    if (wentUp) {
      Button* pressed = padPressed.Get();
      padPressed = nullptr;
      if (pressed && pressed == button) {
        // Down and up in this one frame: the control took the whole press, so the game does not
        // also see it go down (the press that starts a round is not also a hop).
        if (wentDown && !PressHeld(input)) {
          for (const Key key : kPressKeys) input.ConsumeKeyDown(key);
          for (const PadButton face : kFaceButtons) input.ConsumePadDown(face);
        }
        const std::function<void()> action = pressed->onClick;  // a copy: the action may destroy the button
        if (action) action();
      }
    }
  }

  Vec2 lastPointer{0.0f};
  Vec2 laidScreen{-1.0f};  // the screen size of the last layout before the frame's steps

  float DragThreshold() const {
    const EventSystem* events = engine.scene().FindFirst<EventSystem>();
    return events && events->enabled() ? static_cast<float>(events->pixelDragThreshold) : 10.0f;
  }
};

UiSystem::UiSystem(Engine& engine, const std::string& fontPath) : impl_(std::make_unique<Impl>(engine, fontPath)) {
  if (!impl_->font.IsValid())
    engine.log().Warning("UI: cannot open font '" + fontPath + "'; text will measure 0 and not show");
  // Canvases that went live before this system existed.
  for (Canvas* canvas : engine.scene().FindAll<Canvas>())
    if (canvas->enabled()) AddCanvas(*canvas);
}

UiSystem::~UiSystem() = default;

bool UiSystem::hasFont() const { return impl_->font.IsValid(); }

Vec2 UiSystem::MeasureText(std::string_view text, float fontSize, float lineSpacing) const {
  return impl_->font.Measure(text, fontSize, lineSpacing);
}

void UiSystem::AddCanvas(Canvas& canvas) {
  const Ref<Canvas> ref(&canvas);
  if (std::find(impl_->canvases.begin(), impl_->canvases.end(), ref) == impl_->canvases.end())
    impl_->canvases.push_back(ref);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  const Ref<Canvas> ref(&canvas);
  std::erase(impl_->canvases, ref);
}

void UiSystem::RebuildLayout() { impl_->Rebuild(); }

void UiSystem::ForceRebuildLayoutImmediate(RectTransform& rect) { UiTree::ArrangeSubtree(rect.gameObject()); }

void UiSystem::ScreenRectOf(const GameObject& object, Vec2& min, Vec2& max) {
  impl_->Rebuild();
  const glm::mat4 m = object.transform().localToWorldMatrix();
  const auto* rect = object.GetComponent<RectTransform>();
  const Vec2 lo = rect ? rect->rectMin() : Vec2(0.0f);
  const Vec2 hi = rect ? rect->rectMax() : Vec2(0.0f);
  const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 p = m * glm::vec4(corners[i], 0.0f, 1.0f);
    const Vec2 s(p.x, p.y);
    min = i == 0 ? s : glm::min(min, s);
    max = i == 0 ? s : glm::max(max, s);
  }
}

Vec2 UiSystem::ScreenCenterOf(const GameObject& object) {
  Vec2 min, max;
  ScreenRectOf(object, min, max);
  return (min + max) * 0.5f;
}

Button* UiSystem::ButtonAt(const Vec2& screenPoint) const {
  return impl_->tree.ButtonAt(screenPoint, imagesBlockPresses);
}

bool UiSystem::IsPressingButton() const { return impl_->clicks.pressedButton() != nullptr; }

void UiSystem::BeforeUpdate() {
  const Input& input = impl_->engine.input();
  // When nothing is drawn, the layout serves only presses (and what asks for rectangles lays out
  // itself); a new screen size is followed at once, as every frame would, so that anchored
  // elements shift in the same steps.
  Impl& im = *impl_;
  if (!im.engine.showsNothing() || input.PointerWentDown() || input.PointerWentUp() || im.Screen() != im.laidScreen) {
    im.Rebuild();
    im.laidScreen = im.Screen();
  }
  ClickTracker& clicks = impl_->clicks;
  const Vec2 at = input.PointerPosition();
  const bool pointerActive = input.PointerWentDown() || input.PointerWentUp() || input.PointerHeld();
  const float threshold = pointerActive ? impl_->DragThreshold() : 0.0f;  // the look-up walks the scene
  Button* clicked = nullptr;
  const auto press = [&] { clicks.Press(ButtonAt(at), at); };
  const auto release = [&] {
    if (Button* b = clicks.Release(ButtonAt(at), at, threshold)) clicked = b;
  };
  if (input.PointerWentDown() && input.PointerWentUp()) {
    // Both in one frame: still held means the old press ended and a new one began.
    if (input.PointerHeld()) {
      release();
      press();
    } else {
      press();
      release();
    }
  } else if (input.PointerWentDown()) {
    press();
  } else if (input.PointerWentUp()) {
    release();
  } else if (input.PointerHeld()) {
    clicks.Hold(at, threshold);
  }
  if (clicked) {
    // A press that went down and clicked in this one frame (a tap, a quick click) was the
    // control's whole: the game must not also take it as a press of its own.
    if (input.PointerWentDown() && !input.PointerHeld()) impl_->engine.input().ConsumePointerDown();
    // A copy: the action may destroy the button, and its function with it.
    const std::function<void()> action = clicked->onClick;
    if (action) action();
  }
  impl_->HandlePad(imagesBlockPresses);
}

Button* UiSystem::focusedButton() const { return impl_->focused.Get(); }

bool UiSystem::showsFocus() const { return impl_->padInUse && impl_->focused.Get() != nullptr; }

namespace {

// One quad per slice: the whole rectangle, or nine with the sprite's border kept unstretched.
void AppendImageQuads(const UiElement& e, std::vector<OverlayQuad>& out) {
  const Image& image = *e.image;
  const auto corner = [&](float x, float y) {
    const glm::vec4 p = e.toScreen * glm::vec4(x, y, 0.0f, 1.0f);
    return Vec2(p.x, p.y);
  };
  const Vec2 size = e.rectMax - e.rectMin;
  const float border = std::min({image.sliceBorder, size.x * 0.5f, size.y * 0.5f});
  const bool sliced = border > 0.0f && image.sliceUv > 0.0f && image.sliceUv < 0.5f;
  const float xs[4] = {e.rectMin.x, e.rectMin.x + border, e.rectMax.x - border, e.rectMax.x};
  const float ys[4] = {e.rectMin.y, e.rectMin.y + border, e.rectMax.y - border, e.rectMax.y};
  const float uvs[4] = {0.0f, image.sliceUv, 1.0f - image.sliceUv, 1.0f};
  const int cells = sliced ? 3 : 1;
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      const int x0 = sliced ? column : 0, x1 = sliced ? column + 1 : 3;
      const int y0 = sliced ? row : 0, y1 = sliced ? row + 1 : 3;
      if (xs[x1] <= xs[x0] || ys[y1] <= ys[y0]) continue;  // a pill's middle row has no height
      OverlayQuad& q = out.emplace_back();
      q.texture = image.sprite.get();
      q.corners[0] = corner(xs[x0], ys[y0]);
      q.corners[1] = corner(xs[x1], ys[y0]);
      q.corners[2] = corner(xs[x1], ys[y1]);
      q.corners[3] = corner(xs[x0], ys[y1]);
      q.uv[0] = {uvs[x0], uvs[y0]};
      q.uv[1] = {uvs[x1], uvs[y0]};
      q.uv[2] = {uvs[x1], uvs[y1]};
      q.uv[3] = {uvs[x0], uvs[y1]};
      q.color = image.color;
      q.alphaOnly = false;
      q.mask = image.mask.get();
    }
  }
}

}  // namespace

void UiSystem::CollectOverlay(std::vector<OverlayQuad>& out) {
  Impl& im = *impl_;
  im.Rebuild();
  const auto& elements = im.tree.elements();
  im.labelAtlases.assign(elements.size(), nullptr);
  const bool fontReady = im.font.IsValid();
  // Rasterise every missing glyph first: an atlas may grow, and quads must see its final texture.
  for (size_t i = 0; i < elements.size() && fontReady; ++i) {
    const UiElement& e = elements[i];
    if (!e.text || !e.text->enabled() || e.text->text().empty() || e.text->color.a <= 0.0f) continue;
    const glm::mat4& m = e.toScreen;
    const float pixelsPerUnit = glm::length(Vec2(m[1][0], m[1][1]));
    GlyphAtlas* atlas = im.painter.AtlasFor(e.text->fontSize * pixelsPerUnit);
    if (!atlas) continue;
    im.painter.Prepare(*e.text, *atlas);
    im.labelAtlases[i] = atlas;
  }
  im.painter.Upload();
  if (im.painter.overflowed() && !im.overflowReported) {
    im.overflowReported = true;
    im.engine.log().Warning("UI: a glyph atlas is full; some characters will not show");
  }

  for (size_t i = 0; i < elements.size(); ++i) {
    const UiElement& e = elements[i];
    if (e.image && e.image->enabled() && e.image->color.a > 0.0f) AppendImageQuads(e, out);
    if (GlyphAtlas* atlas = im.labelAtlases[i]) im.painter.Emit(*e.text, *atlas, e.toScreen, e.rectMin, e.rectMax, out);
  }
  const UiElement* focus = nullptr;
  if (showsFocus())
    for (const UiElement& e : elements)
      if (e.button == im.focused.Get()) focus = &e;
  if (focus) {
    // Four thin bars around the focused button's box, a few pixels out.
    Vec2 lo(0.0f), hi(0.0f);
    const Vec2 corners[4] = {
        focus->rectMin, {focus->rectMax.x, focus->rectMin.y}, focus->rectMax, {focus->rectMin.x, focus->rectMax.y}};
    for (int c = 0; c < 4; ++c) {
      const glm::vec4 p = focus->toScreen * glm::vec4(corners[c], 0.0f, 1.0f);
      lo = c == 0 ? Vec2(p.x, p.y) : glm::min(lo, Vec2(p.x, p.y));
      hi = c == 0 ? Vec2(p.x, p.y) : glm::max(hi, Vec2(p.x, p.y));
    }
    const float gap = 6.0f, thick = 4.0f;
    lo -= Vec2(gap);
    hi += Vec2(gap);
    const auto bar = [&](Vec2 a, Vec2 b) {
      OverlayQuad& q = out.emplace_back();
      q.corners[0] = a;
      q.corners[1] = {b.x, a.y};
      q.corners[2] = b;
      q.corners[3] = {a.x, b.y};
      q.color = {1.0f, 1.0f, 1.0f, 0.85f};
    };
    bar(lo, {hi.x, lo.y + thick});
    bar({lo.x, hi.y - thick}, hi);
    bar({lo.x, lo.y + thick}, {lo.x + thick, hi.y - thick});
    bar({hi.x - thick, lo.y + thick}, {hi.x, hi.y - thick});
  }
}

}  // namespace eng
