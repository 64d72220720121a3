// The floor a game frame is measured against: a bare SDL2 + GLES 3.0 program with the game's
// window and screen sizes that draws the least a frame of play must put on screen. One opaque
// full-screen textured quad (the background), then, blended over it, one textured quad for each
// object the game shows during play at that object's size (two platforms, the block, the three
// pieces of the landing effect, the score and best-score labels, the +N labels, the price icon).
// No engine, no scene, no sound, no store.
//
// It writes the same per-frame file as the game's --frame-stats and logs the same
// "First frame presented after N ms" line, so scripts/bench-frame can set the two side by side.
//   frame_floor [--size WxH] [--frames N] [--max-fps N] [--frame-stats FILE]
#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Args {
  int width = 540, height = 960;
  long long frames = 600;
  int maxFps = 60;
  std::string frameStats;
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (arg == "--size") {
      if (std::sscanf(v, "%dx%d", &a.width, &a.height) != 2 || a.width < 16 || a.height < 16) return false;
    } else if (arg == "--frames") {
      a.frames = std::atoll(v);
    } else if (arg == "--max-fps") {
      a.maxFps = std::atoi(v);
    } else if (arg == "--frame-stats") {
      a.frameStats = v;
    } else {
      return false;
    }
  }
  return a.frames > 0 && a.maxFps >= 0;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One blended quad: centre and size in fractions of the screen (y up), alpha, and how far it
// slides sideways (a fraction of the screen width a second), as platforms do.
struct QuadSpec {
  float cx, cy, w, h, alpha, slide;
};

// Sizes read from the game's frames during play at 540x960 (the block after a few perfect
// landings, the next platform sliding in, the effect's middle and side pieces, two-digit labels).
constexpr QuadSpec kObjects[] = {
    {0.50f, 0.06f, 0.59f, 0.33f, 1.0f, 0.0f},    // platform landed on
    {0.40f, 0.68f, 0.59f, 0.33f, 1.0f, 0.35f},   // next platform
    {0.50f, 0.40f, 0.59f, 0.33f, 1.0f, 0.0f},    // block
    {0.50f, 0.17f, 0.59f, 0.05f, 0.5f, 0.0f},    // effect, middle
    {0.18f, 0.17f, 0.05f, 0.05f, 1.0f, 0.0f},    // effect, left end
    {0.82f, 0.17f, 0.05f, 0.05f, 1.0f, 0.0f},    // effect, right end
    {0.45f, 0.83f, 0.075f, 0.07f, 1.0f, 0.0f},   // score, first digit
    {0.55f, 0.83f, 0.085f, 0.07f, 1.0f, 0.0f},   // score, second digit
    {0.86f, 0.95f, 0.03f, 0.025f, 1.0f, 0.0f},   // best score, first digit
    {0.90f, 0.95f, 0.03f, 0.025f, 1.0f, 0.0f},   // best score, second digit
    {0.945f, 0.95f, 0.06f, 0.035f, 1.0f, 0.0f},  // price icon
    {0.58f, 0.84f, 0.07f, 0.04f, 0.6f, 0.0f},    // +N label
    {0.66f, 0.84f, 0.06f, 0.05f, 0.6f, 0.0f},    // +N label, second glyph
    {0.77f, 0.96f, 0.015f, 0.01f, 0.6f, 0.0f},   // +N by the best score
    {0.79f, 0.96f, 0.015f, 0.01f, 0.6f, 0.0f},   // +N by the best score, second glyph
};
constexpr int kObjectCount = static_cast<int>(sizeof(kObjects) / sizeof(kObjects[0]));

const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

GLuint Compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// A 256x256 RGBA texture of soft stripes, the size of the game's theme textures.
GLuint MakeTexture() {
  constexpr int kSize = 256;
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
      p[0] = static_cast<uint8_t>(200 + (x * 3 + y) % 55);
      p[1] = static_cast<uint8_t>(180 + (x + y * 2) % 75);
      p[2] = static_cast<uint8_t>(160 + (x ^ y) % 95);
      p[3] = 255;
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

void PutQuad(Vertex* v, float x0, float y0, float x1, float y1, uint8_t alpha) {
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int c = 0; c < 4; ++c) v[c] = {corners[c][0], corners[c][1], uvs[c][0], uvs[c][1], 255, 255, 255, alpha};
}

// Background first, then the objects, in clip space.
void BuildFrame(Vertex* v, float seconds) {
  PutQuad(v, -1.0f, -1.0f, 1.0f, 1.0f, 255);
  for (int i = 0; i < kObjectCount; ++i) {
    const QuadSpec& q = kObjects[i];
    const float cx = q.cx + q.slide * std::sin(seconds);
    const float x0 = (cx - q.w * 0.5f) * 2.0f - 1.0f, y0 = (q.cy - q.h * 0.5f) * 2.0f - 1.0f;
    PutQuad(v + 4 * (i + 1), x0, y0, x0 + q.w * 2.0f, y0 + q.h * 2.0f, static_cast<uint8_t>(q.alpha * 255.0f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto startedAt = Clock::now();
  Args args;
  if (!ParseArgs(argc, argv, args)) {
    std::fprintf(stderr, "usage: frame_floor [--size WxH] [--frames N] [--max-fps N] [--frame-stats FILE]\n");
    return 2;
  }
  std::FILE* stats = nullptr;
  if (!args.frameStats.empty()) {
    stats = std::fopen(args.frameStats.c_str(), "w");
    if (!stats) {
      std::fprintf(stderr, "frame_floor: cannot write '%s'\n", args.frameStats.c_str());
      return 2;
    }
    std::fputs("frame period_ms cpu_ms present_ms\n", stats);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  // The game's context: GLES 3.0, RGBA8, no depth, double-buffered.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("Hoplark floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width,
                                        args.height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "frame_floor: no GLES 3.0 window: %s\n", SDL_GetError());
    return 1;
  }
  if (args.maxFps == 0) SDL_GL_SetSwapInterval(0);
  else if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);

  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "frame_floor: shader link failed\n");
    return 1;
  }
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  MakeTexture();

  constexpr int kQuads = kObjectCount + 1;
  std::vector<GLushort> indices;
  for (int q = 0; q < kQuads; ++q)
    for (int k : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<GLushort>(q * 4 + k));
  GLuint vao = 0, vbo = 0, ibo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  Vertex vertices[kQuads * 4];
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t last = 0;
  Clock::time_point lastPumpAt{}, workStartedAt{};
  double lastPumpCpu = 0.0;
  bool quit = false;
  for (long long frame = 0; frame < args.frames && !quit; ++frame) {
    // The same pacing as the game's host: sleep in whole milliseconds, then yield to the deadline.
    const auto pumpAt = Clock::now();
    const double cpu = ProcessCpuSeconds();
    if (frame == 1) {
      const auto ms = std::chrono::duration<double, std::milli>(pumpAt - startedAt).count();
      std::fprintf(stderr, "First frame presented after %d ms\n", static_cast<int>(ms));
    }
    if (stats && frame > 0) {
      using Ms = std::chrono::duration<double, std::milli>;
      std::fprintf(stats, "%lld %.3f %.3f %.3f\n", frame - 1, Ms(pumpAt - lastPumpAt).count(),
                   (cpu - lastPumpCpu) * 1000.0, Ms(pumpAt - workStartedAt).count());
    }
    lastPumpAt = pumpAt;
    lastPumpCpu = cpu;
    uint64_t now = SDL_GetPerformanceCounter();
    if (last != 0 && args.maxFps > 0) {
      const uint64_t due = last + frequency / static_cast<uint64_t>(args.maxFps);
      while (now < due) {
        const uint64_t remainingMs = (due - now) * 1000 / frequency;
        SDL_Delay(remainingMs > 2 ? static_cast<uint32_t>(remainingMs - 2) : 0);
        now = SDL_GetPerformanceCounter();
      }
    }
    last = SDL_GetPerformanceCounter();
    workStartedAt = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = true;

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    BuildFrame(vertices, static_cast<float>(frame) / 60.0f);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
    glDisable(GL_BLEND);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glEnable(GL_BLEND);
    glDrawElements(GL_TRIANGLES, kObjectCount * 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(6 * sizeof(GLushort)));
    SDL_GL_SwapWindow(window);
  }
  if (stats) std::fclose(stats);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
