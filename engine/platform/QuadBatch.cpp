/*
 * Collects textured, coloured triangles in memory and draws them in submission order with few GL
 * calls. Init must succeed with a GL context current before anything is drawn; a batch then runs
 * from Begin, which sets blending and depth state, to End, which flushes. Rect2D builds on Quad
 * and Quad on Triangle, where neighbouring triangles with the same texture and clip join one run.
 * Flush uploads the vertices once and issues one draw per visible run.
 */
#include "engine/platform/QuadBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uToClip * vec4(aPosition, 1.0);
}
)";
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

// Rounds to the nearest step rather than truncating: 0.5 gives 127.5, stored as 128.
std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(std::lround(Clamp01(f) * 255.0f)); }
}  // namespace

QuadBatch::~QuadBatch() {
  // Without a completed Init there are no GL objects to delete; otherwise the context must still
  // be current here.
  if (!ready_) return;
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteTextures(1, &white_);
}

bool QuadBatch::Init() {
  if (ready_) return true;
  // A failed build returns before any buffer or texture is made, so Init can be called again.
  if (!program_.Build("ui", kVertex, kFragment)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so the shader sees the bytes 0..255 as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, r)));
  glBindVertexArray(0);
  const std::uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ready_ = true;
  return true;
}

BatchVertex QuadBatch::Vertex(Vector3 p, Vector2 uv, const Color& c) {
  return {p.x, p.y, p.z, uv.x, uv.y, ToByte(c.x), ToByte(c.y), ToByte(c.z), ToByte(c.w)};
}

void QuadBatch::Begin(const Matrix4x4& toClip, int, int viewportHeight, bool depthTest) {
  toClip_ = toClip;
  viewportHeight_ = viewportHeight;
  vertices_.clear();
  runs_.clear();
  clip_.reset();
  drawCalls_ = 0;
  glEnable(GL_BLEND);
  // Alpha is blended with its own factors so that coverage builds up in the target: 0.5 drawn over
  // 0.5 gives 0.75, where the colour factors would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    // Quads are hidden by nearer geometry but write no depth, so overlapping transparent ones do
    // not cut each other out. End turns depth writes back on.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

// Affects only triangles added later; recorded runs keep the clip they were given.
void QuadBatch::SetClip(std::optional<Rect> clip) { clip_ = clip; }

void QuadBatch::Triangle(unsigned texture, const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
  // Texture 0 means plain colour: the white texel leaves the vertex colour unchanged in the
  // shader's multiplication.
  if (!texture) texture = white_;
  // Only the last run is compared, which preserves the drawing order: textures A, B, A make three
  // runs, not two.
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().clip != clip_)
    runs_.push_back({texture, clip_, vertices_.size(), 0});
  vertices_.insert(vertices_.end(), {a, b, c});
  runs_.back().count += 3;
}

void QuadBatch::Quad(unsigned texture, const Vector3 (&p)[4], const Vector2 (&uv)[4], const Color& color) {
  const BatchVertex v0 = Vertex(p[0], uv[0], color), v1 = Vertex(p[1], uv[1], color), v2 = Vertex(p[2], uv[2], color),
                    v3 = Vertex(p[3], uv[3], color);
  Triangle(texture, v0, v1, v2);
  Triangle(texture, v0, v2, v3);
}

void QuadBatch::Rect2D(unsigned texture, const Rect& r, const Color& color, Vector2 uvMin, Vector2 uvMax) {
  if (r.width <= 0 || r.height <= 0 || color.w <= 0) return;
  const Vector3 p[4] = {{r.x, r.y, 0}, {r.xMax(), r.y, 0}, {r.xMax(), r.yMax(), 0}, {r.x, r.yMax(), 0}};
  const Vector2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  Quad(texture, p, uv, color);
}

void QuadBatch::Flush() {
  if (vertices_.empty()) return;
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uToClip"), 1, GL_FALSE, glm::value_ptr(toClip_));
  glUniform1i(program_.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(BatchVertex);
  // Grows at least twofold to keep resizes rare: a capacity of 1000 bytes asked for 1200 becomes
  // 2000.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Fresh storage for each flush lets the driver keep the old contents for draws still in progress
  // instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  for (const Run& run : runs_) {
    if (run.clip) {
      const Rect& c = *run.clip;
      if (c.width <= 0 || c.height <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      // Rounds outward so partly covered pixels stay visible: edges at 10.4 and 20.2 give a start
      // of 10 and a width of 11.
      const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
      glScissor(x0, y0, static_cast<int>(std::ceil(c.xMax())) - x0, static_cast<int>(std::ceil(c.yMax())) - y0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    ++drawCalls_;
  }
  // A scissor left on would also clip later drawing and clears outside this batch.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  // Both lists go together, since runs index into the vertices. The matrix and clip stay, so more
  // triangles may follow before End.
  vertices_.clear();
  runs_.clear();
}

void QuadBatch::End() {
  Flush();
  glDepthMask(GL_TRUE);
}

}  // namespace engine
