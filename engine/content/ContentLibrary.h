#pragma once
// The game's content: the build list, scene files, prefabs and resources under one
// content root. Loading creates every object and field first, resolves references once
// the whole scene exists, and only then runs Awake and OnEnable.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/reflect/Value.h"

namespace engine {

class World;
class GameObject;
class Scene;

class ContentLibrary {
 public:
  ContentLibrary(World& world, std::filesystem::path root);
  ~ContentLibrary();

  const std::filesystem::path& root() const { return root_; }
  // ---- Build list (content/build.json: {"scenes": ["Main", ...]}) ----
  const std::vector<std::string>& buildList() const { return buildList_; }
  bool HasScene(std::string_view name) const;  // in the build list, or a file of that name
  // Whether content/scenes/<name>.json exists, build list or not. A path that cannot be
  // looked at, or that leads out of the content folder, is an error (logged) and false.
  bool HasSceneFile(std::string_view name) const;
  std::string SceneName(int buildIndex) const;  // empty when out of range
  int SceneIndex(std::string_view name) const;  // -1 when not in the build list

  // Loads content/scenes/<name>.json into the (empty) scene. False when the file is
  // missing or malformed; errors in single objects, components or fields are logged and
  // the rest still loads (see errors()).
  bool LoadSceneInto(Scene& scene, std::string_view name);
  // Loads a scene given as a JSON value (a list of objects, or {"objects": [...]}).
  bool LoadSceneValue(Scene& scene, const Value& scene_json, const std::string& source);

  // A prefab template by resource path ("Weapons/M1911": resources/ then prefabs/); loaded
  // once, kept in a scene that never runs. Null (and a logged error, unless the caller
  // reports it with more context) when missing.
  GameObject* LoadPrefab(std::string_view path, bool quietIfMissing = false);
  // Any JSON resource by path (".json" implied).
  std::optional<Value> LoadJsonResource(std::string_view path);
  // The file of a resource path (resources/ then prefabs/). Nothing when there is none, or
  // when the path cannot be looked at or leads out of the content folder: then `problem`
  // says what is wrong with which path, for the caller to report.
  std::optional<std::filesystem::path> FindResourceFile(std::string_view path, std::string_view extension,
                                                        std::string* problem = nullptr) const;

  // Errors of the loads since the last TakeErrors (each already logged).
  std::vector<std::string> TakeErrors();
  std::size_t errorCount() const { return errors_.size(); }

  // Every prefab/resource JSON file under the content root that is a prefab (for
  // check-content): files in folders registered as another resource kind are not. Folders
  // and files that cannot be read are errors; the rest is still listed.
  std::vector<std::string> AllPrefabPaths() const;

  // Resource folders that hold something other than prefabs ("Anim" for clips): the module
  // that reads them registers a checker returning the errors of one file.
  using ResourceChecker = std::function<std::string(const Value& json, const std::string& source)>;
  static void RegisterResourceKind(std::string folder, ResourceChecker check);
  // Checks every file of the registered kinds; returns the number of bad files (each logged).
  std::size_t CheckOtherResources();
  std::vector<std::string> AllSceneFiles() const;

 private:
  struct Loader;
  enum class PathState { Found, Missing, Refused };
  // Whether a file under the content root exists, can be looked at, and stays inside the
  // root once its links are followed; `problem` says why when Refused.
  PathState Inspect(const std::filesystem::path& file, std::string& problem) const;
  // Calls `onFile` for each JSON file in `dir` (and its sub-folders when `recurse`; links
  // to folders are not followed). Returns the number of errors logged on the way.
  std::size_t ListJsonFiles(const std::filesystem::path& dir, bool recurse,
                            const std::function<void(const std::filesystem::path&)>& onFile) const;
  void Error(std::string message) const;
  void ReadBuildList();

  World& world_;
  std::filesystem::path root_;
  mutable std::filesystem::path realRoot_;  // root_ with its links followed, once known
  std::vector<std::string> buildList_;
  std::unique_ptr<Scene> templates_;
  std::unordered_map<std::string, GameObject*> prefabs_;
  std::unordered_set<std::string> loadingPrefabs_;
  mutable std::vector<std::string> errors_;  // looking a path up may log one
};

// Resources by path from the running game's content (the game binds it for its thread).
struct Resources {
  static void Bind(ContentLibrary* content);  // not owned; null: none (loading then stops the process)
  static GameObject* Load(std::string_view path);
  static std::optional<Value> LoadJson(std::string_view path);
};

}  // namespace engine
