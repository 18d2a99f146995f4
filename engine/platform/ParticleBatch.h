#pragma once
// The world's particles as camera-facing quads: Prepare (CPU) builds one vertex array of
// blended particles sorted far to near and one of additive ones (their order does not
// matter), Submit (GL) draws each in one call with depth test and no depth writes, after
// the transparent meshes. Each quad is a soft disc in the particle's current colour.
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/GlProgram.h"

namespace engine {

class ParticleSystem;
struct ViewProjection;

class ParticleBatch {
 public:
  struct Vertex {
    float position[3];
    float corner[2];  // -1..1 across the quad
    float color[4];
  };

  ParticleBatch() = default;
  ~ParticleBatch();
  ParticleBatch(const ParticleBatch&) = delete;
  ParticleBatch& operator=(const ParticleBatch&) = delete;

  bool Init();  // needs a current 3.3 context
  void Prepare(const std::vector<const ParticleSystem*>& systems, const ViewProjection& view);
  void Submit(const ViewProjection& view);

  const std::vector<Vertex>& blended() const { return blended_; }
  const std::vector<Vertex>& additive() const { return additive_; }
  int drawn() const { return static_cast<int>((blended_.size() + additive_.size()) / 6); }

 private:
  struct Sorted {
    float depth;
    Vector3 position;
    float size;
    Color color;
  };
  static void AddQuad(std::vector<Vertex>& out, const Vector3& centre, float size, const Color& color,
                      const ViewProjection& view);
  void Draw(const std::vector<Vertex>& vertices);

  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0;
  std::size_t capacity_ = 0;
  bool ready_ = false;
  std::vector<Sorted> sorting_;
  std::vector<Vertex> blended_, additive_;
};

}  // namespace engine
