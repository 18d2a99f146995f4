#pragma once
// Draws one of the built-in meshes with its own material (headless: the state the front
// end draws from).
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // This renderer's own material (changing it changes no other renderer).
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  // Reflected forms: `color` is the material's "_Color"; `colors` sets the named colours
  // given and leaves the others.
  Color color() const { return material_.color(); }
  void SetColor(const Color& c) { material_.SetColor(c); }
  ColorProperties colors() const { return {material_.colors()}; }
  void SetColors(const ColorProperties& p);

 private:
  Material material_;
};

}  // namespace engine

TOVAK_ENUM(engine::PrimitiveMesh, {engine::PrimitiveMesh::Cube, "Cube"}, {engine::PrimitiveMesh::Sphere, "Sphere"},
           {engine::PrimitiveMesh::Capsule, "Capsule"}, {engine::PrimitiveMesh::Cylinder, "Cylinder"},
           {engine::PrimitiveMesh::Plane, "Plane"}, {engine::PrimitiveMesh::Quad, "Quad"});
TOVAK_ENUM(engine::ShadowCastingMode, {engine::ShadowCastingMode::Off, "Off"}, {engine::ShadowCastingMode::On, "On"},
           {engine::ShadowCastingMode::TwoSided, "TwoSided"}, {engine::ShadowCastingMode::ShadowsOnly, "ShadowsOnly"});
