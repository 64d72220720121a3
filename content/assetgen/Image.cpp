#include "Image.h"

#include "MathUtil.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>

namespace {

// zlib's strongest deflate instead of stb's own: the same pixels in about a third fewer bytes,
// which is what the browser build downloads. Deterministic like stb's.
unsigned char* zlibCompress(const unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out && compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) == Z_OK) {
    *outLength = static_cast<int>(size);
    return out;
  }
  std::free(out);
  *outLength = 0;
  return nullptr;
}

}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS zlibCompress
#include <stb_image_write.h>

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
  // As few channels as hold the picture exactly: grey textures and masks are a quarter of the
  // pixels to pack, and every reader expands them back to the same RGBA.
  const std::vector<std::uint8_t>& rgba = image.bytes();
  bool grey = true, opaque = true;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    grey = grey && rgba[i] == rgba[i + 1] && rgba[i] == rgba[i + 2];
    opaque = opaque && rgba[i + 3] == 255;
  }
  const int channels = grey ? (opaque ? 1 : 2) : (opaque ? 3 : 4);
  std::vector<std::uint8_t> packed;
  packed.reserve(rgba.size() / 4 * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    if (grey) {
      packed.push_back(rgba[i]);
    } else {
      packed.insert(packed.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    }
    if (!opaque) packed.push_back(rgba[i + 3]);
  }
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(appendBytes, &out, image.width(), image.height(), channels, packed.data(),
                         image.width() * channels);
  return out;
}

}  // namespace assetgen
