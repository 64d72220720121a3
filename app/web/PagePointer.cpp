#include "app/web/PagePointer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <vector>

#include "engine/platform/ScreenFit.h"
#include "engine/platform/SdlPointerMapping.h"
#include "engine/scene/Engine.h"

namespace app::web {

namespace {

// Where SDL's browser backend puts its handlers (its canvas, and the document for the button's release).
constexpr const char* kCanvas = "#canvas";
// A frame's worth of events and more; a page that sends more before a frame loses the surplus moves.
constexpr size_t kMostKept = 64;

struct Kept {
  PagePointerKind kind;
  double fx, fy;
};
std::vector<Kept> g_kept;

}  // namespace

void TakePointerFromThePage() {
  emscripten_set_mousedown_callback(kCanvas, nullptr, 0, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 0, nullptr);
  emscripten_set_mousemove_callback(kCanvas, nullptr, 0, nullptr);
  emscripten_set_touchstart_callback(kCanvas, nullptr, 0, nullptr);
  emscripten_set_touchend_callback(kCanvas, nullptr, 0, nullptr);
  emscripten_set_touchmove_callback(kCanvas, nullptr, 0, nullptr);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, 0, nullptr);
  g_kept.reserve(kMostKept);
}

void PagePointerEvent(PagePointerKind kind, double fx, double fy) {
  if (!std::isfinite(fx) || !std::isfinite(fy)) return;
  // Presses and releases are kept longer (a lost release would leave the pointer held).
  if (g_kept.size() >= (kind == PagePointerKind::Move ? kMostKept : 4 * kMostKept)) return;
  g_kept.push_back({kind, fx, fy});
}

void DeliverPagePointer(eng::Engine& engine) {
  eng::Input& input = engine.input();
  const eng::Device& device = engine.device();
  for (const Kept& k : g_kept) {
    // A release outside the canvas stays outside; far-off points are held near it.
    const auto near = [](double f) { return static_cast<float>(std::fmin(std::fmax(f, -4.0), 5.0)); };
    const eng::Vec2 at = eng::SurfaceToScreen(
        device,
        eng::SdlWindowToScreen(near(k.fx), near(k.fy), 1, 1, eng::SurfaceWidth(device), eng::SurfaceHeight(device)));
    switch (k.kind) {
      case PagePointerKind::Down: input.PointerDown(at); break;
      case PagePointerKind::Move: input.PointerMove(at); break;
      case PagePointerKind::Up: input.PointerUp(at); break;
    }
  }
  g_kept.clear();
}

void DropPagePointer() { g_kept.clear(); }

}  // namespace app::web

extern "C" {

// The page's pointer: kind 0 down, 1 move, 2 up, at fractions of the canvas box.
EMSCRIPTEN_KEEPALIVE void hoplark_pointer(int kind, double fx, double fy) {
  if (kind < 0 || kind > 2) return;
  app::web::PagePointerEvent(static_cast<app::web::PagePointerKind>(kind), fx, fy);
}

}  // extern "C"
