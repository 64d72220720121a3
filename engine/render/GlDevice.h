#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/GpuReleaseRegistry.h"
#include "engine/render/QuadBatcher.h"
#include "engine/scene/EngineMath.h"

namespace eng {

class Log;
class RenderTexture;
class Texture;

// Everything GL of one context: the quad and blur programs, the white texture, the frame's vertex
// buffer, uploaded textures (opaque ones with their mask as alpha where a batch allows), render
// texture targets and their pool. Made while its context is current;
// every call makes that context current again first, and does nothing when it cannot.
// It must die before its context does; if the context is already gone it just forgets its names.
class GlDevice {
 public:
  // Needs a current GLES 3 context. On failure logs one warning and returns nullptr.
  static std::unique_ptr<GlDevice> Create(Log& log);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // The most recently made device that is still alive, or nullptr (headless).
  static GlDevice* Current();

  // Serial under which this device owns GPU objects (see GpuReleaseRegistry).
  uint32_t serial() const { return serial_; }
  // Makes this device's context current; false when it is gone.
  bool MakeCurrent();

  // Frees GPU objects handed back since the last call; ages the temporary pool.
  void BeginFrame();
  // Binds a framebuffer (0: the window) of this size as the target.
  void BindTarget(uint32_t framebuffer, int width, int height);
  void Clear(const Color& color);
  // Draws from now on go to this part of the bound target; it alone is cleared to `color`.
  void ClearAndUseArea(int x, int y, int width, int height, const Color& color);
  // Clears one rectangle of the bound target to a colour; the viewport stays. As cheap as a fill
  // gets on a software rasteriser (no shading), for flat bands.
  void ClearRect(int x, int y, int width, int height, const Color& color);
  // Uploads the batcher's vertices and draws its batches with alpha blending.
  void Draw(const QuadBatcher& batcher);

  // Draws `source` over the whole bound target, unblended, in `mode` with this colour and mask.
  void DrawFullTarget(const Texture& source, QuadMode mode, const Color& color, const Texture* mask);
  // One pass of the blur over the whole bound target, unblended.
  void BlurPass(const Texture& source, const Vec2& step);

  // GPU target of a render texture on this device.
  bool CreateTarget(RenderTexture& target);
  // RGBA8 pixels of a framebuffer, bottom row first.
  bool ReadPixels(uint32_t framebuffer, int width, int height, std::vector<uint8_t>& out);

  std::shared_ptr<RenderTexture> TakeTemporary(int width, int height, int depthBits);
  void ReturnTemporary(const std::shared_ptr<RenderTexture>& texture);

  // GL texture name to sample for `texture` (null: white); uploads or re-uploads as needed.
  GLuint TextureName(const Texture* texture);

 private:
  GlDevice(Log& log, void* context, uint32_t windowId);
  bool Init();
  bool EnsureBlurProgram();
  // Uploads a white-with-alpha texture (bound on unit 0) keeping only what varies.
  void UploadWhiteWithAlpha(const Texture& texture);
  static void ReleaseFromRegistry(void* device, GpuObjectKind kind, uint32_t handle);
  void FlushReleases();
  void EnsureIndexCapacity(int quads);
  void UploadAndBindQuads(const QuadVertex* vertices, size_t count, GlBuffer& buffer, GlVertexArray& array);
  // Fills the next buffer of the ring with the frame's quads and binds its vertex array.
  void StreamFrameQuads(const QuadVertex* vertices, size_t count);
  void AbandonAll();
  // Main texture on unit 0, mask on unit 1 (white where null).
  void BindTextures(const Texture* main, const Texture* mask);
  // The texture of an opaque main with the mask as its alpha; made (or remade) as needed.
  GLuint MaskInAlphaName(const Texture& main, const Texture& mask);
  // The batched program that samples a mask texture of its own, built on first need.
  bool EnsureTwoFetchProgram();

  Log& log_;
  void* context_;      // SDL_GLContext
  uint32_t windowId_;  // SDL id of the window the context was made current with; 0 when none
  uint32_t serial_ = 0;
  std::unique_ptr<GlProgram> quadProgram_;      // one fetch: no separate mask
  std::unique_ptr<GlProgram> twoFetchProgram_;  // main and mask textures; null until first needed
  std::unique_ptr<GlProgram> blurProgram_;      // null until the first blur
  GlTexture white_;
  // The frame's quads stream through a ring of buffers kept at their size and refilled in place: a
  // buffer is written again only frames after the GPU drew from it, and a store respecified every
  // frame would be a fresh allocation every frame (on a software rasteriser, pages mapped and
  // unmapped each frame).
  struct FrameStream {
    GlBuffer vertices;
    GlVertexArray array;
    size_t capacity = 0;  // bytes
  };
  static constexpr size_t kFrameStreams = 3;
  std::array<FrameStream, kFrameStreams> frameStreams_;
  size_t frameStream_ = 0;
  GlBuffer blitVertices_;
  GlVertexArray blitArray_;
  GlBuffer blurVertices_;
  GlVertexArray blurArray_;
  GlBuffer indices_;
  int indexCapacity_ = 0;  // quads
  std::vector<std::pair<GpuObjectKind, uint32_t>> pendingReleases_;
  struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse;
    int idleFrames;
  };
  std::vector<PoolEntry> pool_;
  // Opaque main textures with their mask as alpha, kept while both textures live and are drawn.
  struct MaskInAlpha {
    const Texture* main;
    const Texture* mask;
    std::weak_ptr<const Texture> mainAlive, maskAlive;  // a key's address may be reused once it dies
    uint32_t mainVersion, maskVersion;
    GlTexture texture;
    int idleFrames;
  };
  std::vector<MaskInAlpha> maskInAlpha_;
  std::vector<uint8_t> staging_;  // pixels of the texture being combined
};

}  // namespace eng
