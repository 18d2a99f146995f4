/*
 * Holds the player's weapons by index and carries out changes between them, along with grenade
 * throws, drops and the unlocking of weapons by video. Start numbers the weapons and selects the
 * first one; after that Update reads the buttons, and weapon changes go through StartSelect to
 * SelectWeapon, which puts down the current weapon, waits briefly, brings out the new one and
 * parks the rest. Flags and times shared between these steps, such as switching, pullGrenadeState
 * and dropWeapon, decide what a later frame may do. Player state is read through rig_, with a
 * fallback value for a missing component.
 */
#include "game/weapons/PlayerWeapons.h"

#include <charconv>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationState.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/host/AdShow.h"
#include "game/host/ClientIdeSystem.h"
#include "game/progress/Menu.h"
#include "game/progress/ProgressKeys.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Ironsights.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
using engine::Input;
using engine::Time;

namespace {
// The virtual buttons and axes read every frame, named once.
const engine::InputKey kThrowGrenade("Throw Grenade");
const engine::InputKey kXboxDpadY("Xbox Dpad Y");
// The wheel is known under two axis names; Cycle reads the second when the first gives 0.
const engine::InputKey kMouseScrollWheel("Mouse Scroll Wheel");
const engine::InputKey kMouseScrollwheel("Mouse ScrollWheel");
const engine::InputKey kXboxDpadX("Xbox Dpad X");
const engine::InputKey kSelectGrenade("Select Grenade");
const engine::InputKey kDropWeapon("Drop Weapon");
const engine::InputKey kSelectPreviousWeapon("Select Previous Weapon");
const engine::InputKey kSelectNextWeapon("Select Next Weapon");
const engine::InputKey kHolsterWeapon("Holster Weapon");
const engine::InputKey kWeaponKeys[] = {engine::InputKey("Weapon1"), engine::InputKey("Weapon2"), engine::InputKey("Weapon3"),
                                        engine::InputKey("Weapon4"), engine::InputKey("Weapon5"), engine::InputKey("Weapon6"),
                                        engine::InputKey("Weapon7"), engine::InputKey("Weapon8"), engine::InputKey("Weapon9")};
// Seconds counted from switchTime during which MayAct refuses new weapon input.
constexpr float kSwitchTime = 0.87f;
constexpr float kSprintSwitchTime = 0.44f;
constexpr float kGrenadeDisplayTime = 2;
// Slots run from 0 to 8, and each has its own stored key and badge index.
constexpr int kVideoSlots = 9;

// Sets a clip's normalised time and speed and fades to it; a missing clip is skipped.
void PoseClip(engine::Animation* anim, const char* clip, float normalizedTime, float speed, float fade) {
  engine::AnimationState* s = anim ? anim->state(clip) : nullptr;
  if (!s) return;
  // The time is a share of the clip's length: 1 on a clip of 0.5 seconds gives 0.5, its end, and 0
  // gives its start.
  s->time = normalizedTime * s->length();
  s->speed = speed;
  // A negative fade sets time and speed but starts no cross-fade, which is how a weapon about to
  // be switched off is posed.
  if (fade >= 0) anim->CrossFade(clip, fade);
}

const char* SprintClip(const WeaponBehavior& w) {
  return w.pose.PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
}

bool ButtonDown(const engine::InputKey& key) { return Input::GetButtonDown(key); }
}  // namespace

// Gives null for an index out of range, an empty entry or an object without a WeaponBehavior, so
// callers can pass -1 or a stored index and test the result once.
WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size())) return nullptr;
  engine::GameObject* go = weaponOrder[index].get();
  return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

bool PlayerWeapons::Owned(int index) const {
  WeaponBehavior* w = WeaponAt(index);
  return w && w->inventory.haveWeapon;
}

// ---------------------------------------------------------------------------------------
// First frame

void PlayerWeapons::Start() {
  ShowBadgesFromKeys();
  CacheNeighbours();
  firstWeapon = 1;
  CollectWeapons();
  CreateAmmoDisplay();
  // Numbering comes before the grenade lookup below, because grenadeWeapon is copied from the
  // grenade's weaponNumber.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i)
    if (WeaponBehavior* w = WeaponAt(i)) w->inventory.weaponNumber = i;
  currentGrenade = 0;
  engine::GameObject* grenade = grenadeOrder.empty() ? nullptr : grenadeOrder[0].get();
  GrenadeWeaponBehaviorComponent = grenade ? grenade->GetComponent<WeaponBehavior>() : nullptr;
  if (WeaponBehavior* g = GrenadeWeaponBehaviorComponent.get()) grenadeWeapon = g->inventory.weaponNumber;

  // Index 0 stands in when the first weapon is not owned; SelectionAllowed lets index 0 through
  // without ownership.
  int first = Owned(firstWeapon) ? firstWeapon : 0;
  if (first == 0 && (!WeaponAt(0) || WeaponAt(0)->inventory.unarmed)) {
    // A scene whose level controller has not equipped this holder owns nothing: the chosen
    // primary comes out (and is owned) so the level stays playable.
    const int legacy = LegacyChoice();
    // LegacyChoice may give -1. WeaponAt then returns null and the selection stays at index 0.
    if (WeaponBehavior* w = WeaponAt(legacy)) {
      engine::Log::Info(engine::Str("PlayerWeapons: no weapon owned, bringing out ", legacy));
      w->inventory.haveWeapon = true;
      first = legacy;
    }
  }
  // The others are switched off before the first selection, so they do not show beside the chosen
  // weapon.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i)
    if (i != first && WeaponAt(i)) weaponOrder[i]->SetActive(false);
  StartSelect(first, false, false);
  // The level-start selection is instant (no sound, no lowering): it does not hold off
  // firing, reloading or the use action for the switch time.
  switchTime = -10;
  // With switchTime at -10 the hold would end at -10 + 0.87 = -9.13, before any game time, so
  // UpdateTimers leaves this flag false as well.
  switching = false;

  // The backup weapon cannot be dropped by the button and does not count as a carried weapon. This
  // has to be set before UpdateTotalWeapons, which reads addsToTotalWeaps.
  if (WeaponBehavior* b = WeaponAt(backupWeapon)) {
    b->inventory.droppable = false;
    b->inventory.addsToTotalWeaps = false;
  }
  UpdateTotalWeapons();
  FindSun();
  // Update returns early until this is set, so no input is handled with a half-built inventory.
  started_ = true;
}

// Applies in mode "2" alone. A badge marks a locked slot: it is shown unless the slot's key holds
// 1, and a key that was never written reads as 0, so it counts as locked.
void PlayerWeapons::ShowBadgesFromKeys() {
  if (Menu::Num != "2") return;
  for (int i = 0; i < kVideoSlots; ++i) SetBadge(i, engine::Prefs::GetInt(keys::ShowVideo(i), 0) != 1);
}

// Has to run before CollectWeapons and CreateAmmoDisplay, which take the player and the vitals
// from rig_.
void PlayerWeapons::CacheNeighbours() {
  engine::Game& g = game();
  myTransform_ = transform();
  engine::GameObject* cam = g.mainCamera();
  camera_ = cam ? cam->transform() : nullptr;
  rig_ = PlayerContext::Find(g);
}

void PlayerWeapons::CollectWeapons() {
  weaponBehaviors.clear();
  for (WeaponBehavior* w : gameObject()->GetComponentsInChildren<WeaponBehavior>(true)) weaponBehaviors.emplace_back(w);
  aSources.clear();
  for (engine::AudioSource* s : gameObject()->GetComponents<engine::AudioSource>()) aSources.emplace_back(s);
  // Weapon change sounds get a source of their own on the player, apart from the holder's sources
  // in aSources. Without a player none is added.
  if (engine::GameObject* player = rig_.player.get()) {
    engine::AudioSource* s = player->AddComponent<engine::AudioSource>();
    s->spatialBlend = 0;
    s->playOnAwake = false;
    aSource = s;
  }
}

// The template comes from the player's vitals; with no vitals or no template there is simply no
// display.
void PlayerWeapons::CreateAmmoDisplay() {
  if (ammoGuiObjInstance) return;  // the scene already placed one
  engine::GameObject* tmpl = rig_.vitals ? rig_.vitals->ammoGuiObj.get() : nullptr;
  if (!tmpl) return;
  ammoGuiObjInstance = game().Instantiate(*tmpl, engine::Vector3(0, 0, 0), transform()->rotation());
}

// A light already assigned is kept. Otherwise the first directional light that is active and
// enabled is taken, and with none the field stays null.
void PlayerWeapons::FindSun() {
  if (sunLightObj) return;
  for (engine::Light* l : game().FindObjectsOfType<engine::Light>())
    if (l->type == engine::LightType::Directional && l->isActiveAndEnabled()) {
      sunLightObj = l->gameObject();
      return;
    }
}

// The weapon the old holder brought out: the chosen primary, else the first firearm.
int PlayerWeapons::LegacyChoice() const {
  // A stored index with no weapon behind it falls through to the scan, which skips unarmed and
  // melee entries. -1 means that nothing suits.
  const int chosen = Get(keys::Weapon);
  if (WeaponAt(chosen)) return chosen;
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i)
    if (WeaponBehavior* w = WeaponAt(i); w && !w->inventory.unarmed && !w->melee.IsMeleeWeapon()) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------
// Every frame

void PlayerWeapons::Update() {
  if (!started_) return;
  // Runs ahead of the MayAct gate, so the return from a throw does not wait for conditions that
  // hold back player input.
  ReturnAfterThrow();
  if (MayAct()) {
    GrenadeSelect();
    OffhandGrenade();
    // The short sprint hold blocks drops, cycling and number keys, but not the two grenade actions
    // above.
    if (!sprintSwitching) {
      DropInput();
      Cycle();
      DirectKeys();
    }
  }
  // The timers are updated after the input, so MayAct works with the switching flag left by the
  // previous frame or by a selection since then.
  UpdateTimers();
  PauseAudio();
}

// A holder that is not carried by the camera follows it.
void PlayerWeapons::LateUpdate() {
  engine::Transform* cam = Camera();
  engine::Transform* me = transform();
  if (!cam || !me) return;
  // Any depth of parenting under the camera counts as carried. Moving such a holder would wipe out
  // its offset from the camera. For the rest the position is copied and the rotation is left
  // alone.
  for (engine::Transform* p = me->parent(); p; p = p->parent())
    if (p == cam) return;
  me->SetPosition(cam->position());
}

void PlayerWeapons::ReturnAfterThrow() {
  // The flag is cleared below, so one throw brings the previous weapon back once.
  if (!grenadeThrownState) return;
  StartSelect(prevWepToGrenIndex, false, true);
  pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
}

bool PlayerWeapons::MayAct() const {
  // The first two seconds of a level, a stopped time scale and a running switch all hold back
  // weapon input.
  if (Time::timeSinceLevelLoad() <= 2 || Time::timeScale() <= 0 || switching) return false;
  // Sprinting blocks input while the player is off the ground. With no movement component grounded
  // reads as true, so this test does not apply.
  if (!Read(rig_.movement, &FPSRigidBodyWalker::grounded, true) && Sprinting()) return false;
  WeaponBehavior* cur = CurrentWeapon();
  // Shooting blocks a living player only. With hit points below 1 the check passes, so DropInput
  // can still drop the weapon of a player who died while firing.
  if (cur && cur->shooting && HitPoints() >= 1) return false;
  return !Read(rig_.movement, &FPSRigidBodyWalker::holdingObject, false);
}

void PlayerWeapons::GrenadeSelect() {
  if (displayingGrenade || !ButtonDown(kSelectGrenade) || grenadeOrder.empty()) return;
  // A grenade counts as usable when it is owned and has ammunition; an index past the end or an
  // empty entry gives null.
  auto usable = [this](int k) {
    engine::GameObject* go = k < static_cast<int>(grenadeOrder.size()) ? grenadeOrder[k].get() : nullptr;
    WeaponBehavior* w = go ? go->GetComponent<WeaponBehavior>() : nullptr;
    return w && w->inventory.haveWeapon && w->magazine.ammo > 0 ? w : nullptr;
  };
  // Steps on by one and wraps: with three grenades, 2 is followed by 0. If that one is not usable
  // the current grenade stays the choice; those further along are not tried.
  const int next = currentGrenade + 1 < static_cast<int>(grenadeOrder.size()) ? currentGrenade + 1 : 0;
  if (usable(next)) currentGrenade = next;
  WeaponBehavior* g = usable(currentGrenade);
  // Only a grenade that may be selected starts the display: otherwise the previous weapon
  // would be "returned to" from a selection that never happened.
  if (!g || !SelectionAllowed(g->inventory.weaponNumber, true)) return;
  GrenadeWeaponBehaviorComponent = g;
  grenadeWeapon = g->inventory.weaponNumber;
  // Has to be stored while currentWeapon still names the old weapon, since DisplayGrenadeSwitch
  // selects this index afterwards.
  prevWepToGrenIndex = currentWeapon;
  displayingGrenade = true;
  // The display flag lasts 2 seconds from here, while the previous weapon is asked for after 1
  // second. Until the flag clears, another grenade selection or an off-hand throw is refused.
  grenDisplayTime = Time::time();
  StartSelect(grenadeWeapon, true, false);
  StartRoutine("DisplayGrenadeSwitch", DisplayGrenadeSwitch());
}

void PlayerWeapons::OffhandGrenade() {
  WeaponBehavior* g = GrenadeWeaponBehaviorComponent.get();
  // Nothing to do without a grenade or its ammunition, when the grenade is already in hand, or
  // while a display or an earlier pull is still running.
  if (!g || currentWeapon == grenadeWeapon || g->magazine.ammo <= 0 || displayingGrenade || pullGrenadeState) return;
  if (!Input::GetButton(kThrowGrenade)) return;
  // The pull state blocks every later selection until the throw returns the previous
  // weapon, so the throw starts only when the grenade itself can be selected.
  if (!SelectionAllowed(grenadeWeapon, true)) return;
  offhandThrowActive = true;
  // ReturnAfterThrow brings this weapon back once the grenade has left the hand.
  prevWepToGrenIndex = currentWeapon;
  StartSelect(grenadeWeapon, true, false);
  pullGrenadeState = true;
  grenadeThrownState = false;
}

void PlayerWeapons::DropInput() {
  WeaponBehavior* cur = CurrentWeapon();
  if (!cur) return;
  const bool press = ButtonDown(kDropWeapon) || Input::GetAxis(kXboxDpadY) < -0.5f;
  // Index 0 cannot be dropped by the button, and neither can a weapon marked as not droppable or
  // one with dropWillDupe set.
  if (press && currentWeapon != 0 && !pullGrenadeState && !Sprinting() && cur->inventory.droppable &&
      !cur->dropWillDupe) {
    DropWeapon(currentWeapon);
    return;
  }
  // Death drops the weapon in hand without a button press and past the checks above. deadDropped
  // makes it happen once, since hit points stay below 1 on the frames that follow.
  if (HitPoints() < 1 && !deadDropped) {
    cur->inventory.droppable = true;
    if (cur->flash.muzzleFlash) cur->flash.muzzleFlash->gameObject()->SetActive(false);
    deadDropped = true;
    DropWeapon(currentWeapon);
  }
}

void PlayerWeapons::Cycle() {
  if (!FirstPerson() || Time::timeScale() <= 0) return;
  float wheel = Input::GetAxis(kMouseScrollWheel);
  if (wheel == 0) wheel = Input::GetAxis(kMouseScrollwheel);
  const float dpadX = Input::GetAxis(kXboxDpadX);
  // Stepping back is tested first and returns, so it wins when both directions come in the same
  // frame.
  if (wheel < 0 || ButtonDown(kSelectPreviousWeapon) || dpadX < -0.5f) {
    if (int i = PreviousWeapon(); i >= 0) StartSelect(i, false, false);
    return;
  }
  // DropWeapon raises dropWeapon and the next SelectWeapon clears it. In between, the next weapon
  // comes out without a key press, provided another counted weapon is left.
  const bool afterDrop = dropWeapon && totalWeapons > 0;
  if (wheel > 0 || ButtonDown(kSelectNextWeapon) || dpadX > 0.5f || afterDrop)
    if (int i = NextWeapon(afterDrop); i >= 0) StartSelect(i, false, false);
}

// The current weapon is not a candidate, so a search that finds nothing else gives -1 instead of
// selecting it again. After a drop the backup weapon is passed over too.
bool PlayerWeapons::CycleCandidate(int i, bool afterDrop) const {
  WeaponBehavior* w = WeaponAt(i);
  return w && w->inventory.haveWeapon && w->inventory.cycleSelect && i != currentWeapon &&
         !(afterDrop && i == backupWeapon);
}

// Searches down from the current index to 0, then down from the end. With 1 and 4 owned and 1 in
// hand, the first pass finds nothing and the second reaches 4.
int PlayerWeapons::PreviousWeapon() const {
  const int last = static_cast<int>(weaponOrder.size()) - 1;
  if (currentWeapon > 0)
    for (int i = currentWeapon; i >= 0; --i)
      if (CycleCandidate(i, false)) return i;
  for (int i = last; i >= 0; --i)
    if (CycleCandidate(i, false)) return i;
  return -1;
}

int PlayerWeapons::NextWeapon(bool afterDrop) const {
  const int last = static_cast<int>(weaponOrder.size()) - 1;
  if (currentWeapon < last)
    for (int i = currentWeapon; i <= last; ++i)
      if (CycleCandidate(i, afterDrop)) return i;
  // The last index can be left out here: the pass above has tested it, or it is the weapon in
  // hand. With 1 and 4 owned and 4 the last index and in hand, this pass finds 1.
  for (int i = 0; i < last; ++i)
    if (CycleCandidate(i, afterDrop)) return i;
  return -1;
}

void PlayerWeapons::DirectKeys() {
  if (ButtonDown(kHolsterWeapon)) {
    // Holstering means selecting index 0, the hands.
    if (currentWeapon != 0) StartSelect(0, false, false);
    return;
  }
  // Key k selects index k, though its entry in the key table is k - 1. The first pressed key ends
  // the search, even when its index is past the end or already in hand.
  for (int k = 1; k <= 9; ++k) {
    if (!ButtonDown(kWeaponKeys[k - 1])) continue;
    if (k < static_cast<int>(weaponOrder.size()) && k != currentWeapon) StartSelect(k, false, false);
    return;
  }
}

void PlayerWeapons::UpdateTimers() {
  const float now = Time::time();
  // The flag is worked out afresh from switchTime, so moving that time back shortens the hold. A
  // switch begun at 10 seconds lasts until 10.87.
  switching = now < switchTime + kSwitchTime;
  if (displayingGrenade && now > grenDisplayTime + kGrenadeDisplayTime) displayingGrenade = false;
  sprintSwitching = now < sprintSwitchTime + kSprintSwitchTime;
}

// Works on the holder's second source and does nothing if there is just one.
void PlayerWeapons::PauseAudio() {
  engine::AudioSource* second = aSources.size() > 1 ? aSources[1].get() : nullptr;
  if (!second) return;
  if (Time::timeScale() <= 0) {
    if (second->isPlaying()) {
      second->Pause();
      // Remembers that the pause came from here, so a source that was not playing when time
      // stopped is not resumed later.
      audioPaused = true;
    }
  } else if (audioPaused) {
    second->UnPause();
    audioPaused = false;
  }
}

// ---------------------------------------------------------------------------------------
// Selection

void PlayerWeapons::StartSelect(int index, bool isOffhandThrow, bool endOffhandThrow) {
  // isOffhandThrow admits a weapon with cycleSelect off and mutes the change sound;
  // endOffhandThrow marks the return to the previous weapon after a grenade.
  StartRoutine("SelectWeapon", SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// Index 0 needs no ownership, but it still needs an object with a WeaponBehavior. The grenade
// callers ask this beforehand, so that they do not set their own state for a selection that would
// be refused.
bool PlayerWeapons::SelectionAllowed(int index, bool isOffhandThrow) const {
  WeaponBehavior* w = WeaponAt(index);
  if (!w) return false;
  if (!w->inventory.haveWeapon && index != 0) return false;
  if (!w->inventory.cycleSelect && !isOffhandThrow) return false;
  return !Read(rig_.movement, &FPSRigidBodyWalker::hideWeapon, false) && !pullGrenadeState;
}

engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  // Cleared before the check, so a drop's request for the next weapon is used up even when this
  // selection is refused.
  dropWeapon = false;
  if (!SelectionAllowed(index, isOffhandThrow)) co_return;
  // Taking any other weapon marks the hands as not owned, which keeps index 0 out of
  // CycleCandidate.
  if (index != 0)
    if (WeaponBehavior* hands = WeaponAt(0)) hands->inventory.haveWeapon = false;
  // Has to come before BringOut, because it works on the weapon that currentWeapon still names.
  PutDownCurrent();
  switchTime = Time::time();
  switching = true;
  PlayChangeEffects(isOffhandThrow);
  if (Time::timeSinceLevelLoad() > 2) {
    WeaponBehavior* target = WeaponAt(index);
    // Sets how far the view model is moved for the change, with a larger value for vertical
    // weapons. BringOut sets it back to 0.
    Write(rig_.aiming, &Ironsights::switchMove,
          target && target->pose.verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f);
    // Gives the old weapon 0.2 seconds before it is switched off. In the first two seconds of a
    // level the wait and the movement are both left out.
    co_await engine::Wait(0.2);
  }
  // The order may have changed while this selection waited.
  if (!WeaponAt(index)) co_return;
  // Parks the other weapons in the order, not just the outgoing one, so a selection that was cut
  // short leaves no second weapon showing.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    if (i == index) BringOut(i, endOffhandThrow);
    else ParkWeapon(i);
  }
}

void PlayerWeapons::PutDownCurrent() {
  Write(rig_.vitals, &FPSPlayer::zoomed, false);
  WeaponBehavior* cur = CurrentWeapon();
  if (!cur) return;
  // The light parts are turned off one by one because each may be missing.
  if (cur->flashlight.useLight) {
    if (cur->flashlight.lightConeMesh) cur->flashlight.lightConeMesh->SetEnabled(false);
    if (cur->flashlight.spot) cur->flashlight.spot->SetEnabled(false);
    if (cur->flashlight.point) cur->flashlight.point->SetEnabled(false);
  }
  engine::Animation* model = cur->WeaponAnimationComponent.get();
  // A reload that loads rounds one by one can be cut off halfway. The model is faded back to its
  // neutral pose and the count restarts at 0 for the next reload.
  if (cur->magazine.LoadsOneByOne() && cur->reloading() && model && model->state("Neutral")) {
    PoseClip(model, "Neutral", 0, 1.5f, 0.3f);
    cur->bulletsReloaded = 0;
  }
  Write(rig_.aiming, &Ironsights::reloading, false);
  // Without this the reload could go on for a weapon that is being put away.
  cur->StopRoutine("Reload");
}

void PlayerWeapons::PlayChangeEffects(bool isOffhandThrow) {
  // Sound and camera movement are left out in the first second of a level, so the opening
  // selection is quiet.
  if (Time::timeSinceLevelLoad() > 1) {
    if (!isOffhandThrow && !displayingGrenade)
      if (engine::AudioSource* s = aSource.get(); s && changesnd) s->PlayOneShot(changesnd, 1);
    engine::Transform* cam = Camera();
    engine::Animation* camAnim = cam ? cam->gameObject()->GetComponent<engine::Animation>() : nullptr;
    if (camAnim && camAnim->state("CameraSwitch")) {
      camAnim->state("CameraSwitch")->speed = 1;
      // Rewinding lets the camera clip start from the beginning when weapons are changed in quick
      // succession.
      camAnim->Rewind("CameraSwitch");
      camAnim->CrossFade("CameraSwitch", 0.1f);
    }
  }
  WeaponBehavior* cur = CurrentWeapon();
  if (!cur) return;
  const bool run = Read(rig_.movement, &FPSRigidBodyWalker::canRun, false) ||
                   Read(rig_.movement, &FPSRigidBodyWalker::proneMove, false);
  // While running, the sprint clip is set to its end with no fade; otherwise it starts from 0 at
  // speed 1.5 and takes the weapon towards the sprint pose.
  PoseClip(cur->AnimationComponent.get(), SprintClip(*cur), run ? 1.0f : 0.0f, run ? 1.0f : 1.5f,
           run ? -1.0f : 0.00025f);
}

// Expects an index that WeaponAt accepts: neither the weapon nor its object is tested here, and
// SelectWeapon checks both just before.
void PlayerWeapons::BringOut(int index, bool endOffhandThrow) {
  WeaponBehavior* w = WeaponAt(index);
  engine::GameObject* go = weaponOrder[index].get();
  // Aiming, vitals and camera are pointed at the new weapon before it is activated and
  // initialized, so code that runs in those steps finds the new links.
  if (Ironsights* aim = rig_.aiming.get()) {
    aim->gun = w->transform();
    aim->gunObj = go;
    aim->WeaponBehaviorComponent = w;
  }
  Write(rig_.vitals, &FPSPlayer::WeaponBehaviorComponent, w);
  Write(rig_.camera, &CameraControl::gun, go);
  CurrentWeaponBehaviorComponent = w;
  go->SetActive(true);
  if (endOffhandThrow) {
    w->isOffhandThrow = true;
    // Shortens the hold after a throw: at 10 seconds switchTime becomes 9.5, so input is free at
    // 10.37 instead of 10.87.
    switchTime = Time::time() - 0.5f;
  }
  w->InitializeWeapon();
  currentWeapon = index;
  engine::Transform* t = go->transform();
  const engine::Vector3 p = t->localPosition();
  t->SetLocalPosition(engine::Vector3(p.x, p.y - 0.3f, p.z));  // rises back into view as it readies
  // Uses the same two-second limit as SelectWeapon, so the value is reset in the cases where it
  // was set.
  if (Time::timeSinceLevelLoad() > 2) Write(rig_.aiming, &Ironsights::switchMove, 0.0f);
  const bool run = Read(rig_.movement, &FPSRigidBodyWalker::canRun, false) ||
                   Read(rig_.movement, &FPSRigidBodyWalker::proneMove, false);
  // Starts at the end of the sprint clip. Standing, speed -1.5 plays it backwards, out of the
  // sprint pose; while running it keeps a forward speed.
  PoseClip(w->AnimationComponent.get(), SprintClip(*w), 1, run ? 1.5f : -1.5f, 0.00025f);
}

void PlayerWeapons::ParkWeapon(int index) {
  WeaponBehavior* w = WeaponAt(index);
  if (!w) return;
  w->transform()->SetPosition(transform()->position());
  // The pose is set while the object is still active. It leaves the clip at its end, which goes
  // with sprintState being true and is where BringOut starts.
  PoseClip(w->AnimationComponent.get(), SprintClip(*w), 1, 1, -1);
  w->sprintState = true;
  w->gameObject()->SetActive(false);
}

engine::Routine PlayerWeapons::DisplayGrenadeSwitch() {
  // The grenade is shown for one second, and then the weapon stored by GrenadeSelect is asked for
  // again.
  co_await engine::Wait(1);
  StartSelect(prevWepToGrenIndex, false, true);
}

// ---------------------------------------------------------------------------------------
// Drops and totals

void PlayerWeapons::DropWeapon(int weapon) {
  WeaponBehavior* w = WeaponAt(weapon);
  if (!w) return;
  // Ownership goes first, so that the recount below and the choice of the next weapon no longer
  // include this one.
  w->inventory.haveWeapon = false;
  if (aSources.size() > 1 && aSources[1]) aSources[1]->Stop();
  const bool dead = HitPoints() < 1;
  const float forward = Read(rig_.movement, &FPSRigidBodyWalker::inputY, 0.0f);
  // The throw is stronger when moving forward. Alive it is 8 forward, 4 standing and 2 backward;
  // dead it is 4 forward and 2 otherwise.
  const float a = dead ? (forward > 0 ? 4.0f : 2.0f) : (forward > 0 ? 8.0f : forward < 0 ? 2.0f : 4.0f);
  // Asks Cycle for the next weapon. The backup weapon does not raise the flag while the player
  // lives, and index 0 does not raise it at all.
  if ((dead || currentWeapon != backupWeapon) && currentWeapon != 0) dropWeapon = true;
  UpdateTotalWeapons();
  ThrowDropCopy(*w, a);
  // A dead player goes straight to the hands, and no other weapon is looked for.
  if (dead) {
    StartSelect(0, false, false);
    return;
  }
  // With no counted weapon left Cycle would not act on the flag, so the replacement is chosen
  // here: the backup weapon if it is owned and hit points are above 1, otherwise index 0.
  if (totalWeapons == 0 && currentWeapon != 0 && currentWeapon != backupWeapon)
    StartSelect(Owned(backupWeapon) && HitPoints() > 1 ? backupWeapon : 0, false, false);
}

void PlayerWeapons::ThrowDropCopy(WeaponBehavior& w, float impulse) {
  engine::GameObject* tmpl = w.inventory.weaponDropObj.get();
  engine::Transform* cam = Camera();
  if (!tmpl || !cam) return;
  // Without a linked player the camera's own direction is used for the throw.
  engine::Transform* player = rig_.player ? rig_.player->transform() : cam;
  const engine::Vector3 fwd = player->forward();
  // The copy appears a quarter unit ahead of the camera and a quarter unit below it.
  const engine::Vector3 at = cam->position() + fwd * 0.25f - engine::Vector3(0, 0.25f, 0);
  engine::GameObject* copy = game().Instantiate(*tmpl, at, cam->rotation());
  engine::Rigidbody* body = copy ? copy->GetComponent<engine::Rigidbody>() : nullptr;
  // A copy without a rigid body stays where it was placed, with no push or spin.
  if (!body) return;
  body->AddForce(fwd * impulse, engine::ForceMode::Impulse);
  engine::Rng& rng = game().random();
  const engine::Transform* ct = copy->transform();
  // The spin about each of the two axes takes its sign from its own random draw, so a dropped
  // weapon can tumble in four ways.
  body->AddTorque(ct->up() * (rng.Range(0.0f, 1.0f) > 0.5f ? 7.0f : -7.0f), engine::ForceMode::Impulse);
  body->AddTorque(ct->right() * (rng.Range(0.0f, 1.0f) > 0.5f ? 7.0f : -7.0f), engine::ForceMode::Impulse);
}

void PlayerWeapons::UpdateTotalWeapons() {
  totalWeapons = 0;
  // Starts at 1, so the hands are not counted; weapons with addsToTotalWeaps off are left out too.
  for (int i = 1; i < static_cast<int>(weaponOrder.size()); ++i)
    if (WeaponBehavior* w = WeaponAt(i); w && w->inventory.haveWeapon && w->inventory.addsToTotalWeaps) ++totalWeapons;
}

// Goes through the weapons collected under the holder, not weaponOrder, and fills each magazine to
// its maximum. The total is then stale and is counted again.
void PlayerWeapons::GiveAllWeaponsAndAmmo() {
  for (const auto& r : weaponBehaviors)
    if (WeaponBehavior* w = r.get()) {
      w->inventory.haveWeapon = true;
      w->magazine.ammo = w->magazine.maxAmmo;
    }
  UpdateTotalWeapons();
}

// ---------------------------------------------------------------------------------------
// Weapon buttons and video unlock

void PlayerWeapons::weapon1() {
  engine::Log::Debug("11111111111");
  // The first three buttons need no video and select one index below their number: weapon1 takes
  // index 0 and weapon3 takes index 2.
  StartSelect(0, false, false);
}
void PlayerWeapons::weapon2() {
  engine::Log::Debug("22222222");
  StartSelect(1, false, false);
}
void PlayerWeapons::weapon3() {
  engine::Log::Debug("33333");
  StartSelect(2, false, false);
}
// From here to weapon12 the slot is the button's number less 4: weapon5 is slot 1 and weapon12 is
// slot 8. Slot 0 belongs to weapon4.
void PlayerWeapons::weapon5() { VideoSlot(1); }
void PlayerWeapons::weapon6() { VideoSlot(2); }
void PlayerWeapons::weapon7() { VideoSlot(3); }
void PlayerWeapons::weapon8() { VideoSlot(4); }
void PlayerWeapons::weapon9() { VideoSlot(5); }
void PlayerWeapons::weapon10() { VideoSlot(6); }
void PlayerWeapons::weapon11() { VideoSlot(7); }
void PlayerWeapons::weapon12() { VideoSlot(8); }
// These two read no video key; the ownership check in SelectionAllowed still applies to them.
void PlayerWeapons::weapon13() { StartSelect(15, false, false); }
void PlayerWeapons::weapon14() { StartSelect(16, false, false); }

// The first locked button always plays its video in mode "0" too.
void PlayerWeapons::weapon4() {
  const std::string& mode = Menu::Num;
  const bool unlocked = engine::Prefs::GetInt(keys::ShowVideo(0), 0) == 1;
  // The stored key is not consulted in this mode, so the video is requested even for a slot that
  // is already unlocked.
  if (mode == "0") {
    SetBadge(0, true);
    RequestVideo(0, "///////////////// ");
  } else if (mode == "2") {
    if (unlocked) {
      SetBadge(0, false);
      StartSelect(SlotWeapon(0), false, false);
    } else {
      RequestVideo(0, "_______________________ ");
    }
  } else {
    SetBadge(0, false);
  }
}

void PlayerWeapons::VideoSlot(int slot) {
  const std::string& mode = Menu::Num;
  // Unlike weapon4, these slots ask for no video in mode "0" and go straight to the unlocking
  // step.
  if (mode == "0") {
    SetBadge(slot, true);
    ShowVideo_CallBack(std::to_string(slot));
    return;
  }
  // In modes other than "0" and "2" the button just hides its badge and selects nothing.
  if (mode != "2") {
    SetBadge(slot, false);
    return;
  }
  if (engine::Prefs::GetInt(keys::ShowVideo(slot), 0) == 1) {
    SetBadge(slot, false);
    SelectUnlocked(slot);
  } else {
    // The badge stays until the video answers: a failed or skipped video leaves it locked.
    RequestVideo(slot, nullptr);
  }
}

// Slot 8 is the grenade, whose index is not fixed but found in Start. It passes isOffhandThrow, so
// a grenade with cycleSelect off is still accepted.
void PlayerWeapons::SelectUnlocked(int slot) {
  if (slot == 8) {
    StartSelect(grenadeWeapon, true, false);
    return;
  }
  if (slot == 7) {
    // Slot 7 covers two weapons, and presses alternate between them: index 11 while katana is
    // true, index 10 while it is false.
    const int target = katana ? 11 : 10;
    katana = !katana;
    StartSelect(target, false, false);
    return;
  }
  StartSelect(SlotWeapon(slot), false, false);
}

// The slots follow the three free weapons, so slot 0 is index 3 and slot 4 is index 7.
int PlayerWeapons::SlotWeapon(int slot) { return slot + 3; }

void PlayerWeapons::RequestVideo(int slot, const char* logPrefix) {
  // The text is copied into a string that the callback owns, because the answer may come after
  // this call has returned. A null prefix becomes empty and means no log line.
  std::string prefix = logPrefix ? logPrefix : "";
  ClientIdeSystem::Control(
      "ADShowVideo", "Weapons", TestPrefix(true),
      ClientIdeSystem::Guard<bool>(this, [slot, prefix](PlayerWeapons& self, bool ok) {
        // A refusal shows a message and leaves the key and the badge as they were, so the slot can
        // be tried again.
        if (!ok) {
          AdShow::AdAlert("奖励获取失败", "Watch videos to earn rewards");
          return;
        }
        if (!prefix.empty()) engine::Log::Debug(prefix + Menu::Num);
        self.ShowVideo_CallBack(std::to_string(slot));
        AdShow::AdAlert("解锁成功", " Unlocked for successfully");
      }));
}

void PlayerWeapons::SetBadge(int slot, bool shown) {
  // The button list may be shorter than the number of slots; a slot without a badge is passed
  // over.
  if (slot < 0 || slot >= static_cast<int>(VideoButton.size())) return;
  if (engine::GameObject* badge = VideoButton[slot].get()) badge->SetActive(shown);
}

void PlayerWeapons::ShowVideo_CallBack(const std::string& str) {
  int i = -1;
  // The whole text has to be a number. For "3x" parsing stops at the x and the end test refuses
  // it, an empty text gives an error, and "-1" parses but fails the range test.
  const auto [end, err] = std::from_chars(str.data(), str.data() + str.size(), i);
  // The slot comes back from outside: anything but 0 … 8 would write a key no button reads.
  if (err != std::errc() || end != str.data() + str.size() || i < 0 || i >= kVideoSlots) {
    engine::Log::Warning(engine::Str("PlayerWeapons: no video slot \"", str, "\""));
    return;
  }
  SetBadge(i, false);
  // Storing the key is what unlocks the slot: in mode "2" a later press then selects the weapon
  // without a video.
  engine::Prefs::SetInt(keys::ShowVideo(i), 1);
  // Slots 0 to 7 use the same offset as SlotWeapon, so slot 7 gives index 10 here and leaves
  // katana unchanged.
  if (i < 8) StartSelect(i + 3, false, false);
  else StartSelect(grenadeWeapon, true, false);
}

void PlayerWeapons::ShowVideoBegin_CallBack() {
  // Unlocks the first two slots without a video and selects index 3, the weapon of slot 0. The
  // badges are not touched.
  engine::Prefs::SetInt(keys::ShowVideo(0), 1);
  engine::Prefs::SetInt(keys::ShowVideo(1), 1);
  StartSelect(3, false, false);
}

void PlayerWeapons::ShowVideo() {
  gameObject()->SetActive(false);
  ClientIdeSystem::Control("ADShowVideo", "Unlock", ClientIdeSystem::Guard<bool>(this, [](PlayerWeapons& self, bool ok) {
                             if (!ok) return;
                             // One watched video unlocks two slots. Slot 1 comes second, so its
                             // weapon is the last one asked for.
                             self.ShowVideo_CallBack("0");
                             self.ShowVideo_CallBack("1");
                           }));
}

// ---------------------------------------------------------------------------------------
// Helpers

bool PlayerWeapons::Sprinting() const { return Read(rig_.movement, &FPSRigidBodyWalker::sprintActive, false); }
// With no camera control the view counts as first person, so cycling stays available.
bool PlayerWeapons::FirstPerson() const { return !Read(rig_.camera, &CameraControl::thirdPersonActive, false); }
// With no vitals the player counts as healthy at 100, which keeps the death drop from running.
float PlayerWeapons::HitPoints() const { return Read(rig_.vitals, &FPSPlayer::hitPoints, 100.0f); }

// Prefers the camera found in Start. If there was none, the main camera is looked up on each call,
// so one that appears later is still used.
engine::Transform* PlayerWeapons::Camera() const {
  if (camera_) return camera_.get();
  engine::GameObject* cam = game().mainCamera();
  return cam ? cam->transform() : nullptr;
}

// Names are tied to members by hand, so renaming a member leaves its registered name as it is. The
// links made in Start, such as rig_ and camera_, are not registered.
TOVAK_REGISTER(PlayerWeapons, engine::Component) {
  t.Field("weaponOrder", &PlayerWeapons::weaponOrder);
  t.Field("grenadeOrder", &PlayerWeapons::grenadeOrder);
  t.Field("VideoButton", &PlayerWeapons::VideoButton);
  t.Field("changesnd", &PlayerWeapons::changesnd);
  t.Field("shadeColor", &PlayerWeapons::shadeColor);
  t.Field("waterMuzzleFlashColor", &PlayerWeapons::waterMuzzleFlashColor);
  t.Field("sunLightObj", &PlayerWeapons::sunLightObj);
  t.Field("firstWeapon", &PlayerWeapons::firstWeapon);
  t.Field("maxWeapons", &PlayerWeapons::maxWeapons);
  t.Field("backupWeapon", &PlayerWeapons::backupWeapon);
  t.Field("shellParentTime", &PlayerWeapons::shellParentTime);
  t.Field("shellDzParentTime", &PlayerWeapons::shellDzParentTime);
  t.Field("shellBtParentTime", &PlayerWeapons::shellBtParentTime);
  // Runtime state: the inventory as collected and selected.
  t.State("weaponBehaviors", &PlayerWeapons::weaponBehaviors);
  t.State("grenadeWeapon", &PlayerWeapons::grenadeWeapon);
  t.State("currentGrenade", &PlayerWeapons::currentGrenade);
  t.State("totalWeapons", &PlayerWeapons::totalWeapons);
  t.State("currentWeapon", &PlayerWeapons::currentWeapon);
  t.State("CurrentWeaponBehaviorComponent", &PlayerWeapons::CurrentWeaponBehaviorComponent);
  t.State("GrenadeWeaponBehaviorComponent", &PlayerWeapons::GrenadeWeaponBehaviorComponent);
  // Runtime state: switching, grenade and drop progress.
  t.State("switchTime", &PlayerWeapons::switchTime);
  t.State("switching", &PlayerWeapons::switching);
  t.State("sprintSwitchTime", &PlayerWeapons::sprintSwitchTime);
  t.State("sprintSwitching", &PlayerWeapons::sprintSwitching);
  t.State("displayingGrenade", &PlayerWeapons::displayingGrenade);
  t.State("grenDisplayTime", &PlayerWeapons::grenDisplayTime);
  t.State("prevWepToGrenIndex", &PlayerWeapons::prevWepToGrenIndex);
  t.State("pullGrenadeState", &PlayerWeapons::pullGrenadeState);
  t.State("grenadeThrownState", &PlayerWeapons::grenadeThrownState);
  t.State("offhandThrowActive", &PlayerWeapons::offhandThrowActive);
  t.State("dropWeapon", &PlayerWeapons::dropWeapon);
  t.State("deadDropped", &PlayerWeapons::deadDropped);
  t.State("katana", &PlayerWeapons::katana);
  // Runtime state: sound sources and the ammunition display it creates.
  t.State("aSources", &PlayerWeapons::aSources);
  t.State("aSource", &PlayerWeapons::aSource);
  t.State("ammoGuiObjInstance", &PlayerWeapons::ammoGuiObjInstance);
  t.State("audioPaused", &PlayerWeapons::audioPaused);
  // The methods from here on can be reached by name. SelectWeapon and DisplayGrenadeSwitch are
  // routines that wait, and the weapon buttons take no arguments.
  t.Method("SelectWeapon", &PlayerWeapons::SelectWeapon);
  t.Method("DisplayGrenadeSwitch", &PlayerWeapons::DisplayGrenadeSwitch);
  t.Method("DropWeapon", &PlayerWeapons::DropWeapon);
  t.Method("UpdateTotalWeapons", &PlayerWeapons::UpdateTotalWeapons);
  t.Method("GiveAllWeaponsAndAmmo", &PlayerWeapons::GiveAllWeaponsAndAmmo);
  t.Method("weapon1", &PlayerWeapons::weapon1);
  t.Method("weapon2", &PlayerWeapons::weapon2);
  t.Method("weapon3", &PlayerWeapons::weapon3);
  t.Method("weapon4", &PlayerWeapons::weapon4);
  t.Method("weapon5", &PlayerWeapons::weapon5);
  t.Method("weapon6", &PlayerWeapons::weapon6);
  t.Method("weapon7", &PlayerWeapons::weapon7);
  t.Method("weapon8", &PlayerWeapons::weapon8);
  t.Method("weapon9", &PlayerWeapons::weapon9);
  t.Method("weapon10", &PlayerWeapons::weapon10);
  t.Method("weapon11", &PlayerWeapons::weapon11);
  t.Method("weapon12", &PlayerWeapons::weapon12);
  t.Method("weapon13", &PlayerWeapons::weapon13);
  t.Method("weapon14", &PlayerWeapons::weapon14);
  t.Method("ShowVideo", &PlayerWeapons::ShowVideo);
  t.Method("ShowVideo_CallBack", &PlayerWeapons::ShowVideo_CallBack);
  t.Method("ShowVideoBegin_CallBack", &PlayerWeapons::ShowVideoBegin_CallBack);
}

}  // namespace game
