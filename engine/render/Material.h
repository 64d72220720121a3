#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/EngineMath.h"

namespace eng {

// Shader name and property values of one renderer. Renderers hold their material by value, so
// every renderer (and every clone) has its own copy and changing one touches no other.
class Material {
 public:
  explicit Material(std::string shader = "World") : shader_(std::move(shader)) {}

  // Shader looked up by name when drawing: "World", "Sprite", "UI", "Custom/BlurEffect".
  const std::string& shader() const { return shader_; }
  void setShader(std::string name) { shader_ = std::move(name); }

  // Main colour ("_Color").
  Color color{1.0f};
  TexturePtr mainTexture;
  Vec2 mainTextureOffset{0.0f};
  Vec2 mainTextureScale{1.0f};

  // Named colour properties such as "_Color2"; reading a missing one gives `fallback`.
  void SetColor(const std::string& name, const Color& value);
  Color GetColor(const std::string& name, const Color& fallback = Color(0.0f)) const;
  bool HasColor(const std::string& name) const;
  // Named texture properties such as "_MaskTex"; null means no texture.
  void SetTexture(const std::string& name, TexturePtr texture);
  TexturePtr GetTexture(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name, float fallback = 0.0f) const;

 private:
  std::string shader_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, TexturePtr>> textures_;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace eng
