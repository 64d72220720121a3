/*
 * Keeps named shader properties in one list per type, where setting a name again replaces its
 * value and reading a missing one gives the fallback or null. "_Color" and "_MainTex" bypass the
 * lists and use the public fields, so access by name and by field sees one value.
 */
#include "engine/render/Material.h"

namespace eng {

namespace {

// Property lists are a handful of entries long: a linear search beats a map here.
template <class V>
void Put(std::vector<std::pair<std::string, V>>& list, const std::string& name, V value) {
  for (auto& [key, v] : list)
    if (key == name) {
      v = std::move(value);
      return;
    }
  list.emplace_back(name, std::move(value));
}

// The result points into the vector, and a later Put that appends may move the entries, so callers
// copy the value at once.
template <class V>
const V* Lookup(const std::vector<std::pair<std::string, V>>& list, const std::string& name) {
  for (const auto& [key, v] : list)
    if (key == name) return &v;
  return nullptr;
}

}  // namespace

void Material::SetColor(const std::string& name, const Color& value) {
  if (name == "_Color") {
    color = value;
    return;
  }
  Put(colors_, name, value);
}

Color Material::GetColor(const std::string& name, const Color& fallback) const {
  if (name == "_Color") return color;
  const Color* c = Lookup(colors_, name);
  return c ? *c : fallback;
}

bool Material::HasColor(const std::string& name) const { return name == "_Color" || Lookup(colors_, name); }

void Material::SetTexture(const std::string& name, TexturePtr texture) {
  if (name == "_MainTex") {
    mainTexture = std::move(texture);
    return;
  }
  // A null is stored as an entry too, and reads back just like a name never set.
  Put(textures_, name, std::move(texture));
}

TexturePtr Material::GetTexture(const std::string& name) const {
  if (name == "_MainTex") return mainTexture;
  const TexturePtr* t = Lookup(textures_, name);
  return t ? *t : nullptr;
}

void Material::SetFloat(const std::string& name, float value) { Put(floats_, name, value); }

float Material::GetFloat(const std::string& name, float fallback) const {
  const float* f = Lookup(floats_, name);
  return f ? *f : fallback;
}

}  // namespace eng
