/*
 * Keeps a material's colours and numbers in two separate lists searched by name. Setters overwrite
 * a match or append, so a name occurs once per list and the order of first setting is kept.
 */
#include "engine/render/Material.h"

namespace engine {

// Gives color() an entry to find; without it a new material would read as transparent black.
Material::Material() { colors_.emplace_back("_Color", Color(1, 1, 1, 1)); }

bool Material::HasProperty(std::string_view name) const {
  for (const auto& [n, c] : colors_)
    if (n == name) return true;
  // True does not tell whether the name is a colour or a number, as both lists count.
  for (const auto& [n, f] : floats_)
    if (n == name) return true;
  return false;
}

Color Material::GetColor(std::string_view name) const {
  for (const auto& [n, c] : colors_)
    if (n == name) return c;
  return Color(0, 0, 0, 0);
}

void Material::SetColor(std::string_view name, const Color& value) {
  for (auto& [n, c] : colors_)
    if (n == name) {
      c = value;
      return;
    }
  colors_.emplace_back(std::string(name), value);
}

float Material::GetFloat(std::string_view name) const {
  for (const auto& [n, f] : floats_)
    if (n == name) return f;
  return 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
  for (auto& [n, f] : floats_)
    if (n == name) {
      f = value;
      return;
    }
  floats_.emplace_back(std::string(name), value);
}

}  // namespace engine
