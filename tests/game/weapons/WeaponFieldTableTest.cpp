// The weapon's field table as content and scenarios know it: every name it has always
// registered still resolves, as a setting or as runtime state; each setting reads its
// default, takes what content gives it, and lands in the member the code reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
namespace {

using engine::FieldInfo;
using engine::Value;

// Pairs a registered field name with its default, written as JSON so that flags, numbers, vectors
// and null fit in one table. The default test parses that text and compares it with a new weapon,
// while the content fixture uses it to work out a different value to load. Row order counts as
// well: the fixture takes test numbers from a row's position and hands out sounds in table order,
// so a sound setting added ahead of reloadSnd changes what the last test expects.
struct Setting {
  const char* name;
  const char* defaultJson;
};

// Every setting, with the default a weapon has when content leaves it out.
// clang-format off
const std::vector<Setting> kSettings = {
    {"haveWeapon", "false"}, {"cycleSelect", "true"}, {"droppable", "true"}, {"addsToTotalWeaps", "true"},
    {"weaponNumber", "0"}, {"ammo", "150"}, {"bulletsLeft", "0"}, {"bulletsPerClip", "30"}, {"bulletsToReload", "50"},
    {"maxAmmo", "999"}, {"doReload", "true"}, {"nonReloadWeapon", "false"}, {"unarmed", "false"},
    {"secondpistol", "false"}, {"secondweapon", "null"}, {"reloadTime", "1.75"}, {"reloadLastTime", "1.2"},
    {"reloadAnimSpeed", "1.15"}, {"shellRldAnimSpeed", "0.7"}, {"readyAnimSpeed", "1"}, {"readyTime", "0.6"},
    {"offhandThrowReadyMod", "0.4"}, {"reloadSnd", "null"}, {"reloadLastSnd", "null"}, {"readySnd", "null"},
    {"pullSnd", "null"}, {"fireModeSelectable", "false"}, {"semiAuto", "false"}, {"burstFire", "false"},
    {"burstAndAuto", "false"}, {"burstShots", "3"}, {"fireOnRelease", "false"}, {"pullTime", "0.5"},
    {"releaseTime", "0.5"}, {"maxHoldTime", "3"}, {"PullAnimSpeed", "1"}, {"doCamPullAnim1", "false"},
    {"doCamPullAnim2", "false"}, {"doCamReleaseAnim1", "false"}, {"doCamReleaseAnim2", "false"},
    {"CamPullAnim1speed", "1"}, {"CamPullAnim2speed", "1"}, {"CamReleaseAnim1speed", "1"},
    {"CamReleaseAnim2speed", "1"}, {"meleeIfNoAmmo", "false"}, {"meleeAttackTime", "0.3"},
    {"allowDownwardMelee", "true"}, {"fireableUnderwater", "false"}, {"PistolSprintAnim", "false"},
    {"verticalWeapon", "false"}, {"weaponMesh", "null"}, {"shotSpread", "0"}, {"useRecoilIncrease", "false"},
    {"shotsBeforeRecoil", "4"}, {"aimDirRecoilIncrease", "2"}, {"viewKickIncrease", "1.75"}, {"kickUp", "7"},
    {"kickSide", "2"}, {"kickRoll", "15"}, {"kickRollAmt", "20"}, {"useViewClimb", "false"}, {"viewClimbUp", "1"},
    {"viewClimbSide", "1"}, {"viewClimbRight", "0.75"}, {"kickBackAmtUnzoom", "-0.025"}, {"kickBackAmtZoom", "-0.0175"},
    {"doWeaponRoll", "true"}, {"rollVel", "0"}, {"rollSmoothSpeed", "0.15"}, {"rollSmoothSpeedAmt", "0.15"},
    {"rollSwayAmt", "30"}, {"zoomRollBob", "6"}, {"walkRollBob", "1.5"}, {"sprintRollBob", "3.5"},
    {"strafeRoll", "0.5"}, {"weapRollAmt", "1"}, {"blockRoll", "30"}, {"backstabRoll", "30"}, {"zoomIsBlock", "false"},
    {"gunAnglesTarget", "[0, 0, 0]"}, {"gunAngleVel", "[0, 0, 0]"}, {"shadeWeapon", "false"},
    {"manualShadingMode", "false"}, {"updateInterval", "0.25"}, {"shadeColor", "[0.7, 0.7, 0.7, 1]"},
    {"ignoreMeshShading", "null"}, {"useLight", "false"}, {"lightOn", "false"}, {"flipLightFacing", "false"},
    {"useZoomSwitch", "false"}, {"lightBaseObj", "null"}, {"lightConeMesh", "null"}, {"spot", "null"},
    {"point", "null"}, {"weaponUnzoomXPosition", "-0.02"}, {"weaponUnzoomYPosition", "0.0127"},
    {"weaponUnzoomZPosition", "0"}, {"weaponZoomXPosition", "-0.07"}, {"weaponZoomYPosition", "0.032"},
    {"weaponZoomZPosition", "0"}, {"weaponBackstabXPosition", "-0.07"}, {"weaponBackstabYPosition", "0.032"},
    {"weaponBackstabZPosition", "0"}, {"weaponSprintXPosition", "0.075"}, {"weaponSprintYPosition", "0.0075"},
    {"weaponSprintZPosition", "0"}, {"verticalDZUpper", "31"}, {"verticalDZLower", "12"}, {"horizontalDZ", "48"},
    {"canZoom", "true"}, {"canJumpZoom", "false"}, {"hitCancelsBlock", "true"}, {"slomoBackstab", "true"},
    {"blockDefenseAmt", "0.5"}, {"blockCoverage", "0.45"}, {"onlyBlockMelee", "false"}, {"shootFromBlock", "false"},
    {"zoomFOV", "55"}, {"zoomFOVDz", "53"}, {"zoomSensitivity", "0.3"}, {"swayAmountUnzoomed", "1"},
    {"swayAmountZoomed", "1"}, {"idleSwayAmt", "1"}, {"swimIdleSwayAmt", "1"}, {"zoomIdleSwayAmt", "1"},
    {"pivotWhenZoomed", "true"}, {"sprintBobAmountX", "1"}, {"sprintBobAmountY", "1"}, {"walkBobAmountX", "1"},
    {"walkBobAmountY", "1"}, {"zBobWalk", "0.5"}, {"zBobSprint", "0.5"}, {"pivotBob", "2"}, {"pivotBobSpeed", "1"},
    {"strafeSideUnzoom", "0.5"}, {"strafeSideZoom", "0.2"}, {"strafeSideSprint", "0.2"},
    {"showAimingCrosshair", "true"}, {"showZoomedCrosshair", "false"}, {"damage", "10"}, {"force", "200"},
    {"range", "100"}, {"fireRate", "0.097"}, {"projectileCount", "1"}, {"projectilePoolIndex", "0"},
    {"projSpawnForward", "0.5"}, {"projectileForce", "0"}, {"pullProjectileForce", "false"},
    {"minimumProjForce", "1.5"}, {"projRotUp", "0"}, {"projRotSide", "0"}, {"fuseTime", "2"}, {"meleeSwingDelay", "0"},
    {"offhandMeleeAttack", "false"}, {"offhandMeleeDelay", "0.15"}, {"offhandMeleeRange", "1.5"},
    {"offhandMeleeDamage", "100"}, {"meleeAnimSpeed", "1"}, {"fireAnimSpeed", "1"}, {"fireAnimFadeSpeed", "0.35"},
    {"bulletMask", "0"}, {"schedulingTime", "0.1"}, {"firingPauseMinimumTime", "0.05"}, {"fireSnd", "null"},
    {"meleeSnd", "null"}, {"noammoSnd", "null"}, {"blockSound", "null"}, {"fireVol", "0.9"}, {"firePitch", "1"},
    {"silentShots", "false"}, {"muzzleFlash", "null"}, {"muzzleFlashReduction", "6.5"}, {"muzzleLightObj", "null"},
    {"muzzleLightDelay", "0.1"}, {"muzzleLightReduction", "100"}, {"shotOrigin", "null"}, {"spawnShell", "false"},
    {"shellRBPoolIndex", "0"}, {"shellRotateUp", "0.25"}, {"shellRotateSide", "0.25"}, {"shellDuration", "5"},
    {"weaponDropObj", "null"}, {"shellEjectPosition", "null"}, {"shellEjectPositionZoom", "null"},
    {"shellEjectDelay", "0"}, {"shellForce", "0.2"}, {"shellUp", "0.75"}, {"shellSide", "1"}, {"shellForward", "0.1"},
    {"shellScale", "[1, 1, 1]"}, {"minigun", "null"}, {"rpg", "null"}, {"baseball", "false"}, {"useWeaponKick", "true"}
};
// clang-format on

// Runtime state: scenarios read and set it, content may not.
// clang-format off
const std::vector<const char*> kState = {
    "bulletsNeeded", "bulletsReloaded", "reloadStartTime", "reloadEndTime", "reloadLastStartTime", "lastReload",
    "sprintReloadState", "readyTimeAmt", "isOffhandThrow", "startTime", "fireModeState", "semiState", "burstState",
    "burstShotsFired", "burstHold", "fireOnReleaseState", "pullAnimState", "releaseAnimState", "doReleaseFire",
    "pullTimer", "releaseTimer", "fireHoldTimer", "fireHoldMult", "cantFireState", "waterFireState", "lastMeleeTime",
    "meleeBlendState", "canShoot", "shooting", "sprintAnimState", "sprintState", "recoveryTime", "recoveryTimeAmt",
    "hideAnimState", "horizontal", "vertical", "thirdpersonState", "weaponMeshInitalPos", "initialWeaponMeshScale",
    "shotSpreadAmt", "kickUpAmt", "kickSideAmt", "kickRotation", "rollRot", "rollNeutralAngle", "rollBobAmt",
    "initialRollAngle", "strafeSmoothed", "gunAngles", "shaded", "litPos", "lastUpdate", "smoothedColor", "damageAmt",
    "rangeAmt", "hitCount", "projectile", "projBody", "projectileForceAmt", "swingSide", "meleeActive", "direction",
    "lookDirection", "weaponLookDirection", "lastFireTime", "nextFireTime", "curAutofireAsource", "initialSilentShots",
    "muzzleFlashColor", "shellEjectPos", "shellEjectDirection", "shell", "bulletsJustFired", "shootStartTime",
    "liquidMask", "playerObj", "weaponObj", "AnimationComponent", "WeaponAnimationComponent",
    "CameraAnimationComponent", "firefx", "otherfx", "autoFireAsource1", "autoFireAsource2", "meshRenderers",
    "materialList", "ammoGuiObj", "dropWillDupe", "AmmoText1", "AmmoText2"
};
// clang-format on

// clang-format off
const std::vector<const char*> kMethods = {
    "InitializeWeapon", "Fire", "FireOneShot", "Reload", "SpawnShell", "delayrocket", "CheckForReload",
    "CancelWeaponPull", "reloadddd", "MuzzFlash", "PlayerAltAutoFireSources", "SprayDirection", "WeaponKick"
};
// clang-format on

const engine::TypeInfo& Type() { return engine::TypeOf<WeaponBehavior>(); }

// Equal as the field holds it: numbers at float precision, lists element by element; an
// empty reference reads as a null object or component.
bool SameValue(const Value& got, const Value& want) {
  // An unset field may read back as a plain null, or as an object or component value whose pointer
  // is null. All three match a null in the table.
  if (want.isNull())
    return got.isNull() || (got.type() == Value::Type::Object && !got.asObject()) ||
           (got.type() == Value::Type::Component && !got.asComponent());
  // Both sides are narrowed because a float field cannot hold 0.097 exactly: read back as a double
  // it is about 0.0970000029, which a direct comparison with the parsed 0.097 would reject.
  if (want.isNumber())
    return got.isNumber() && static_cast<float>(got.asNumber()) == static_cast<float>(want.asNumber());
  if (want.isList()) {
    // The sizes are compared first, so the loop never reads past the end of the shorter list.
    if (!got.isList() || got.asList().size() != want.asList().size()) return false;
    // The recursion gives vector and colour components the same float comparison as single
    // numbers.
    for (std::size_t i = 0; i < want.asList().size(); ++i)
      if (!SameValue(got.asList()[i], want.asList()[i])) return false;
    return true;
  }
  // What remains, such as flags and the path given for a sound, has to match exactly in type and
  // value.
  return got == want;
}

std::unique_ptr<engine::Game> MakeGame() {
  engine::GameConfig c;
  // The content root is the one in the source tree, so tests find the real sounds whatever
  // directory they are run from.
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  return std::make_unique<engine::Game>(c);
}

TEST(WeaponFieldTable, EverySettingResolvesAsASettingAndReadsItsDefault) {
  auto game = MakeGame();
  // Adding the component in code, without loading a scene, leaves each field at its default, which
  // is what the table is compared with.
  WeaponBehavior* w = game->CreateObject("Gun")->AddComponent<WeaponBehavior>();
  for (const Setting& s : kSettings) {
    const FieldInfo* f = Type().FindField(s.name);
    // A name that does not resolve has to stop the test, as the pointer is used next. A wrong
    // default is reported without stopping, so one run can show several.
    ASSERT_NE(f, nullptr) << s.name;
    EXPECT_TRUE(f->isSetting()) << s.name;
    const std::optional<Value> want = engine::ParseJson(s.defaultJson);
    // This guards the table itself: a mistyped default fails here under its setting's name before
    // the empty optional is dereferenced.
    ASSERT_TRUE(want) << s.name;
    const Value got = f->get(*w);
    EXPECT_TRUE(SameValue(got, *want)) << s.name << ": " << got.ToString() << ", default " << s.defaultJson;
  }
}

TEST(WeaponFieldTable, EveryStateNameAndMethodStillResolves) {
  for (const char* name : kState) {
    const FieldInfo* f = Type().FindField(name);
    ASSERT_NE(f, nullptr) << name;
    // The opposite of the check on settings. Moving a name between the two tables without changing
    // its registration fails one test or the other.
    EXPECT_FALSE(f->isSetting()) << name << " is runtime state";
  }
  // Kept out of kState because it has to be read-only as well: code sees it as the function
  // reloading(), so there is no value for a scenario to set.
  const FieldInfo* reloading = Type().FindField("reloading");
  ASSERT_NE(reloading, nullptr);
  EXPECT_TRUE(reloading->readOnly);
  // Methods are looked up by name but not called; their behaviour is not tested here.
  for (const char* name : kMethods) EXPECT_NE(Type().FindMethod(name), nullptr) << name;
}

// A scene that gives every setting a value of its own (no two alike), so a name wired to
// another's member, or refused as runtime state, shows.
class WeaponFromContent : public ::testing::Test {
 protected:
  // Builds a scene in memory with one Gun carrying a value for each row of kSettings, plus a
  // target object for each reference, then loads it the way content is loaded. What was given is
  // kept for the tests to compare. A fatal failure in here keeps the test body from running, so
  // the tests can rely on the weapon pointer.
  void SetUp() override {
    // Sounds are handed out in this order, so the first sound setting in the table, reloadSnd,
    // gets Sounds/Death, as the last test expects.
    const std::vector<const char*> sounds = {"Sounds/Death",          "Sounds/Empty_Click",    "Sounds/Explosion",
                                             "Sounds/Footstep_Dirt",  "Sounds/Footstep_Metal", "Sounds/Footstep_Stone",
                                             "Sounds/Footstep_Water", "Sounds/Footstep_Wood",  "Sounds/Impact_Flesh",
                                             "Sounds/Impact_Glass"};
    Value::Map gun;
    gun.emplace_back("type", "WeaponBehavior");
    Value::List objects;
    int n = 0, clips = 0;
    for (const Setting& s : kSettings) {
      const FieldInfo* f = Type().FindField(s.name);
      ASSERT_NE(f, nullptr) << s.name;
      const Value def = *engine::ParseJson(s.defaultJson);
      const std::string type = f->typeName();
      // The row number, counted from 1 over all settings whatever their type, is added to numeric
      // defaults. Being at least 1, it moves each of them off its default.
      const double k = ++n;
      Value v;
      if (type == "bool") {
        // A flag has just two values, so it cannot be unique. Turning the default round at least
        // shows that content replaced it: haveWeapon goes from false to true.
        v = !def.asBool();
      } else if (type == "int") {
        // The row number keeps neighbouring settings apart: weaponNumber in row 5 gets 0 + 100 + 5
        // = 105, and ammo in row 6 gets 150 + 100 + 6 = 256.
        v = static_cast<std::int64_t>(def.asNumber() + 100 + k);
      } else if (type == "float") {
        // For example, reloadTime in row 16 gets 1.75 + 0.25 + 16 = 18, and reloadLastTime in row
        // 17 gets 1.2 + 0.25 + 17 = 18.45.
        v = def.asNumber() + 0.25 + k;
      } else if (type == "Vector3") {
        // The three components differ from one another, so a swapped axis shows as well as a
        // swapped field.
        v = Value::List{k + 0.5, k + 1.5, k + 2.5};
      } else if (type == "Color") {
        // One fixed value is enough while shadeColor is the table's only colour; a second colour
        // setting would need a value of its own to be told apart. The last test reads the 0.75
        // back.
        v = Value::List{0.25, 0.5, 0.75, 0.5};
      } else if (type == "AudioClip") {
        ASSERT_LT(clips, static_cast<int>(sounds.size())) << "more sound settings than test sounds";
        v = sounds[clips++];
      } else if (type == "GameObject" || type == "Transform" || type == "MeshRenderer" || type == "Light") {
        // An object of its own for each reference, carrying what the reference needs.
        const std::string target = std::string("to_") + s.name;
        // The target is named after its setting, so weaponMesh points at to_weaponMesh, and the
        // tests find it again by that name. Sharing one object between references would hide a
        // mix-up.
        Value::Map obj;
        obj.emplace_back("name", target);
        Value::List comps;
        // References to a renderer or a light need that component on the target. An object or
        // transform reference is met by the bare object.
        if (type == "MeshRenderer" || type == "Light") comps.push_back(Value::Map{{"type", type}});
        obj.emplace_back("components", std::move(comps));
        objects.push_back(std::move(obj));
        v = engine::RefPath{target, ""};
        refs.push_back({s.name, target, type});
      } else {
        // A setting of a new type stops here under its own name until a test value is chosen for
        // it, rather than going untested.
        FAIL() << s.name << ": no test value for a " << type;
      }
      gun.emplace_back(s.name, v);
      // References are kept in refs instead, because they read back as the object or component
      // found and not as the path that was given.
      if (!v.isRef()) given.push_back({s.name, v});
    }
    objects.push_back(Value::Map{{"name", "Gun"}, {"components", Value::List{Value(std::move(gun))}}});
    game = MakeGame();
    ASSERT_TRUE(game->LoadSceneValueNow(Value(std::move(objects)), "Armoury", "Armoury.json"));
    // Load errors are stored here and checked by the first test alone, so a rejected value is
    // reported there with the loader's message.
    errors = game->content().TakeErrors();
    engine::GameObject* go = game->Find("Gun");
    ASSERT_NE(go, nullptr);
    w = go->GetComponent<WeaponBehavior>();
    ASSERT_NE(w, nullptr);
  }

  // The name can be a bare pointer because it refers to a literal in kSettings, which outlives the
  // fixture.
  struct Given {
    const char* name;
    Value value;
  };
  // The target is a string of its own, being put together during SetUp, with no literal to point
  // at.
  struct RefGiven {
    const char* name;
    std::string target, type;
  };
  std::unique_ptr<engine::Game> game;
  std::vector<Given> given;
  std::vector<RefGiven> refs;
  std::vector<std::string> errors;
  // Points into the scene owned by game, so it is valid only while that game lives.
  WeaponBehavior* w = nullptr;
};

TEST_F(WeaponFromContent, ContentSetsEverySettingAndEachReadsBackItsOwnValue) {
  // The message is evaluated only when the check fails, which means errors has an entry, so
  // front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const Given& g : given) {
    const Value got = Type().FindField(g.name)->get(*w);
    EXPECT_TRUE(SameValue(got, g.value)) << g.name << ": " << got.ToString() << ", given " << g.value.ToString();
  }
  for (const RefGiven& r : refs) {
    engine::GameObject* target = game->Find(r.target);
    ASSERT_NE(target, nullptr) << r.target;
    const Value got = Type().FindField(r.name)->get(*w);
    // A transform, renderer or light reads back as a component, so it is traced to the object
    // carrying it and compared with the target. A value of another kind becomes null and fails the
    // comparison.
    const engine::GameObject* holds = got.type() == Value::Type::Object      ? got.asObject()
                                      : got.type() == Value::Type::Component ? got.asComponent()->gameObject()
                                                                             : nullptr;
    EXPECT_EQ(holds, target) << r.name << ": " << got.ToString();
  }
}

// Settings of different groups, read where the weapon's code and its neighbours read them.
TEST_F(WeaponFromContent, SettingsLandInTheMembersOfTheirGroups) {
  // Looks up the number SetUp gave to a setting, so the expected values follow the table. The
  // names are compared as strings, since comparing the pointers would compare addresses.
  auto number = [&](const char* name) {
    for (const Given& g : given)
      if (std::string(g.name) == name) return g.value.asNumber();
    // A fatal assertion returns without a value, which a lambda returning a number does not allow.
    // The failure is recorded and 0 returned instead.
    ADD_FAILURE() << name << " was not given";
    return 0.0;
  };
  auto flag = [&](const char* name) {
    for (const Given& g : given)
      if (std::string(g.name) == name) return g.value.asBool();
    ADD_FAILURE() << name << " was not given";
    return false;
  };
  // Reading a member directly catches what reading back by name cannot: a name tied to the wrong
  // member would still return the value written through it. Here weaponNumber must hold 105.
  EXPECT_EQ(w->inventory.weaponNumber, number("weaponNumber"));
  EXPECT_EQ(w->inventory.haveWeapon, flag("haveWeapon"));
  EXPECT_EQ(w->magazine.bulletsPerClip, number("bulletsPerClip"));
  EXPECT_EQ(w->magazine.ammo, number("ammo"));
  EXPECT_FLOAT_EQ(w->reload.reloadTime, number("reloadTime"));
  EXPECT_EQ(w->fireMode.burstShots, number("burstShots"));
  EXPECT_EQ(w->fireMode.semiAuto, flag("semiAuto"));
  EXPECT_EQ(w->firing.damage, number("damage"));
  // Compared at double precision, unlike the float settings around it.
  EXPECT_DOUBLE_EQ(w->firing.schedulingTime, number("schedulingTime"));
  EXPECT_FLOAT_EQ(w->melee.meleeSwingDelay, number("meleeSwingDelay"));
  EXPECT_FLOAT_EQ(w->recoil.kickUp, number("kickUp"));
  EXPECT_FLOAT_EQ(w->roll.rollSwayAmt, number("rollSwayAmt"));
  EXPECT_FLOAT_EQ(w->pose.weaponSprintXPosition, number("weaponSprintXPosition"));
  EXPECT_FLOAT_EQ(w->zoom.zoomFOV, number("zoomFOV"));
  EXPECT_FLOAT_EQ(w->block.blockCoverage, number("blockCoverage"));
  EXPECT_FLOAT_EQ(w->flash.muzzleLightDelay, number("muzzleLightDelay"));
  EXPECT_FLOAT_EQ(w->launch.fuseTime, number("fuseTime"));
  EXPECT_EQ(w->shells.shellDuration, number("shellDuration"));
  // The third component of the colour given, which was 0.25, 0.5, 0.75, 0.5; the default there is
  // 0.7.
  EXPECT_FLOAT_EQ(w->shading.shadeColor.z, 0.75f);
  // Stops the test if the clip did not load, since the next line reads through it. The spot and
  // shellEjectPosition checks do the same.
  ASSERT_TRUE(w->reload.reloadSnd);
  EXPECT_EQ(w->reload.reloadSnd->resourcePath(), "Sounds/Death") << "the first sound setting in the table";
  EXPECT_EQ(w->model.weaponMesh.get(), game->Find("to_weaponMesh"));
  ASSERT_TRUE(w->flashlight.spot);
  // The field holds the Light itself, so the comparison goes through the object carrying it;
  // weaponMesh above holds its object directly.
  EXPECT_EQ(w->flashlight.spot->gameObject(), game->Find("to_spot"));
  ASSERT_TRUE(w->shells.shellEjectPosition);
  EXPECT_EQ(w->shells.shellEjectPosition->gameObject(), game->Find("to_shellEjectPosition"));
}

}  // namespace
}  // namespace game
