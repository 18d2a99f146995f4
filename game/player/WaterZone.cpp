/*
 * Keeps a list of the walkers inside a water volume and sets their water flags. The trigger events
 * maintain the list, Update compares each walker's middle and eye heights with the surface, and
 * Leave resets the flags on exit or when the zone is disabled.
 */
#include "game/player/WaterZone.h"

#include <algorithm>

#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {

namespace {
// The collider may sit on a child object, so the attached body is asked first and then the
// parents.
FPSRigidBodyWalker* WalkerOf(engine::Collider& c) {
  if (engine::Rigidbody* rb = c.attachedRigidbody())
    if (auto* w = rb->GetComponent<FPSRigidBodyWalker>()) return w;
  return c.GetComponentInParent<FPSRigidBodyWalker>();
}
}  // namespace

void WaterZone::Start() {
  if (auto* box = GetComponent<engine::BoxCollider>()) {
    const engine::Vector3 scale = transform()->lossyScale();
    // A centre at world height 2 with size 4 and scale 1.5 gives 2 + 4 * 1.5 * 0.5 = 5. It is
    // measured once, so moving the volume later does not move the surface.
    surfaceHeight = transform()->TransformPoint(box->center).y + box->size.y * scale.y * 0.5f;
  } else {
    surfaceHeight = transform()->position().y;
  }
}

void WaterZone::OnTriggerEnter(engine::Collider& other) {
  FPSRigidBodyWalker* w = WalkerOf(other);
  if (!w) return;
  // A walker with several colliders can enter more than once but is listed once.
  for (const auto& r : inside_)
    if (r.get() == w) return;
  inside_.push_back(w);
  w->inWater = true;
}

void WaterZone::OnTriggerExit(engine::Collider& other) {
  FPSRigidBodyWalker* w = WalkerOf(other);
  if (!w) return;
  inside_.erase(std::remove_if(inside_.begin(), inside_.end(), [w](const auto& r) { return !r || r.get() == w; }),
                inside_.end());
  Leave(*w);
}

void WaterZone::OnDisable() {
  // Walkers still inside would otherwise keep their water flags after the zone stops updating.
  for (const auto& r : inside_)
    if (r) Leave(*r);
  inside_.clear();
}

void WaterZone::Leave(FPSRigidBodyWalker& w) {
  w.inWater = w.swimming = w.belowWater = false;
  if (w.cameraObj)
    if (auto* cc = w.cameraObj->GetComponentInChildren<CameraControl>(true)) cc->viewUnderwater = false;
}

void WaterZone::Update() {
  for (const auto& r : inside_) {
    FPSRigidBodyWalker* w = r.get();
    if (!w) continue;
    const float middle = w->transform()->position().y;
    // The eye height is estimated from the body and replaced by the camera's real height when
    // there is one.
    float eyes = middle + w->midPos;
    CameraControl* cc = w->cameraObj ? w->cameraObj->GetComponentInChildren<CameraControl>(true) : nullptr;
    if (cc) eyes = cc->transform()->position().y;
    // Set again each frame, so a walker in two overlapping zones regains the flag after leaving
    // one.
    w->inWater = true;
    // With the surface at 5 and swimDepth at 0.1, swimming begins once the middle is below 4.9.
    w->swimming = middle < surfaceHeight - swimDepth;
    w->belowWater = eyes < surfaceHeight;
    if (cc) cc->viewUnderwater = w->belowWater;
  }
}

TOVAK_REGISTER(WaterZone, engine::Component) {
  t.Field("swimDepth", &WaterZone::swimDepth);
  // Runtime state: the surface height, measured from the volume on start.
  t.State("surfaceHeight", &WaterZone::surfaceHeight);
}

}  // namespace game
