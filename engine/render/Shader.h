#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace eng {

// How the batched quad program colours a quad; one value per vertex, so quads of different
// shaders still share a draw call.
enum class QuadMode : unsigned char {
  World = 0,      // vertical gradient tint x main texture, the mask deciding how strongly it tints
  Sprite = 1,     // main texture x colour
  AlphaGlyph = 2  // colour with the texture's alpha as coverage (text)
};

// A shader known by name. Shaders are code of the engine, not assets: the table is fixed and
// available headless, so a misspelt name is caught without a GPU.
class Shader {
 public:
  // "World", "Sprite", "UI" and "Custom/BlurEffect"; nullptr for any other name.
  static const Shader* Find(std::string_view name);
  // Find, falling back to "World" for an unknown name.
  static const Shader& FindOrDefault(std::string_view name);

  const std::string& name() const { return name_; }
  // Drawn by the batched quad program in this mode (the blur draws as a sprite when used on a
  // renderer; through Graphics::Blit it runs its own two passes).
  QuadMode mode() const { return mode_; }
  // A full-target image effect (blur) rather than a surface shader.
  bool isImageEffect() const { return imageEffect_; }

  Shader(std::string name, QuadMode mode, bool imageEffect)
      : name_(std::move(name)), mode_(mode), imageEffect_(imageEffect) {}

 private:
  std::string name_;
  QuadMode mode_;
  bool imageEffect_;
};

}  // namespace eng
