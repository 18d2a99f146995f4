/*
 * Loads PNG resources into GL textures on first request and answers later requests from the map.
 * Failures are stored too, with texture 0, so a bad path is neither read nor logged again until
 * Clear. Loading, Clear and the destructor all need the GL context to be current.
 */
#include "engine/platform/TextureCache.h"

#include <epoxy/gl.h>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/platform/PngCodec.h"

namespace engine {

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto& [path, t] : textures_)
    if (t.texture) glDeleteTextures(1, &t.texture);
  // References returned by Get die here; the next Get of a path reads its file again.
  textures_.clear();
}

const SpriteTexture& TextureCache::Get(const ContentLibrary& content, std::string_view path) {
  std::string key(path);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SpriteTexture t;
  std::string problem;
  auto file = content.FindResourceFile(path, ".png", &problem);
  if (!file) {
    if (problem.empty()) Log::Warning(Str("no sprite \"", path, "\" (resources/", path, ".png); drawing a plain rectangle"));
    else Log::Warning(Str("sprite \"", path, "\": ", problem, "; drawing a plain rectangle"));
  } else {
    RgbaImage img;
    std::string error;
    if (!ReadPngFile(*file, img, error)) {
      Log::Warning(Str("sprite \"", path, "\": ", error, "; drawing a plain rectangle"));
    } else {
      glGenTextures(1, &t.texture);
      glBindTexture(GL_TEXTURE_2D, t.texture);
      // Rows of four-byte pixels are already multiples of 4, so this alignment implies no padding.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
      // Only level 0 is uploaded, and GL's default minifying filter would need mipmaps.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      t.width = img.width;
      t.height = img.height;
    }
  }
  // Map elements stay put when the table grows, so the returned reference survives later
  // insertions.
  return textures_[key] = t;
}

}  // namespace engine
