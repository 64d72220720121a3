/*
 * Draws batched quads, full-target copies and blur passes with OpenGL, on the context that was
 * current when the device was created. A frame starts with BeginFrame, which frees what is no
 * longer used; the target and clear calls then choose where drawing goes, and Draw uploads the
 * vertices and issues one call for each non-empty batch. Textures reach the GPU on first use and
 * again when their version changes. Objects given up elsewhere are queued through the release
 * registry, because GL may delete them only while this context is current. The private helpers
 * rely on their callers for that.
 */
#include "engine/render/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture.h"
#include "engine/scene/Log.h"

namespace eng {

namespace {

// Devices alive, oldest first; the newest is the one render textures and blits use.
std::vector<GlDevice*>& LiveDevices() {
  // Allocated once and not freed, so a device destroyed during static teardown still finds the
  // list.
  static auto* devices = new std::vector<GlDevice*>();
  return *devices;
}

// Pooled targets idle this many frames are freed.
constexpr int kPoolIdleFrames = 120;

// Acts on the texture bound to the active unit. The linear minifying filter is required: GL's
// default one expects mipmaps, and these textures have a single level.
void SetSampling(GLint wrap) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

#ifndef __EMSCRIPTEN__  // WebGL has no swizzle
// Where the bound texture's sampled channels come from.
void SetSwizzle(GLint r, GLint g, GLint b, GLint a) {
  // The swizzle belongs to the texture object and outlasts a new upload, so a name reused for
  // another pixel format must have it set again.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, r);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, g);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, b);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, a);
}
#endif

// The vertex array must be bound first, as it records these settings, and so must the vertex
// buffer, since each pointer call captures the GL_ARRAY_BUFFER bound at that moment.
void DescribeQuadVertex() {
  constexpr auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, useMain)));
}

// A blur pass's vertex: the pass's step between taps rides on every vertex instead of in a
// uniform (llvmpipe sets aside a 1 MB constant upload buffer for the first uniform drawn with).
struct BlurVertex {
  float x, y, u, v;
  float stepX, stepY;
};

void DescribeBlurVertex() {
  constexpr auto stride = static_cast<GLsizei>(sizeof(BlurVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BlurVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BlurVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BlurVertex, stepX)));
}

// A quad over the whole target with uv 0..1.
void FullTargetQuad(QuadVertex (&v)[4], QuadMode mode, const Color& color, uint8_t useMain, uint8_t useMask) {
  const Color snapped = OnByteGrid(color);
  // Corners run from 0 to 1 and clip space from -1 to 1, hence u * 2 - 1; uv takes the corner
  // unchanged.
  for (int c = 0; c < 4; ++c) {
    const float u = kCorner01[c][0], w = kCorner01[c][1];
    v[c] = {u * 2.0f - 1.0f,
            w * 2.0f - 1.0f,
            u,
            w,
            snapped.r,
            snapped.g,
            snapped.b,
            snapped.a,
            useMain,
            useMask,
            static_cast<uint8_t>(mode),
            0};
  }
}

// Builds a program from its two stages; a failed build is logged, and `program` then holds the invalid one.
bool BuildProgram(std::unique_ptr<GlProgram>& program, const char* vertex, const char* fragment, Log& log) {
  // The program is stored even when its build fails. The Ensure methods test the pointer first, so
  // a broken shader is built and logged once, not on every draw.
  program = std::make_unique<GlProgram>(vertex, fragment);
  if (program->IsValid()) return true;
  log.Warning("Render: shader build failed: " + program->error());
  return false;
}

}  // namespace

// When the newest device is destroyed, the one created before it becomes current again.
GlDevice* GlDevice::Current() { return LiveDevices().empty() ? nullptr : LiveDevices().back(); }

std::unique_ptr<GlDevice> GlDevice::Create(Log& log) {
  void* context = SDL_GL_GetCurrentContext();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!context) {
    log.Warning("Render: no current GL context; drawing is off");
    return nullptr;
  }
  // The window is remembered by id: looking it up again tells whether it still exists.
  std::unique_ptr<GlDevice> device(new GlDevice(log, context, window ? SDL_GetWindowID(window) : 0));
  // A device that fails here is destroyed on return, and its destructor cleans up what Init had
  // already made, as the context is still current.
  if (!device->Init()) return nullptr;
  return device;
}

// The serial marks which textures and targets belong to this device: their gpuOwner is compared
// with it before a handle is used.
GlDevice::GlDevice(Log& log, void* context, uint32_t windowId) : log_(log), context_(context), windowId_(windowId) {
  serial_ = GpuReleaseRegistry::Register(this, &GlDevice::ReleaseFromRegistry);
  LiveDevices().push_back(this);
}

GlDevice::~GlDevice() {
  // Pooled targets hand their objects back to this device while they go.
  pool_.clear();
  // GL names mean something only in their own context. If another one is current, the same numbers
  // could be its objects, so the names are abandoned, not deleted.
  if (SDL_GL_GetCurrentContext() == context_) {
    FlushReleases();
    maskInAlpha_.clear();
  } else {
    AbandonAll();
  }
  // Comes after the pool is cleared, because the registration is what brings the pooled handles
  // back to this device.
  GpuReleaseRegistry::Unregister(serial_);
  auto& live = LiveDevices();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Gives up the GL names without deleting them, for a device whose context is not current. The
// queued handles are dropped for the same reason.
void GlDevice::AbandonAll() {
  pendingReleases_.clear();
  if (quadProgram_) quadProgram_->Release();
  if (twoFetchProgram_) twoFetchProgram_->Release();
  if (blurProgram_) blurProgram_->Release();
  for (MaskInAlpha& m : maskInAlpha_) m.texture.Release();
  maskInAlpha_.clear();
  white_.Release();
  for (FrameStream& stream : frameStreams_) {
    stream.vertices.Release();
    stream.array.Release();
    stream.capacity = 0;
  }
  blitVertices_.Release();
  blitArray_.Release();
  blurVertices_.Release();
  blurArray_.Release();
  indices_.Release();
}

// The common case costs one comparison. Otherwise the window is looked up by id, and a window that
// is gone, or was not known at creation, gives false; callers then skip their GL work.
bool GlDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() == context_) return true;
  SDL_Window* window = windowId_ ? SDL_GetWindowFromID(windowId_) : nullptr;
  return window && SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
}

bool GlDevice::Init() {
  if (!BuildProgram(quadProgram_, shaders::kQuadVertex, shaders::kQuadFragmentOneFetch, log_)) return false;
  glUseProgram(quadProgram_->get());
  // A sampler setting is stored in the program, so doing it once is enough; it must be in use at
  // that moment.
  glUniform1i(quadProgram_->Uniform("u_main"), 0);

  // One opaque white pixel takes the place of a null texture, so each sampler has something to
  // read.
  white_ = GlTexture(gl::NewTexture());
  glBindTexture(GL_TEXTURE_2D, white_.get());
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  SetSampling(GL_REPEAT);

  indices_ = GlBuffer(gl::NewBuffer());
  blitVertices_ = GlBuffer(gl::NewBuffer());
  blitArray_ = GlVertexArray(gl::NewVertexArray());
  std::vector<std::pair<GlVertexArray*, GlBuffer*>> quadArrays{{&blitArray_, &blitVertices_}};
  for (FrameStream& stream : frameStreams_) {
    stream.vertices = GlBuffer(gl::NewBuffer());
    stream.array = GlVertexArray(gl::NewVertexArray());
    quadArrays.emplace_back(&stream.array, &stream.vertices);
  }
  // The index buffer binding is part of the vertex array's state, so it is made while each array
  // is bound. All arrays share the one index buffer.
  for (auto [array, buffer] : quadArrays) {
    glBindVertexArray(array->get());
    glBindBuffer(GL_ARRAY_BUFFER, buffer->get());
    DescribeQuadVertex();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  }
  blurVertices_ = GlBuffer(gl::NewBuffer());
  blurArray_ = GlVertexArray(gl::NewVertexArray());
  glBindVertexArray(blurArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, blurVertices_.get());
  DescribeBlurVertex();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  glBindVertexArray(0);
  // Runs after the arrays have recorded the buffer's name; filling it now reaches them all. 256
  // quads take 1536 indices, and the full-target draws use the first six.
  EnsureIndexCapacity(256);

  // Set once for the device's lifetime. The methods that need the scissor test switch it off
  // again, since a clear obeys it and would otherwise miss part of the target.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    log_.Warning("Render: GL error " + std::to_string(error) + " while setting up");
    return false;
  }
  return true;
}

// Only queues the handle: the caller may be running while another context is current. The deletion
// waits for FlushReleases.
void GlDevice::ReleaseFromRegistry(void* device, GpuObjectKind kind, uint32_t handle) {
  static_cast<GlDevice*>(device)->pendingReleases_.emplace_back(kind, handle);
}

// Needs this device's context to be current, which both callers check first.
void GlDevice::FlushReleases() {
  for (const auto& [kind, handle] : pendingReleases_) {
    if (kind == GpuObjectKind::Texture) gl::DeleteTexture(handle);
    else gl::DeleteFramebuffer(handle);
  }
  pendingReleases_.clear();
}

void GlDevice::BeginFrame() {
  if (!MakeCurrent()) return;
  FlushReleases();
  for (auto it = pool_.begin(); it != pool_.end();) {
    // Only targets not in use grow older, and the 121st idle frame in a row removes one. Its
    // handles arrive after this frame's flush, so the GL objects go in a later one.
    if (!it->inUse && ++it->idleFrames > kPoolIdleFrames) it = pool_.erase(it);
    else ++it;
  }
  // A pair not drawn for a while (another theme is shown) gives its GPU copy back.
  for (auto it = maskInAlpha_.begin(); it != maskInAlpha_.end();) {
    // Entries are found by texture address, and a new texture could be given a dead one's address.
    // Dropping an entry when either texture has expired keeps such a match from living on.
    if (it->mainAlive.expired() || it->maskAlive.expired() || ++it->idleFrames > kPoolIdleFrames)
      it = maskInAlpha_.erase(it);
    else ++it;
  }
}

bool GlDevice::EnsureTwoFetchProgram() {
  if (twoFetchProgram_) return twoFetchProgram_->IsValid();
  if (!BuildProgram(twoFetchProgram_, shaders::kQuadVertex, shaders::kQuadFragment, log_)) return false;
  glUseProgram(twoFetchProgram_->get());
  // The units match BindTextures: main on 0, mask on 1.
  glUniform1i(twoFetchProgram_->Uniform("u_main"), 0);
  glUniform1i(twoFetchProgram_->Uniform("u_mask"), 1);
  return true;
}

void GlDevice::EnsureIndexCapacity(int quads) {
  if (quads <= indexCapacity_) return;
  // At least doubling keeps regrowth rare: from 256, a request for 300 gives 512 and one for 600
  // gives 600.
  int capacity = std::max(indexCapacity_ * 2, quads);
  std::vector<GLuint> indices(static_cast<size_t>(capacity) * 6);
  for (int q = 0; q < capacity; ++q) {
    const GLuint base = static_cast<GLuint>(q) * 4;
    // Two triangles share the diagonal from corner 0 to corner 2. Quad 0 gets 0,1,2,2,3,0 and quad
    // 1 gets 4,5,6,6,7,4, which matches the corner order of kCorner01.
    const GLuint quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    std::copy(quad, quad + 6, indices.begin() + static_cast<ptrdiff_t>(q) * 6);
  }
  // The buffer name stays, so both vertex arrays keep it bound.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  indexCapacity_ = capacity;
}

void GlDevice::BindTarget(uint32_t framebuffer, int width, int height) {
  if (!MakeCurrent()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // The whole target becomes the viewport; a zero size, as of a minimised window, is raised to one
  // pixel.
  glViewport(0, 0, std::max(width, 1), std::max(height, 1));
}

void GlDevice::Clear(const Color& color) {
  if (!MakeCurrent()) return;
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlDevice::ClearAndUseArea(int x, int y, int width, int height, const Color& color) {
  if (!MakeCurrent()) return;
  // The viewport stays set after the call, so later draws map clip space into this area. It does
  // not limit glClear, which is why the scissor is needed as well.
  glViewport(x, y, std::max(width, 1), std::max(height, 1));
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, std::max(width, 1), std::max(height, 1));
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void GlDevice::ClearRect(int x, int y, int width, int height, const Color& color) {
  // An empty rectangle clears nothing, where ClearAndUseArea would raise it to one pixel. The
  // viewport is left alone, so this can be used between draws.
  if (width <= 0 || height <= 0 || !MakeCurrent()) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// Leaves the vertex array bound for the draw call that follows.
void GlDevice::UploadAndBindQuads(const QuadVertex* vertices, size_t count, GlBuffer& buffer, GlVertexArray& array) {
  glBindVertexArray(array.get());
  glBindBuffer(GL_ARRAY_BUFFER, buffer.get());
  // Re-specifying the whole store lets the driver hand us fresh memory instead of waiting.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(QuadVertex)), vertices, GL_STREAM_DRAW);
}

void GlDevice::StreamFrameQuads(const QuadVertex* vertices, size_t count) {
  // Taking the next buffer in turn means a new upload does not write into the one the GPU may
  // still be reading for the previous draw.
  frameStream_ = (frameStream_ + 1) % kFrameStreams;
  FrameStream& stream = frameStreams_[frameStream_];
  glBindVertexArray(stream.array.get());
  glBindBuffer(GL_ARRAY_BUFFER, stream.vertices.get());
  const size_t bytes = count * sizeof(QuadVertex);
  if (bytes > stream.capacity) {
    // Room to grow, so a scene that gains a few quads does not reallocate frame after frame.
    stream.capacity = bytes + bytes / 4;
    // Reserves storage without data; the copy below fills only the part in use. An upload of 1000
    // bytes reserves 1250, so 1200 bytes next time fit without a new allocation.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
}

void GlDevice::Draw(const QuadBatcher& batcher) {
  if (batcher.batches().empty() || batcher.vertices().empty() || !MakeCurrent()) return;
  // Must come before the upload: growing the index buffer unbinds the vertex array, while
  // StreamFrameQuads leaves its own bound for the draws below.
  EnsureIndexCapacity(batcher.quadCount());
  StreamFrameQuads(batcher.vertices().data(), batcher.vertices().size());
  GLuint program = quadProgram_->get();
  glUseProgram(program);
  // Alpha has its own factors so that the target's alpha adds up as coverage. Alpha 0.5 over an
  // opaque target gives 0.5 + 1 * 0.5 = 1; with the colour factors it would drop to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const QuadBatch& batch : batcher.batches()) {
    if (batch.quadCount == 0) continue;
    // Blending an opaque quad gives the same pixels; skipping it saves fill time.
    if (batch.blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // Such a batch needs both textures, as they are dereferenced here. Their merged copy takes a
    // single fetch, so only unit 0 is bound.
    if (batch.maskInMainAlpha) {
      const GLuint name = MaskInAlphaName(*batch.mainTexture, *batch.maskTexture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, name);
    } else {
      BindTextures(batch.mainTexture, batch.maskTexture);
    }
    // If the two-fetch program cannot be built, the batch is still drawn with the one-fetch
    // program.
    const GLuint wanted = batch.separateMask && EnsureTwoFetchProgram() ? twoFetchProgram_->get() : quadProgram_->get();
    if (wanted != program) glUseProgram(program = wanted);
    // The offset is in bytes: firstQuad 10 starts at 10 * 6 * 4 = 240. Indices count from the
    // start of the vertex buffer, so no base vertex is needed.
    const auto offset = static_cast<size_t>(batch.firstQuad) * 6 * sizeof(GLuint);
    glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

// Covers the viewport of whichever framebuffer is bound, replacing its pixels since blending is
// off. The caller binds the target first.
void GlDevice::DrawFullTarget(const Texture& source, QuadMode mode, const Color& color, const Texture* mask) {
  if (!MakeCurrent()) return;
  QuadVertex v[4];
  FullTargetQuad(v, mode, color, 1, mask ? 1 : 0);
  BindTextures(&source, mask);
  UploadAndBindQuads(v, 4, blitVertices_, blitArray_);
  glUseProgram(mask && EnsureTwoFetchProgram() ? twoFetchProgram_->get() : quadProgram_->get());
  glDisable(GL_BLEND);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

bool GlDevice::EnsureBlurProgram() {
  // Built on first use: a frame without blur never pays for compiling it (time and resident
  // compiler state on a software rasteriser).
  if (blurProgram_) return blurProgram_->IsValid();
  if (!BuildProgram(blurProgram_, shaders::kBlurVertex, shaders::kBlurFragment, log_)) return false;
  // The sampler reads unit 0, its default: setting it would be the program's only uniform.
  return true;
}

// Filters along one direction, given by `step`, from the source into the bound target.
void GlDevice::BlurPass(const Texture& source, const Vec2& step) {
  if (!MakeCurrent() || !EnsureBlurProgram()) return;
  BlurVertex v[4];
  for (int c = 0; c < 4; ++c) {
    const float u = kCorner01[c][0], w = kCorner01[c][1];
    v[c] = {u * 2.0f - 1.0f, w * 2.0f - 1.0f, u, w, step.x, step.y};
  }
  // Fetched before the final bind, because TextureName may upload and so leave another texture
  // bound on unit 0.
  const GLuint sourceName = TextureName(&source);
  glBindVertexArray(blurArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, blurVertices_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(v)), v, GL_STREAM_DRAW);
  glUseProgram(blurProgram_->get());
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sourceName);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void GlDevice::BindTextures(const Texture* main, const Texture* mask) {
  // Names first: an upload binds on unit 0 itself.
  const GLuint mainName = TextureName(main);
  const GLuint maskName = TextureName(mask);
  // Unit 0 is bound last so that it stays the active unit. A null mask binds the white texture,
  // which replaces any mask left from an earlier batch.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, maskName);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, mainName);
}

GLuint GlDevice::TextureName(const Texture* texture) {
  if (!texture) return white_.get();
  if (const auto* target = dynamic_cast<const RenderTexture*>(texture)) {
    if (target->gpuOwner == serial_ && target->gpuHandle != 0) return target->gpuHandle;
    const auto standIn = target->standIn();
    // The comparison stops a target that stands in for itself from recursing without end.
    return standIn && standIn.get() != texture ? TextureName(standIn.get()) : white_.get();
  }
  // The backend's bookkeeping lives in the texture; drawing does not change what it shows.
  auto& t = const_cast<Texture&>(*texture);
  if (t.gpuOwner != serial_ || t.gpuHandle == 0) {
    // A copy made by another live device is handed back to it; one of a dead device is gone.
    GpuReleaseRegistry::Release(t.gpuOwner, GpuObjectKind::Texture, t.gpuHandle);
    t.gpuHandle = gl::NewTexture();
    t.gpuOwner = serial_;
    // The new name holds no pixels yet, so the version is reset for the check below to ask for an
    // upload.
    t.gpuVersion = 0;
  }
  if (t.gpuVersion != t.version()) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
    // Rows are packed without padding. With GL's default of 4, a one-byte-per-pixel row 5 wide
    // would be read as 8 bytes and the image would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.whiteWithAlpha()) {
      UploadWhiteWithAlpha(t);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
#ifndef __EMSCRIPTEN__
      // The same name may have held white-with-alpha pixels, read through a swizzle.
      SetSwizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
#endif
    }
    SetSampling(GL_REPEAT);
    t.MarkUploaded();
  }
  return t.gpuHandle;
}

void GlDevice::UploadWhiteWithAlpha(const Texture& t) {
  std::vector<uint8_t> alpha = t.AlphaPixels();
#ifdef __EMSCRIPTEN__
  // WebGL has no swizzle: white luminance beside the alpha, half of RGBA.
  std::vector<uint8_t> pairs(alpha.size() * 2u, 255);
  // The pairs start out as 255, so only each second byte is written: alphas 10 and 200 become
  // 255,10,255,200.
  for (size_t i = 0; i < alpha.size(); ++i) pairs[i * 2u + 1u] = alpha[i];
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, t.width(), t.height(), 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
               pairs.data());
#else
  // One byte a pixel, read back as white with that alpha: a quarter of RGBA, the same samples.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width(), t.height(), 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  // The shader sees (1, 1, 1, stored byte), so it needs no special case for these textures.
  SetSwizzle(GL_ONE, GL_ONE, GL_ONE, GL_RED);
#endif
}

// Gives one texture that holds the main's colours and the mask's red as alpha, kept per pair and
// rebuilt when either version changes. Pixels are paired by index, so the two images must have the
// same size to line up.
GLuint GlDevice::MaskInAlphaName(const Texture& main, const Texture& mask) {
  MaskInAlpha* entry = nullptr;
  for (MaskInAlpha& m : maskInAlpha_)
    if (m.main == &main && m.mask == &mask) entry = &m;
  if (!entry) {
    maskInAlpha_.push_back(
        {&main, &mask, main.weak_from_this(), mask.weak_from_this(), 0, 0, GlTexture(gl::NewTexture()), 0});
    entry = &maskInAlpha_.back();
  }
  // Being asked for counts as use, which restarts the idle count that BeginFrame advances.
  entry->idleFrames = 0;
  if (entry->mainVersion == main.version() && entry->maskVersion == mask.version()) return entry->texture.get();
  // Colours from the main texture, alpha from the mask's red channel (the main is opaque).
  staging_ = main.pixels();
  const std::vector<uint8_t>& maskPixels = mask.pixels();
  // Index 3 is the first pixel's alpha and i - 3 the same pixel's red: main (10,20,30,255) with
  // mask red 64 gives (10,20,30,64).
  for (size_t i = 3; i < staging_.size() && i < maskPixels.size(); i += 4) staging_[i] = maskPixels[i - 3];
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, entry->texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, main.width(), main.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  SetSampling(GL_REPEAT);
  entry->mainVersion = main.version();
  entry->maskVersion = mask.version();
  // Both live on the GPU in this form now; what they were read from can give them again.
  const_cast<Texture&>(main).DropCpuCopy();
  const_cast<Texture&>(mask).DropCpuCopy();
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity of a
  // whole image.
  std::vector<uint8_t>().swap(staging_);
  return entry->texture.get();
}

bool GlDevice::CreateTarget(RenderTexture& target) {
  if (!MakeCurrent()) return false;
  // Objects made by another device cannot be used here, so they are handed back to their owner
  // before being replaced.
  if (target.gpuOwner != serial_) {
    GpuReleaseRegistry::Release(target.gpuOwner, GpuObjectKind::Framebuffer, target.framebuffer_);
    GpuReleaseRegistry::Release(target.gpuOwner, GpuObjectKind::Texture, target.gpuHandle);
  }
  GlTexture color(gl::NewTexture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.width(), target.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Samples beyond the border repeat the edge pixel. With GL_REPEAT a blur would pull in colour
  // from the opposite side.
  SetSampling(GL_CLAMP_TO_EDGE);
  GlFramebuffer framebuffer(gl::NewFramebuffer());
  GLint previous = 0;
  // The caller's framebuffer is remembered and bound again below, so a target can be created in
  // the middle of a frame.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.get(), 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Storage allocated without data has undefined content, so a new target starts fully
    // transparent.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!complete) {
    log_.Warning("Render: render texture " + std::to_string(target.width()) + "x" + std::to_string(target.height()) +
                 " is not complete");
    return false;
  }
  // Ownership passes to the target only now, when nothing can fail any more; on the early return
  // the target's handles have not been overwritten.
  target.gpuHandle = color.Release();
  target.framebuffer_ = framebuffer.Release();
  target.gpuOwner = serial_;
  target.gpuVersion = target.version();
  return true;
}

bool GlDevice::ReadPixels(uint32_t framebuffer, int width, int height, std::vector<uint8_t>& out) {
  if (!MakeCurrent()) return false;
  // Four bytes a pixel, so 2x2 needs 16. GL delivers the bottom row first. If the context cannot
  // be made current, `out` is left as it was.
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return glGetError() == GL_NO_ERROR;
}

// Reuses an idle target of exactly this size and depth, or creates one. A reused target still
// shows what was last drawn in it, while a new one is transparent, so callers must not count on
// either.
std::shared_ptr<RenderTexture> GlDevice::TakeTemporary(int width, int height, int depthBits) {
  for (PoolEntry& e : pool_)
    if (!e.inUse && e.texture->width() == width && e.texture->height() == height &&
        e.texture->depthBits() == depthBits && e.texture->IsCreated()) {
      e.inUse = true;
      e.idleFrames = 0;
      return e.texture;
    }
  auto texture = std::make_shared<RenderTexture>(width, height, depthBits, "TemporaryRenderTexture");
  // A target that could not be created is still returned, so the result is not null, but it stays
  // out of the pool and is not offered again.
  if (!CreateTarget(*texture)) return texture;
  pool_.push_back({texture, true, 0});
  return texture;
}

// Makes the target available again and starts its idle count. Until then it is neither reused nor
// aged out. A texture the pool does not know, such as one whose creation failed, is ignored.
void GlDevice::ReturnTemporary(const std::shared_ptr<RenderTexture>& texture) {
  for (PoolEntry& e : pool_)
    if (e.texture == texture) {
      e.inUse = false;
      e.idleFrames = 0;
      return;
    }
}

}  // namespace eng
