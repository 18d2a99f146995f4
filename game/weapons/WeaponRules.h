#pragma once
// The rules of a weapon that need no scene: the magazine and reserve arithmetic, the shot
// timing of the fire gate on the audio clock, and the sprint pose decision. WeaponBehavior
// owns the state; these say what it becomes.
namespace game {

// Rounds between the magazine and the reserve.
struct Magazine {
  // Moves up to `rounds` from the reserve into the magazine, no more than the reserve holds
  // (a negative count hands rounds back, as an over-full magazine does). Returns what moved.
  static int Load(int& magazine, int& reserve, int rounds);
  // Fills the magazine to `capacity` from the reserve.
  static int Fill(int& magazine, int& reserve, int capacity) { return Load(magazine, reserve, capacity - magazine); }
};

// The timing part of the fire gate. Shots are timed on the audio clock so automatic fire
// keeps an even cadence whatever the frame rate.
struct ShotTiming {
  float fireRate = 0.097f;
  double firingPauseMinimumTime = 0.05;  // a longer pause restarts the schedule from now
  double schedulingTime = 0.1;           // how early a due shot is accepted
};

// Whether a shot is made at audio time `t`: never within 0.8 × fireRate of the last shot;
// after a pause the schedule restarts at t (`nextFireTime` is written); in slow motion at
// most one shot per fireRate of game time (`now`, `shootStartTime`); and a shot is made once
// t is within schedulingTime of `nextFireTime`.
bool ShotDue(const ShotTiming& timing, double t, double lastFireTime, double& nextFireTime, float timeScale, float now,
             float shootStartTime);

// What the player is doing, as the sprint pose reads it.
struct SprintState {
  bool sprinting = false, prone = false, crouched = false, cancelSprint = false, grounded = true, jumping = false;
  float fallingDistance = 0;
  bool forwardSprintOnly = true, moving = false;
  float vertical = 0, horizontal = 0;  // the weapon's own smoothed move input
  bool fireHold = false, zoomed = false;
  bool reloading = false, sprintReload = false;  // a reload, and whether it may go on while sprinting
  bool melee = false;                            // a melee weapon (aiming does not stop its sprint)
};

enum class SprintPose {
  None,     // not sprinting: the weapon leaves the sprint state and its sprint reload ends
  Running,  // the sprint pose: the weapon is lowered and fires only when aimed
  Idle,     // sprinting without going anywhere: the weapon leaves the sprint state
};

SprintPose DecideSprintPose(const SprintState& s);
// Whether an aimed firearm may still shoot in the sprint pose.
bool ShootsWhileRunning(const SprintState& s);

}  // namespace game
