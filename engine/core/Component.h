#pragma once
// Base of every behaviour attached to a game object. Every hook is optional.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Value.h"
#include "engine/routine/Routine.h"

namespace engine {

class Collider;
class Game;
class GameObject;
class Transform;
struct Collision;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override;

  // ---- Hooks. The engine calls them; game code overrides the ones it needs. ----
  // Once, the first time the object is active in the hierarchy; every field of the scene
  // or prefab is set and every reference resolved by then.
  virtual void Awake() {}
  // Each time the component becomes enabled on an active object (after Awake).
  virtual void OnEnable() {}
  // Once, in the start phase of the frame after it was first enabled, before any
  // FixedUpdate or Update it gets.
  virtual void Start() {}
  // Every frame while enabled and active, after the fixed steps.
  virtual void Update() {}
  // Every fixed step while enabled and active, before the physics step.
  virtual void FixedUpdate() {}
  // Every frame after Update, routines, tweens and animation.
  virtual void LateUpdate() {}
  // When the component stops being enabled-and-active (disable, deactivate, destroy).
  virtual void OnDisable() {}
  // When the component or its object is destroyed, if it had been awoken.
  virtual void OnDestroy() {}
  // Trigger and collision contacts, dispatched after the physics step that found them.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  // Immediate-mode GUI pass, after LateUpdate (front end, or a scenario clicking a GUI button).
  virtual void OnGUI() {}

  // ---- State ----
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;
  Game& game() const;

  bool enabled() const { return enabled_; }
  // Fires OnEnable/OnDisable when that changes whether the component is live.
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  template <typename T> T* GetComponent() const;
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> T* GetComponentInParent() const;

  // ---- Messages: see GameObject::SendMessage. ----
  void SendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = false) const;
  void SendMessageUpwards(std::string_view method, const Value& arg = {}, bool requireReceiver = false) const;
  void BroadcastMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = false) const;

  // ---- Routines ----
  // Runs the routine at once up to its first wait; later steps run in the frame phase of
  // the wait. Several routines may share a name.
  void StartRoutine(std::string_view name, Routine routine);
  // Starts the registered routine method of that name (so a routine can restart itself).
  void StartRoutine(std::string_view name);
  // Stops every running routine of that name on this component.
  void StopRoutine(std::string_view name);
  // Stops every routine of this component.
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;

  // Invokes a registered method by name with arguments converted from values; false (and
  // a log line) when the component has no such method or the arguments do not fit.
  bool Invoke(std::string_view method, const std::vector<Value>& args = {}, Value* result = nullptr);

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Game;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint64_t seq_ = 0;  // creation order: ties in execution order keep it
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;         // enabled && active in hierarchy, as last announced by hooks
  bool pendingStart_ = false;
  bool inLists_ = false;
};

}  // namespace engine
