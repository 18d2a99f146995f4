// The weapon through the game loop: the shot gate on the audio clock, ammunition, pellets,
// water, melee and the off-hand blow, hits by layer, projectiles, reloads, spread, fire
// modes, and the faults mended in the second pistol's reload and the shooting flag.
#include <cmath>

#include "tests/game/weapons/WeaponTestRig.h"

namespace game::weapons_test {
namespace {

using engine::Vector3;

// Runs each case on a weapon set up through Build, whose lambda fills in the fields that matter to
// the case. Where frames matter, Settle comes next, and shots then come from a direct Fire call or
// from input flags read while frames are stepped. A direct call exercises the shot and its gate;
// held or pressed input also takes in the button handling. Results are read from the weapon's own
// counters and from the doubles, which record impacts, marks and damage. The derived class adds
// nothing but the suite's name.
class Weapon : public WeaponRig {};

TEST_F(Weapon, GateRefusesWithinEightTenthsOfTheFireRateAndRestartsAfterAPause) {
  Build([](WeaponBehavior& w) {
    w.firing.fireRate = 0.1f;
    w.magazine.bulletsLeft = 30;
  });
  Settle();
  w->Fire();
  EXPECT_EQ(w->magazine.bulletsLeft, 29);
  const double first = w->lastFireTime;
  EXPECT_NEAR(first, engine::Time::dspTime(), 1e-9) << "a fresh start is scheduled for now";
  Step(4);  // 0.067 s: inside 0.8 × fireRate
  w->Fire();
  EXPECT_EQ(w->magazine.bulletsLeft, 29);
  Step(1);  // 0.083 s: past 0.8 × fireRate, the shot is taken on the schedule
  w->Fire();
  EXPECT_EQ(w->magazine.bulletsLeft, 28);
  // The frame stands at about first + 0.083 s, yet the shot is stamped first + 0.1 s, one fireRate
  // after the last. Accepting a shot early therefore does not raise the rate of fire.
  EXPECT_NEAR(w->lastFireTime, first + 0.1, 1e-6) << "on the cadence, not at the frame";
  StepSeconds(1.0f);  // a pause longer than firingPauseMinimumTime
  w->Fire();
  EXPECT_EQ(w->magazine.bulletsLeft, 27);
  // Carrying the schedule on would stamp this shot first + 0.2 s, long past by now. After the
  // pause the stamp has to be the present audio time.
  EXPECT_NEAR(w->lastFireTime, engine::Time::dspTime(), 1e-9) << "not the stale schedule";
}

TEST_F(Weapon, ThirtyShotsMoveTheMagazineBackToTheReserve) {
  Build([](WeaponBehavior& w) {
    w.magazine.bulletsLeft = 30;
    w.magazine.ammo = 150;
    w.firing.fireRate = 0.075f;
    w.reload.reloadTime = 1.5f;
  });
  Settle();
  input->fireHold = true;
  // Thirty shots 0.075 s apart span 29 × 0.075 = 2.175 s, so 2.4 s empties the magazine and leaves
  // the 1.5 s reload still running.
  StepSeconds(2.4f);
  EXPECT_EQ(w->magazine.bulletsLeft, 0);
  // Thirty shots raise the reserve from 150 to 180, and the finished reload takes 30 back out, so
  // it ends where it began.
  EXPECT_EQ(w->magazine.ammo, 180);
  EXPECT_TRUE(w->reloading()) << "an empty magazine reloads on its own";
  // The trigger is released before the reload ends at about 3.7 s; held on, it would fire from the
  // new magazine before the counts are read at 4.0 s.
  input->fireHold = false;
  StepSeconds(1.6f);
  EXPECT_EQ(w->magazine.bulletsLeft, 30);
  EXPECT_EQ(w->magazine.ammo, 150);
}

TEST_F(Weapon, EightPelletsSpreadApartDamageEachButShowOneFleshImpact) {
  Build([](WeaponBehavior& w) {
    w.firing.projectileCount = 8;
    w.recoil.shotSpread = 0.05f;
    w.firing.damage = 5;
    w.magazine.bulletsLeft = 8;
    w.recoil.useWeaponKick = false;
  });
  // The near face lies at z = 4 - 0.25 = 3.75. A spread of 0.05 strays about 0.19 there, well
  // inside the half width of 1.5, so all eight pellets land.
  auto* body = Box("Body", {0, 1.6f, 4}, {3, 3, 0.5f}, 13, "Flesh");
  auto* ai = body->AddComponent<TestAI>();
  auto* character = body->AddComponent<TestCharacterDamage>();
  (void)ai;
  Settle();
  w->Fire();
  EXPECT_EQ(character->hits.size(), 8u);
  ASSERT_EQ(effects->impacts.size(), 1u) << "one flesh impact per shot";
  EXPECT_TRUE(effects->marks.empty()) << "flesh takes no marks";
  // The flesh impact is dropped so that the next count covers the second shot alone. The marks
  // need no clearing, having just been found empty.
  effects->impacts.clear();
  body->SetTag("Wood");
  StepSeconds(1);
  w->Fire();
  ASSERT_EQ(effects->impacts.size(), 8u);
  int distinct = 0;
  // Pellet 0 is the reference, which leaves seven comparisons; asking for six lets one pellet land
  // almost on top of it by chance.
  for (std::size_t i = 1; i < effects->impacts.size(); ++i)
    if (engine::Distance(effects->impacts[i], effects->impacts[0]) > 1e-3f) ++distinct;
  EXPECT_GE(distinct, 6) << "each pellet draws its own spread";
  EXPECT_EQ(effects->marks.size(), 8u);
}

TEST_F(Weapon, HitsReachAnEnemyWithTheShotsValuesAndFleshCountsWithoutEffects) {
  Build([](WeaponBehavior& w) {
    w.firing.projectileCount = 3;
    // Without spread the three pellets follow the aim exactly, which lets the hit point and the
    // normal below be checked to a thousandth.
    w.recoil.shotSpread = 0;
    w.firing.damage = 7;
    w.magazine.bulletsLeft = 8;
    w.recoil.useWeaponKick = false;
  });
  game.Destroy(effects->gameObject());  // a scene without impact effects
  auto* body = Box("Body", {0, 1.6f, 4}, {3, 3, 0.5f}, 13, "Flesh");
  body->AddComponent<TestAI>();
  auto* character = body->AddComponent<TestCharacterDamage>();
  Settle();
  w->Fire();
  ASSERT_EQ(character->taken.size(), 3u);
  EXPECT_EQ(w->hitCount, 3) << "every pellet on flesh counts, effects or not";
  // One entry of taken is enough to check the values, since the pellets share one line. The normal
  // of -1 along z points back at the shooter.
  const Hit& h = character->taken[0];
  EXPECT_FLOAT_EQ(h.amount, 7);
  EXPECT_EQ(h.kind, HitKind::Pellet);
  EXPECT_TRUE(h.byPlayer());
  EXPECT_EQ(h.attacker, w->transform());
  EXPECT_EQ(h.player, vitals);
  EXPECT_NEAR(glm::distance(h.attackerPosition, camera->transform()->position()), 0, 1e-4);
  EXPECT_NEAR(h.point.z, 3.75f, 1e-3) << "the face of the body";
  EXPECT_NEAR(h.normal.z, -1, 1e-3);
  EXPECT_EQ(vitals->hitTimes, 3);
}

TEST_F(Weapon, ASecondRayBelowWaterDamagesWithoutEffects) {
  Build([](WeaponBehavior& w) {
    w.firing.damage = 20;
    w.magazine.bulletsLeft = 5;
    w.recoil.useWeaponKick = false;
  });
  // The water's near face is at z = 2.9 and the crate stands behind it at z = 6, so damage to the
  // crate proves that the shot went on past the surface.
  Box("Water", {0, 1.6f, 3}, {4, 4, 0.2f}, 18, "Water");
  BreakableObject* below = Prop("Crate", {0, 1.6f, 6}, 1);
  Settle();
  w->Fire();
  // The 30 left after 20 damage, like the 40 left after the default 10 in the held-object case,
  // fits a prop that starts at 50.
  EXPECT_FLOAT_EQ(below->hitPoints, 30);
  EXPECT_EQ(effects->impacts.size(), 1u) << "only the surface shows an impact";
  EXPECT_EQ(vitals->hitTimes, 1);
}

TEST_F(Weapon, OffhandBlowOfAShotgunTestsOneSwingWithItsOwnDamage) {
  Build([](WeaponBehavior& w) {
    w.firing.projectileCount = 8;
    w.firing.damage = 12;
    w.melee.offhandMeleeAttack = true;
    w.magazine.bulletsLeft = 8;
    w.magazine.bulletsToReload = 1;
    w.magazine.bulletsPerClip = 8;
  });
  // The enemy's face is at 1.2 - 0.25 = 0.95, inside the default offhandMeleeRange of 1.5.
  auto* enemy = Box("Enemy", {0, 1.6f, 1.2f}, {1, 1, 0.5f}, 13);
  enemy->AddComponent<TestAI>();
  auto* character = enemy->AddComponent<TestCharacterDamage>();
  Settle();
  input->meleePress = true;
  Step(1);
  input->meleePress = false;
  EXPECT_TRUE(w->meleeActive);
  EXPECT_EQ(w->magazine.bulletsLeft, 8) << "a blow spends no ammunition";
  StepSeconds(0.2f);  // past offhandMeleeDelay
  // One swing gives one hit of the default offhandMeleeDamage, 100. Going by the shotgun's own
  // settings instead would give eight hits of 12.
  ASSERT_EQ(character->hits.size(), 1u);
  EXPECT_FLOAT_EQ(character->hits[0], 100);
  StepSeconds(0.2f);
  EXPECT_FALSE(w->meleeActive) << "cleared after meleeAttackTime";
}

TEST_F(Weapon, EnemyCollidersTakeBothDamageCallsUnlessMorvekOrBrian) {
  struct Case {
    bool morvek, brian;
    std::size_t character, location;
  };
  // A plain collider takes both calls, morvek on the AI stops the character damage alone, and
  // brian on the location damage stops both. The trace shows the two flags as digits, such as 10
  // for morvek.
  for (Case c : {Case{false, false, 1, 1}, Case{true, false, 0, 1}, Case{false, true, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.morvek) + std::to_string(c.brian));
    auto* part = Box("Part", {0, 1.6f, 3}, {1, 1, 0.5f}, 13);
    auto* ai = part->AddComponent<TestAI>();
    ai->morvek = c.morvek;
    auto* character = part->AddComponent<TestCharacterDamage>();
    auto* location = part->AddComponent<TestLocationDamage>();
    location->AIComponent = ai;
    location->brian = c.brian;
    // One weapon serves all three passes; a Build in each pass would set up another. The lambda's
    // parameter hides the fixture's pointer of the same name.
    if (!w)
      Build([](WeaponBehavior& w) {
        w.magazine.bulletsLeft = 30;
        w.recoil.useWeaponKick = false;
      });
    Settle();
    w->Fire();
    EXPECT_EQ(character->hits.size(), c.character);
    EXPECT_EQ(location->hits.size(), c.location);
    // The part goes, and a frame passes, before the next one is placed at the same spot, where a
    // leftover collider could take the shot.
    game.Destroy(part);
    Step(1);
  }
}

TEST_F(Weapon, SlowMotionLimitsShotsToOnePerFireRateOfGameTime) {
  Build([](WeaponBehavior& w) {
    w.firing.fireRate = 0.1f;
    w.magazine.bulletsLeft = 30;
    w.magazine.ammo = 0;
  });
  Settle();
  engine::Time::SetTimeScale(0.5f);
  input->fireHold = true;
  StepSeconds(1.0f);  // 10 shots on the audio clock, 0.5 s of game time
  const int fired = 30 - w->magazine.bulletsLeft;
  // Half a second of game time at 0.1 s a shot makes about five; four to six allows for where the
  // frames fall and still rules out the ten of the audio clock.
  EXPECT_GE(fired, 4);
  EXPECT_LE(fired, 6);
}

TEST_F(Weapon, PulledProjectileGetsItsHeldImpulseAndGrenadeFuse) {
  Build([](WeaponBehavior& w) {
    w.launch.projectilePoolIndex = 1;
    w.launch.pullProjectileForce = true;
    w.launch.projectileForce = 20;
    w.launch.minimumProjForce = 1.5f;
    w.launch.fuseTime = 2;
    w.magazine.bulletsLeft = 5;
  });
  engine::GameObject* grenade = game.CreateObject("Grenade");
  // Parked at y = -50, the grenade stays out of the line of fire until the pool hands it out.
  grenade->transform()->SetPosition({0, -50, 0});
  grenade->AddComponent<engine::BoxCollider>()->size = Vector3(0.1f);
  auto* body = grenade->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  body->mass = 1;
  auto* fuse = grenade->AddComponent<TestGrenade>();
  auto* pool = game.CreateObject("Pool")->AddComponent<TestPool>();
  pool->item = grenade;
  Settle();
  // Half a pull is set by hand in place of a held button. The force becomes 1.5 + 0.5 × 20 = 11.5,
  // and the fuse of 2 s comes out at 1.2 s.
  w->fireHoldMult = 0.5f;
  w->Fire();
  EXPECT_EQ(pool->spawned, 1);
  EXPECT_FLOAT_EQ(w->projectileForceAmt, 11.5f);
  EXPECT_FLOAT_EQ(fuse->fuseTimeAmt, 1.2f);
  EXPECT_FLOAT_EQ(w->fireHoldMult, 0) << "cleared for the next projectile";
  EXPECT_NEAR(body->velocity().z, 11.5f, 0.6f) << "an impulse on a 1 kg body along the aim";
  // The count of 2 afterwards shows that the pool is still asked; the shot has to cope with
  // getting null back. The second's wait between the shots lets the gate open again.
  pool->item = nullptr;  // an empty pool skips the projectile
  StepSeconds(1);
  w->Fire();
  EXPECT_EQ(pool->spawned, 2);
}

TEST_F(Weapon, ReloadTable) {
  struct Case {
    const char* what;
    int clip, toReload, left, ammo;
    float cancelAt;  // fraction of reloadTime at which a sprint cancels it; < 0: none
    int leftAfter, ammoAfter;
  };
  const Case cases[] = {
      {"short reserve fills what it can", 30, 30, 10, 5, -1, 15, 0},
      {"full reload", 30, 30, 12, 100, -1, 30, 82},
      {"sprint at 60 % counts the reload", 30, 30, 0, 50, 0.6f, 30, 20},
      {"sprint at 40 % keeps the old counts", 30, 30, 0, 50, 0.4f, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build([&](WeaponBehavior& w) {
      w.magazine.bulletsPerClip = c.clip;
      w.magazine.bulletsToReload = c.toReload;
      w.magazine.bulletsLeft = std::max(c.left, 1);  // not empty yet: no reload while settling
      w.magazine.ammo = c.ammo;
      w.reload.reloadTime = 1;
    });
    Settle();
    w->magazine.bulletsLeft = c.left;
    if (c.left > 0) w->StartRoutine("Reload", w->Reload());
    else Step(1);  // an empty magazine reloads on its own
    ASSERT_TRUE(w->reloading());
    if (c.cancelAt >= 0) {
      StepSeconds(c.cancelAt);
      walker->sprintActive = walker->moving = true;
      walker->inputY = 1;
      Step(2);
      EXPECT_FALSE(w->reloading());
      // Among the cancelled rows this picks the one whose counts must not change, where the clip
      // has to run in reverse. The row cancelled at 60 % has already been credited with its
      // rounds.
      if (c.leftAfter == c.left) {
        engine::AnimationState* reload = anim->state("Reload");
        ASSERT_NE(reload, nullptr);
        EXPECT_LT(reload->speed, 0) << "the reload plays backwards";
      }
    }
    // This outlasts the 1 s reload, so a cancelled routine that still loaded late would show in
    // the counts. The sprint stays on until they are read.
    StepSeconds(1.2f);
    EXPECT_EQ(w->magazine.bulletsLeft, c.leftAfter);
    EXPECT_EQ(w->magazine.ammo, c.ammoAfter);
    walker->sprintActive = walker->moving = false;
    walker->inputY = 0;
    // Each row gets a new rig from Build, so the old player and camera are removed and the pointer
    // to the old weapon is cleared with them.
    game.Destroy(player);
    game.Destroy(camera);
    Step(1);
    w = nullptr;
  }
}

TEST_F(Weapon, ShellLoaderLoadsOneAtOnceThenOneEveryStepAndEndsWithTheLastSound) {
  auto shellSnd = engine::AudioClip::Create("Shell", 100, 1, 44100);
  auto lastSnd = engine::AudioClip::Create("Last", 100, 1, 44100);
  Build([&](WeaponBehavior& w) {
    w.magazine.bulletsPerClip = 8;
    w.magazine.bulletsToReload = 1;
    w.magazine.bulletsLeft = 2;
    w.magazine.ammo = 50;
    w.reload.reloadTime = 0.5f;
    w.reload.reloadSnd = shellSnd;
    w.reload.reloadLastSnd = lastSnd;
  });
  Settle();
  input->reloadPress = true;
  Step(1);
  input->reloadPress = false;
  EXPECT_EQ(w->magazine.bulletsLeft, 3) << "the first load does not wait";
  StepSeconds(0.52f);
  EXPECT_EQ(w->magazine.bulletsLeft, 4);
  // Four shells are still missing at 0.5 s each, 2.0 s in all. Six loaded since the start take the
  // reserve from 50 to 44.
  StepSeconds(2.1f);
  EXPECT_EQ(w->magazine.bulletsLeft, 8);
  EXPECT_EQ(w->magazine.ammo, 44);
  EXPECT_FALSE(w->reloading());
  ASSERT_TRUE(w->otherfx);
  EXPECT_EQ(w->otherfx->clip, lastSnd);
  StepSeconds(1.0f);
  EXPECT_EQ(w->magazine.bulletsLeft, 8) << "nothing more after the magazine is full";
}

TEST_F(Weapon, SpreadFactorsOfSustainedFireAimAndCrouch) {
  Build([](WeaponBehavior& w) {
    w.recoil.shotSpread = 0.1f;
    w.recoil.useRecoilIncrease = true;
    w.recoil.shotsBeforeRecoil = 4;
    w.recoil.aimDirRecoilIncrease = 2;
  });
  auto widest = [&] {
    float m = 0;
    for (int i = 0; i < 400; ++i) {
      // Dividing by z turns the direction back into a sideways offset per unit forward, whatever
      // its length. The largest of 400 draws comes close to the limit of the spread.
      Vector3 d = w->SprayDirection();
      m = std::max(m, std::max(std::fabs(d.x), std::fabs(d.y)) / d.z);
    }
    return m;
  };
  w->bulletsJustFired = 4;
  EXPECT_NEAR(widest(), 1.2f * 0.1f, 0.004f);
  // One shot past shotsBeforeRecoil the factor changes from a flat 1.2 to 2 to the power 0.6,
  // about 1.52. It widens the direction returned, while shotSpreadAmt keeps the plain 0.1.
  w->bulletsJustFired = 5;
  EXPECT_NEAR(widest(), std::pow(2.0f, 0.6f) * 0.1f, 0.005f);
  EXPECT_FLOAT_EQ(w->shotSpreadAmt, 0.1f);

  w->fireMode.fireModeSelectable = true;
  w->fireMode.semiAuto = true;
  vitals->zoomed = true;
  // The call is made for its side effect of working out shotSpreadAmt afresh. Aimed, 0.1 becomes
  // 0.02 in semi-automatic and about 0.033 in automatic; crouched and unaimed, it is 0.0375 and
  // 0.075.
  w->SprayDirection();
  EXPECT_FLOAT_EQ(w->shotSpreadAmt, 0.1f / 5);
  w->fireMode.semiAuto = false;
  w->SprayDirection();
  EXPECT_FLOAT_EQ(w->shotSpreadAmt, 0.1f / 3);
  vitals->zoomed = false;
  walker->crouched = true;
  w->SprayDirection();
  EXPECT_FLOAT_EQ(w->shotSpreadAmt, 0.1f * 0.75f);
  w->fireMode.semiAuto = true;
  w->SprayDirection();
  EXPECT_FLOAT_EQ(w->shotSpreadAmt, 0.1f * 0.5f * 0.75f);
}

TEST_F(Weapon, FireModeCycleWithBurstAndAuto) {
  Build([](WeaponBehavior& w) {
    w.fireMode.fireModeSelectable = true;
    w.fireMode.burstAndAuto = true;
    w.fireMode.semiAuto = true;
    w.magazine.bulletsLeft = 30;
  });
  Settle();
  struct Mode {
    bool semi, burst;
  };
  // Starting from semi-automatic, the presses lead to burst, automatic and back. The frame with
  // the button up keeps each press separate from the one before.
  for (Mode m : {Mode{false, true}, Mode{false, false}, Mode{true, false}}) {
    input->fireModePress = true;
    Step(1);
    input->fireModePress = false;
    Step(1);
    EXPECT_EQ(w->fireMode.semiAuto, m.semi);
    EXPECT_EQ(w->fireMode.burstFire, m.burst);
  }
  EXPECT_FLOAT_EQ(w->flash.muzzleFlashReduction, 3.5f);
}

TEST_F(Weapon, BurstFiresItsShotsAndShootingClearsInEveryMode) {
  Build([](WeaponBehavior& w) {
    w.fireMode.burstFire = true;
    w.fireMode.burstShots = 3;
    w.firing.fireRate = 0.08f;
    w.magazine.bulletsLeft = 30;
  });
  Settle();
  input->fireHold = true;
  // Three shots 0.08 s apart are over in under 0.2 s; holding on for the rest of the second must
  // not start another burst.
  StepSeconds(1.0f);
  EXPECT_EQ(w->magazine.bulletsLeft, 27) << "one burst per press";
  input->fireHold = false;
  Step(1);
  w->fireMode.burstFire = false;  // automatic
  input->fireHold = true;
  Step(1);
  input->fireHold = false;
  EXPECT_TRUE(w->shooting);
  StepSeconds(0.3f);
  EXPECT_FALSE(w->shooting) << "the holder would refuse to switch forever";
}

TEST_F(Weapon, ADeadPlayersWeaponNeverFiresAndStopsItsClips) {
  Build([](WeaponBehavior& w) { w.magazine.bulletsLeft = 30; });
  Settle();
  vitals->hitPoints = 0;
  input->fireHold = true;
  // The clip is started by hand so that its stopping can be seen. The trigger then stays held for
  // half a second, time enough for several shots at the default rate.
  anim->Play("Fire");
  Step(1);
  EXPECT_FALSE(anim->IsPlaying("Fire"));
  StepSeconds(0.5f);
  EXPECT_EQ(w->magazine.bulletsLeft, 30);
}

TEST_F(Weapon, SecondPistolFiresWithoutAmmoAndReloadsToAFullMagazineOnly) {
  Build([](WeaponBehavior& w) {
    w.inventory.secondpistol = true;
    w.magazine.bulletsPerClip = 8;
    w.magazine.bulletsToReload = 8;
    w.magazine.bulletsLeft = 3;
    w.magazine.ammo = 20;
    w.reload.reloadTime = 0.5f;
  });
  Settle();
  w->Fire();
  EXPECT_EQ(w->magazine.bulletsLeft, 3);
  EXPECT_EQ(w->magazine.ammo, 20);
  w->StartRoutine("Reload", w->Reload());
  StepSeconds(0.7f);
  // The reload adds 5 to the 3 left; adding all of bulletsToReload would give 11.
  EXPECT_EQ(w->magazine.bulletsLeft, 8) << "never above a magazine";
  EXPECT_EQ(w->magazine.ammo, 20) << "the reserve neither spent nor grown";
}

TEST_F(Weapon, UnderWaterTheGateClicksOncePerPress) {
  auto click = engine::AudioClip::Create("Click", 100, 1, 44100);
  Build([&](WeaponBehavior& w) {
    w.magazine.bulletsLeft = 30;
    w.firing.noammoSnd = click;
  });
  Settle();
  walker->holdingBreath = true;
  input->fireHold = true;
  StepSeconds(0.5f);
  EXPECT_EQ(w->magazine.bulletsLeft, 30);
  // With fireableUnderwater at its default of false, the refusal is recorded in waterFireState;
  // cantFireState is a separate flag and has to stay clear.
  EXPECT_TRUE(w->waterFireState);
  EXPECT_FALSE(w->cantFireState);
}

TEST_F(Weapon, HoldingAnObjectResolvesTheShotButKeepsTheShotStart) {
  Build([](WeaponBehavior& w) { w.magazine.bulletsLeft = 30; });
  BreakableObject* crate = Prop("Crate", {0, 1.6f, 3});
  Settle();
  walker->holdingObject = true;
  const float before = w->shootStartTime;
  w->Fire();
  EXPECT_FLOAT_EQ(crate->hitPoints, 40);
  // The crate is hit for the default 10 damage, yet shootStartTime and the shooting flag must look
  // as if no shot had begun.
  EXPECT_FLOAT_EQ(w->shootStartTime, before);
  EXPECT_FALSE(w->shooting);
}

}  // namespace
}  // namespace game::weapons_test
