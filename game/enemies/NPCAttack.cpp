#include "game/enemies/NPCAttack.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/AI.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {

void NPCAttack::OnEnable() {}
void NPCAttack::Update() {}
void NPCAttack::LateUpdate() {}
void NPCAttack::Fire() {}
void NPCAttack::FireOneShot() {}

TOVAK_REGISTER(NPCAttack, engine::Component) {
  t.Field("AIComponent", &NPCAttack::AIComponent);
  t.State("FPSWalker", &NPCAttack::FPSWalker);
  t.State("playerObj", &NPCAttack::playerObj);
  t.State("myTransform", &NPCAttack::myTransform);
  t.State("targetPos", &NPCAttack::targetPos);
  t.Field("inaccuracy", &NPCAttack::inaccuracy);
  t.Field("fireRate", &NPCAttack::fireRate);
  t.Field("burstShots", &NPCAttack::burstShots);
  t.Field("randomShots", &NPCAttack::randomShots);
  t.Field("force", &NPCAttack::force);
  t.Field("damage", &NPCAttack::damage);
  t.Field("isMeleeAttack", &NPCAttack::isMeleeAttack);
  t.State("damageAmt", &NPCAttack::damageAmt);
  t.State("doneShooting", &NPCAttack::doneShooting);
  t.State("shotsFired", &NPCAttack::shotsFired);
  t.State("randBurstState", &NPCAttack::randBurstState);
  t.State("randShotsAmt", &NPCAttack::randShotsAmt);
  t.State("shooting", &NPCAttack::shooting);
  t.State("mFlashState", &NPCAttack::mFlashState);
  t.State("rayOrigin", &NPCAttack::rayOrigin);
  t.State("targetDir", &NPCAttack::targetDir);
  t.State("hitObject", &NPCAttack::hitObject);
  t.Field("muzzleFlash", &NPCAttack::muzzleFlash);
  t.State("muzzleFlashTransform", &NPCAttack::muzzleFlashTransform);
  t.Field("firesnd", &NPCAttack::firesnd);
  t.Field("fireFxRandPitch", &NPCAttack::fireFxRandPitch);
  t.State("aSource", &NPCAttack::aSource);
  t.State("shootStartTime", &NPCAttack::shootStartTime);
  t.Method("Fire", &NPCAttack::Fire);
  t.Method("FireOneShot", &NPCAttack::FireOneShot);
}

}  // namespace game
