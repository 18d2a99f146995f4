// Ammunition and weapon pick-ups against the holder, and the prize box's roulette and draw.
#include <set>

#include "engine/prefs/Prefs.h"
#include "game/weapons/AmmoPickup.h"
#include "game/weapons/Ammopickupmore.h"
#include "game/weapons/WeaponPickup.h"
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
namespace {

// Checks what a pick-up gives the rig's weapon, then opens whole prize boxes in games of their
// own. The fixture builds pick-ups tagged "Usable"; a test calls PickUpItem or the trigger
// directly and reads the weapon, the last sound taken from pool 0 and, after a step, whether the
// object can still be found. The step matters because a used pick-up is looked up by name once a
// frame has run. The prize box tests share no fixture: OpenBox makes a fresh game for a seed,
// plays it until the box is gone and returns what came out.
class PickupTest : public EffectsRig {
 protected:
  engine::GameObject* Box(const char* name) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetTag("Usable");
    return go;
  }
  // Two different clips let LastSound tell a pick-up that was taken from one that was refused.
  // With the default pool index of 0 a used pick-up is destroyed; another index sends it back
  // under the pool.
  AmmoPickup* Ammo(int add, bool removeOnUse = true, int poolIndex = 0) {
    auto* p = Box("Ammo")->AddComponent<AmmoPickup>();
    p->weaponNumber = 0;
    p->ammoToAdd = add;
    p->removeOnUse = removeOnUse;
    p->objectPoolIndex = poolIndex;
    p->pickupSound = Clip("pickup");
    p->fullSound = Clip("full");
    return p;
  }
  // nextActive is the slot to be handed out next, so the latest sound sits one slot before it.
  // Adding n keeps the index from going negative: with three slots and nextActive at 0, (0 - 1 +
  // 3) % 3 gives 2, the last slot. Pool 0 must hold at least one copy, or the remainder would
  // divide by zero.
  engine::AudioClipRef LastSound() {
    const MultiDimensionalPool& sounds = pool->objRegistry[0];
    const int n = static_cast<int>(sounds.pooledObjs.size());
    const int k = (sounds.nextActive - 1 + n) % n;
    return sounds.pooledObjs[k]->GetComponent<engine::AudioSource>()->clip;
  }
};

TEST_F(PickupTest, AmmunitionFillsUpToTheMostAndAFullWeaponLeavesItLying) {
  weapon->inventory.haveWeapon = true;
  weapon->magazine.ammo = 10;
  weapon->magazine.maxAmmo = 15;
  AmmoPickup* first = Ammo(10);
  first->PickUpItem();
  first->PickUpItem();  // a second use in the same frame takes nothing more
  // 10 held and 10 offered would make 20, which is cut to the most of 15.
  EXPECT_EQ(weapon->magazine.ammo, 15);
  EXPECT_EQ(LastSound()->name(), "pickup");
  Step(1);
  EXPECT_EQ(game.Find("Ammo"), nullptr) << "used up and removed";
  // The weapon still holds 15 of 15 from the first half, so this one has to be refused. The first
  // pick-up is gone by now, which leaves the name "Ammo" to this one alone.
  AmmoPickup* second = Ammo(10);
  second->PickUpItem();
  EXPECT_EQ(LastSound()->name(), "full");
  Step(1);
  EXPECT_NE(game.Find("Ammo"), nullptr) << "a full weapon leaves it lying";
}

TEST_F(PickupTest, AGrenadeNotYetOwnedBecomesOwnedAndAPooledPickupGoesBack) {
  weapon->magazine.doReload = false;  // no magazine
  weapon->inventory.haveWeapon = false;
  weapon->magazine.ammo = 0;
  // Index 1 makes this a pooled crate. It is switched off and hung under the pool instead of being
  // destroyed, which is why its pointer can still be read after use.
  AmmoPickup* crate = Ammo(2, true, 1);
  crate->PickUpItem();
  EXPECT_TRUE(weapon->inventory.haveWeapon);
  EXPECT_EQ(weapon->magazine.ammo, 2);
  EXPECT_FALSE(crate->gameObject()->activeSelf());
  EXPECT_EQ(crate->transform()->parent(), pool->transform());
  // A weapon that is not reloaded by hand (and not a grenade) is not handed over.
  weapon->inventory.haveWeapon = false;
  weapon->magazine.nonReloadWeapon = true;
  Ammo(2)->PickUpItem();
  EXPECT_FALSE(weapon->inventory.haveWeapon);
}

TEST_F(PickupTest, ADisabledPickupIsNotAmmunition) {
  weapon->magazine.ammo = 0;
  AmmoPickup* p = Ammo(5);
  // An arrow keeps its AmmoPickup disabled while it flies, so a direct call to PickUpItem on a
  // disabled component must add nothing.
  p->SetEnabled(false);
  p->PickUpItem();
  EXPECT_EQ(weapon->magazine.ammo, 0);
}

TEST_F(PickupTest, AnOwnedFirearmTakesOneMagazineAndAMeleeWeaponNothing) {
  // A magazine is 30 and the most is 120, so 100 ends at 120 rather than 130, and 110 at 120
  // rather than 140. At 120 nothing fits and the pick-up stays. A pick-up that is not removed on
  // use gives an owned firearm nothing, and a swing delay above zero marks the melee row.
  struct Case {
    const char* what;
    float swingDelay;
    bool removeOnUse;
    int ammo, expectAmmo;
    bool removed;
  } cases[] = {
      {"firearm", 0, true, 100, 120, true},
      {"firearm, reserve nearly full", 0, true, 110, 120, true},
      {"firearm, reserve full", 0, true, 120, 120, false},
      {"firearm, pick-up stays", 0, false, 100, 100, false},
      {"melee", 0.3f, true, 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one weapon, so each row sets again the fields that the row before may have
    // changed.
    weapon->inventory.haveWeapon = true;
    weapon->melee.meleeSwingDelay = c.swingDelay;
    weapon->magazine.bulletsPerClip = 30;
    weapon->magazine.maxAmmo = 120;
    weapon->magazine.ammo = c.ammo;
    auto* p = Box("Rifle")->AddComponent<WeaponPickup>();
    p->removeOnUse = c.removeOnUse;
    p->pickupSound = Clip("pickup");
    p->fullSound = Clip("full");
    p->PickUpItem();
    EXPECT_EQ(weapon->magazine.ammo, c.expectAmmo);
    // One flag covers both results: in these rows a pick-up that gave something is removed and
    // plays the first clip, and one that gave nothing stays and plays the other.
    EXPECT_EQ(LastSound()->name(), c.removed ? "pickup" : "full");
    Step(1);
    EXPECT_EQ(game.Find("Rifle") == nullptr, c.removed);
    // A pick-up left lying would be found under the same name in the next row and be mistaken for
    // that row's own, so it is destroyed and a step carries that out.
    if (engine::GameObject* left = game.Find("Rifle")) game.Destroy(left);
    Step(1);
  }
}

TEST_F(PickupTest, ANewWeaponJoinsAndAFullHolderGivesUpAWeapon) {
  engine::GameObject* otherObj = game.CreateObject("Pistol", holder->transform());
  auto* other = otherObj->AddComponent<WeaponBehavior>();
  // The pistol is index 1 of the order, the number that currentWeapon and, at the end,
  // weaponToDrop refer to. The rig's own weapon is index 0.
  holder->weaponOrder.push_back(otherObj);
  other->inventory.haveWeapon = true;
  other->inventory.droppable = true;
  holder->currentWeapon = 1;
  weapon->inventory.haveWeapon = false;
  // Walking into a "Usable" pick-up collects it.
  auto* p = Box("Minigun")->AddComponent<WeaponPickup>();
  p->weaponNumber = 0;
  p->OnTriggerEnter(*player->GetComponent<engine::Collider>());
  EXPECT_TRUE(weapon->inventory.haveWeapon);
  Step(1);
  EXPECT_EQ(game.Find("Minigun"), nullptr);
  // A holder already at its most: the current, droppable weapon makes room.
  weapon->inventory.haveWeapon = false;
  // One weapon held of one allowed leaves no room, so taking weapon 0 has to cost the holder the
  // weapon in hand.
  holder->maxWeapons = 1;
  holder->totalWeapons = 1;
  auto* q = Box("Rpg")->AddComponent<WeaponPickup>();
  q->weaponNumber = 0;
  q->PickUpItem();
  EXPECT_TRUE(weapon->inventory.haveWeapon);
  EXPECT_FALSE(other->inventory.haveWeapon);
  EXPECT_EQ(q->weaponToDrop, 1);
}

// ---------------------------------------------------------------------------------------

struct PrizeRun {
  // The icon flag is gathered over the frames while the box lives. The two others are read once,
  // after the box is gone.
  bool morvekIconShown = false, morvekOut = false, zombieOut = false;
  std::string offered;  // the weapon pick-up handed out, if any
  int turns = 0;
};

// One box, opened by the player, watched frame by frame until it is gone.
PrizeRun OpenBox(std::uint64_t seed, int morvek, int morvekNumber) {
  engine::Game game(engine::GameConfig{.seed = seed});
  // Both values are written on each call and before the box exists, so no run sees what the run
  // before it left behind.
  engine::Prefs::SetInt("Morvek", morvek);
  engine::Prefs::SetInt("Morveknumber", morvekNumber);
  engine::GameObject* p = game.CreateObject("Player");
  p->SetTag("Player");
  auto* capsule = p->AddComponent<engine::CapsuleCollider>();
  engine::GameObject* boxObj = game.CreateObject("PrizeBox");
  auto* box = boxObj->AddComponent<Ammopickupmore>();
  // Parts start switched off under the box. One that is active at the end was therefore switched
  // on by the box, and one without a parent was taken out of it.
  auto part = [&](const char* name) {
    engine::GameObject* go = game.CreateObject(name, boxObj->transform());
    go->SetActive(false);
    return go;
  };
  box->minigun = part("Minigun");
  box->rpg = part("Rpg");
  box->morvekicon = part("MorvekIcon");
  box->zombieicon = part("ZombieIcon");
  box->morvek = part("Morvek");
  box->zombie = part("Zombie");
  // Kept here because the box and its fields are gone when the results are read. Parts that were
  // not drawn may have gone with it, hence the check of each reference before it is used.
  engine::Ref<engine::GameObject> minigun = box->minigun, rpg = box->rpg, icon = box->morvekicon,
                                   morvekObj = box->morvek, zombieObj = box->zombie;
  game.Frame(kDt);
  box->OnTriggerEnter(*capsule);
  PrizeRun run;
  run.turns = box->i;
  box->OnTriggerEnter(*capsule);  // opens once
  EXPECT_EQ(box->i, run.turns);
  // At most 480 frames. The loop should end earlier, when the box removes itself, and the check
  // after it fails a run that reached the limit.
  for (int f = 0; f < 60 * 8 && game.Find("PrizeBox"); ++f) {
    run.morvekIconShown |= icon->activeSelf();
    game.Frame(kDt);
  }
  EXPECT_EQ(game.Find("PrizeBox"), nullptr);
  run.morvekOut = morvekObj && morvekObj->activeSelf();
  run.zombieOut = zombieObj && zombieObj->activeSelf();
  for (const auto& w : {minigun, rpg})
    if (w && w->activeSelf()) {
      EXPECT_TRUE(w->CompareTag("Usable"));
      EXPECT_EQ(w->transform()->parent(), nullptr) << "it outlives the box";
      run.offered = w->name();
    }
  return run;
}

TEST(PrizeBoxTest, WithoutAnActiveMorvekTheMorvekNeverComesOut) {
  std::set<std::string> outcomes;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    PrizeRun run = OpenBox(seed, 0, 0);
    EXPECT_GE(run.turns, 5);
    EXPECT_LT(run.turns, 10);
    EXPECT_FALSE(run.morvekIconShown);
    EXPECT_FALSE(run.morvekOut);
    // Both sides agree only if exactly one prize came out: with a weapon and the zombie together,
    // or with neither, one side is true and the other false.
    EXPECT_EQ(run.zombieOut, run.offered.empty()) << "one prize: a weapon or the zombie";
    outcomes.insert(run.zombieOut ? "Zombie" : run.offered);
  }
  // The seeds must between them produce all three outcomes and nothing else, so a prize that can
  // no longer be drawn fails here even though each single run looks right.
  EXPECT_EQ(outcomes, (std::set<std::string>{"Minigun", "Rpg", "Zombie"}));
}

TEST(PrizeBoxTest, WithTheMorvekInPlayItIsAmongThePrizes) {
  int morveks = 0;
  bool iconSeen = false;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // A number of 4 still lets the Morvek into the draw, while the 5 used below keeps it out, so
    // the limit lies between the two.
    PrizeRun run = OpenBox(seed, 1, 4);
    morveks += run.morvekOut;
    iconSeen |= run.morvekIconShown;
  }
  EXPECT_TRUE(iconSeen);
  EXPECT_GT(morveks, 0);
  // Too many Morveks still about: it stays out of the draw.
  EXPECT_FALSE(OpenBox(7, 1, 5).morvekIconShown);
}

}  // namespace
}  // namespace game::effects_test
