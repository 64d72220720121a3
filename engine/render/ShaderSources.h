#pragma once

namespace eng::shaders {

// GLSL ES 3.00 sources, the same on desktop, Android and WebGL2.

// The batched quad program: clip-space positions, per-vertex colour, texture flags and QuadMode.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
extern const char* const kQuadFragmentOneFetch;

// One direction of the separable Gaussian blur ("Custom/BlurEffect"); the vertex attribute a_step
// (location 2) is the sampling step in texture coordinates (one source texel along the pass's
// axis, times the blur size).
extern const char* const kBlurVertex;
extern const char* const kBlurFragment;

}  // namespace eng::shaders
