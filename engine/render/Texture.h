#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Log;

// An RGBA8 image with repeat wrapping. Keeps its pixels on the CPU (headless runs and tests read
// them); the drawing backend uploads it on first use and frees the GPU copy when the texture goes.
// A texture from LoadPng reads its file only when its size or pixels are first asked for, so
// themes that are never shown cost neither start-up time nor memory. Once the backend holds a
// copy of such a texture's file pixels, the CPU copy is dropped and pixels() reads the file again
// if asked. One game thread: no locking.
class Texture : public std::enable_shared_from_this<Texture> {
  struct ReadLater {  // only LoadPng makes textures that read their file late
    explicit ReadLater() = default;
  };
  struct MadeLater {  // only FromSource makes textures whose pixels come from a function
    explicit MadeLater() = default;
  };

 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
  // A texture that reads the PNG at `path` on first use; `log` must outlive that first use.
  Texture(std::string path, Log& log, ReadLater);
  Texture(int width, int height, std::function<std::vector<uint8_t>()> make, std::string name, MadeLater);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name);
  // A PNG texture named after the path, read on first use of its size or pixels. A file that
  // cannot be read then logs one warning and the texture becomes 1x1 white.
  static std::shared_ptr<Texture> LoadPng(std::string path, Log& log);
  // A texture whose pixels `make` returns whenever they are needed; like a PNG texture it drops
  // them once uploaded. Call SourceChanged when what `make` returns changes.
  static std::shared_ptr<Texture> FromSource(int width, int height, std::function<std::vector<uint8_t>()> make,
                                             std::string name);
  // Like FromSource for white pixels whose alpha alone varies: `makeAlpha` returns one byte a
  // pixel. pixels() still gives RGBA8; the backend keeps only the alpha (a quarter of the memory)
  // and samples it as white with that alpha.
  static std::shared_ptr<Texture> FromAlphaSource(int width, int height,
                                                  std::function<std::vector<uint8_t>()> makeAlpha, std::string name);

  int width() const {
    ReadIfPending();
    return width_;
  }
  int height() const {
    ReadIfPending();
    return height_;
  }
  const std::string& name() const { return name_; }
  // Row-major RGBA8, bottom row first (GL order). Empty for render textures (their pixels live
  // on the GPU; read them back with RenderTexture::ReadBack).
  const std::vector<uint8_t>& pixels() const {
    ReadIfPending();
    if (released_) ReadAgain();
    return pixels_;
  }
  // True while a PNG texture has not read its file yet.
  bool pending() const { return pendingLog_ != nullptr; }
  // True while the CPU copy of a PNG or source texture's pixels is dropped (until next needed).
  bool pixelsReleased() const { return released_; }
  // Bumped when the pixels change, so the backend re-uploads.
  uint32_t version() const { return version_; }
  // Keeps these pixels from now on (a PNG or source texture no longer reads its file or source).
  void SetPixels(std::vector<uint8_t> rgba);
  // For FromSource textures: new version; the pixels are made again when next needed.
  void SourceChanged();
  // Every pixel fully opaque (worked out once per version). False without CPU pixels.
  bool opaque() const;
  // True for a FromAlphaSource texture that still makes its pixels from its source: white, and
  // AlphaPixels() holds all there is to it.
  bool whiteWithAlpha() const { return alphaSource_ && make_ != nullptr; }
  // One byte a pixel, bottom row first: the source's alpha (whiteWithAlpha), else the pixels' alpha.
  std::vector<uint8_t> AlphaPixels() const;

  // Backend-owned GPU handle (0 when not uploaded); released by the backend's deleter.
  uint32_t gpuHandle = 0;
  // The version the backend's copy holds.
  uint32_t gpuVersion = 0;
  // Backend: the current version is now on the GPU. A texture read from a file then drops its CPU
  // pixels (they are read from the file again if someone asks for them).
  void MarkUploaded();
  // Backend: the pixels are on the GPU in another form (combined with another texture); a texture
  // read from a file or a source drops its CPU copy as after an upload.
  void DropCpuCopy();
  // Serial of the drawing device (GL context) that owns gpuHandle; a handle of another is stale.
  uint32_t gpuOwner = 0;

 protected:
  struct NoPixels {};
  // For render textures: a size and a name, no CPU copy.
  Texture(int width, int height, std::string name, NoPixels);

 private:
  void ReadIfPending() const {  // the size is known even while the pixels are dropped
    if (pendingLog_) ReadFile();
  }
  void ReadFile() const;
  void ReadAgain() const;

  // Mutable: a late read fills them in from const accessors.
  mutable int width_;
  mutable int height_;
  mutable std::vector<uint8_t> pixels_;
  std::string name_;
  mutable Log* pendingLog_ = nullptr;           // where a late read reports a bad file; null once read
  mutable bool fromFile_ = false;               // pixels are exactly the file's, so they can be read again
  mutable bool released_ = false;               // the CPU copy is dropped until asked for
  std::function<std::vector<uint8_t>()> make_;  // FromSource: makes the current pixels
  bool alphaSource_ = false;                    // make_ gives one alpha byte a pixel of white
  uint32_t version_ = 1;
  mutable uint32_t opaqueVersion_ = 0;
  mutable bool opaque_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
