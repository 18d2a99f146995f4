#pragma once
// GL textures of the sprites and GUI textures content names by resource path ("UI/Fill":
// resources/UI/Fill.png). A missing or bad file is logged once and draws as a plain
// rectangle of the widget's colour.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/Math.h"

namespace engine {

class ContentLibrary;

struct SpriteTexture {
  unsigned texture = 0;  // 0: none (draw plain)
  int width = 0, height = 0;
};

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  const SpriteTexture& Get(const ContentLibrary& content, std::string_view path);
  void Clear();
  std::size_t size() const { return textures_.size(); }

 private:
  std::unordered_map<std::string, SpriteTexture> textures_;
};

}  // namespace engine
