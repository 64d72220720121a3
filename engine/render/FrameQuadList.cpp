#include "engine/render/FrameQuadList.h"

#include <algorithm>

#include "engine/platform/ScreenFit.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

bool AllOutside(const DrawQuad& q) {
  bool left = true, right = true, below = true, above = true;
  for (const Vec2& p : q.position) {
    left = left && p.x < -1.0f;
    right = right && p.x > 1.0f;
    below = below && p.y < -1.0f;
    above = above && p.y > 1.0f;
  }
  return left || right || below || above;
}

bool Invisible(const DrawQuad& q) {
  return q.color[0].a <= 0.0f && q.color[1].a <= 0.0f && q.color[2].a <= 0.0f && q.color[3].a <= 0.0f;
}

// From the screen's clip space to the view's: the identity unless the world's view reaches past
// the screen (into a phone's insets), where the screen is only a part of it.
glm::mat4 ScreenToViewClip(const Device& device) {
  const PixelRect view = ViewInSurface(device);
  glm::mat4 m(1.0f);
  if (view.width <= 0 || view.height <= 0 || device.screenWidth <= 0 || device.screenHeight <= 0) return m;
  const auto w = static_cast<float>(view.width), h = static_cast<float>(view.height);
  m[0][0] = static_cast<float>(device.screenWidth) / w;
  m[1][1] = static_cast<float>(device.screenHeight) / h;
  m[3][0] = (2.0f * static_cast<float>(device.screenX - view.x) + static_cast<float>(device.screenWidth)) / w - 1.0f;
  m[3][1] = (2.0f * static_cast<float>(device.screenY - view.y) + static_cast<float>(device.screenHeight)) / h - 1.0f;
  return m;
}

}  // namespace

bool FrameQuadList::WorldQuadOf(const Renderer& renderer, const glm::mat4& viewProjection, DrawQuad& out) {
  const Material& m = renderer.material();
  Vec2 half{0.5f, 0.5f};
  if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&renderer)) half = sprite->size * 0.5f;
  const glm::mat4 toClip = viewProjection * renderer.transform().localToWorldMatrix();
  const Shader& shader = Shader::FindOrDefault(m.shader());
  out.mode = shader.mode();
  out.mainTexture = m.mainTexture.get();
  out.maskTexture = out.mode == QuadMode::World ? m.GetTexture("_MaskTex").get() : nullptr;
  // Top corners take the main colour, bottom ones "_Color2" (the main colour when absent).
  const Color top = m.color;
  const Color bottom = out.mode == QuadMode::World ? m.GetColor("_Color2", m.color) : m.color;
  for (int c = 0; c < 4; ++c) {
    const Vec2 corner01{kCorner01[c][0], kCorner01[c][1]};
    const glm::vec4 local{(corner01.x * 2.0f - 1.0f) * half.x, (corner01.y * 2.0f - 1.0f) * half.y, 0.0f, 1.0f};
    const glm::vec4 clip = toClip * local;
    out.position[c] = {clip.x, clip.y};
    out.uv[c] = CornerUv(m.mainTextureOffset, m.mainTextureScale, corner01);
    out.color[c] = corner01.y > 0.5f ? top : bottom;
  }
  return !AllOutside(out) && !Invisible(out);
}

DrawQuad FrameQuadList::OverlayQuadOf(const OverlayQuad& quad, float screenWidth, float screenHeight) {
  DrawQuad out;
  out.mode = quad.alphaOnly ? QuadMode::AlphaGlyph : QuadMode::Sprite;
  out.mainTexture = quad.texture;
  out.maskTexture = quad.alphaOnly ? nullptr : quad.mask;
  const float sx = 2.0f / std::max(screenWidth, 1.0f);
  const float sy = 2.0f / std::max(screenHeight, 1.0f);
  for (int c = 0; c < 4; ++c) {
    out.position[c] = {quad.corners[c].x * sx - 1.0f, quad.corners[c].y * sy - 1.0f};
    out.uv[c] = quad.uv[c];
    out.color[c] = quad.color;
  }
  return out;
}

void FrameQuadList::Collect(Engine& engine, const Camera* camera, int targetWidth, int targetHeight) {
  targetWidth_ = targetWidth;
  targetHeight_ = targetHeight;
  quads_.clear();
  barQuads_.clear();
  worldQuads_ = 0;
  hiddenQuads_ = 0;
  if (camera) CollectWorld(engine, *camera);
  worldQuads_ = static_cast<int>(quads_.size());
  CollectOverlay(engine);
}

void FrameQuadList::CollectWorld(Engine& engine, const Camera& camera) {
  sorted_.clear();
  const float eyeZ = camera.transform().position().z;
  int creation = 0;
  for (const Renderer* r : engine.scene().FindAll<Renderer>()) {
    ++creation;
    if (!r->enabled()) continue;
    const float z = r->transform().position().z;
    const float depth = z - eyeZ;
    if (depth < camera.nearClipPlane || depth > camera.farClipPlane) continue;
    const auto* sprite = dynamic_cast<const SpriteRenderer*>(r);
    sorted_.push_back({z, sprite ? sprite->sortingOrder : 0, creation, r});
  }
  // Back to front: larger z first; at equal depth the lower sorting order, then the older renderer.
  std::sort(sorted_.begin(), sorted_.end(), [](const Sorted& a, const Sorted& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.creation < b.creation;
  });
  const Device& device = engine.device();
  const glm::mat4 viewProjection = ScreenToViewClip(device) * camera.ViewProjection();
  // Bars only beside a view narrower than its surface (a landscape window), or, in a target of
  // another shape (a replay watched in a window unlike its screen), wherever the fitted view
  // leaves some of the target.
  bool bars = false, caps = false;
  float screenLeft = -1.0f, screenRight = 1.0f, viewBottom = -1.0f, viewTop = 1.0f;
  if (targetWidth_ <= 0 || targetHeight_ <= 0 || TargetHasSurfaceShape(device, targetWidth_, targetHeight_)) {
    const PixelRect view = ViewInSurface(device);
    bars = device.surfaceWidth > 0 && view.width < device.surfaceWidth;
    const float surfaceWidth = static_cast<float>(std::max(device.surfaceWidth, 1));
    screenLeft = static_cast<float>(view.x) / surfaceWidth * 2.0f - 1.0f;
    screenRight = static_cast<float>(view.x + view.width) / surfaceWidth * 2.0f - 1.0f;
  } else {
    // The fitted view fills the target's height (bars beside it) or its width (bars above and below).
    const PixelRect view = ViewInTarget(device, targetWidth_, targetHeight_);
    const auto w = static_cast<float>(targetWidth_), h = static_cast<float>(targetHeight_);
    bars = view.width < targetWidth_;
    caps = view.height < targetHeight_;
    screenLeft = static_cast<float>(view.x) / w * 2.0f - 1.0f;
    screenRight = static_cast<float>(view.x + view.width) / w * 2.0f - 1.0f;
    viewBottom = static_cast<float>(view.y) / h * 2.0f - 1.0f;
    viewTop = static_cast<float>(view.y + view.height) / h * 2.0f - 1.0f;
  }
  capQuads_.clear();
  DrawQuad quad;
  for (const Sorted& s : sorted_) {
    if (!WorldQuadOf(*s.renderer, viewProjection, quad)) continue;
    if (bars && s.renderer->fillsBars) AddBarQuads(quad, screenLeft, screenRight, camera.barBrightness);
    if (caps && s.renderer->fillsBars) AddCapQuads(quad, viewBottom, viewTop, camera.barBrightness);
    for (Color& c : quad.color) c = OnByteGrid(c);
    quads_.push_back(quad);
  }
  hiddenQuads_ = cull_.Apply(quads_, 0, quads_.size());
  TrimHiddenBarParts();
  // Bars above and below are filled by clears in drawing order, the nearer over the farther.
  barQuads_.insert(barQuads_.end(), capQuads_.begin(), capQuads_.end());
}

void FrameQuadList::TrimHiddenBarParts() {
  // Every bar quad spans its bar's whole width, so what a nearer opaque one hides of a farther one
  // is a band of height: keep only the uncovered bands (and none beyond the surface), so each bar
  // pixel is filled once.
  using Band = BarBand;
  trimmed_.clear();
  for (int side = 0; side < 2; ++side) {
    std::vector<Band>& covered = covered_;
    covered.clear();
    for (size_t i = barQuads_.size(); i-- > 0;) {
      const DrawQuad& q = barQuads_[i];
      if ((q.position[0].x < 0.0f) != (side == 0)) continue;
      std::vector<Band> open{{std::max(q.position[0].y, -1.0f), std::min(q.position[3].y, 1.0f)}};
      for (const Band& c : covered) {
        std::vector<Band> next;
        for (const Band& o : open) {
          if (c.top <= o.bottom || c.bottom >= o.top) {
            next.push_back(o);
            continue;
          }
          if (c.bottom > o.bottom) next.push_back({o.bottom, c.bottom});
          if (c.top < o.top) next.push_back({c.top, o.top});
        }
        open.swap(next);
      }
      const float height = q.position[3].y - q.position[0].y;
      for (const Band& o : open) {
        if (o.top <= o.bottom || height <= 0.0f) continue;
        DrawQuad piece = q;
        const float t0 = (o.bottom - q.position[0].y) / height, t1 = (o.top - q.position[0].y) / height;
        for (int c = 0; c < 2; ++c) {
          const Color low = q.color[c], high = q.color[3 - c];
          piece.position[c].y = o.bottom;
          piece.position[3 - c].y = o.top;
          piece.color[c] = low + (high - low) * t0;
          piece.color[3 - c] = low + (high - low) * t1;
        }
        trimmed_.push_back({i, piece});
      }
      const bool opaque = q.color[0].a >= 1.0f && q.color[1].a >= 1.0f && q.color[2].a >= 1.0f && q.color[3].a >= 1.0f;
      if (opaque) covered.push_back({q.position[0].y, q.position[3].y});
    }
  }
  // Back in drawing order: translucent parts still blend over what lies behind them.
  std::stable_sort(trimmed_.begin(), trimmed_.end(),
                   [](const TrimmedBar& a, const TrimmedBar& b) { return a.source < b.source; });
  barQuads_.clear();
  for (const TrimmedBar& t : trimmed_) barQuads_.push_back(t.quad);
}

void FrameQuadList::AddBarQuads(const DrawQuad& quad, float screenLeft, float screenRight, float brightness) {
  // Each bar carries on what the quad shows at the screen's edge on that side, level out to the
  // surface's edge: from where its bottom edge crosses the screen's edge up to where its top edge
  // does, in those edges' colours (corners bottom-left, bottom-right, top-right, top-left). So the
  // backdrop meets the screen's edge where it leaves it, even when it is turned a little. A quad
  // that does not cross that edge has nothing to carry on there. The screen spans the surface's
  // full height, so y stays.
  const auto dim = [](Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); };
  const auto crossing = [&](int from, int to, float x, float& y) {
    const Vec2 a = quad.position[from], b = quad.position[to];
    if (std::min(a.x, b.x) > x || std::max(a.x, b.x) < x || a.x == b.x) return false;
    y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    return true;
  };
  const auto addBar = [&](float edge, float x0, float x1) {
    float bottom = 0.0f, top = 0.0f;
    if (!crossing(0, 1, edge, bottom) || !crossing(3, 2, edge, top) || top <= bottom) return;
    DrawQuad& bar = barQuads_.emplace_back();
    bar.mode = QuadMode::World;  // colours only: no texture, no mask
    const float xs[4] = {x0, x1, x1, x0};
    for (int c = 0; c < 4; ++c) {
      const bool upper = kCorner01[c][1] > 0.5f;
      bar.position[c] = {xs[c], upper ? top : bottom};
      bar.uv[c] = {kCorner01[c][0], kCorner01[c][1]};
      bar.color[c] = dim(upper ? quad.color[3] : quad.color[0], brightness);
    }
  };
  addBar(-1.0f, -1.0f, screenLeft);
  addBar(1.0f, screenRight, 1.0f);
}

void FrameQuadList::AddCapQuads(const DrawQuad& quad, float viewBottom, float viewTop, float brightness) {
  // The bars above and below a view that fills the target's width carry on, straight up from the
  // view's top edge and down from its bottom edge, what the quad shows along that edge: from
  // where its left side crosses the edge to where its right side does, in its colour there. The
  // view spans the target's full width, so x stays.
  const auto dim = [](Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); };
  const auto crossing = [&](int from, int to, float y, float& x, Color& colour) {
    const Vec2 a = quad.position[from], b = quad.position[to];
    if (std::min(a.y, b.y) > y || std::max(a.y, b.y) < y || a.y == b.y) return false;
    const float t = (y - a.y) / (b.y - a.y);
    x = a.x + (b.x - a.x) * t;
    colour = quad.color[from] + (quad.color[to] - quad.color[from]) * t;
    return true;
  };
  const auto addCap = [&](float edge, float y0, float y1) {
    float left = 0.0f, right = 0.0f;
    Color leftColour, rightColour;
    if (!crossing(0, 3, edge, left, leftColour) || !crossing(1, 2, edge, right, rightColour) || right <= left) return;
    DrawQuad& bar = capQuads_.emplace_back();
    bar.mode = QuadMode::World;  // colours only: no texture, no mask
    for (int c = 0; c < 4; ++c) {
      const bool rightSide = kCorner01[c][0] > 0.5f, upper = kCorner01[c][1] > 0.5f;
      bar.position[c] = {rightSide ? right : left, upper ? y1 : y0};
      bar.uv[c] = {kCorner01[c][0], kCorner01[c][1]};
      bar.color[c] = dim(rightSide ? rightColour : leftColour, brightness);
    }
  };
  addCap(1.0f, viewTop, 1.0f);
  addCap(-1.0f, -1.0f, viewBottom);
}

void FrameQuadList::CollectOverlay(Engine& engine) {
  auto* source = engine.system<OverlaySource>();
  if (!source) return;
  overlay_.clear();
  source->CollectOverlay(overlay_);
  const float w = static_cast<float>(engine.device().screenWidth);
  const float h = static_cast<float>(engine.device().screenHeight);
  const glm::mat4 toView = ScreenToViewClip(engine.device());
  const bool inView = toView != glm::mat4(1.0f);
  for (const OverlayQuad& q : overlay_) {
    DrawQuad quad = OverlayQuadOf(q, w, h);
    if (inView)
      for (Vec2& p : quad.position) p = Vec2(toView * glm::vec4(p, 0.0f, 1.0f));
    for (Color& c : quad.color) c = OnByteGrid(c);
    if (!Invisible(quad)) quads_.push_back(quad);
  }
}

}  // namespace eng
