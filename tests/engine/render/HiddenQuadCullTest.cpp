// [Render][Cull] Quads wholly covered by a later opaque quad are left out, and the covered parts of
// unturned rectangles are cut away; what each point of the screen shows stays the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/HiddenQuadCull.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/Texture.h"

namespace {

using eng::Color;
using eng::DrawQuad;
using eng::Vec2;

// An axis-aligned quad from (x0, y0) to (x1, y1), turned by `degrees` about its centre.
DrawQuad Quad(float x0, float y0, float x1, float y1, float alpha = 1.0f, float degrees = 0.0f) {
  DrawQuad q{};  // every field set: the band cut reads the texture coordinates too
  const Vec2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const float r = degrees * 3.14159265f / 180.0f;
  for (int i = 0; i < 4; ++i) {
    const Vec2 d = corners[i] - c;
    q.position[i] = c + Vec2(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
    q.color[i] = Color(1.0f, 1.0f, 1.0f, alpha);
  }
  return q;
}

// Each quad of a case gets its own green, which its pieces keep: it tells them apart afterwards.
void Tag(std::vector<DrawQuad>& quads) {
  for (size_t k = 0; k < quads.size(); ++k)
    for (Color& c : quads[k].color) c.g = static_cast<float>(k + 1) / 16.0f;
}

bool Inside(const DrawQuad& q, const Vec2& p) {
  float sign = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = q.position[k], b = q.position[(k + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross == 0.0f) return false;
    if (sign != 0.0f && (cross > 0.0f) != (sign > 0.0f)) return false;
    sign = cross;
  }
  return true;
}

// The tags of the quads a point shows, from the last opaque one over it on (what lies under that
// one is painted over). Culling must leave this the same all over the screen.
std::vector<float> SeenAt(const std::vector<DrawQuad>& quads, const Vec2& p) {
  std::vector<float> seen;
  for (const DrawQuad& q : quads) {
    if (!Inside(q, p)) continue;
    if (eng::QuadBatcher::IsOpaque(q)) seen.clear();
    seen.push_back(q.color[0].g);
  }
  return seen;
}

void ExpectTheSamePicture(const std::vector<DrawQuad>& before, const std::vector<DrawQuad>& after) {
  constexpr int kSteps = 101;
  int differing = 0;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const Vec2 p{-1.0f + (static_cast<float>(i) + 0.5f) * 2.0f / kSteps,
                   -1.0f + (static_cast<float>(j) + 0.5f) * 2.0f / kSteps};
      if (SeenAt(before, p) != SeenAt(after, p)) ++differing;
    }
  EXPECT_EQ(differing, 0) << "points of the screen that show other quads after culling";
}

// Which quads are left (by tag, each once, in order), whole or in pieces.
std::vector<float> TagsLeft(const std::vector<DrawQuad>& quads) {
  std::vector<float> tags;
  for (const DrawQuad& q : quads)
    if (tags.empty() || tags.back() != q.color[0].g) tags.push_back(q.color[0].g);
  return tags;
}

TEST(HiddenQuadCull, DropsOnlyQuadsWhollyInsideALaterOpaqueQuad) {
  auto translucent = eng::Texture::FromPixels(1, 1, {255, 255, 255, 128}, "half");
  struct Case {
    std::string name;
    std::vector<DrawQuad> quads;  // in drawing order
    std::vector<bool> kept;
  };
  DrawQuad texturedOccluder = Quad(-0.5f, -0.5f, 0.5f, 0.5f);
  texturedOccluder.mainTexture = translucent.get();
  DrawQuad mirrored = Quad(-0.5f, -0.5f, 0.5f, 0.5f);
  std::swap(mirrored.position[0], mirrored.position[1]);
  std::swap(mirrored.position[2], mirrored.position[3]);
  const std::vector<Case> cases = {
      {"inside a later opaque quad", {Quad(-0.2f, -0.2f, 0.2f, 0.2f), Quad(-0.5f, -0.5f, 0.5f, 0.5f)}, {false, true}},
      {"inside an earlier one", {Quad(-0.5f, -0.5f, 0.5f, 0.5f), Quad(-0.2f, -0.2f, 0.2f, 0.2f)}, {true, true}},
      {"the cover is translucent",
       {Quad(-0.2f, -0.2f, 0.2f, 0.2f), Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.9f)},
       {true, true}},
      {"the cover's texture is translucent", {Quad(-0.2f, -0.2f, 0.2f, 0.2f), texturedOccluder}, {true, true}},
      {"sticks out on one side", {Quad(-0.2f, -0.2f, 0.6f, 0.2f), Quad(-0.5f, -0.5f, 0.5f, 0.5f)}, {true, true}},
      {"shares an edge exactly", {Quad(-0.5f, -0.2f, 0.2f, 0.2f), Quad(-0.5f, -0.5f, 0.5f, 0.5f)}, {true, true}},
      {"inside a turned cover",
       {Quad(-0.2f, -0.2f, 0.2f, 0.2f), Quad(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 30.0f)},
       {false, true}},
      {"a corner outside the turned cover",
       {Quad(-0.45f, -0.45f, 0.45f, 0.45f), Quad(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 30.0f)},
       {true, true}},
      {"inside a mirrored cover", {Quad(-0.2f, -0.2f, 0.2f, 0.2f), mirrored}, {false, true}},
      {"a hidden cover hides nothing of its own",
       {Quad(-0.1f, -0.1f, 0.1f, 0.1f), Quad(-0.3f, -0.3f, 0.3f, 0.3f), Quad(-0.5f, -0.5f, 0.5f, 0.5f)},
       {false, false, true}},
      // Background panels taller than the view: only what is on the screen has to be covered.
      {"on screen, under a panel that fills the view",
       {Quad(-9.0f, -11.0f, 9.0f, 1.5f), Quad(-9.5f, -1.5f, 9.5f, 12.0f)},
       {false, true}},
      {"its on-screen part sticks out",
       {Quad(-9.0f, -11.0f, 9.0f, 1.5f), Quad(-9.5f, -0.5f, 9.5f, 12.0f)},
       {true, true}},
      {"off-screen parts beside a smaller cover",
       {Quad(-3.0f, -0.2f, 0.2f, 0.2f), Quad(-1.5f, -0.5f, 0.5f, 0.5f)},
       {false, true}},
      {"the cover ends at the screen's edge",
       {Quad(-3.0f, -0.2f, 0.2f, 0.2f), Quad(-1.0f, -0.5f, 0.5f, 0.5f)},
       {true, true}},
      // The backdrop is drawn in pieces around the block; a piece hides what lies under it.
      {"under a piece of a rectangle cut around a later one",
       {Quad(-0.9f, -0.3f, -0.8f, -0.2f), Quad(-1.0f, -1.0f, 1.0f, 1.0f), Quad(-0.4f, -0.6f, 0.4f, 0.0f)},
       {false, true, true}},
  };
  eng::HiddenQuadCull cull;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DrawQuad> given = c.quads;
    Tag(given);
    std::vector<float> expected;
    for (size_t i = 0; i < given.size(); ++i)
      if (c.kept[i]) expected.push_back(given[i].color[0].g);
    std::vector<DrawQuad> quads = given;
    const int dropped = cull.Apply(quads, 0, quads.size());
    EXPECT_EQ(static_cast<size_t>(dropped), given.size() - expected.size());
    // A kept quad may lose a covered band of its height, or be drawn in pieces around a hole.
    EXPECT_EQ(TagsLeft(quads), expected);
    ExpectTheSamePicture(given, quads);
  }
}

TEST(HiddenQuadCull, WorksOnlyInTheGivenRangeAndKeepsTheRestInOrder) {
  // The overlay after the world is never culled, nor does it hide world quads.
  std::vector<DrawQuad> quads = {Quad(-0.9f, -0.9f, -0.8f, -0.8f), Quad(-0.2f, -0.2f, 0.2f, 0.2f),
                                 Quad(-0.5f, -0.5f, 0.5f, 0.5f), Quad(-1.0f, -1.0f, 1.0f, 1.0f)};
  eng::HiddenQuadCull cull;
  EXPECT_EQ(cull.Apply(quads, 0, 3), 1);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].position[0], Vec2(-0.9f, -0.9f));
  EXPECT_EQ(quads[1].position[0], Vec2(-0.5f, -0.5f));
  EXPECT_EQ(quads[2].position[0], Vec2(-1.0f, -1.0f));
  EXPECT_EQ(cull.Apply(quads, 2, 2), 0);
}

}  // namespace

namespace {

// A glow-like quad taller and wider than the screen, texture 0..1 and a colour fading upwards.
DrawQuad Glow() {
  DrawQuad q = Quad(-1.5f, -1.0f, 1.5f, 0.6f, 0.5f);
  const Vec2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) q.uv[i] = uv[i];
  q.color[2] = q.color[3] = Color(1.0f, 1.0f, 1.0f, 0.1f);
  return q;
}

}  // namespace

TEST(HiddenQuadCull, CutsARectangleToTheBandALaterOpaqueQuadLeaves) {
  struct Case {
    std::string name;
    DrawQuad cover;
    float bottom, top;  // the glow's heights afterwards
  };
  const std::vector<Case> cases = {
      {"a floor across the screen hides the bottom", Quad(-2.0f, -3.0f, 2.0f, -0.5f), -0.5f, 0.6f},
      {"a ceiling hides the top", Quad(-2.0f, 0.2f, 2.0f, 3.0f), -1.0f, 0.2f},
      {"translucent: kept whole", Quad(-2.0f, -3.0f, 2.0f, -0.5f, 0.9f), -1.0f, 0.6f},
      {"wider than the screen only counts on it", Quad(-1.01f, -3.0f, 1.01f, -0.5f), -0.5f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DrawQuad> quads = {Glow(), c.cover};
    eng::HiddenQuadCull cull;
    ASSERT_EQ(cull.Apply(quads, 0, quads.size()), 0);
    ASSERT_EQ(quads.size(), 2u);
    const DrawQuad& g = quads[0];
    const bool cut = c.bottom != -1.0f || c.top != 0.6f;
    EXPECT_EQ(cull.trimmedCount(), cut ? 1 : 0);
    EXPECT_NEAR(g.position[0].y, c.bottom, 1e-4f);
    EXPECT_NEAR(g.position[1].y, c.bottom, 1e-4f);
    EXPECT_NEAR(g.position[2].y, c.top, 1e-4f);
    EXPECT_NEAR(g.position[3].y, c.top, 1e-4f);
    EXPECT_EQ(g.position[0].x, -1.5f);
    EXPECT_EQ(g.position[1].x, 1.5f);
    // Texture and colour carried along: what the whole quad had at those heights.
    const float t0 = (c.bottom + 1.0f) / 1.6f, t1 = (c.top + 1.0f) / 1.6f;
    for (int i : {0, 1}) {
      EXPECT_NEAR(g.uv[i].y, t0, 1e-4f);
      EXPECT_NEAR(g.color[i].a, 0.5f - 0.4f * t0, 1e-4f);
    }
    for (int i : {2, 3}) {
      EXPECT_NEAR(g.uv[i].y, t1, 1e-4f);
      EXPECT_NEAR(g.color[i].a, 0.5f - 0.4f * t1, 1e-4f);
    }
    EXPECT_EQ(g.uv[0].x, 0.0f);
    EXPECT_EQ(g.uv[1].x, 1.0f);
  }
}

TEST(HiddenQuadCull, LeavesTurnedOrUnevenRectanglesWhole) {
  DrawQuad turned = Quad(-1.5f, -1.0f, 1.5f, 0.6f, 0.5f, 10.0f);
  DrawQuad skewed = Glow();
  skewed.uv[2] = {1.0f, 2.0f};  // not an even mapping: a band would draw differently
  for (const DrawQuad& glow : {turned, skewed}) {
    std::vector<DrawQuad> quads = {glow, Quad(-3.0f, -3.0f, 3.0f, -0.5f)};
    eng::HiddenQuadCull cull;
    cull.Apply(quads, 0, quads.size());
    EXPECT_EQ(cull.trimmedCount(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quads[0].position[i], glow.position[i]);
  }
}

TEST(HiddenQuadCull, AnOccluderReachingPastTheScreenStillHidesABandAtItsEdge) {
  // A floor below the screen's bottom edge, with something small drawn after it: the floor stays
  // as it is (it is not cut to the screen), so the panel behind it still loses its bottom band.
  std::vector<DrawQuad> given = {Quad(-9.0f, -11.0f, 9.0f, 12.0f), Quad(-9.0f, -3.0f, 9.0f, -0.5f),
                                 Quad(-0.05f, 0.3f, 0.05f, 0.4f)};
  Tag(given);
  std::vector<DrawQuad> quads = given;
  eng::HiddenQuadCull cull;
  EXPECT_EQ(cull.Apply(quads, 0, quads.size()), 0);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(cull.trimmedCount(), 1);
  EXPECT_NEAR(quads[0].position[0].y, -0.5f, 1e-4f);
  EXPECT_EQ(quads[0].position[2].y, 12.0f);
  EXPECT_EQ(quads[1].position[0].y, -3.0f);
  ExpectTheSamePicture(given, quads);
}

TEST(HiddenQuadCull, DrawsARectangleInPiecesAroundTheHoleALaterUnturnedOpaqueQuadMakes) {
  struct Case {
    std::string name;
    DrawQuad cover;
    size_t pieces;  // of the glow afterwards (1: whole)
  };
  const std::vector<Case> cases = {
      {"a block over the middle: below, above, left and right of it", Quad(-0.4f, -0.6f, 0.4f, 0.0f), 4},
      {"a narrow floor at the bottom: above, left and right", Quad(-0.5f, -3.0f, 0.5f, -0.5f), 3},
      {"a band across the middle: below and above it", Quad(-2.0f, -0.8f, 2.0f, -0.5f), 2},
      {"a hole too small to pay", Quad(-0.05f, -0.05f, 0.05f, 0.05f), 1},
      {"a turned cover", Quad(-0.4f, -0.6f, 0.4f, 0.0f, 1.0f, 10.0f), 1},
      {"a translucent cover", Quad(-0.4f, -0.6f, 0.4f, 0.0f, 0.9f), 1},
      {"over the glow's part beyond the screen only", Quad(1.1f, -0.5f, 1.4f, 0.5f), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DrawQuad> given = {Glow(), c.cover};
    Tag(given);
    std::vector<DrawQuad> quads = given;
    eng::HiddenQuadCull cull;
    EXPECT_EQ(cull.Apply(quads, 0, quads.size()), 0);
    ASSERT_EQ(quads.size(), c.pieces + 1);
    EXPECT_EQ(cull.carvedCount(), c.pieces > 1 ? 1 : 0);
    ExpectTheSamePicture(given, quads);
    // Every piece maps texture and colour as the whole glow did at its corners.
    for (size_t k = 0; k < c.pieces; ++k)
      for (int i = 0; i < 4; ++i) {
        const Vec2 p = quads[k].position[i];
        const float s = (p.x + 1.5f) / 3.0f, t = (p.y + 1.0f) / 1.6f;
        EXPECT_NEAR(quads[k].uv[i].x, s, 1e-4f) << k << " " << i;
        EXPECT_NEAR(quads[k].uv[i].y, t, 1e-4f) << k << " " << i;
        EXPECT_NEAR(quads[k].color[i].a, 0.5f - 0.4f * t, 1e-4f) << k << " " << i;
      }
    // The pieces leave a hole a hair inside the cover, never more.
    float area = 0.0f;
    for (size_t k = 0; k < c.pieces; ++k) {
      const Vec2 lo = glm::max(quads[k].position[0], Vec2(-1.0f)), hi = glm::min(quads[k].position[2], Vec2(1.0f));
      area += std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f);
    }
    if (c.pieces > 1) {
      EXPECT_LT(area, 2.0f * 1.6f - 0.15f);
    }
  }
}
