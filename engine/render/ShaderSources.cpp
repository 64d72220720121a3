#include "engine/render/ShaderSources.h"

namespace eng::shaders {

const char* const kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in uvec4 a_params;
out vec2 v_uv;
out vec4 v_color;
flat out uvec4 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_params = a_params;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Two fixed samplers: the batch's main texture and mask (see QuadBatcher for why not more).
// A quad without one reads white there; the fetch still runs, which is cheaper than branching
// around it on a software rasteriser.
const char* const kQuadFragment = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D u_main;
uniform sampler2D u_mask;
in vec2 v_uv;
in vec4 v_color;
flat in uvec4 v_params;
out vec4 o_color;

void main() {
  vec4 texel = v_params.x == 0u ? vec4(1.0) : texture(u_main, v_uv);
  if (v_params.z == 0u) {
    // World: where the mask is white the gradient tints the texture fully; where it is dark the
    // texture's own light detail shows through as a highlight.
    float mask = v_params.y == 0u ? 1.0 : texture(u_mask, v_uv).r;
    o_color = vec4(texel.rgb * mix(vec3(1.0), v_color.rgb, mask), texel.a * v_color.a);
  } else if (v_params.z == 2u) {
    o_color = vec4(v_color.rgb, v_color.a * texel.a);
  } else {
    // A sprite with a mask is cut to the mask's alpha (rounded corners on a square picture).
    o_color = texel * v_color;
    if (v_params.y != 0u) o_color.a *= texture(u_mask, v_uv).a;
  }
}
)";

// The same three modes with one texture fetch a pixel, for batches with no separate mask: the
// fetch, not the arithmetic, is what a pixel costs on a software rasteriser (measured: the
// full-screen background panel takes two thirds of the time of two fetches). useMask 2: the
// mask is the main texture's alpha and the main is opaque; 3: the main is opaque and its alpha
// belongs to another quad's mask.
const char* const kQuadFragmentOneFetch = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D u_main;
in vec2 v_uv;
in vec4 v_color;
flat in uvec4 v_params;
out vec4 o_color;

void main() {
  vec4 sampled = texture(u_main, v_uv);
  vec4 texel = v_params.x == 0u ? vec4(1.0) : sampled;
  float mask = v_params.y == 2u ? sampled.a : 1.0;
  if (v_params.y >= 2u) texel.a = 1.0;
  if (v_params.z == 0u) {
    o_color = vec4(texel.rgb * mix(vec3(1.0), v_color.rgb, mask), texel.a * v_color.a);
  } else if (v_params.z == 2u) {
    o_color = vec4(v_color.rgb, v_color.a * texel.a);
  } else {
    o_color = texel * v_color;
  }
}
)";

const char* const kBlurVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_step;
out vec2 v_uv;
flat out vec2 v_step;
void main() {
  v_uv = a_uv;
  v_step = a_step;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Nine Gaussian taps (sigma about 2 texels) read as five, using linear filtering between pairs.
const char* const kBlurFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_source;
in vec2 v_uv;
flat in vec2 v_step;  // from one texel to the next along the pass, in uv
out vec4 o_color;
void main() {
  vec2 near = v_step * 1.3846153846;
  vec2 far = v_step * 3.2307692308;
  vec4 c = texture(u_source, v_uv) * 0.2270270270;
  c += (texture(u_source, v_uv + near) + texture(u_source, v_uv - near)) * 0.3162162162;
  c += (texture(u_source, v_uv + far) + texture(u_source, v_uv - far)) * 0.0702702703;
  o_color = c;
}
)";

}  // namespace eng::shaders
