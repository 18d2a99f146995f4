/*
 * Keeps a scene's two lists: objects_ owns the objects, while roots_ only points at transforms
 * without a parent. NewObject fills the owning list alone, so listing a root is a separate AddRoot
 * call. Transform::SetParent combines TakeObject, RemoveRoot and AddRoot to move objects between
 * scenes.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Scene::Scene(World& world, std::string name, int buildIndex, bool running)
    : world_(&world), name_(std::move(name)), buildIndex_(buildIndex), running_(running) {}

Scene::~Scene() {
  // Children are owned by the scene list too; clear links before deleting in any order.
  for (auto& o : objects_) {
    o->transform_->children_.clear();
    o->transform_->parent_ = nullptr;
  }
  roots_.clear();
  objects_.clear();
}

GameObject* Scene::NewObject(std::string name) {
  auto* go = new GameObject();
  objects_.emplace_back(go);
  go->name_ = std::move(name);
  go->scene_ = this;
  // The number comes from the world, so creation order can be compared across its scenes.
  go->seq_ = world_->NextSeq();
  return go;
}

void Scene::AddRoot(Transform* t, int index) {
  // An index outside the list, including the default -1, appends.
  if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(t);
  else roots_.insert(roots_.begin() + index, t);
}

void Scene::RemoveRoot(Transform* t) {
  auto it = std::find(roots_.begin(), roots_.end(), t);
  if (it != roots_.end()) roots_.erase(it);
}

std::unique_ptr<GameObject> Scene::TakeObject(GameObject* go) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == go; });
  if (it == objects_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  objects_.erase(it);
  return out;
}

GameObject* Scene::FindPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  if (path.front() == '/') path.remove_prefix(1);
  std::string_view first = path.substr(0, path.find('/'));
  // A trailing slash leaves rest empty, so "Player/" finds the root Player itself. When a root's
  // subtree lacks the rest, later roots of the same name are still tried.
  std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
  for (Transform* r : roots_) {
    if (r->gameObject()->name() != first) continue;
    if (rest.empty()) return r->gameObject();
    if (Transform* t = r->Find(rest)) return t->gameObject();
  }
  return nullptr;
}

}  // namespace engine
