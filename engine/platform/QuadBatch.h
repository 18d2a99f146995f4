#pragma once
// Batches textured, coloured triangles (UI, text, GUI, overlays, world text) into as few draw
// calls as the textures and clip rects allow. Coordinates are whatever the matrix given to
// Begin maps to clip space: screen pixels with a bottom-left origin for the UI.
//
// Textures: 0 means plain white. A single-channel texture (the glyph atlas) reads as white
// with its red channel as alpha (set up by the texture's owner with a swizzle).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/GlProgram.h"
#include "engine/ui/Rect.h"

namespace engine {

struct BatchVertex {
  float x, y, z;
  float u, v;
  std::uint8_t r, g, b, a;
};

class QuadBatch {
 public:
  QuadBatch() = default;
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  bool Init();
  // Starts a pass: blending on, depth as asked, no clip.
  void Begin(const Matrix4x4& toClip, int viewportWidth, int viewportHeight, bool depthTest = false);
  // Screen-pixel clip rect (bottom-left origin); nullopt clips nothing.
  void SetClip(std::optional<Rect> clip);
  void Triangle(unsigned texture, const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
  // An axis-aligned rect with a UV rect (u0,v0 at the rect's min corner).
  void Rect2D(unsigned texture, const Rect& r, const Color& color, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
  // Corners in order bottom-left, bottom-right, top-right, top-left.
  void Quad(unsigned texture, const Vector3 (&corners)[4], const Vector2 (&uvs)[4], const Color& color);
  void End();

  int drawCalls() const { return drawCalls_; }
  unsigned whiteTexture() const { return white_; }
  static BatchVertex Vertex(Vector3 p, Vector2 uv, const Color& c);

 private:
  struct Run {
    unsigned texture;
    std::optional<Rect> clip;
    std::size_t first, count;
  };
  void Flush();

  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0, white_ = 0;
  std::size_t capacity_ = 0;
  std::vector<BatchVertex> vertices_;
  std::vector<Run> runs_;
  std::optional<Rect> clip_;
  Matrix4x4 toClip_{1};
  int viewportHeight_ = 0;
  int drawCalls_ = 0;
  bool ready_ = false;
};

}  // namespace engine
