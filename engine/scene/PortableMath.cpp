#include "engine/scene/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {
namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kLn2 = 6.93147180559945286227e-01;
// pi / 2 in two parts, the first with 33 significant bits, so k * kHalfPiHigh is exact for the
// quadrant counts a float argument gives.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// Only +, -, *, / and sqrt below: IEEE makes them the same everywhere. No fused multiply-add is
// asked for, and the build targets (x86-64 without -march, WebAssembly) never fuse on their own.

// sin and cos of r in [-pi/4, pi/4] by their Taylor series (the first left-out term is below
// 1e-19 there).
double SinSeries(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  for (int n = 17; n >= 3; n -= 2) sum = (sum + 1.0) * r2 / (-static_cast<double>(n) * (n - 1));
  return r + r * sum;
}

double CosSeries(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  for (int n = 18; n >= 2; n -= 2) sum = (sum + 1.0) * r2 / (-static_cast<double>(n) * (n - 1));
  return 1.0 + sum;
}

void SinCosDouble(double x, double& s, double& c) {
  const double k = std::nearbyint(x / kHalfPi);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double sr = SinSeries(r), cr = CosSeries(r);
  const int64_t q = static_cast<int64_t>(std::fmod(k, 4.0));
  switch ((q + 4) % 4) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

// atan of t in [0, 1]: two halvings of the angle (atan t = 2 atan(t / (1 + sqrt(1 + t^2))))
// bring t below tan(pi / 16), where the series needs 16 terms.
double AtanUnit(double t) {
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double t2 = t * t;
  double sum = 0.0;
  for (int n = 31; n >= 3; n -= 2) sum = sum * t2 + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
  return 4.0 * (t + t * t2 * sum);
}

double AtanPositive(double t) { return t <= 1.0 ? AtanUnit(t) : kHalfPi - AtanUnit(1.0 / t); }

}  // namespace

void PortableSinCos(float radians, float& sine, float& cosine) {
  if (!std::isfinite(radians)) {
    sine = cosine = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  double s = 0.0, c = 0.0;
  SinCosDouble(radians, s, c);
  sine = radians == 0.0f ? radians : static_cast<float>(s);  // keeps the sign of a zero
  cosine = static_cast<float>(c);
}

float PortableSin(float radians) {
  float s, c;
  PortableSinCos(radians, s, c);
  return s;
}

float PortableCos(float radians) {
  float s, c;
  PortableSinCos(radians, s, c);
  return c;
}

float PortableAtan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  const bool negY = std::signbit(y);
  double angle;
  if (y == 0.0f) {
    angle = std::signbit(x) ? kPi : 0.0;
  } else if (x == 0.0f) {
    angle = kHalfPi;
  } else if (std::isinf(x) || std::isinf(y)) {
    if (std::isinf(x) && std::isinf(y)) angle = std::signbit(x) ? 3.0 * kPi / 4.0 : kPi / 4.0;
    else if (std::isinf(y)) angle = kHalfPi;
    else angle = std::signbit(x) ? kPi : 0.0;
  } else {
    const double a = AtanPositive(std::fabs(static_cast<double>(y) / static_cast<double>(x)));
    angle = std::signbit(x) ? kPi - a : a;
  }
  const auto result = static_cast<float>(angle);
  return negY ? -result : result;
}

float PortableAsin(float x) {
  if (!(x >= -1.0f && x <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0.0f) return x;
  const double d = x;
  const double c = std::sqrt((1.0 - d) * (1.0 + d));
  const double a = c == 0.0 ? kHalfPi : AtanPositive(std::fabs(d) / c);
  return static_cast<float>(d < 0.0 ? -a : a);
}

float PortableLog2(float x) {
  if (std::isnan(x) || x < 0.0f) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0.0f) return -std::numeric_limits<float>::infinity();
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(static_cast<double>(x), &e);  // exact: m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    --e;
  }
  // ln m = 2 atanh s, s = (m - 1) / (m + 1) with |s| < 0.172: 14 terms of the series.
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double sum = 0.0;
  for (int n = 27; n >= 3; n -= 2) sum = sum * s2 + 1.0 / n;
  const double ln = 2.0 * (s + s * s2 * sum);
  return static_cast<float>(static_cast<double>(e) + ln / kLn2);
}

float PortableExp2(float x) {
  if (std::isnan(x)) return x;
  if (x > 128.0f) return std::numeric_limits<float>::infinity();
  if (x < -160.0f) return 0.0f;
  const double n = std::floor(static_cast<double>(x));
  const double z = (static_cast<double>(x) - n) * kLn2;  // in [0, ln 2)
  double sum = 1.0;
  for (int k = 22; k >= 1; --k) sum = 1.0 + sum * z / k;
  return static_cast<float>(std::ldexp(sum, static_cast<int>(n)));
}

}  // namespace eng
