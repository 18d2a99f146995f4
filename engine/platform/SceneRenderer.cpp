/*
 * Turns a scene hierarchy into sorted instance lists on the CPU, then uploads them once and draws
 * them with instanced GL calls. Prepare takes the camera's view and frustum, has Walk gather
 * meshes, lights, text and particle systems, then picks the lights, gives each instance its light
 * mask, sorts, and flattens everything into one upload array. Submit clears, uploads that array
 * and draws slices of it by index, so both must go through the lists in the same order. Init has
 * to succeed before Submit draws anything beyond the clear, while Prepare needs no GL objects for
 * its mesh lists because the constructor computes the bounds.
 */
#include "engine/platform/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/PrimitiveMeshes.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextMesh.h"

namespace engine {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
uniform mat4 uViewProjection;
uniform vec4 uPointPosition[8];   // xyz, 1 / range (0 for an empty slot)
uniform vec4 uPointColor[8];      // rgb (black for an empty slot)
uniform vec4 uPointDirection[8];  // spot: direction, cos(half angle); point: w = -2
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec3 vPoint;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Inverse transpose of a rotation-and-scale matrix: the matrix over the squared scales.
  vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-12))));
  // Point and spot lights per vertex: a software rasteriser spends its time per pixel, and
  // eight lights per pixel cost more than the whole rest of a frame there.
  int lights = int(aEmission.w + 0.5);
  vec3 point = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (((lights >> i) & 1) == 0) continue;  // the same for every vertex of an instance
    vec3 d = uPointPosition[i].xyz - world.xyz;
    float dist = max(length(d), 1e-4);
    vec3 l = d / dist;
    float fall = clamp(1.0 - dist * uPointPosition[i].w, 0.0, 1.0);
    float k = fall * fall * max(dot(n, l), 0.0);
    vec4 spot = uPointDirection[i];
    if (spot.w > -1.5) k *= smoothstep(spot.w, mix(spot.w, 1.0, 0.2), dot(-l, spot.xyz));
    point += uPointColor[i].rgb * k;
  }
  vPoint = point;
  vNormal = n;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// Light multiplies the material colour while emission is added afterwards, so an emissive surface
// shows even in the dark. The point light sum arrives interpolated from the vertices; only the
// directional term is evaluated per pixel.
constexpr const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec3 vPoint;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0) + vPoint;
  fragColor = vec4(vColor.rgb * light + vEmission, vColor.a);
}
)";


Color MaterialColor(const Material& m) {
  return m.HasProperty("_TintColor") ? m.GetColor("_TintColor") : m.GetColor("_Color");
}

// Planes (normal inward, w the offset) of the clip volume, from a GL clip-space matrix.
std::array<Vector4, 6> FrustumPlanes(const Matrix4x4& m) {
  // GLM stores columns, so after the transpose t[i] is row i of the matrix. The clip test -w <= x
  // then reads as row 3 plus row 0 being at least zero, and x <= w as row 3 minus row 0; y and z
  // follow the same pattern.
  const Matrix4x4 t = glm::transpose(m);
  std::array<Vector4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vector4& v : p) {
    // With a unit normal, the dot product plus w is a distance in world units, which Visible
    // compares directly with a radius.
    const float len = glm::length(Vector3(v));
    if (len > 0) v /= len;
  }
  return p;
}

}  // namespace

ViewProjection ViewProjection::Of(const Transform& camera, float fieldOfView, float nearPlane, float farPlane, float aspect) {
  ViewProjection v;
  const Quaternion rot = camera.rotation();
  v.position = camera.position();
  v.forward = rot * Vector3(0, 0, 1);
  v.right = rot * Vector3(1, 0, 0);
  v.up = rot * Vector3(0, 1, 0);
  // View space is the camera's own left-handed frame (the inverse of its pose, no flip).
  v.view = glm::inverse(glm::translate(Matrix4x4(1), v.position) * glm::mat4_cast(rot));
  // At 0 or 180 degrees the tangent of the half angle would be zero or unbounded, so the angle is
  // kept strictly between. Prepare applies the same clamp for pixelsPerUnit_, and the two should
  // stay in step.
  const float fov = Clamp(fieldOfView, 1e-3f, 179.0f) * kDeg2Rad;
  float nearP = nearPlane > 1e-5f ? nearPlane : 1e-5f;
  // Keeps far beyond near so the projection never divides by zero: near 0.3 with far 0.1 gives a
  // far plane of 0.30003 + 0.001 = 0.30103.
  float farP = farPlane > nearP * 1.0001f ? farPlane : nearP * 1.0001f + 1e-3f;
  v.projection = glm::perspectiveLH_NO(fov, aspect > 0 ? aspect : 1.0f, nearP, farP);
  v.viewProjection = v.projection * v.view;
  return v;
}

// Each bounding sphere is centred on the mesh's box and reaches its corners: a 1 x 1 x 1 box gets
// a radius of about 0.866. Only the full-detail meshes are measured, since Add culls by mesh
// before it chooses a slot.
SceneRenderer::SceneRenderer() {
  for (int i = 0; i < kMeshCount; ++i) {
    const MeshGeometry g = BuildPrimitiveMesh(static_cast<PrimitiveMesh>(i));
    meshCentre_[i] = (g.boundsMin + g.boundsMax) * 0.5f;
    meshRadius_[i] = glm::length(g.boundsMax - g.boundsMin) * 0.5f;
  }
}

// Init creates its buffers only after both early failure exits, so ready_ being false means there
// is nothing here to delete. When it is true, the GL context must still be current.
SceneRenderer::~SceneRenderer() {
  if (!ready_) return;
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  glDeleteBuffers(1, &instanceBuffer_);
}

// The coarse versions sit behind the built-in meshes, in slots 6, 7 and 8; -1 means the mesh has
// no coarse version.
int SceneRenderer::CoarseSlot(int mesh) {
  switch (static_cast<PrimitiveMesh>(mesh)) {
    case PrimitiveMesh::Sphere: return kMeshCount;
    case PrimitiveMesh::Capsule: return kMeshCount + 1;
    case PrimitiveMesh::Cylinder: return kMeshCount + 2;
    default: return -1;
  }
}

// A repeated call returns at once. On failure ready_ stays false, and Submit then stops after
// clearing.
bool SceneRenderer::Init() {
  if (ready_) return true;
  if (!program_.Build("scene", kVertex, kFragment)) return false;
  if (!particles_.Init()) return false;
  glGenBuffers(1, &instanceBuffer_);
  for (int i = 0; i < kGpuMeshCount; ++i) {
    // Finds which primitive fills this slot. Slots 0 to 5 match no CoarseSlot result and keep
    // their own index; slot 6 finds Sphere and is built with the coarse flag set.
    int source = i;
    for (int m = 0; m < kMeshCount; ++m)
      if (CoarseSlot(m) == i) source = m;
    const MeshGeometry g = BuildPrimitiveMesh(static_cast<PrimitiveMesh>(source), i >= kMeshCount);
    GpuMesh& m = meshes_[i];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(MeshVertex)), g.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // The vertex array object remembers its element buffer, so this bind must happen while m.vao
    // is bound; DrawRun relies on it and never binds the indices itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)), g.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Divisor 1 advances these attributes once per instance. Their pointers are left to
    // BindInstances, because the starting offset differs for each run.
    for (int a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    m.indexCount = static_cast<int>(g.indices.size());
  }
  glBindVertexArray(0);
  ready_ = true;
  return true;
}

// The state of one depth-first pass over the hierarchy. Meshes, text and particle systems go
// straight into the renderer's lists; lights are held here because choosing among them needs the
// complete set.
struct SceneRenderer::Walk {
  SceneRenderer& r;
  std::vector<const Light*> lights;

  // The length of the longest basis column, so a scale of (1, 3, 2) gives 3. Using the largest
  // axis keeps the bounding sphere big enough under uneven scaling.
  static float MaxScale(const Matrix4x4& m) {
    return std::sqrt(std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                               glm::dot(Vector3(m[2]), Vector3(m[2]))}));
  }

  // The plane normals point inward, so an object is rejected only when its centre lies more than
  // its radius behind one plane. The test is conservative: a sphere near a frustum corner can pass
  // although no part of it is in view.
  bool Visible(const Matrix4x4& model, int mesh) const {
    const Vector3 c = Vector3(model * Vector4(r.meshCentre_[mesh], 1));
    const float radius = r.meshRadius_[mesh] * MaxScale(model);
    for (const Vector4& p : r.frustum_)
      if (glm::dot(Vector3(p), c) + p.w < -radius) return false;
    return true;
  }

  // Returning on an inactive object skips its whole subtree. World matrices are built on the way
  // down, parent first, then translation, rotation and scale, so each one is computed once per
  // walk.
  void Visit(const Transform& t, const Matrix4x4& parent) {
    const GameObject* go = t.gameObject();
    if (!go->activeInHierarchy()) return;
    const Matrix4x4 model = parent * glm::translate(Matrix4x4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                            glm::scale(Matrix4x4(1), t.localScale());
    for (const auto& c : go->components()) {
      if (!c->enabled()) continue;
      if (const auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
        Add(*mr, model);
      } else if (const auto* light = dynamic_cast<const Light*>(c.get())) {
        lights.push_back(light);
      } else if (auto* text = dynamic_cast<TextMesh*>(c.get())) {
        r.textMeshes_.push_back(text);
      } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
        // The lists keep raw pointers until the next Prepare clears them, so the components must
        // outlive their use in this frame.
        if (ps->particleCount() > 0) r.particleSystems_.push_back(ps);
      }
    }
    for (const Transform* child : t.children()) Visit(*child, model);
  }

  // Culls, packs and files one renderer. Its light mask can't be set yet, because the lights are
  // chosen only after the walk.
  void Add(const MeshRenderer& mr, const Matrix4x4& model) {
    ++r.stats_.renderers;
    if (mr.shadowCastingMode == ShadowCastingMode::ShadowsOnly) return;
    const int mesh = static_cast<int>(mr.mesh);
    if (mesh < 0 || mesh >= kMeshCount || !Visible(model, mesh)) return;
    Instance in;
    // The matrix is copied column by column, in the order in which the shader rebuilds it from
    // aModel0 to aModel3.
    std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
    const Material& mat = mr.material();
    const Color col = MaterialColor(mat);
    const Color em = mat.HasProperty("_EmissionColor") ? mat.GetColor("_EmissionColor") : Color(0, 0, 0, 0);
    std::memcpy(in.color, glm::value_ptr(col), sizeof in.color);
    // This also copies the emission colour's fourth component, which Prepare later overwrites with
    // the light mask.
    std::memcpy(in.emission, glm::value_ptr(em), sizeof in.emission);
    ++r.stats_.drawn;
    const Vector3 centre = Vector3(model * Vector4(r.meshCentre_[mesh], 1));
    // Depth is measured along the view direction rather than as distance from the camera, matching
    // how the depth buffer orders surfaces.
    const float depth = glm::dot(centre - r.view_.position, r.view_.forward);
    const float radius = r.meshRadius_[mesh] * MaxScale(model);
    // A curved mesh under about 40 pixels across shows no difference with fewer segments.
    int slot = mesh;
    // Compares the projected radius with 20 pixels, multiplied out to avoid dividing by depth.
    // With 935 pixels per unit, a radius of 0.87 gives about 813: at depth 50 that is under 1000
    // and the coarse mesh is used, at depth 30 it is over 600 and the full one stays.
    if (const int coarse = CoarseSlot(mesh); coarse >= 0 && radius * r.pixelsPerUnit_ < 20.0f * std::max(depth, 1e-3f))
      slot = coarse;
    // Nearly opaque colours count as opaque, which keeps them in the batched pass. Transparent
    // entries share one list across meshes because their depth order matters more than batching.
    if (col.w < 0.999f) {
      if (col.w <= 0.0f && em.x + em.y + em.z <= 0.0f) return;  // fully faded out
      r.transparent_.push_back({depth, slot, Vector4(centre, radius), in});
    } else {
      r.opaque_[slot].push_back({depth, slot, Vector4(centre, radius), in});
    }
  }
};

// The steps depend on each other: the view and frustum come before the walk, the walk before light
// selection, and masks and sorting before the copy into upload_.
void SceneRenderer::Prepare(Game& game, int width, int height) {
  // At least one pixel each way, so a minimised window can't cause a division by zero in the
  // aspect ratio.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  // Also zeroes drawCalls, which Submit counts up, so the figure covers one frame as long as each
  // Submit follows a Prepare.
  stats_ = RenderStats{};
  for (auto& list : opaque_) list.clear();
  transparent_.clear();
  pointLights_.clear();
  textMeshes_.clear();
  particleSystems_.clear();
  // Black until a directional light is found; otherwise last frame's light would linger after
  // being switched off.
  lightColor_ = Color(0, 0, 0, 1);

  const Camera* cam = Camera::main(game);
  stats_.hasCamera = cam != nullptr;
  if (!cam) {
    // Remembering the game limits the warning to one per game. It is forgotten as soon as a camera
    // is found, so losing the camera again warns again.
    if (warnedNoCamera_ != &game) {
      Log::Warning("nothing to draw the world with: no enabled Camera on an active object tagged MainCamera");
      warnedNoCamera_ = &game;
    }
    return;
  }
  warnedNoCamera_ = nullptr;
  view_ = ViewProjection::Of(*cam->transform(), cam->fieldOfView, cam->nearClipPlane, cam->farClipPlane,
                             static_cast<float>(width_) / static_cast<float>(height_));
  frustum_ = FrustumPlanes(view_.viewProjection);
  // How many pixels one world unit covers at distance 1: a height of 1080 and a 60 degree view
  // give 540 / tan(30°), about 935.
  pixelsPerUnit_ = static_cast<float>(height_) * 0.5f / std::tan(Clamp(cam->fieldOfView, 1e-3f, 179.0f) * 0.5f * kDeg2Rad);
  clearFlags_ = cam->clearFlags;
  clearColor_ = cam->clearFlags == CameraClearFlags::Skybox ? Color(0.47f, 0.58f, 0.72f, 1) : cam->backgroundColor;

  Walk walk{*this, {}};
  for (Scene* s : {&game.activeScene(), &game.persistentScene()})
    for (const Transform* root : s->roots()) walk.Visit(*root, Matrix4x4(1));

  // The brightest directional light lights the scene; the point and spot lights nearest the
  // camera (relative to their reach) fill the fixed slots.
  const Light* sun = nullptr;
  std::vector<std::pair<float, const Light*>> points;
  for (const Light* l : walk.lights) {
    if (l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      // The strict comparison lets the first light met win a tie.
      if (!sun || l->intensity > sun->intensity) sun = l;
    } else if (l->range > 0) {
      // Distance in units of the light's own range: 40 units away with range 40 scores 1 and goes
      // ahead of a light 30 units away with range 10, which scores 3.
      const float d = Distance(l->transform()->position(), view_.position) / l->range;
      points.emplace_back(d, l);
    }
  }
  if (sun) {
    lightDirection_ = Normalized(sun->transform()->forward());
    lightColor_ = sun->color * sun->intensity;
  }
  std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, l] : points) {
    if (static_cast<int>(pointLights_.size()) == kMaxPointLights) break;
    PointLight p;
    p.positionRange = Vector4(l->transform()->position(), l->range);
    p.color = l->color * l->intensity;
    // The spot angle is the full cone, so 60 degrees stores cos(30°), about 0.866. No cosine
    // reaches -2, which lets the shader tell point lights apart by testing against -1.5.
    p.directionCos = l->type == LightType::Spot
                         ? Vector4(Normalized(l->transform()->forward()), std::cos(Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad))
                         : Vector4(0, 0, 0, -2);
    pointLights_.push_back(p);
  }
  stats_.pointLights = static_cast<int>(pointLights_.size());
  // Each object lists the lights whose reach touches its bounds (the instance's spare float).
  auto maskOf = [&](const Vector4& sphere) {
    // One bit per light slot: touching lights 0 and 3 gives 1 + 8 = 9. Eight lights make 255 at
    // most, which a float holds exactly.
    int mask = 0;
    for (std::size_t i = 0; i < pointLights_.size(); ++i) {
      const Vector4& p = pointLights_[i].positionRange;
      if (Distance(Vector3(p), Vector3(sphere)) < p.w + sphere.w) mask |= 1 << i;
    }
    return static_cast<float>(mask);
  };
  for (auto& list : opaque_)
    for (Entry& e : list) e.instance.emission[3] = maskOf(e.sphere);
  for (Entry& e : transparent_) e.instance.emission[3] = maskOf(e.sphere);
  // The stable sort keeps walk order for equal depths, so overlapping transparent objects at the
  // same depth don't swap places between frames.
  std::stable_sort(transparent_.begin(), transparent_.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  for (auto& list : opaque_)
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
  stats_.transparent = static_cast<int>(transparent_.size());
  particles_.Prepare(particleSystems_, view_);
  stats_.particles = particles_.drawn();

  // One upload for the whole frame: every opaque list, then the sorted transparent ones.
  upload_.clear();
  // Submit finds each run by adding up list sizes in this same order, so any change here must be
  // made there too.
  for (const auto& list : opaque_)
    for (const Entry& e : list) upload_.push_back(e.instance);
  for (const Entry& t : transparent_) upload_.push_back(t.instance);
}

// Moves the instance attributes to the first instance of a run, since GL 3.3 has no base-instance
// draw. An Instance is 96 bytes, so instance 10 starts at byte 960, with its colour at 1024 and
// its emission at 1040. The mesh's vertex array and the instance buffer must both be bound.
void SceneRenderer::BindInstances(std::size_t firstInstance) {
  const std::size_t base = firstInstance * sizeof(Instance);
  for (int col = 0; col < 4; ++col)
    glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, emission)));
}

void SceneRenderer::DrawRun(std::size_t count, int mesh, std::size_t firstInstance) {
  const GpuMesh& m = meshes_[mesh];
  glBindVertexArray(m.vao);
  // glVertexAttribPointer records whichever array buffer is bound when it is called, so this bind
  // has to come before BindInstances.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  BindInstances(firstInstance);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++stats_.drawCalls;
}

void SceneRenderer::Submit() {
  glViewport(0, 0, width_, height_);
  // A leftover scissor test or a disabled depth mask would also restrict glClear, so both are
  // reset before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (!stats_.hasCamera) {
    glClearColor(noCameraColor.x, noCameraColor.y, noCameraColor.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Skybox and SolidColor clear colour and depth, Nothing clears neither, and any other flag
  // clears depth alone and keeps the picture already there.
  GLbitfield clear = GL_DEPTH_BUFFER_BIT;
  if (clearFlags_ == CameraClearFlags::Skybox || clearFlags_ == CameraClearFlags::SolidColor) {
    glClearColor(clearColor_.x, clearColor_.y, clearColor_.z, 1);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (clearFlags_ != CameraClearFlags::Nothing) glClear(clear);
  if (!ready_) return;
  // With no meshes the instance upload is skipped, but the hook and the particles still get their
  // turn.
  if (upload_.empty()) {
    if (afterOpaque) afterOpaque(view_);
    particles_.Submit(view_);
    return;
  }

  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const std::size_t bytes = upload_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) {
    // Growing at least twofold keeps reallocations rare: going from 9600 to 14400 bytes allocates
    // 19200.
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view_.viewProjection));
  glUniform3f(program_.Uniform("uAmbient"), ambient.x, ambient.y, ambient.z);
  glUniform3f(program_.Uniform("uLightDirection"), lightDirection_.x, lightDirection_.y, lightDirection_.z);
  glUniform3f(program_.Uniform("uLightColor"), lightColor_.x, lightColor_.y, lightColor_.z);
  // Every slot is set each frame; empty ones add nothing (black, no reach).
  std::array<Vector4, kMaxPointLights> pos{}, col{}, dir{};
  for (std::size_t i = 0; i < pointLights_.size(); ++i) {
    const Vector4& p = pointLights_[i].positionRange;
    // The shader multiplies by the inverse range, so the division is done once here instead of per
    // vertex.
    pos[i] = Vector4(Vector3(p), p.w > 0 ? 1.0f / p.w : 0.0f);
    col[i] = pointLights_[i].color;
    dir[i] = pointLights_[i].directionCos;
  }
  for (std::size_t i = pointLights_.size(); i < kMaxPointLights; ++i) dir[i] = Vector4(0, 0, 0, -2);
  glUniform4fv(program_.Uniform("uPointPosition"), kMaxPointLights, glm::value_ptr(pos[0]));
  glUniform4fv(program_.Uniform("uPointColor"), kMaxPointLights, glm::value_ptr(col[0]));
  glUniform4fv(program_.Uniform("uPointDirection"), kMaxPointLights, glm::value_ptr(dir[0]));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  // The index of the next list's first instance in the buffer. After the loop it points at the
  // first transparent one, which the blended pass below builds on.
  std::size_t first = 0;
  for (int mesh = 0; mesh < kGpuMeshCount; ++mesh) {
    if (!opaque_[mesh].empty()) DrawRun(opaque_[mesh].size(), mesh, first);
    first += opaque_[mesh].size();
  }
  // Uniform values belong to the program object, so after the hook it is enough to select the
  // program again and restore the fixed state.
  if (afterOpaque) {
    afterOpaque(view_);
    // The hook may draw with programs and state of its own.
    program_.Use();
    glViewport(0, 0, width_, height_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }
  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage stays right: half-transparent over
    // opaque gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against the opaque depth but don't write their own, so
    // they can't hide one another.
    glDepthMask(GL_FALSE);
    // Only neighbours with the same mesh are merged, which preserves the far-to-near order:
    // sphere, sphere, cube, sphere takes three draws.
    for (std::size_t i = 0; i < transparent_.size();) {
      std::size_t j = i + 1;
      while (j < transparent_.size() && transparent_[j].mesh == transparent_[i].mesh) ++j;
      DrawRun(j - i, transparent_[i].mesh, first + i);
      i = j;
    }
    glDepthMask(GL_TRUE);
  }
  // Culling was needed only for the meshes; the particles and whatever is drawn later start with
  // it off.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  particles_.Submit(view_);
}

}  // namespace engine
