#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Log;

// An RGBA8 image with repeat wrapping. Keeps its pixels on the CPU (headless runs and tests read
// them); the drawing backend uploads it on first use and frees the GPU copy when the texture goes.
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name);
  // Loads a PNG; on failure logs one warning and returns a 1x1 white texture named after the path.
  static std::shared_ptr<Texture> LoadPng(const std::string& path, Log& log);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Row-major RGBA8, bottom row first (GL order). Empty for render textures (their pixels live
  // on the GPU; read them back with RenderTexture::ReadBack).
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Bumped when the pixels change, so the backend re-uploads.
  uint32_t version() const { return version_; }
  void SetPixels(std::vector<uint8_t> rgba);
  // Every pixel fully opaque (worked out once per version). False without CPU pixels.
  bool opaque() const;

  // Backend-owned GPU handle (0 when not uploaded); released by the backend's deleter.
  uint32_t gpuHandle = 0;
  uint32_t gpuVersion = 0;
  // Serial of the drawing device (GL context) that owns gpuHandle; a handle of another is stale.
  uint32_t gpuOwner = 0;

 protected:
  struct NoPixels {};
  // For render textures: a size and a name, no CPU copy.
  Texture(int width, int height, std::string name, NoPixels);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  std::string name_;
  uint32_t version_ = 1;
  mutable uint32_t opaqueVersion_ = 0;
  mutable bool opaque_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
