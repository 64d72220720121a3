#pragma once

namespace eng {

// The few transcendental functions the simulation uses, computed by our own code from IEEE
// additions, multiplications, divisions and square roots in double precision, then rounded to
// float: the same bits on every C library (glibc and the browser's differ in the last place,
// which would make a replay play differently in the other build). Within half a float step of
// the true value nearly always; never use std::sin and friends for game state.
float PortableSin(float radians);
float PortableCos(float radians);
void PortableSinCos(float radians, float& sine, float& cosine);
float PortableAsin(float x);            // [-pi/2, pi/2]; NaN outside [-1, 1]
float PortableAtan2(float y, float x);  // (-pi, pi], the usual signs and zeros
float PortableLog2(float x);            // -inf at 0, NaN below
float PortableExp2(float x);

}  // namespace eng
