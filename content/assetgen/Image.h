#pragma once
// An RGBA8 picture in memory; row 0 is the top row of the picture as viewed.

#include <cstdint>
#include <vector>

namespace assetgen {

class Image {
 public:
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& bytes() const { return rgba_; }

  // Channels in [0, 1]; values outside are clamped.
  void set(int x, int y, float r, float g, float b, float a);
  // Opaque grey.
  void setGrey(int x, int y, float value) { set(x, y, value, value, value, 1.0f); }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};

// PNG file bytes of `image` (8-bit RGBA, deterministic).
std::vector<std::uint8_t> encodePng(const Image& image);

}  // namespace assetgen
