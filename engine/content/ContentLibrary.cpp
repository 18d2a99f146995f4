/*
 * Turns the JSON under the content folder into scene objects, prefab templates and plain values.
 * Names passed in are screened as text, and Inspect checks the real place behind any links before
 * a file is read. A load runs in two steps inside an activation batch: the Loader creates objects
 * and queues field values, then sets the fields once the objects exist, so that they can refer to
 * each other. Prefabs are kept as inactive templates and copied for each use. Problems are logged
 * and gathered until TakeErrors, and a bad object or field is skipped while the rest still loads.
 */
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Content paths are relative and stay inside the content root.
bool SafeRelative(std::string_view p) {
  // Joining a path that starts with a slash would drop the content root in front of it. A
  // backslash separates folders only on Windows, so refusing it makes a name mean the same on each
  // platform.
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  fs::path path{std::string(p)};
  for (const auto& part : path)
    if (part == ".." || part == ".") return false;
  return true;
}

// What is wrong with a path the file system would not look at, in words of our own (the
// system's wording depends on its language).
std::string Reason(const std::error_code& ec) {
  if (ec == std::errc::filename_too_long) return "a name in the path is too long";
  if (ec == std::errc::too_many_symbolic_link_levels) return "its symbolic links loop";
  if (ec == std::errc::permission_denied) return "permission denied";
  if (ec == std::errc::not_a_directory) return "a part of the path is not a folder";
  return ec.message();
}

std::string Problem(const fs::path& p, const std::string& what) { return Str(p.string(), ": ", what); }

// Whether `path` is `root` or below it; both are canonical.
bool Within(const fs::path& path, const fs::path& root) {
  // Compares whole parts rather than text, so /data/content2 is not taken to be below
  // /data/content. The root itself counts as within.
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  return true;
}
}  // namespace

// One load of a scene or prefab: creates objects, queues field values, resolves them
// when every object exists.
struct ContentLibrary::Loader {
  ContentLibrary& lib;
  std::string source;  // file name for messages
  Scene* scene = nullptr;        // scene being filled (null while loading a prefab)
  GameObject* prefabRoot = nullptr;  // paths in prefabs are relative to their root
  struct Pending {
    // A Ref, because the component may be gone by the time its field is set; ResolveAll skips an
    // entry that has become null.
    Ref<Component> component;
    const FieldInfo* field;
    Value value;
    std::string where;
  };
  // Order matters: CreateTree queues an object's own components first and its overrides last, so
  // when both set the same field, the override is applied later and wins.
  std::vector<Pending> pending;

  void Error(const std::string& where, const std::string& what) { lib.Error(source + ": " + where + ": " + what); }

  static std::string Where(const GameObject* go) { return "object \"" + go->path() + "\""; }

  // An empty path names the root inside a prefab, while in a scene it goes to FindPath as it is.
  // LoadPrefab sets prefabRoot only after CreateTree has returned, so lookups have to wait for
  // ResolveAll.
  GameObject* ResolvePath(const RefPath& ref) const {
    if (prefabRoot) {
      if (ref.path.empty()) return prefabRoot;
      Transform* t = prefabRoot->transform()->Find(ref.path);
      return t ? t->gameObject() : nullptr;
    }
    return scene ? scene->FindPath(ref.path) : nullptr;
  }

  // Keys are applied one by one; a bad value is reported and leaves that property as it was. The
  // context is empty because none of the types converted here refers to objects or resources.
  void ApplyObjectKeys(GameObject* go, const Value& obj, bool isPrefabInstance) {
    for (const auto& [key, v] : obj.asMap()) {
      std::string err;
      ResolveContext none;
      if (key == "name") {
        if (v.isString()) go->SetName(v.asString());
        else err = ExpectedError("a string", v);
      } else if (key == "tag") {
        if (v.isString()) go->SetTag(v.asString());
        else err = ExpectedError("a string", v);
      } else if (key == "layer") {
        int layer = 0;
        err = ValueTraits<int>::From(v, layer, none);
        if (err.empty() && (layer < 0 || layer > 31)) err = "layer must be 0..31";
        if (err.empty()) go->SetLayer(layer);
      } else if (key == "active") {
        bool b = true;
        err = ValueTraits<bool>::From(v, b, none);
        if (err.empty()) go->SetActive(b);
      } else if (key == "position") {
        Vector3 p;
        err = ValueTraits<Vector3>::From(v, p, none);
        if (err.empty()) go->transform()->SetLocalPosition(p);
      } else if (key == "rotation") {
        Quaternion q;
        err = ValueTraits<Quaternion>::From(v, q, none);
        if (err.empty()) go->transform()->SetLocalRotation(q);
      } else if (key == "scale") {
        Vector3 s;
        err = ValueTraits<Vector3>::From(v, s, none);
        if (err.empty()) go->transform()->SetLocalScale(s);
      } else if (key == "components" || key == "children" || key == "prefab" || key == "overrides") {
        // CreateTree looks these up itself after this call, so they are passed over here and not
        // reported as unknown.
        continue;
      } else {
        err = "unknown key \"" + key + "\"" + (isPrefabInstance ? "" : " (object keys: name, tag, layer, active, position, rotation, scale, components, children, prefab, overrides)");
      }
      if (!err.empty()) Error(Where(go), key + ": " + err);
    }
  }

  void AddComponents(GameObject* go, const Value& list) {
    if (!list.isList()) {
      Error(Where(go), "components: expected a list");
      return;
    }
    for (const Value& c : list.asList()) {
      const Value* typeName = c.find("type");
      if (!c.isMap() || !typeName || !typeName->isString()) {
        Error(Where(go), "component without a \"type\" name: " + c.ToString().substr(0, 120));
        continue;
      }
      const TypeInfo* type = TypeRegistry::instance().Find(typeName->asString());
      if (!type) {
        Error(Where(go), "unknown component type \"" + typeName->asString() + "\"");
        continue;
      }
      Component* comp = nullptr;
      // An object already has its transform, so an entry of this type sets fields on the existing
      // one instead of adding a second.
      if (type->IsA(TypeOf<Transform>())) comp = go->transform();
      else comp = go->AddComponent(*type);
      if (!comp) {
        Error(Where(go), "component " + type->name + " cannot be created");
        continue;
      }
      for (const auto& [field, value] : c.asMap()) {
        if (field == "type") continue;
        QueueField(comp, field, value, Where(go) + " component " + type->name);
      }
    }
  }

  // Only the field's name and kind are checked here; whether the value fits is found out when
  // ResolveAll calls set. The text in where is built now and stored, so a later message can still
  // name the object and component.
  void QueueField(Component* comp, const std::string& field, const Value& value, const std::string& where) {
    const FieldInfo* f = comp->type().FindField(field);
    if (!f) {
      Error(where, "unknown field \"" + field + "\"");
      return;
    }
    // Content gives settings; what a component computes while running is its own business.
    if (!f->isSetting()) {
      Error(where, "field \"" + field + "\" is runtime state, not a setting" + (f->readOnly ? " (read-only)" : ""));
      return;
    }
    pending.push_back({comp, f, value, where});
  }

  // Builds one object and, by recursion, its children. Null means that nothing was created for
  // this entry; faults found inside a created object are reported and the object stays. Top-level
  // entries have no parent, so their messages say "scene" instead of an object path.
  GameObject* CreateTree(const Value& obj, Transform* parent) {
    if (!obj.isMap()) {
      Error(parent ? Where(parent->gameObject()) : "scene", "an object must be a JSON object, got " + obj.ToString().substr(0, 80));
      return nullptr;
    }
    GameObject* go = nullptr;
    bool instance = false;
    if (const Value* prefab = obj.find("prefab")) {
      instance = true;
      if (!prefab->isString()) {
        Error(parent ? Where(parent->gameObject()) : "scene", "prefab: expected a resource path");
        return nullptr;
      }
      // Asked quietly, because the message below names the object that wanted the prefab. It
      // appears for each use, even when LoadPrefab answers from its cache.
      GameObject* tmpl = lib.LoadPrefab(prefab->asString(), true);
      if (!tmpl) {
        Error(parent ? Where(parent->gameObject()) : "scene", "missing prefab \"" + prefab->asString() + "\"");
        return nullptr;
      }
      go = lib.world_.Instantiate(*tmpl, parent);
    } else {
      const Value* name = obj.find("name");
      go = lib.world_.CreateObject(name && name->isString() ? name->asString() : "GameObject", parent);
    }
    // Runs on prefab copies too, so a name or position in this entry replaces the template's.
    // Overrides come after components and children, so they can also address what this entry adds
    // to the copy.
    ApplyObjectKeys(go, obj, instance);
    if (const Value* comps = obj.find("components")) AddComponents(go, *comps);
    if (const Value* children = obj.find("children")) {
      if (!children->isList()) Error(Where(go), "children: expected a list");
      else
        for (const Value& c : children->asList()) CreateTree(c, go->transform());
    }
    if (const Value* overrides = obj.find("overrides")) ApplyOverrides(go, *overrides);
    return go;
  }

  // [{"path": "Arm/Gun", "component": "WeaponBehavior", "field": "ammo", "value": 30}]; a
  // path is relative to the instance root, "" or absent names the root itself.
  void ApplyOverrides(GameObject* go, const Value& list) {
    if (!list.isList()) {
      Error(Where(go), "overrides: expected a list");
      return;
    }
    for (const Value& o : list.asList()) {
      const Value* path = o.find("path");
      const Value* comp = o.find("component");
      const Value* field = o.find("field");
      const Value* value = o.find("value");
      if (!o.isMap() || !comp || !comp->isString() || !field || !field->isString() || !value ||
          (path && !path->isString())) {
        Error(Where(go), "override needs \"component\", \"field\" and \"value\" (and an optional \"path\"): " + o.ToString().substr(0, 120));
        continue;
      }
      GameObject* target = go;
      if (path && !path->asString().empty()) {
        // Find starts at the instance root, so with the root "Robot" the path is "Arm/Gun" and not
        // "Robot/Arm/Gun".
        Transform* t = go->transform()->Find(path->asString());
        if (!t) {
          Error(Where(go), "override path \"" + path->asString() + "\" names no child");
          continue;
        }
        target = t->gameObject();
      }
      Component* c = target->GetComponent(comp->asString());
      if (!c) {
        Error(Where(target), "override: no component " + comp->asString());
        continue;
      }
      QueueField(c, field->asString(), *value, Where(target) + " component " + comp->asString());
    }
  }

  // Runs after the whole tree is built, so a field may name an object that comes later in the
  // file. Setting a field can load another prefab; that load has a Loader and pending list of its
  // own, so the list walked here does not change.
  void ResolveAll() {
    ResolveContext ctx;
    ctx.resolveObject = [this](const RefPath& r) { return ResolvePath(r); };
    ctx.loadResource = [this](const std::string& p) { return lib.LoadPrefab(p, true); };
    for (Pending& p : pending) {
      Component* c = p.component.get();
      if (!c) continue;
      std::string err = p.field->set(*c, p.value, ctx);
      if (!err.empty()) Error(p.where, "field \"" + p.field->name + "\": " + err);
    }
    pending.clear();
  }
};

ContentLibrary::ContentLibrary(World& world, fs::path root) : world_(world), root_(std::move(root)) {
  templates_ = std::make_unique<Scene>(world, "Prefabs", -1, false);
  // An empty root means there is no content folder: no build list is read, and HasSceneFile and
  // FindResourceFile find nothing. LoadSceneValue still works, since its JSON is passed in.
  if (!root_.empty()) ReadBuildList();
}

ContentLibrary::~ContentLibrary() = default;

// Const, although it adds to errors_, because const lookups such as HasSceneFile report through
// it.
void ContentLibrary::Error(std::string message) const {
  Log::Error(message);
  errors_.push_back(std::move(message));
}

std::vector<std::string> ContentLibrary::TakeErrors() { return std::exchange(errors_, {}); }

// Tells an absent file from one that is there but must not be used. For Refused the reason goes
// into problem and nothing is logged, so the caller decides whether to report it. Links are
// followed, so a dangling link counts as Missing.
ContentLibrary::PathState ContentLibrary::Inspect(const fs::path& file, std::string& problem) const {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Tested before ec, because a file that does not exist can set ec as well and would then be
  // taken for Refused.
  if (status.type() == fs::file_type::not_found) return PathState::Missing;
  if (ec) {
    problem = Problem(file, Reason(ec));
    return PathState::Refused;
  }
  if (root_.empty()) return PathState::Found;  // no content folder to keep to
  // The root is resolved on first need and kept, so a later change of a link in its path goes
  // unnoticed. A failure stores nothing, and the next call tries again.
  if (realRoot_.empty()) {
    fs::path real = fs::canonical(root_, ec);
    if (ec) {
      problem = Problem(root_, Str("the content folder cannot be resolved: ", Reason(ec)));
      return PathState::Refused;
    }
    realRoot_ = std::move(real);
  }
  const fs::path real = fs::canonical(file, ec);
  if (ec) {
    problem = Problem(file, Reason(ec));
    return PathState::Refused;
  }
  // A link in scenes/ to another file under the root passes, while one that ends in, say,
  // /tmp/a.json is refused. Both sides are canonical, so a root that is itself reached through a
  // link does not upset the comparison.
  if (!Within(real, realRoot_)) {
    problem = Problem(file, Str("leads to ", real.string(), ", outside the content folder"));
    return PathState::Refused;
  }
  return PathState::Found;
}

// Returns the number of errors it reported, not of files it found; a folder that does not exist
// counts as empty. Files are handed to onFile without Inspect, so a listed file can still be
// refused when it is loaded.
std::size_t ContentLibrary::ListJsonFiles(const fs::path& dir, bool recurse,
                                          const std::function<void(const fs::path&)>& onFile) const {
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (status.type() == fs::file_type::not_found) return 0;
  std::size_t errors = 0;
  auto fail = [&](const fs::path& p, const std::string& what) {
    Error(Problem(p, what));
    ++errors;
  };
  if (ec) {
    fail(dir, Reason(ec));
    return errors;
  }
  if (!fs::is_directory(status)) {
    fail(dir, "not a folder");
    return errors;
  }
  fs::directory_iterator it(dir, ec);
  // An error in opening or stepping ends the loop and is reported once after it; files already
  // handed to onFile are not taken back.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code entryEc;
    // Looks at the entry itself and not at a link's target, so linked folders are not entered and
    // a loop of links cannot recurse for ever. A link to a regular file still passes the status
    // check below.
    const fs::file_status own = it->symlink_status(entryEc);
    if (entryEc) {
      fail(p, Reason(entryEc));
      continue;
    }
    if (fs::is_directory(own)) {
      if (recurse) errors += ListJsonFiles(p, true, onFile);
      continue;
    }
    if (p.extension() != ".json") continue;
    const fs::file_status target = it->status(entryEc);
    if (target.type() == fs::file_type::not_found) continue;  // a dangling link names nothing
    if (entryEc) fail(p, Reason(entryEc));
    else if (fs::is_regular_file(target)) onFile(p);
  }
  if (ec) fail(dir, Reason(ec));
  return errors;
}

void ContentLibrary::ReadBuildList() {
  fs::path file = root_ / "build.json";
  std::string problem;
  // The build list is optional, so a missing file is no error, while one that is present but
  // refused is reported.
  switch (Inspect(file, problem)) {
    case PathState::Missing: return;
    case PathState::Refused: Error(problem); return;
    case PathState::Found: break;
  }
  JsonError err;
  auto v = ReadJsonFile(file, &err);
  if (!v) {
    Error(FormatJsonError(file.string(), err));
    return;
  }
  const Value* scenes = v->find("scenes");
  if (!scenes || !scenes->isList()) {
    Error(file.string() + ": expected {\"scenes\": [names...]}");
    return;
  }
  // A scene's index is its place among the entries kept, so one that is dropped moves the later
  // ones down: ["A", 5, "B"] gives B index 1.
  for (const Value& s : scenes->asList()) {
    if (s.isString()) buildList_.push_back(s.asString());
    else Error(file.string() + ": scene names must be strings, got " + s.ToString());
  }
}

// A name in the build list counts without a look at the disk, so true does not promise that
// LoadSceneInto will find a file.
bool ContentLibrary::HasScene(std::string_view name) const {
  return SceneIndex(name) >= 0 || HasSceneFile(name);
}

bool ContentLibrary::HasSceneFile(std::string_view name) const {
  if (root_.empty() || !SafeRelative(name)) return false;
  std::string problem;
  const PathState state = Inspect(root_ / "scenes" / (std::string(name) + ".json"), problem);
  if (state == PathState::Refused) Error(problem);
  return state == PathState::Found;
}

std::string ContentLibrary::SceneName(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return {};
  return buildList_[buildIndex];
}

// The first match decides when a name is listed twice; -1 means it is not listed.
int ContentLibrary::SceneIndex(std::string_view name) const {
  auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

bool ContentLibrary::LoadSceneInto(Scene& scene, std::string_view name) {
  if (!SafeRelative(name)) {
    Error(Str("scene name \"", name, "\" is not a plain name"));
    return false;
  }
  fs::path file = root_ / "scenes" / (std::string(name) + ".json");
  std::string problem;
  // Only Refused stops here. A missing file goes on to ReadJsonFile, whose failure supplies the
  // message.
  if (Inspect(file, problem) == PathState::Refused) {
    Error(problem);
    return false;
  }
  JsonError err;
  auto v = ReadJsonFile(file, &err);
  if (!v) {
    Error(FormatJsonError(file.string(), err));
    return false;
  }
  return LoadSceneValue(scene, *v, file.string());
}

// Takes either a bare list of objects or a map with an "objects" list. True means only that the
// value had one of these shapes: faults in single objects are reported but do not change the
// result, so callers that need a clean load must also look at the errors.
bool ContentLibrary::LoadSceneValue(Scene& scene, const Value& json, const std::string& source) {
  const Value* objects = &json;
  if (json.isMap()) {
    objects = json.find("objects");
    for (const auto& [k, v] : json.asMap())
      if (k != "objects" && k != "name") Error(source + ": unknown scene key \"" + k + "\"");
  }
  if (!objects || !objects->isList()) {
    Error(source + ": a scene is a list of objects (or {\"objects\": [...]})");
    return false;
  }
  Loader loader{*this, source, &scene, nullptr, {}};
  // The batch stays open until the fields are set, so components are not activated while their
  // references are still pending.
  world_.BeginActivationBatch();
  for (const Value& obj : objects->asList()) loader.CreateTree(obj, nullptr);
  loader.ResolveAll();
  world_.EndActivationBatch();
  return true;
}

// For "ui/button" and ".json" this tries resources/ui/button.json and then prefabs/ui/button.json,
// so resources wins when both exist. A nullopt that leaves *problem untouched means that nothing
// was found or the name was not acceptable.
std::optional<fs::path> ContentLibrary::FindResourceFile(std::string_view path, std::string_view extension,
                                                         std::string* problem) const {
  if (root_.empty() || !SafeRelative(path)) return std::nullopt;
  // The extension is added as text, so "gun.v2" becomes "gun.v2.json"; replacing the extension
  // would lose the "v2".
  std::string rel = std::string(path) + std::string(extension);
  for (const char* dir : {"resources", "prefabs"}) {
    fs::path p = root_ / dir / rel;
    std::string why;
    switch (Inspect(p, why)) {
      case PathState::Found: return p;
      case PathState::Refused:
        // Not passed over for the other folder: the file is there, and it is not usable.
        if (problem) *problem = std::move(why);
        return std::nullopt;
      case PathState::Missing: break;
    }
  }
  return std::nullopt;
}

std::optional<Value> ContentLibrary::LoadJsonResource(std::string_view path) {
  std::string problem;
  auto file = FindResourceFile(path, ".json", &problem);
  if (!file) {
    Error(problem.empty() ? Str("no resource \"", path, "\"") : problem);
    return std::nullopt;
  }
  JsonError err;
  auto v = ReadJsonFile(*file, &err);
  if (!v) Error(FormatJsonError(file->string(), err));
  return v;
}

// Returns the template itself, which stays in templates_ and is meant to be copied with
// Instantiate. The result is cached under the path as given, and so is a null for a missing or
// unreadable file: later calls return null without reading or reporting again, even if the file
// has since appeared.
GameObject* ContentLibrary::LoadPrefab(std::string_view path, bool quietIfMissing) {
  std::string key(path);
  if (auto it = prefabs_.find(key); it != prefabs_.end()) return it->second;
  // If A uses B and B uses A, the inner request for A arrives while A is still being built. It
  // gets null, so that use is left out and the recursion ends.
  if (loadingPrefabs_.count(key)) {
    Error("prefab \"" + key + "\" contains itself");
    return nullptr;
  }
  std::string problem;
  auto file = FindResourceFile(path, ".json", &problem);
  if (!file) {
    if (!problem.empty()) Error(problem);
    else if (!quietIfMissing) Error("no prefab \"" + key + "\" under resources/ or prefabs/");
    prefabs_[key] = nullptr;
    return nullptr;
  }
  JsonError err;
  auto v = ReadJsonFile(*file, &err);
  if (!v) {
    Error(FormatJsonError(file->string(), err));
    prefabs_[key] = nullptr;
    return nullptr;
  }
  // Marked before CreateTree, because nested prefabs come back into this method from there and
  // from ResolveAll. The mark is removed only after both are done.
  loadingPrefabs_.insert(key);
  // Templates are built in the active scene's machinery, then moved into the template scene
  // before any hook could run: they never wake.
  Loader loader{*this, file->string(), nullptr, nullptr, {}};
  world_.BeginActivationBatch();
  GameObject* root = loader.CreateTree(*v, nullptr);
  if (root) {
    loader.prefabRoot = root;
    loader.ResolveAll();
    Scene* from = root->scene();
    std::vector<GameObject*> subtree;
    subtree.push_back(root);
    // The list grows while it is walked, so parents come before their children. An index is used
    // because push_back may move the elements and would invalidate an iterator.
    for (std::size_t i = 0; i < subtree.size(); ++i)
      for (Transform* c : subtree[i]->transform()->children()) subtree.push_back(c->gameObject());
    // The root leaves the old scene's root list, and then each object is moved over and its scene
    // pointer changed. Both are needed: children are not in the root list, yet they too belong to
    // the scene that created them.
    from->RemoveRoot(root->transform());
    for (GameObject* o : subtree) {
      templates_->objects_.push_back(from->TakeObject(o));
      o->scene_ = templates_.get();
    }
    templates_->AddRoot(root->transform());
    // Has to happen before the batch ends, while the new objects have not been activated.
    for (GameObject* o : subtree) o->activeInHierarchy_ = false;
  }
  world_.EndActivationBatch();
  loadingPrefabs_.erase(key);
  // Stored even when root is null, so a file whose top-level value could not be built is not tried
  // again.
  prefabs_[key] = root;
  return root;
}

namespace {
// The list is created on first use, so kinds can be registered from static initializers in other
// files whatever order those run in.
std::vector<std::pair<std::string, ContentLibrary::ResourceChecker>>& ResourceKinds() {
  static std::vector<std::pair<std::string, ContentLibrary::ResourceChecker>> kinds;
  return kinds;
}
// The slash keeps the match to whole folder names: "ui" covers "ui/button" but not "uikit/button".
bool InRegisteredFolder(const std::string& rel) {
  for (const auto& [folder, check] : ResourceKinds())
    if (rel.rfind(folder + "/", 0) == 0) return true;
  return false;
}
}  // namespace

void ContentLibrary::RegisterResourceKind(std::string folder, ResourceChecker check) {
  ResourceKinds().emplace_back(std::move(folder), std::move(check));
}

// Returns the number of bad files plus the errors met while listing. A checker answers with an
// empty string when the file is in order.
std::size_t ContentLibrary::CheckOtherResources() {
  std::size_t bad = 0;
  for (const auto& kind : ResourceKinds()) {
    const std::string& folder = kind.first;
    const ResourceChecker& check = kind.second;  // a named reference: lambdas may capture it
    if (root_.empty()) continue;
    // The callback also raises bad. The right side of += is evaluated before bad is read, so those
    // increments are kept and the listing errors are added on top.
    bad += ListJsonFiles(root_ / "resources" / folder, true, [&](const fs::path& file) {
      std::string problem;
      // Only a refused file keeps the problem Inspect gave. One that vanished after the listing
      // goes on to ReadJsonFile and is reported as unreadable.
      if (Inspect(file, problem) != PathState::Refused) {
        JsonError err;
        auto v = ReadJsonFile(file, &err);
        problem = v ? check(*v, file.string()) : FormatJsonError(file.string(), err);
      }
      if (!problem.empty()) {
        Error(problem);
        ++bad;
      }
    });
  }
  return bad;
}

// Gives paths in the form LoadPrefab takes: prefabs/enemies/bat.json becomes "enemies/bat".
// Sorting makes the result independent of the order in which the file system lists entries.
std::vector<std::string> ContentLibrary::AllPrefabPaths() const {
  std::vector<std::string> out;
  for (const char* dir : {"prefabs", "resources"}) {
    if (root_.empty()) continue;
    const fs::path base = root_ / dir;
    ListJsonFiles(base, true, [&](const fs::path& file) {
      fs::path rel = file.lexically_relative(base);
      rel.replace_extension();
      // Registered folders under resources/ hold other kinds of data, which CheckOtherResources
      // covers. The same folder name under prefabs/ has no such meaning and stays in the list.
      if (std::string(dir) == "resources" && InRegisteredFolder(rel.generic_string())) return;
      out.push_back(rel.generic_string());
    });
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ContentLibrary::AllSceneFiles() const {
  std::vector<std::string> out;
  if (root_.empty()) return out;
  // Subfolders are not searched, so a scene that is loaded as "caves/one" is found by HasSceneFile
  // but does not appear here.
  ListJsonFiles(root_ / "scenes", false, [&](const fs::path& file) { out.push_back(file.stem().string()); });
  std::sort(out.begin(), out.end());
  return out;
}

namespace {
// Each thread has its own binding, so a Bind on one is not seen by another, and a facade call on a
// thread without one ends the program in BoundContent.
thread_local ContentLibrary* g_content = nullptr;

ContentLibrary& BoundContent() {
  if (!g_content) {
    Log::Error("no game is running; the engine facades need one");
    std::terminate();
  }
  return *g_content;
}
}  // namespace

// Keeps a plain pointer and takes no ownership, so the library must outlive the binding; binding
// null ends it.
void Resources::Bind(ContentLibrary* content) { g_content = content; }
GameObject* Resources::Load(std::string_view path) { return BoundContent().LoadPrefab(path); }
std::optional<Value> Resources::LoadJson(std::string_view path) { return BoundContent().LoadJsonResource(path); }

}  // namespace engine
