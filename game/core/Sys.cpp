/*
 * Stateless helpers for easing, colours, angles, number text, saturating sums and pointer
 * coordinates. The only state read from outside is the engine in Globals::sceneEngine, used by the
 * overloads that take no engine or random source; when it is null they return a fixed value.
 * Rounding goes through RoundHalfEven and sines through the engine's portable functions, so the
 * helpers share one rule for each.
 */
#include "game/core/Sys.h"

#include <cmath>
#include <limits>

#include "engine/platform/Md5.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/PortableMath.h"
#include "game/core/Globals.h"

namespace game {

namespace {
// pi / 2 and pi / 180 as single-precision constants.
constexpr float kHalfPi = 1.5707964f;
constexpr float kDegToRad = 0.017453292f;

float Channel(float v) { return eng::Clamp(v, 0.0f, 255.0f) / 255.0f; }
}  // namespace

float Sys::MathDist(float a, float b) { return std::fabs(b - a); }

float Sys::SmoothLerp(float a, float b, float t) {
  const float k = eng::Clamp01(t);
  const float angle = -kHalfPi + (kHalfPi - (-kHalfPi)) * k;
  const float s = (eng::PortableSin(angle) + 1.0f) * 0.5f;
  return a + (b - a) * s;
}

eng::Vec2 Sys::Vector2SLerp(const eng::Vec2& v1, const eng::Vec2& v2, float t) {
  return {SmoothLerp(v1.x, v2.x, t), SmoothLerp(v1.y, v2.y, t)};
}

int Sys::BoolToInt(bool val) { return val ? 1 : 0; }

bool Sys::IntToBool(int val) { return val > 0; }

eng::Color Sys::RGB(float r, float g, float b) { return {Channel(r), Channel(g), Channel(b), 1.0f}; }

eng::Color Sys::RGAB(float r, float g, float b, float a) { return {Channel(r), Channel(g), Channel(b), Channel(a)}; }

bool Sys::PointInTriangle(const eng::Vec2& point, const eng::Vec2& v1, const eng::Vec2& v2, const eng::Vec2& v3) {
  const auto side = [&point](const eng::Vec2& a, const eng::Vec2& b) {
    const float c = (a.x - point.x) * (b.y - a.y) - (a.y - point.y) * (b.x - a.x);
    // Zero counts as the positive side, which is what makes the result on an edge depend on the
    // winding.
    return c < 0.0f ? -1 : 1;
  };
  const int d1 = side(v1, v2);
  const int d2 = side(v2, v3);
  const int d3 = side(v3, v1);
  return d1 == d2 && d1 == d3;
}

std::string Sys::NormalizeBigNumber(const std::string& str) {
  // A blank goes before every original position n - 3i (i from 1 while ceil(n / 3) > i), that is
  // before each inner character whose distance from the end is a multiple of three.
  const size_t n = str.size();
  std::string result;
  result.reserve(n + n / 3);
  for (size_t k = 0; k < n; ++k) {
    // For seven characters blanks go in at k = 1 and k = 4, where 6 and 3 characters remain; k > 0
    // keeps a blank from leading when the length is a multiple of three.
    if (k > 0 && (n - k) % 3 == 0) result.push_back(' ');
    result.push_back(str[k]);
  }
  return result;
}

int Sys::SignOfDraw(float v) { return v < 0.5f ? -1 : 1; }

int Sys::RandomSign(eng::Random& random) { return SignOfDraw(random.Value()); }

int Sys::RandomSign() {
  if (!Globals::sceneEngine) return 1;
  return RandomSign(Globals::sceneEngine->random());
}

float Sys::RoundHalfEven(float v) { return std::nearbyint(v); }

// step must not be 0. Whole turns are counted on the unrounded magnitude: 400 with step 45 rounds
// to 9 steps, 405, and less one turn gives 45; -400 gives -45.
float Sys::StepAngle(float angle, float step) {
  const float sign = angle < 0.0f ? -1.0f : 1.0f;
  const float m = std::fabs(angle);
  const float k = RoundHalfEven(m / step);
  return (k * step - std::floor(m / 360.0f) * 360.0f) * sign;
}

eng::Vec2 Sys::AngleToVector2(float angle) {
  const float r = angle * kDegToRad;
  float s, c;
  eng::PortableSinCos(r, s, c);
  return {s, c};
}

eng::Vec2 Sys::MouseWorldPos(eng::Engine& engine, bool snap) {
  const float w = static_cast<float>(engine.device().screenWidth);
  const float h = static_cast<float>(engine.device().screenHeight);
  const eng::Vec2 pointer = engine.input().PointerPosition();
  const eng::Vec2 d(pointer.x - w * 0.5f, pointer.y - h * 0.5f);
  const eng::Camera* camera = eng::Camera::Main(engine.scene());
  const float size = camera ? camera->orthographicSize : 1.0f;
  const float k = 2.0f * h / size;
  eng::Vec2 result(d.x / k, d.y / k);
  if (snap) {
    result.x = RoundHalfEven(result.x * 4.0f) * 0.25f;
    result.y = RoundHalfEven(result.y * 4.0f) * 0.25f;
  }
  return result;
}

eng::Vec2 Sys::MouseWorldPos(bool snap) {
  if (!Globals::sceneEngine) return {0.0f, 0.0f};
  return MouseWorldPos(*Globals::sceneEngine, snap);
}

std::string Sys::MD5(const std::string& strToEncrypt) {
  // std::string holds the UTF-8 bytes as they are; the digest is already 32 lowercase digits.
  std::string digest = eng::Md5Hex(strToEncrypt);
  if (!digest.empty() && digest.size() < 32) digest.insert(0, 32 - digest.size(), '0');
  return digest;
}

int Sys::SaturatingAdd(int value, int amount) {
  int sum = 0;
  if (!__builtin_add_overflow(value, amount, &sum)) return sum;
  // Overflow needs both operands on the same side of zero, so the sign of amount tells which limit
  // was passed.
  return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace game
