#pragma once
// A scene object: name, tag, layer, active flag, one Transform and ordered components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeOf.h"

namespace engine {

class Scene;
class Game;
class World;

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // clamped to 0..31 with a log line when outside

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Fires Awake/OnEnable or OnDisable of the affected components inside the call, only
  // on a real change of activeInHierarchy.
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  Game& game() const;
  World& world() const;

  // Adds a component; Awake/OnEnable run at once when the object is active (inside an open
  // activation batch: when the batch closes, so fields can be set first).
  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const TypeInfo& type);  // null (and a log line) for abstract types

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then children depth first; inactive objects only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self, then each parent up to the root.
  template <typename T>
  T* GetComponentInParent() const;

  Component* GetComponent(const TypeInfo& type) const;
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Every component whose type registered `method` receives it, in component order. A
  // missing receiver is silent unless requireReceiver (then it is logged).
  void SendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = false);
  // This object, then each parent up to the root.
  void SendMessageUpwards(std::string_view method, const Value& arg = {}, bool requireReceiver = false);
  // This object and every descendant (active ones only).
  void BroadcastMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = false);

  // Path from the root, "Player/Main Camera".
  std::string path() const;

 private:
  friend class Scene;
  friend class Game;
  friend class Transform;
  friend class ContentLibrary;
  GameObject() = default;

  bool DeliverMessage(std::string_view method, const Value& arg);
  void Collect(std::vector<GameObject*>& out, bool includeInactive);
  void RefreshActive();  // recompute activeInHierarchy of this subtree after a change

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t seq_ = 0;
  bool hooksDeferred_ = false;  // created inside an open activation batch
  bool dead_ = false;          // deleted at the end of this destroy pass
};

// ---- Template definitions needing the full types (Transform; GameObject for Component's) ----
template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* c = GetComponent<T>()) return c;
  for (Transform* child : transform_->children())
    if (auto* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<GameObject*> objs;
  const_cast<GameObject*>(this)->Collect(objs, includeInactive);
  for (GameObject* o : objs)
    for (T* c : o->GetComponents<T>()) out.push_back(c);
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

}  // namespace engine
