#pragma once
// Draws the 3D world from the main camera: every enabled MeshRenderer on an active object,
// with its material's colour ("_TintColor" when the material has one, else "_Color"), alpha
// and emission, lit by one directional light, up to kMaxPointLights point and spot lights and
// a constant ambient. One instanced draw per mesh for the opaque pass; transparent renderers
// are sorted far to near and drawn in runs of the same mesh. Objects outside the view frustum
// are culled on the CPU; curved meshes that cover few pixels are drawn with fewer triangles;
// each object is shaded only with the point lights that reach it; opaque ones are drawn near to far so that hidden pixels are rejected
// by the depth test before they are shaded (it matters most on a software rasteriser).
//
// Prepare (CPU only: walk, cull, sort, fill the instance arrays) and Submit (GL) are split so
// that the CPU cost can be measured alone.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/ParticleBatch.h"
#include "engine/render/Camera.h"

namespace engine {

class Game;
class ParticleSystem;
class TextMesh;
class Transform;

// View and projection of a camera in the engine's left-handed frame: +X right, +Y up, +Z
// forward; a camera at the origin with no rotation looks along +Z. Clip depth -1..1.
struct ViewProjection {
  Matrix4x4 view{1};
  Matrix4x4 projection{1};
  Matrix4x4 viewProjection{1};
  Vector3 position{0, 0, 0};
  Vector3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};

  static ViewProjection Of(const Transform& camera, float fieldOfView, float nearPlane, float farPlane, float aspect);
};

struct RenderStats {
  int renderers = 0;    // seen enabled on active objects
  int drawn = 0;        // after culling
  int transparent = 0;
  int drawCalls = 0;
  int pointLights = 0;
  int particles = 0;  // quads drawn
  bool hasCamera = false;
};

class SceneRenderer {
 public:
  static constexpr int kMaxPointLights = 8;

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // GL objects; needs a current 3.3 context. False (logged) when the shaders fail.
  bool Init();
  // Walks the game's scenes for a viewport of that size in pixels.
  void Prepare(Game& game, int width, int height);
  // Clears by the camera's flags and draws what Prepare collected (no camera: the clear
  // colour and one log line per game).
  void Submit();

  const RenderStats& stats() const { return stats_; }
  const ViewProjection& view() const { return view_; }
  bool hasCamera() const { return stats_.hasCamera; }
  // Text meshes met by the walk, for the UI renderer's world pass.
  const std::vector<TextMesh*>& textMeshes() const { return textMeshes_; }
  const ParticleBatch& particles() const { return particles_; }

  // Drawn by Submit after the opaque meshes and before the transparent ones and the particles
  // (the world-space UI), with this frame's view; it may leave any GL state but the framebuffer.
  std::function<void(const ViewProjection&)> afterOpaque;

  Color ambient{0.32f, 0.33f, 0.36f, 1};
  Color noCameraColor{0, 0, 0, 1};

 private:
  struct Instance {
    float model[16];
    float color[4];
    float emission[4];
  };
  struct Entry {
    float depth;  // along the view direction, for sorting
    int mesh;     // GPU mesh slot
    Vector4 sphere;  // world bounds: centre and radius
    Instance instance;
  };
  struct PointLight {
    Vector4 positionRange;
    Vector4 color;
    Vector4 directionCos;  // spot: direction and cos(half angle); point: w = -2
  };
  struct Walk;
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    Vector3 centre{0, 0, 0};
    float radius = 0;
  };
  static constexpr int kMeshCount = 6;      // the built-in meshes
  static constexpr int kGpuMeshCount = 9;   // and coarse Sphere, Capsule, Cylinder
  static int CoarseSlot(int mesh);

  void Collect(Game& game);
  void DrawRun(std::size_t count, int mesh, std::size_t firstInstance);
  void BindInstances(std::size_t firstInstance);

  GlProgram program_;
  std::array<GpuMesh, kGpuMeshCount> meshes_{};
  std::array<float, kMeshCount> meshRadius_{};
  std::array<Vector3, kMeshCount> meshCentre_{};
  unsigned instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  bool ready_ = false;

  ViewProjection view_;
  std::array<Vector4, 6> frustum_{};
  std::array<std::vector<Entry>, kGpuMeshCount> opaque_;
  std::vector<Entry> transparent_;
  std::vector<Instance> upload_;
  std::vector<PointLight> pointLights_;
  std::vector<TextMesh*> textMeshes_;
  std::vector<const ParticleSystem*> particleSystems_;
  ParticleBatch particles_;
  Vector3 lightDirection_{0, -1, 0};  // towards where the light goes
  Color lightColor_{0, 0, 0, 1};
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  Color clearColor_{0, 0, 0, 1};
  int width_ = 1, height_ = 1;
  float pixelsPerUnit_ = 1;  // at distance 1, for choosing coarse meshes
  RenderStats stats_;
  const Game* warnedNoCamera_ = nullptr;
};

}  // namespace engine
