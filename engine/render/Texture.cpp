#include "engine/render/Texture.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/RegularFile.h"
#include "engine/render/GpuReleaseRegistry.h"
#include "engine/scene/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace eng {

namespace {

// Pixels of exactly width * height * 4 bytes; a short or long buffer is padded or cut so the
// backend never reads past the end.
std::vector<uint8_t> Sized(int width, int height, std::vector<uint8_t> rgba) {
  const size_t want = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
  if (rgba.size() != want) rgba.resize(want, 255);
  return rgba;
}

// One byte a pixel, exactly width * height of them.
std::vector<uint8_t> SizedAlpha(int width, int height, std::vector<uint8_t> alpha) {
  const size_t want = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (alpha.size() != want) alpha.resize(want, 255);
  return alpha;
}

std::vector<uint8_t> WhiteWithAlpha(const std::vector<uint8_t>& alpha) {
  std::vector<uint8_t> rgba(alpha.size() * 4u, 255);
  for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4u + 3u] = alpha[i];
  return rgba;
}

// Decoded RGBA pixels of the PNG at path, bottom row first (free with stbi_image_free), or nullptr
// with why filled in. The file is read through the regular-file check first, so a FIFO, a device
// or an oversized file is refused at once instead of blocking or filling the memory.
unsigned char* LoadPngPixels(const std::string& path, int& w, int& h, std::string& why) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes, why)) return nullptr;  // at most 16 MB, so its size fits an int
  int channels = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // GL order: bottom row first
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data || w <= 0 || h <= 0) {
    const char* reason = stbi_failure_reason();
    why = reason ? reason : "unknown";
    if (data) stbi_image_free(data);
    return nullptr;
  }
  return data;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width > 0 ? width : 1),
      height_(height > 0 ? height : 1),
      pixels_(Sized(width_, height_, std::move(rgba))),
      name_(std::move(name)) {}

Texture::Texture(std::string path, Log& log, ReadLater)
    : width_(1), height_(1), name_(std::move(path)), pendingLog_(&log) {}

Texture::Texture(int width, int height, std::function<std::vector<uint8_t>()> make, std::string name, MadeLater)
    : width_(width > 0 ? width : 1),
      height_(height > 0 ? height : 1),
      name_(std::move(name)),
      released_(make != nullptr),
      make_(std::move(make)) {}

Texture::Texture(int width, int height, std::string name, NoPixels)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), name_(std::move(name)) {}

Texture::~Texture() { GpuReleaseRegistry::Release(gpuOwner, GpuObjectKind::Texture, gpuHandle); }

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name) {
  return std::make_shared<Texture>(width, height, std::move(rgba), std::move(name));
}

std::shared_ptr<Texture> Texture::LoadPng(std::string path, Log& log) {
  return std::make_shared<Texture>(std::move(path), log, ReadLater{});
}

std::shared_ptr<Texture> Texture::FromSource(int width, int height, std::function<std::vector<uint8_t>()> make,
                                             std::string name) {
  return std::make_shared<Texture>(width, height, std::move(make), std::move(name), MadeLater{});
}

std::shared_ptr<Texture> Texture::FromAlphaSource(int width, int height,
                                                  std::function<std::vector<uint8_t>()> makeAlpha, std::string name) {
  auto texture = FromSource(width, height, std::move(makeAlpha), std::move(name));
  texture->alphaSource_ = true;
  return texture;
}

std::vector<uint8_t> Texture::AlphaPixels() const {
  if (whiteWithAlpha()) return SizedAlpha(width_, height_, make_());
  const std::vector<uint8_t>& rgba = pixels();
  std::vector<uint8_t> alpha(rgba.size() / 4u);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4u + 3u];
  return alpha;
}

void Texture::ReadFile() const {
  Log& log = *pendingLog_;
  pendingLog_ = nullptr;  // one attempt, so a bad file warns once
  int w = 0, h = 0;
  std::string why;
  unsigned char* data = LoadPngPixels(name_, w, h, why);
  if (!data) {
    std::string message = "Texture: cannot load '";
    message += name_;
    message += "': ";
    message += why;
    log.Warning(message);
    width_ = 1;
    height_ = 1;
    pixels_.assign(4, 255);
    return;
  }
  width_ = w;
  height_ = h;
  pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  stbi_image_free(data);
  fromFile_ = true;
}

void Texture::ReadAgain() const {
  released_ = false;
  if (make_) {
    pixels_ = alphaSource_ ? WhiteWithAlpha(SizedAlpha(width_, height_, make_())) : Sized(width_, height_, make_());
    return;
  }
  int w = 0, h = 0;
  std::string why;
  unsigned char* data = LoadPngPixels(name_, w, h, why);
  if (data && w == width_ && h == height_) {
    pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    stbi_image_free(data);
    return;
  }
  if (data) stbi_image_free(data);
  // The file went or changed since it was drawn. Its log may be gone by now, so say it on stderr;
  // white at the known size keeps every reader's sizes right.
  std::fprintf(stderr, "Texture: cannot read '%s' again; using white\n", name_.c_str());
  fromFile_ = false;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u, 255);
}

void Texture::MarkUploaded() {
  gpuVersion = version_;
  if (gpuHandle != 0) DropCpuCopy();
}

void Texture::DropCpuCopy() {
  if (!(fromFile_ || make_) || released_ || pending()) return;
  opaque();  // worked out while the pixels are here; the draw order asks for it every frame
  std::vector<uint8_t>().swap(pixels_);
  released_ = true;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  if (pendingLog_) ReadFile();  // the file decides the size the new pixels are fitted to
  released_ = false;            // no need to read the file again: the new pixels replace it
  fromFile_ = false;
  make_ = nullptr;
  alphaSource_ = false;
  pixels_ = Sized(width_, height_, std::move(rgba));
  ++version_;
}

void Texture::SourceChanged() {
  if (!make_) return;
  std::vector<uint8_t>().swap(pixels_);
  released_ = true;
  ++version_;
}

bool Texture::opaque() const {
  if (opaqueVersion_ != version_) {
    // A source texture's pixels made only for this are not kept: drawing order asks every frame,
    // before the upload, and keeping them would hold every atlas's RGBA at once.
    if (released_ && alphaSource_) {  // the alpha alone decides; no RGBA form is made for it
      const std::vector<uint8_t> alpha = SizedAlpha(width_, height_, make_());
      opaque_ = !alpha.empty();
      for (size_t i = 0; i < alpha.size() && opaque_; ++i) opaque_ = alpha[i] == 255;
      opaqueVersion_ = version_;
      return opaque_;
    }
    std::vector<uint8_t> made;
    if (released_ && make_) made = Sized(width_, height_, make_());
    const std::vector<uint8_t>& rgba = made.empty() ? pixels() : made;
    opaque_ = !rgba.empty();
    for (size_t i = 3; i < rgba.size() && opaque_; i += 4) opaque_ = rgba[i] == 255;
    opaqueVersion_ = version_;
  }
  return opaque_;
}

}  // namespace eng
