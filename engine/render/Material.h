#pragma once
// Colour and number properties of a renderer's own material, by shader property name
// ("_Color", "_TintColor", "_EmissionColor", "_Glossiness"). The front end reads them
// when it draws; game code changes them (flashes, fades, tints).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// Named colours as content writes them: {"_Color": [1, 0, 0], "_EmissionColor": [0, 0, 0, 1]}.
struct ColorProperties {
  std::vector<std::pair<std::string, Color>> entries;
};

class Material {
 public:
  Material();  // "_Color" white

  bool HasProperty(std::string_view name) const;
  // Black with alpha 0 for a colour the material does not have.
  Color GetColor(std::string_view name) const;
  // Adds the property when it is new.
  void SetColor(std::string_view name, const Color& value);
  float GetFloat(std::string_view name) const;  // 0 when absent
  void SetFloat(std::string_view name, float value);

  // The main colour, "_Color".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& value) { SetColor("_Color", value); }

  const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

 private:
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};

template <>
struct ValueTraits<ColorProperties> {
  static Value To(const ColorProperties& p) {
    Value::Map m;
    for (const auto& [name, c] : p.entries) m.emplace_back(name, ValueTraits<Color>::To(c));
    return m;
  }
  static std::string From(const Value& v, ColorProperties& out, const ResolveContext& ctx) {
    if (!v.isMap()) return ExpectedError("a map of colours", v);
    ColorProperties tmp;
    for (const auto& [name, c] : v.asMap()) {
      Color col;
      std::string err = ValueTraits<Color>::From(c, col, ctx);
      if (!err.empty()) return name + ": " + err;
      tmp.entries.emplace_back(name, col);
    }
    out = std::move(tmp);
    return {};
  }
  static std::string name() { return "colours"; }
};

}  // namespace engine
