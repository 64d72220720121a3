#pragma once
#include <string>

#include "engine/scene/EngineMath.h"

namespace eng {
class Engine;
class Random;
}  // namespace eng

namespace game {

// Small stateless helpers. All arithmetic is single precision.
class Sys {
 public:
  // |b - a|.
  static float MathDist(float a, float b);
  // Sine-shaped ease from a to b; t is clamped to [0, 1]; zero slope at both ends.
  static float SmoothLerp(float a, float b, float t);
  static eng::Vec2 Vector2SLerp(const eng::Vec2& v1, const eng::Vec2& v2, float t);
  static int BoolToInt(bool val);
  // True only for values above 0.
  static bool IntToBool(int val);
  // A colour from 0-255 channels, each clamped to [0, 255]; alpha 1.
  static eng::Color RGB(float r, float g, float b);
  // As RGB with alpha from 0-255 too.
  static eng::Color RGAB(float r, float g, float b, float a);
  // Whether point lies inside the triangle; a point on an edge counts as inside only when
  // v1, v2, v3 run counter-clockwise.
  static bool PointInTriangle(const eng::Vec2& point, const eng::Vec2& v1, const eng::Vec2& v2, const eng::Vec2& v3);
  // Groups a digit string in threes from the right with single blanks: "1234567" -> "1 234 567".
  static std::string NormalizeBigNumber(const std::string& str);
  // -1 when a uniform value drawn from the random source is below 0.5, else +1.
  static int RandomSign(eng::Random& random);
  // The same on the registry's engine.
  static int RandomSign();
  // The sign RandomSign gives for a drawn value v: -1 below 0.5, +1 from 0.5 on.
  static int SignOfDraw(float v);
  // Snaps |angle| to a multiple of step (halves to even), removes whole turns, keeps the sign.
  static float StepAngle(float angle, float step);
  // Degrees to the plane vector (sin, cos): 0 -> (0, 1), 90 -> (1, 0).
  static eng::Vec2 AngleToVector2(float angle);
  // Pointer position relative to the screen centre in world units of the main camera's view;
  // with snap each component is rounded to a multiple of 0.25 (halves to even).
  static eng::Vec2 MouseWorldPos(eng::Engine& engine, bool snap);
  // The same on the registry's engine.
  static eng::Vec2 MouseWorldPos(bool snap);
  // value + amount, held at the largest or smallest int instead of wrapping round: stored counters
  // can sit at the limit after an edit, and a wrapped total would be saved negative.
  static int SaturatingAdd(int value, int amount);
  // MD5 of the UTF-8 bytes as 32 lowercase hexadecimal digits.
  static std::string MD5(const std::string& strToEncrypt);
  // Round half to even, in single precision.
  static float RoundHalfEven(float v);
};

}  // namespace game
