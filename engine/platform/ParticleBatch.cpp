/*
 * Draws particles as soft camera-facing discs in two passes, blended and additive. Prepare
 * rebuilds the vertex lists on the CPU from the live particles and needs no GL; Submit uploads and
 * draws them, and does nothing until Init has succeeded. Both passes share one vertex buffer,
 * refilled by each Draw. The same view should go to Prepare and Submit, since the quads are
 * already turned towards it.
 */
#include "engine/platform/ParticleBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/SceneRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// r is the squared distance from the centre, so no square root is needed. Alpha falls as (1 - r)
// squared: halfway out r is 0.25 and 0.5625 of it remains, and at the rim it reaches 0 without a
// hard edge.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r) * (1.0 - r));
}
)";

}  // namespace

ParticleBatch::~ParticleBatch() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Can be called again at no cost once it has succeeded. The vertex array remembers the buffer
// bound at each attribute call, so vbo_ must be bound before them.
bool ParticleBatch::Init() {
  if (ready_) return true;
  if (!program_.Build("particles", kVertex, kFragment)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  ready_ = true;
  return true;
}

// Adds two triangles, six vertices, which drawn() relies on. The size is the full width, hence the
// half in each direction.
void ParticleBatch::AddQuad(std::vector<Vertex>& out, const Vector3& centre, float size, const Color& color,
                            const ViewProjection& view) {
  const Vector3 r = view.right * (size * 0.5f), u = view.up * (size * 0.5f);
  const Vector2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const Vector2& c : corners) {
    const Vector3 p = centre + r * c.x + u * c.y;
    out.push_back({{p.x, p.y, p.z}, {c.x, c.y}, {color.x, color.y, color.z, color.w}});
  }
}

void ParticleBatch::Prepare(const std::vector<const ParticleSystem*>& systems, const ViewProjection& view) {
  sorting_.clear();
  blended_.clear();
  additive_.clear();
  for (const ParticleSystem* ps : systems)
    for (const ParticleSystem::Particle& p : ps->particles()) {
      const float depth = glm::dot(p.position - view.position, view.forward);
      if (depth <= 0) continue;  // behind the camera
      const Color c = ps->ColorOf(p);
      const float size = ps->SizeOf(p);
      // Written as a negated test so that a NaN size is rejected too.
      if (c.w <= 0 || !(size > 0)) continue;
      if (ps->additive) AddQuad(additive_, p.position, size, c, view);
      else sorting_.push_back({depth, p.position, size, c});
    }
  // Far to near, as blending needs. A stable sort keeps particles of equal depth in their given
  // order, so they do not swap between frames.
  std::stable_sort(sorting_.begin(), sorting_.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
  for (const Sorted& s : sorting_) AddQuad(blended_, s.position, s.size, s.color, view);
}

void ParticleBatch::Draw(const std::vector<Vertex>& vertices) {
  if (vertices.empty()) return;
  const std::size_t bytes = vertices.size() * sizeof(Vertex);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Grows at least twofold to avoid frequent resizing: from 1000 bytes, a need for 1200 gives
  // 2000.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Asking for storage without data lets the driver supply fresh memory instead of waiting for the
  // previous draw to finish with the old.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void ParticleBatch::Submit(const ViewProjection& view) {
  if (!ready_ || (blended_.empty() && additive_.empty())) return;
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glBindVertexArray(vao_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Draw(blended_);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  Draw(additive_);
  // Depth writes must come back on, since a later depth clear obeys this mask as well.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace engine
