#include "app/web/PageInsets.h"

#include <emscripten.h>

#include <cmath>

#include "engine/platform/Device.h"
#include "engine/platform/ScreenFit.h"

namespace app::web {

namespace {

struct Fractions {
  double top = 0.0, right = 0.0, bottom = 0.0, left = 0.0;
};
Fractions g_insets;

// An inset takes at most 40% of its side, so the screen keeps a playable middle whatever the page says.
double Checked(double f) { return std::isfinite(f) && f > 0.0 ? std::fmin(f, 0.4) : 0.0; }

}  // namespace

void SetPageInsets(double top, double right, double bottom, double left) {
  g_insets = {Checked(top), Checked(right), Checked(bottom), Checked(left)};
}

void ApplyPageInsets(eng::Device& device) {
  const int w = eng::SurfaceWidth(device), h = eng::SurfaceHeight(device);
  const auto px = [](double f, int size) { return static_cast<int>(std::lround(f * static_cast<double>(size))); };
  eng::Insets insets;
  insets.left = px(g_insets.left, w);
  insets.right = px(g_insets.right, w);
  insets.top = px(g_insets.top, h);
  insets.bottom = px(g_insets.bottom, h);
  eng::ApplySurface(device, w, h, insets);
}

}  // namespace app::web

extern "C" {

// The page's safe-area insets as fractions of the canvas box: top, right, bottom, left.
EMSCRIPTEN_KEEPALIVE void hoplark_set_insets(double top, double right, double bottom, double left) {
  app::web::SetPageInsets(top, right, bottom, left);
}

}  // extern "C"
