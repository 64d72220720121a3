#include "Sprites.h"

#include "Image.h"
#include "MathUtil.h"
#include "Sdf.h"

#include <cmath>
#include <functional>
#include <string>

namespace assetgen {

namespace {

struct SpritePixel {
  float grey = 1.0f;
  float alpha = 0.0f;
};

// Evaluates `shade` at every pixel centre; p is in pixels with y downwards.
Image drawSprite(int width, int height, const std::function<SpritePixel(Vec2)>& shade) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const SpritePixel s = shade({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      image.set(x, y, s.grey, s.grey, s.grey, s.alpha);
    }
  }
  return image;
}

SpritePixel white(float alpha) { return {1.0f, clamp01(alpha)}; }

// Vertical profile of the landing glow: a bright core with a soft halo, 0 at t = 1.
float glowProfile(float t) {
  const float core = 1.0f - smoothstep(0.1f, 0.28f, t);
  const float halo = std::exp(-(t * t) / (0.45f * 0.45f));
  return clamp01((0.55f * halo + 0.45f * core) * (1.0f - smoothstep(0.75f, 1.0f, t)));
}

// Ring segment around +x (angle 0 pointing right), with rounded ends.
float sdArc(Vec2 p, Vec2 c, float radius, float halfAngle, float halfThickness) {
  const float dx = p.x - c.x;
  const float dy = p.y - c.y;
  const float angle = std::atan2(dy, dx);
  if (std::fabs(angle) <= halfAngle) return std::fabs(std::hypot(dx, dy) - radius) - halfThickness;
  const float endY = std::sin(halfAngle) * radius * (angle < 0.0f ? -1.0f : 1.0f);
  const Vec2 end{c.x + std::cos(halfAngle) * radius, c.y + endY};
  return std::hypot(p.x - end.x, p.y - end.y) - halfThickness;
}

float sdSpeaker(Vec2 p) {
  const float box = sdRoundBox(p, {14.0f, 32.0f}, 6.0f, 8.0f, 1.5f);
  const float cone = sdPolygon(p, {{17.0f, 24.0f}, {31.0f, 13.0f}, {31.0f, 51.0f}, {17.0f, 40.0f}});
  return std::min(box, cone - 0.5f) - 0.5f;
}

// Padlock with its shackle lifted by `lift` pixels; an open lock frees the right leg.
float sdLock(Vec2 p, float lift, bool open) {
  const float body = sdRoundBox(p, {32.0f, 42.0f}, 18.0f, 14.0f, 4.0f);
  const Vec2 top{32.0f, 24.0f - lift};
  constexpr float kRadius = 11.0f;
  constexpr float kHalfThick = 2.6f;
  float shackle = 0.0f;
  if (p.y < top.y) shackle = std::fabs(std::hypot(p.x - top.x, p.y - top.y) - kRadius) - kHalfThick;
  else shackle = 1e9f;
  const float legEnd = 34.0f;
  shackle = std::min(shackle, sdSegment(p, {top.x - kRadius, top.y}, {top.x - kRadius, legEnd}) - kHalfThick);
  const float rightEnd = open ? top.y + 3.0f : legEnd;
  shackle = std::min(shackle, sdSegment(p, {top.x + kRadius, top.y}, {top.x + kRadius, rightEnd}) - kHalfThick);
  const float keyhole = std::min(sdCircle(p, {32.0f, 39.0f}, 4.0f),
                                 sdPolygon(p, {{30.0f, 40.0f}, {34.0f, 40.0f}, {35.5f, 49.0f}, {28.5f, 49.0f}}));
  return std::max(std::min(body, shackle), -keyhole);
}

// A cut gem seen from the side, in grey facets that a tint colours.
SpritePixel gem(Vec2 p) {
  const Vec2 t1{22.0f, 12.0f};
  const Vec2 t2{42.0f, 12.0f};
  const Vec2 g0{7.0f, 25.0f};
  const Vec2 m1{23.0f, 25.0f};
  const Vec2 m2{41.0f, 25.0f};
  const Vec2 g3{57.0f, 25.0f};
  const Vec2 tip{32.0f, 57.0f};
  struct Facet {
    float sd;
    float grey;
  };
  const Facet facets[] = {
      {sdPolygon(p, {t1, m1, g0}), 0.9f},   {sdPolygon(p, {t1, t2, m2, m1}), 1.0f},
      {sdPolygon(p, {t2, g3, m2}), 0.8f},   {sdPolygon(p, {g0, m1, tip}), 0.74f},
      {sdPolygon(p, {m1, m2, tip}), 0.88f}, {sdPolygon(p, {m2, g3, tip}), 0.62f},
  };
  float weight = 0.0f;
  float grey = 0.0f;
  float inside = 1e9f;
  for (const Facet& f : facets) {
    const float c = coverage(f.sd, 1.0f);
    weight += c;
    grey += c * f.grey;
    inside = std::min(inside, f.sd);
  }
  const float outline = sdPolygon(p, {t1, t2, g3, tip, g0});
  float alpha = coverage(outline - 1.0f, 1.0f);
  float g = weight > 0.0f ? grey / weight : 1.0f;
  // Darker lines where facets meet and along the outline give the cut its shape.
  const float edge = std::min(std::fabs(inside), std::fabs(outline));
  g *= 1.0f - 0.22f * (1.0f - smoothstep(0.4f, 1.4f, edge));
  // A small glint on the table.
  const float glint =
      std::min(sdSegment(p, {24.0f, 15.0f}, {31.0f, 15.0f}), sdSegment(p, {24.0f, 15.0f}, {20.0f, 21.0f}));
  g = mix(g, 1.0f, coverage(glint - 1.2f, 1.0f));
  alpha = std::max(alpha, 0.0f);
  return {g, alpha};
}

// Painter's palette with a thumb hole and four paint wells cut out.
float sdPalette(Vec2 p) {
  float d = std::min(sdCircle(p, {32.0f, 31.0f}, 26.0f), sdCircle(p, {26.0f, 40.0f}, 20.0f));
  d = std::max(d, -sdCircle(p, {50.0f, 51.0f}, 10.0f));  // notch
  d = std::max(d, -sdCircle(p, {40.0f, 42.0f}, 5.0f));   // thumb hole
  for (const Vec2 c : {Vec2{19.0f, 27.0f}, Vec2{27.0f, 16.0f}, Vec2{40.0f, 15.0f}, Vec2{49.0f, 25.0f}})
    d = std::max(d, -sdCircle(p, c, 4.6f));
  return d;
}

// Shadow falloff across a border tile: 1 on its inner side (t = 0), 0 on its outer side (t = 1).
float shadowFalloff(float t) { return 1.0f - smoothstep(0.0f, 1.0f, clamp01(t)); }

// The shadow atlas: 2 x 2 cells of 32 pixels (image rows from the top).
//   top-left: corner, drawn as the top-right corner (inner corner at its bottom-left);
//   top-right: edge, drawn as the top edge (inner side at its bottom);
//   bottom-left: the filled centre;  bottom-right: a soft round dust speck.
// A corner's left column and bottom row equal the edge's profile, so the tiles join seamlessly.
constexpr int kShadowAtlas = 64;
constexpr float kShadowCell = 32.0f;

SpritePixel softWorldSprites(Vec2 p) {
  const bool right = p.x >= kShadowCell;
  const bool bottom = p.y >= kShadowCell;
  const float u = (right ? p.x - kShadowCell : p.x) / kShadowCell;          // 0..1 to the right
  const float v = 1.0f - (bottom ? p.y - kShadowCell : p.y) / kShadowCell;  // 0..1 upwards
  if (!bottom && !right) return white(shadowFalloff(std::hypot(u, v)));
  if (!bottom) return white(shadowFalloff(v));
  if (!right) return white(1.0f);
  const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
  return white(1.0f - smoothstep(0.2f, 1.0f, r));
}

struct SpriteRecipe {
  const char* name;
  int width;
  int height;
  std::function<SpritePixel(Vec2)> shade;
};

std::vector<GeneratedFile> drawAllSprites() {
  const SpriteRecipe recipes[] = {
      {"sprite_white.png", 8, 8, [](Vec2) { return white(1.0f); }},
      {"sprite_round.png", 64, 64,
       [](Vec2 p) {
         return white(coverage(sdRoundBox(p, {32.0f, 32.0f}, 31.0f, 31.0f, 16.0f), 2.0f));
       }},
      {"sprite_circle.png", 64, 64,
       [](Vec2 p) {
         return white(coverage(sdCircle(p, {32.0f, 32.0f}, 31.0f), 1.2f));
       }},
      {"sprite_hitMid.png", 64, 32, [](Vec2 p) { return white(glowProfile(std::fabs(p.y - 16.0f) / 16.0f)); }},
      // The right end of the glow bar: column 0 continues the bar, then it rounds off.
      {"sprite_hitSide.png", 16, 32,
       [](Vec2 p) { return white(glowProfile(std::hypot(p.x - 0.5f, p.y - 16.0f) / 16.0f)); }},
      {"sprite_icon.png", 64, 64, gem},
      {"sprite_play.png", 128, 128,
       [](Vec2 p) {
         const float d = sdPolygon(p, {{48.0f, 34.0f}, {48.0f, 94.0f}, {98.0f, 64.0f}});
         return white(coverage(d - 7.0f, 1.2f));
       }},
      {"sprite_soundOn.png", 64, 64,
       [](Vec2 p) {
         float d = sdSpeaker(p);
         d = std::min(d, sdArc(p, {31.0f, 32.0f}, 10.0f, 0.8f, 2.0f));
         d = std::min(d, sdArc(p, {31.0f, 32.0f}, 19.0f, 0.85f, 2.0f));
         return white(coverage(d, 1.0f));
       }},
      {"sprite_soundOff.png", 64, 64,
       [](Vec2 p) {
         float d = sdSpeaker(p);
         d = std::min(d, sdSegment(p, {39.0f, 25.0f}, {53.0f, 39.0f}) - 2.2f);
         d = std::min(d, sdSegment(p, {39.0f, 39.0f}, {53.0f, 25.0f}) - 2.2f);
         return white(coverage(d, 1.0f));
       }},
      {"sprite_themes.png", 64, 64, [](Vec2 p) { return white(coverage(sdPalette(p), 1.0f)); }},
      // Three podium bars, the winner's in the middle.
      {"sprite_leaderboard.png", 64, 64,
       [](Vec2 p) {
         float d = sdRoundBox(p, {32.0f, 33.0f}, 7.5f, 21.0f, 2.0f);
         d = std::min(d, sdRoundBox(p, {15.0f, 42.0f}, 7.5f, 12.0f, 2.0f));
         d = std::min(d, sdRoundBox(p, {49.0f, 46.0f}, 7.5f, 8.0f, 2.0f));
         return white(coverage(d, 1.0f));
       }},
      // Three joined dots: a text handed on.
      {"sprite_share.png", 64, 64,
       [](Vec2 p) {
         float d = std::min(sdCircle(p, {46.0f, 16.0f}, 8.0f), sdCircle(p, {46.0f, 48.0f}, 8.0f));
         d = std::min(d, sdCircle(p, {17.0f, 32.0f}, 8.0f));
         d = std::min(d, sdSegment(p, {17.0f, 32.0f}, {46.0f, 16.0f}) - 2.5f);
         d = std::min(d, sdSegment(p, {17.0f, 32.0f}, {46.0f, 48.0f}) - 2.5f);
         return white(coverage(d, 1.0f));
       }},
      {"sprite_lock.png", 64, 64, [](Vec2 p) { return white(coverage(sdLock(p, 0.0f, false), 1.0f)); }},
      {"sprite_lockOpen.png", 64, 64, [](Vec2 p) { return white(coverage(sdLock(p, 8.0f, true), 1.0f)); }},
      // The soft world sprites in one texture, so that shadows and dust draw in one batch.
      {"sprite_shadow.png", kShadowAtlas, kShadowAtlas, softWorldSprites},
      // A soft disc with room around it; the blur effect smooths it into a glow.
      {"sprite_glow.png", 64, 64,
       [](Vec2 p) {
         const float r = std::hypot(p.x - 32.0f, p.y - 32.0f);
         return white(1.0f - smoothstep(6.0f, 26.0f, r));
       }},
  };
  std::vector<GeneratedFile> files;
  for (const SpriteRecipe& r : recipes) files.push_back({r.name, encodePng(drawSprite(r.width, r.height, r.shade))});
  return files;
}

}  // namespace

void addSpriteJobs(std::vector<AssetJob>& jobs) { jobs.emplace_back(drawAllSprites); }

}  // namespace assetgen
