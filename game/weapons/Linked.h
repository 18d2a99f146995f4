#pragma once
// Links to neighbour components that are known only by their registered names: the player
// rig, enemies, impact effects and the object pool are written by other people and may not
// be in a build yet. A link that finds nothing reads its fallback and ignores writes, so a
// weapon (or a prop) works in a scene that lacks any of them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Reflect.h"

namespace game {

// The registered names the links look for. Tests point them at stand-ins so that a build
// that already has the real components does not register a name twice.
struct LinkedTypes {
  std::string fpsPlayer = "FPSPlayer";
  std::string walker = "FPSRigidBodyWalker";
  std::string input = "InputControl";
  std::string ironsights = "Ironsights";
  std::string cameraControl = "CameraControl";
  std::string mouseLook = "SmoothMouseLook";
  std::string pivot = "WeaponPivot";
  std::string characterDamage = "CharacterDamage";
  std::string locationDamage = "LocationDamage";
  std::string ai = "AI";
  std::string appleFall = "AppleFall";
  std::string weaponEffects = "WeaponEffects";
  std::string objectPool = "VarnObjectPool";
  std::string arrow = "ArrowObject";
  std::string grenade = "GrenadeObject";
  std::string shell = "ShellEjection";
  static LinkedTypes& names();
};

// The component of that registered name (or a subclass of it) on the object; null when
// either is missing.
engine::Component* FindNamed(const engine::GameObject* go, std::string_view typeName);
engine::Component* FindNamedInParent(const engine::GameObject* go, std::string_view typeName);
// The first such component in any loaded scene (active objects only).
engine::Component* FindNamedInScene(engine::Game& game, std::string_view typeName);

// Calls a registered method when the component has it; false when it has not (silently:
// the receiver may simply not exist yet) or when the arguments did not fit (logged).
bool CallIfPresent(engine::Component* c, std::string_view method, const std::vector<engine::Value>& args = {},
                   engine::Value* result = nullptr);

// A field of a linked component, found once by name.
class LinkedField {
 public:
  void Bind(engine::Component* c, std::string_view field);
  void Reset() { comp_ = nullptr; info_ = nullptr; }
  bool bound() const { return info_ && comp_.get(); }
  engine::Component* component() const { return comp_.get(); }

  template <typename T>
  T Get(T fallback) const {
    engine::Component* c = comp_.get();
    if (!c || !info_) return fallback;
    T out = fallback;
    if (!engine::ValueTraits<T>::From(info_->get(*c), out, engine::ResolveContext{}).empty()) return fallback;
    return out;
  }
  // Objects and components read back as the object they sit on.
  engine::GameObject* GetObject() const;

  template <typename T>
  void Set(const T& v) const {
    engine::Component* c = comp_.get();
    if (c && info_ && !info_->readOnly) info_->set(*c, engine::ValueTraits<T>::To(v), engine::ResolveContext{});
  }

 private:
  engine::Ref<engine::Component> comp_;
  const engine::FieldInfo* info_ = nullptr;
};

// Shorthand for one-off reads and writes on a component found by name.
template <typename T>
T ReadNamed(engine::Component* c, std::string_view field, T fallback) {
  LinkedField f;
  f.Bind(c, field);
  return f.Get<T>(fallback);
}
template <typename T>
void WriteNamed(engine::Component* c, std::string_view field, const T& v) {
  LinkedField f;
  f.Bind(c, field);
  f.Set<T>(v);
}

}  // namespace game
