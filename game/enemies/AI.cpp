#include "game/enemies/AI.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/NPCRegistry.h"
#include "game/enemies/NPCSpawner.h"
#include "game/enemies/WaypointGroup.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

// The sequences are filled in with the behaviour; these are the entry points callers use.
void AI::OnEnable() {}
void AI::Start() {}
void AI::OnDisable() {}
void AI::SpawnNPC() {}
void AI::TravelToPoint(engine::Vector3) {}
void AI::SearchTarget(engine::Vector3) {}
void AI::SetSpeed(float) {}
engine::Routine AI::RotateTowards(engine::Vector3, float, float, bool) { co_return; }
engine::Transform* AI::PickNextWaypoint(engine::Transform*, int) { return nullptr; }
void AI::CommandNPC() {}
void AI::GoToPosition(engine::Vector3 position, bool runToPos) {
  startPosition = position;
  orderedMove = runToPos;
  cancelRotate = true;
}
void AI::ChangeFaction(int factionChange) {
  target.Reset();
  factionNum = factionChange;
}

TOVAK_REGISTER(AI, engine::Component) {
  // References and kind.
  t.Field("spawned", &AI::spawned);
  t.State("playerObj", &AI::playerObj);
  t.State("playerTransform", &AI::playerTransform);
  t.State("NPCMgrObj", &AI::NPCMgrObj);
  t.State("FPSWalker", &AI::FPSWalker);
  t.State("NPCAttackComponent", &AI::NPCAttackComponent);
  t.State("PlayerWeaponsComponent", &AI::PlayerWeaponsComponent);
  t.State("WeaponBehaviorComponent", &AI::WeaponBehaviorComponent);
  t.State("CharacterDamageComponent", &AI::CharacterDamageComponent);
  t.State("NPCSpawnerComponent", &AI::NPCSpawnerComponent);
  t.State("NPCRegistryComponent", &AI::NPCRegistryComponent);
  t.State("TargetAIComponent", &AI::TargetAIComponent);
  t.State("agent", &AI::agent);
  t.State("colliders", &AI::colliders);
  t.State("collisionState", &AI::collisionState);
  t.Field("AnimationComponent", &AI::AnimationComponent);
  t.Field("AnimatorComponent", &AI::AnimatorComponent);
  t.Field("useStateAnimator", &AI::useStateAnimator);
  t.Field("objectWithAnims", &AI::objectWithAnims);
  t.Field("robot", &AI::robot);
  t.Field("morvek", &AI::morvek);
  t.Field("brian", &AI::brian);
  t.Field("golfcar", &AI::golfcar);
  t.Field("newspaper", &AI::newspaper);
  t.Field("lifebarobj", &AI::lifebarobj);
  // Tuning.
  t.Field("randomSpawnChance", &AI::randomSpawnChance);
  t.Field("runSpeed", &AI::runSpeed);
  t.Field("walkSpeed", &AI::walkSpeed);
  t.Field("walkAnimSpeed", &AI::walkAnimSpeed);
  t.Field("runAnimSpeed", &AI::runAnimSpeed);
  t.Field("shootAnimSpeed", &AI::shootAnimSpeed);
  t.Field("idleYaw", &AI::idleYaw);
  t.Field("movingYaw", &AI::movingYaw);
  t.Field("factionNum", &AI::factionNum);
  t.Field("ignoreFriendlyFire", &AI::ignoreFriendlyFire);
  t.Field("huntPlayer", &AI::huntPlayer);
  t.Field("patrolOnce", &AI::patrolOnce);
  t.Field("walkOnPatrol", &AI::walkOnPatrol);
  t.Field("waypointGroup", &AI::waypointGroup);
  t.Field("firstWaypoint", &AI::firstWaypoint);
  t.Field("standWatch", &AI::standWatch);
  t.Field("followPlayer", &AI::followPlayer);
  t.Field("followOnUse", &AI::followOnUse);
  t.Field("leadPlayer", &AI::leadPlayer);
  t.Field("orderedMove", &AI::orderedMove);
  t.Field("pickNextDestDist", &AI::pickNextDestDist);
  t.Field("vocalVol", &AI::vocalVol);
  t.Field("tauntVol", &AI::tauntVol);
  t.Field("alertVol", &AI::alertVol);
  t.Field("stayFx1", &AI::stayFx1);
  t.Field("stayFx2", &AI::stayFx2);
  t.Field("followFx1", &AI::followFx1);
  t.Field("followFx2", &AI::followFx2);
  t.Field("moveToFx1", &AI::moveToFx1);
  t.Field("moveToFx2", &AI::moveToFx2);
  t.Field("jokeFx", &AI::jokeFx);
  t.Field("jokeFx2", &AI::jokeFx2);
  t.Field("jokeActivate", &AI::jokeActivate);
  t.Field("tauntSnds", &AI::tauntSnds);
  t.Field("tauntDelay", &AI::tauntDelay);
  t.Field("tauntChance", &AI::tauntChance);
  t.Field("alertSnds", &AI::alertSnds);
  t.Field("cancelAttackTaunt", &AI::cancelAttackTaunt);
  t.Field("footSteps", &AI::footSteps);
  t.Field("footStepVol", &AI::footStepVol);
  t.Field("walkStepTime", &AI::walkStepTime);
  t.Field("runStepTime", &AI::runStepTime);
  t.Field("shootRange", &AI::shootRange);
  t.Field("attackRange", &AI::attackRange);
  t.Field("listenRange", &AI::listenRange);
  t.Field("shotDuration", &AI::shotDuration);
  t.Field("delayShootTime", &AI::delayShootTime);
  t.Field("randShotDelay", &AI::randShotDelay);
  t.Field("shootAngle", &AI::shootAngle);
  t.Field("sneakRangeMod", &AI::sneakRangeMod);
  t.Field("eyeHeight", &AI::eyeHeight);
  t.State("searchMask", &AI::searchMask);
  // State.
  t.State("speedAmt", &AI::speedAmt);
  t.State("lastRunTime", &AI::lastRunTime);
  t.State("yawAmt", &AI::yawAmt);
  t.State("playerAttacked", &AI::playerAttacked);
  t.State("attackedTime", &AI::attackedTime);
  t.State("myTransform", &AI::myTransform);
  t.State("upVec", &AI::upVec);
  t.State("curWayPoint", &AI::curWayPoint);
  t.State("commandedTime", &AI::commandedTime);
  t.State("talkedTime", &AI::talkedTime);
  t.State("jokePlaying", &AI::jokePlaying);
  t.State("jokeCount", &AI::jokeCount);
  t.State("countBackwards", &AI::countBackwards);
  t.State("startPosition", &AI::startPosition);
  t.State("spawnTime", &AI::spawnTime);
  t.State("vocalFx", &AI::vocalFx);
  t.State("footstepsFx", &AI::footstepsFx);
  t.State("lastTauntTime", &AI::lastTauntTime);
  t.State("stepInterval", &AI::stepInterval);
  t.State("attackRangeAmt", &AI::attackRangeAmt);
  t.State("alertTaunt", &AI::alertTaunt);
  t.State("target", &AI::target);
  t.State("targetVisible", &AI::targetVisible);
  t.State("targetPos", &AI::targetPos);
  t.State("targetEyeHeight", &AI::targetEyeHeight);
  t.State("targetDistance", &AI::targetDistance);
  t.State("targetDirection", &AI::targetDirection);
  t.State("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition);
  t.State("pursueTarget", &AI::pursueTarget);
  t.State("heardPlayer", &AI::heardPlayer);
  t.State("heardTarget", &AI::heardTarget);
  t.State("sightBlocked", &AI::sightBlocked);
  t.State("playerIsBehind", &AI::playerIsBehind);
  t.State("timeout", &AI::timeout);
  t.State("damaged", &AI::damaged);
  t.State("attackTime", &AI::attackTime);
  t.State("attackFinished", &AI::attackFinished);
  t.State("turning", &AI::turning);
  t.State("cancelRotate", &AI::cancelRotate);
  t.State("followed", &AI::followed);
  t.Method("SpawnNPC", &AI::SpawnNPC);
  t.Method("TravelToPoint", &AI::TravelToPoint);
  t.Method("SearchTarget", &AI::SearchTarget);
  t.Method("SetSpeed", &AI::SetSpeed);
  t.Method("RotateTowards", &AI::RotateTowards);
  t.Method("CommandNPC", &AI::CommandNPC);
  t.Method("GoToPosition", &AI::GoToPosition);
  t.Method("ChangeFaction", &AI::ChangeFaction);
  t.Method("CanSeeTarget", &AI::CanSeeTarget);
}

}  // namespace game
