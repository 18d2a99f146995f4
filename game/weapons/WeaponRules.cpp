/*
 * Pure decisions on values passed in: nothing is kept between calls, and results go back through
 * return values and reference parameters.
 */
#include "game/weapons/WeaponRules.h"

#include <algorithm>

namespace game {

int Magazine::Load(int& magazine, int& reserve, int rounds) {
  // Also handles a negative count: filling a magazine of 35 to 30 with 10 in reserve moves -5,
  // leaving 30 and 15.
  const int moved = std::min(rounds, reserve);
  magazine += moved;
  reserve -= moved;
  return moved;
}

bool ShotDue(const ShotTiming& timing, double t, double lastFireTime, double& nextFireTime, float timeScale, float now,
             float shootStartTime) {
  // The product in single precision, as the cadence has always been computed.
  if (t < lastFireTime + static_cast<double>(timing.fireRate * 0.8f)) return false;
  // Moving the schedule to t lets the last test pass at once for a positive schedulingTime. An
  // accepted shot does not advance nextFireTime here; that is left to the caller.
  if (t > lastFireTime + timing.firingPauseMinimumTime) nextFireTime = t;
  if (timeScale < 1 && now < shootStartTime + timing.fireRate) return false;
  return t > nextFireTime - timing.schedulingTime;
}

SprintPose DecideSprintPose(const SprintState& s) {
  const bool notSprinting = (!s.sprinting && !s.prone) || (s.reloading && !s.sprintReload) || s.crouched ||
                            (s.zoomed && !s.melee) || s.cancelSprint || (!s.grounded && s.jumping) ||
                            s.fallingDistance > 0.75f || (s.fireHold && !s.prone);
  if (notSprinting) return SprintPose::None;
  // Sideways input alone counts only when prone or when sprinting is not limited to forward;
  // otherwise it gives Idle.
  const bool going = (s.vertical != 0 && s.forwardSprintOnly) || (!s.forwardSprintOnly && s.moving) ||
                     (s.horizontal != 0 && s.prone);
  return going ? SprintPose::Running : SprintPose::Idle;
}

bool ShootsWhileRunning(const SprintState& s) { return (!s.reloading || s.sprintReload) && s.zoomed && !s.melee; }

}  // namespace game
