#include "Image.h"

#include "MathUtil.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <cmath>

namespace assetgen {

namespace {

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255.0f)); }

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), begin, begin + size);
}

}  // namespace

Image::Image(int width, int height)
    : width_(width),
      height_(height),
      rgba_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U, 0) {}

void Image::set(int x, int y, float r, float g, float b, float a) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4U;
  rgba_[i + 0] = toByte(r);
  rgba_[i + 1] = toByte(g);
  rgba_[i + 2] = toByte(b);
  rgba_[i + 3] = toByte(a);
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(appendBytes, &out, image.width(), image.height(), 4, image.bytes().data(), image.width() * 4);
  return out;
}

}  // namespace assetgen
