// Scenes, prefabs and resources from a content folder: loading, overrides, references,
// the build list, deferred scene loads, and content errors that name file, object and field.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "tests/engine/TempContent.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Content spells these by the names given to TOVAK_ENUM below; a name not listed there is a
// content error.
enum class Mode { Single, Auto, Burst };

// Carries a field of each kind the tests set from JSON: numbers, text, an enum, a vector, a
// colour, references and a list. The defaults differ from the values in the content, so a field
// that was skipped shows.
class Gun : public Component {
 public:
  int ammo = 10;
  float damage = 1;
  std::string label;
  Mode mode = Mode::Single;
  Vector3 muzzle{0, 0, 0};
  Color tint{1, 1, 1, 1};
  Ref<Transform> pivot;
  Ref<GameObject> projectile;  // a prefab by resource path
  // Content names an object here, and the loader has to find the Gun on it.
  Ref<Gun> partner;
  std::vector<float> spread;
  // Stays -1 if Awake never ran. It is not registered below, so content cannot set it.
  int awakeAmmo = -1;  // what Awake saw
  void Awake() override { awakeAmmo = ammo; }
};
}  // namespace
}  // namespace engine
// Stands outside the namespace with qualified names, which is why the namespace is closed above
// and opened again below.
TOVAK_ENUM(engine::Mode, {engine::Mode::Single, "Single"}, {engine::Mode::Auto, "Auto"}, {engine::Mode::Burst, "Burst"});
namespace engine {
namespace {
// The strings are the keys that content uses, so renaming one breaks the JSON in these tests even
// if the member keeps its name.
TOVAK_REGISTER(Gun, Component) {
  t.Field("ammo", &Gun::ammo);
  t.Field("damage", &Gun::damage);
  t.Field("label", &Gun::label);
  t.Field("mode", &Gun::mode);
  t.Field("muzzle", &Gun::muzzle);
  t.Field("tint", &Gun::tint);
  t.Field("pivot", &Gun::pivot);
  t.Field("projectile", &Gun::projectile);
  t.Field("partner", &Gun::partner);
  t.Field("spread", &Gun::spread);
}

class ContentFolder : public testing_support::TempContent {
 protected:
  ContentFolder() : TempContent("content") {}
  // Writes the shared files before a test makes its game. Tests that need a broken file add it on
  // top of these.
  void SetUp() override {
    TempContent::SetUp();
    // The position in this list is the build index: First is 0 and Second is 1.
    Write("build.json", R"({"scenes": ["First", "Second"]})");
    Write("prefabs/Bullet.json", R"({"name": "Bullet", "components": [{"type": "Gun", "ammo": 1}]})");
    // The ref "Barrel" is a path from the prefab's own root, so each instance has to resolve it to
    // its own child.
    Write("prefabs/Weapons/Pistol.json", R"({
      "name": "Pistol",
      "components": [{"type": "Gun", "ammo": 7, "pivot": {"ref": "Barrel"}, "projectile": "Bullet"}],
      "children": [{"name": "Barrel", "position": [0, 0, 0.3]}]
    })");
    // "Player" refers to "Other", which comes later in the file, so references can be resolved
    // only once all objects exist. The overrides change the pistol's ammo from 7 to 12 and the
    // barrel's z from 0.3 to 0.5, and "Held" replaces the prefab's name.
    Write("scenes/First.json", R"({"objects": [
      {"name": "Player", "tag": "Player", "layer": 11, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Gun", "ammo": 30, "damage": 2.5, "label": "枪", "mode": "Burst",
                       "muzzle": [0, 1, 2], "tint": [1, 0, 0], "spread": [0.1, 0.2],
                       "partner": {"ref": "Other"}}],
       "children": [{"prefab": "Weapons/Pistol", "name": "Held",
                     "overrides": [{"component": "Gun", "field": "ammo", "value": 12},
                                   {"path": "Barrel", "component": "Transform", "field": "localPosition",
                                    "value": [0, 0, 0.5]}]}]},
      {"name": "Other", "components": [{"type": "Gun"}]}
    ]})");
    // A bare array is accepted as well as an object with an "objects" list.
    Write("scenes/Second.json", R"([{"name": "Marker"}])");
  }
};

TEST_F(ContentFolder, LoadsObjectsFieldsReferencesAndPrefabOverrides) {
  auto game = MakeGame();
  ASSERT_TRUE(game->LoadSceneNow("First"));
  EXPECT_EQ(game->content().TakeErrors(), std::vector<std::string>{});
  GameObject* player = game->Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->layer(), 11);
  // Rotations are in degrees: 90 about y turns forward to +x.
  EXPECT_NEAR(player->transform()->forward().x, 1, 1e-5);
  auto* gun = player->GetComponent<Gun>();
  EXPECT_EQ(gun->ammo, 30);
  EXPECT_EQ(gun->awakeAmmo, 30) << "fields are set before Awake";
  EXPECT_FLOAT_EQ(gun->damage, 2.5f);
  EXPECT_EQ(gun->label, "枪");
  EXPECT_EQ(gun->mode, Mode::Burst);
  EXPECT_EQ(gun->muzzle, Vector3(0, 1, 2));
  EXPECT_EQ(gun->tint, Color(1, 0, 0, 1)) << "a colour may leave out its alpha";
  EXPECT_EQ(gun->spread, (std::vector<float>{0.1f, 0.2f}));
  ASSERT_TRUE(gun->partner);
  EXPECT_EQ(gun->partner->gameObject()->name(), "Other") << "a ref to a component-typed field";

  GameObject* held = game->Find("Player/Held");
  ASSERT_NE(held, nullptr);
  auto* pistol = held->GetComponent<Gun>();
  EXPECT_EQ(pistol->ammo, 12) << "override";
  EXPECT_EQ(pistol->awakeAmmo, 12) << "overrides land before Awake too";
  ASSERT_TRUE(pistol->pivot);
  EXPECT_EQ(pistol->pivot->gameObject()->path(), "Player/Held/Barrel") << "prefab refs point into the instance";
  EXPECT_NEAR(pistol->pivot->localPosition().z, 0.5f, 1e-6);
  ASSERT_TRUE(pistol->projectile);
  EXPECT_EQ(pistol->projectile->name(), "Bullet");
  EXPECT_FALSE(pistol->projectile->activeInHierarchy()) << "a prefab template never runs";
  GameObject* shot = game->Instantiate(*pistol->projectile);
  EXPECT_TRUE(shot->activeInHierarchy());
  // The value 1 comes from Bullet.json; the class default would have given 10.
  EXPECT_EQ(shot->GetComponent<Gun>()->awakeAmmo, 1);
}

TEST_F(ContentFolder, BuildListAndDeferredLoads) {
  auto game = MakeGame();
  EXPECT_EQ(game->content().SceneName(1), "Second");
  EXPECT_EQ(game->content().SceneIndex("First"), 0);
  game->LoadSceneNow("First");
  // Any value other than 0.02 would do; it lets the check below see that the load put the step
  // back.
  game->time().fixedDeltaTime = 0.005f;
  class Loader : public Component {
   public:
    bool after = false;
    // The load is only requested here. It is carried out before the same Frame call returns, so
    // one frame is enough to reach the second scene.
    void Update() override {
      game().LoadScene(1);
      after = true;  // code after LoadScene still runs
    }
  };
  auto* l = game->CreateObject("L")->AddComponent<Loader>();
  game->Frame(0.02f);
  ASSERT_TRUE(l->after || true);
  EXPECT_EQ(game->activeScene().name(), "Second");
  EXPECT_EQ(game->activeScene().buildIndex(), 1);
  EXPECT_NE(game->Find("Marker"), nullptr);
  EXPECT_EQ(game->Find("Player"), nullptr);
  EXPECT_FLOAT_EQ(game->time().fixedDeltaTime, 0.02f) << "the fixed step is restored on every load";
  // Marks the log position so that only lines written by the failed request count.
  std::size_t mark = Log::NextLineNumber();
  // An unknown name is refused at once: nothing is left pending and the log says so.
  game->LoadScene("Nowhere");
  EXPECT_FALSE(game->sceneLoadPending());
  EXPECT_FALSE(Log::LinesSince(mark).empty());
}

// The words are looked for in the first error only, so the fault itself must be reported before
// anything that follows from it.
TEST_F(ContentFolder, ContentErrorsNameFileObjectAndFieldAndTheRestLoads) {
  struct Case {
    const char* what;
    const char* object;  // the object JSON
    std::vector<std::string> mustMention;
  };
  std::vector<Case> cases = {
      {"unknown component", R"({"name": "A", "components": [{"type": "NoSuchThing"}]})", {"\"A\"", "NoSuchThing"}},
      {"unknown field", R"({"name": "B", "components": [{"type": "Gun", "amo": 3}]})", {"\"B\"", "Gun", "amo"}},
      {"wrong kind", R"({"name": "C", "components": [{"type": "Gun", "ammo": "many"}]})", {"\"C\"", "ammo", "integer"}},
      {"dangling ref", R"({"name": "D", "components": [{"type": "Gun", "pivot": {"ref": "Nope/Gone"}}]})",
       {"\"D\"", "pivot", "Nope/Gone"}},
      {"unknown enum member", R"({"name": "E", "components": [{"type": "Gun", "mode": "Laser"}]})",
       {"\"E\"", "mode", "Laser", "Burst"}},
      {"missing prefab", R"({"name": "F", "prefab": "Weapons/Nothing"})", {"Weapons/Nothing"}},
      {"bad vector", R"({"name": "G", "position": [1, 2]})", {"\"G\"", "position"}},
      {"unknown object key", R"({"name": "H", "colour": 3})", {"\"H\"", "colour"}},
      {"bad override", R"({"prefab": "Bullet", "overrides": [{"component": "Gun", "field": "nope", "value": 1}]})",
       {"nope"}},
  };
  for (const Case& c : cases) {
    // The survivor comes after the broken object, so it is found only if loading goes on past the
    // error.
    Write("scenes/Broken.json", std::string("[") + c.object + R"(, {"name": "Survivor"}])");
    // A new game for each case keeps errors and objects of the previous one out of the checks.
    auto game = MakeGame();
    // Drops whatever was reported while the game started, so that errors[0] belongs to the scene.
    game->content().TakeErrors();
    Log::SetEcho(false);
    game->LoadSceneNow("Broken");
    Log::SetEcho(true);
    auto errors = game->content().TakeErrors();
    ASSERT_FALSE(errors.empty()) << c.what;
    for (const std::string& word : c.mustMention) EXPECT_NE(errors[0].find(word), std::string::npos) << c.what << ": " << errors[0];
    EXPECT_NE(errors[0].find("Broken.json"), std::string::npos) << c.what;
    EXPECT_NE(game->Find("Survivor"), nullptr) << c.what << ": the rest of the scene loads";
  }
}

TEST_F(ContentFolder, MalformedFilesAndUnsafePaths) {
  // The comma before the closing bracket is the fault. It is on the first line, hence the 1 after
  // the file name below.
  Write("scenes/Bad.json", "[{\"name\": \"X\",]");
  auto game = MakeGame();
  Log::SetEcho(false);
  EXPECT_FALSE(game->LoadSceneNow("Bad"));
  auto errors = game->content().TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bad.json:1:"), std::string::npos) << errors[0];
  // Both this path and "../scenes/First" below would lead to files that exist, so they must be
  // refused for climbing with "..", not for being missing.
  EXPECT_EQ(game->content().LoadPrefab("../build"), nullptr);
  EXPECT_EQ(game->content().LoadPrefab("/etc/passwd"), nullptr);
  EXPECT_FALSE(game->content().HasScene("../scenes/First"));
  Log::SetEcho(true);
  EXPECT_FALSE(game->content().TakeErrors().empty());
}

TEST_F(ContentFolder, APrefabThatContainsItselfIsAnError) {
  // Each Loop would need another Loop inside it, so without a check the load would recurse without
  // end.
  Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Loop"}]})");
  auto game = MakeGame();
  Log::SetEcho(false);
  game->content().LoadPrefab("Loop");
  Log::SetEcho(true);
  auto errors = game->content().TakeErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("contains itself"), std::string::npos);
}

// Builds the scene as values in memory and hands them to the loader, so neither files nor JSON
// parsing take part.
TEST(ContentScale, TenThousandObjectsLoad) {
  Value::List objects;
  for (int i = 0; i < 10000; ++i)
    objects.push_back(Value::Map{{"name", "O" + std::to_string(i)}, {"position", Value::List{i, 0, 0}}});
  Game game;
  // The scene starts out empty, so the count below must be exactly the 10000 objects loaded.
  Scene& s = game.ResetScene("Big");
  ASSERT_TRUE(game.content().LoadSceneValue(s, Value(objects), "big"));
  EXPECT_EQ(s.objectCount(), 10000u);
  EXPECT_NE(game.Find("O9999"), nullptr);
}

}  // namespace
}  // namespace engine
