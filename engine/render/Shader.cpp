/*
 * Looks shaders up by exact name in a fixed table built on first use, so returned pointers stay
 * valid until static destruction.
 */
#include "engine/render/Shader.h"

#include <array>

namespace eng {

namespace {

const std::array<Shader, 4>& Table() {
  static const std::array<Shader, 4> table{
      Shader("World", QuadMode::World, false),
      Shader("Sprite", QuadMode::Sprite, false),
      Shader("UI", QuadMode::Sprite, false),
      Shader("Custom/BlurEffect", QuadMode::Sprite, true),
  };
  return table;
}

}  // namespace

const Shader* Shader::Find(std::string_view name) {
  for (const Shader& s : Table())
    if (s.name() == name) return &s;
  return nullptr;
}

const Shader& Shader::FindOrDefault(std::string_view name) {
  const Shader* s = Find(name);
  // Row 0 must stay World: "sprite" in lower case matches nothing and gets that row.
  return s ? *s : Table()[0];
}

}  // namespace eng
