/*
 * Runs a prize box through one pass: the first touch by the player draws a number of turns and
 * starts the roulette, which cycles the icons and ends in GivePrize. What the roulette shows last
 * does not decide the prize; that is drawn separately at the end. A prize has to leave the box's
 * hierarchy before the box destroys itself.
 */
#include "game/weapons/Ammopickupmore.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "game/progress/ProgressKeys.h"

namespace game {

// Both halves must hold: a count of 4 or less, and either key equal to 1. The keys are read afresh
// on each call, so the answer can change between a roulette turn and the final draw.
bool Ammopickupmore::MorvekInPlay() {
  return Get(keys::Morveknumber) <= 4 && (Get(keys::Morvek1) == 1 || Get(keys::Morvek) == 1);
}

void Ammopickupmore::OnTriggerEnter(engine::Collider& other) {
  if (enter || !other.gameObject()->CompareTag("Player")) return;
  enter = true;
  // Set before the routine starts, because Roulette uses i as its loop count.
  i = engine::Random::Range(5, 10);
  PlayOpenSound();
  StartRoutine("Roulette", Roulette());
}

void Ammopickupmore::PlayOpenSound() {
  auto* audio = GetComponent<engine::AudioSource>();
  if (!audio) return;
  audio->SetEnabled(true);
  std::string error;
  if (engine::AudioClipRef clip = engine::AudioClip::TryLoad("Sounds/boxopen", &error)) audio->clip = clip;
  if (audio->clip) audio->Play();
}

void Ammopickupmore::ShowOnly(engine::GameObject* shown) {
  for (engine::GameObject* go : {minigun.get(), rpg.get(), morvekicon.get(), zombieicon.get()})
    if (go) go->SetActive(go == shown);
}

// A turn lasts 0.6 s, or 0.8 s with the Morvek icon, so i = 5 runs for about 3 s or 4 s.
engine::Routine Ammopickupmore::Roulette() {
  while (i > 0) {
    ShowOnly(minigun.get());
    co_await engine::Wait(0.2);
    ShowOnly(rpg.get());
    co_await engine::Wait(0.2);
    if (MorvekInPlay()) {
      ShowOnly(morvekicon.get());
      co_await engine::Wait(0.2);
    }
    ShowOnly(zombieicon.get());
    --i;
    co_await engine::Wait(0.2);
  }
  GivePrize();
}

void Ammopickupmore::GivePrize() {
  const int prize = engine::Random::Range(1, 5);
  engine::GameObject* offered = nullptr;
  if (prize == 3 && MorvekInPlay()) {
    Release(morvek.get());
  } else if (prize == 2) {
    offered = rpg.get();
  } else if (prize == 4) {
    Release(zombie.get());
  } else {
    offered = minigun.get();  // 1, or a 3 while no Morvek is in play
  }
  // After an enemy was released, offered is null and matches none of the four objects, so all of
  // them are switched off.
  ShowOnly(offered);
  Offer(offered);
  game().Destroy(gameObject());
}

void Ammopickupmore::Offer(engine::GameObject* pickup) {
  if (!pickup) return;
  pickup->SetActive(true);
  pickup->SetTag("Usable");
  pickup->transform()->SetParent(nullptr);  // it outlives the box
}

void Ammopickupmore::Release(engine::GameObject* enemy) {
  if (!enemy) return;
  enemy->SetActive(true);
  enemy->transform()->SetParent(nullptr);
}

TOVAK_REGISTER(Ammopickupmore, engine::Component) {
  t.Field("minigun", &Ammopickupmore::minigun);
  t.Field("rpg", &Ammopickupmore::rpg);
  t.Field("morvekicon", &Ammopickupmore::morvekicon);
  t.Field("zombieicon", &Ammopickupmore::zombieicon);
  t.Field("morvek", &Ammopickupmore::morvek);
  t.Field("zombie", &Ammopickupmore::zombie);
  // Runtime state: whether the box is open and the roulette turns left.
  t.State("enter", &Ammopickupmore::enter);
  t.State("i", &Ammopickupmore::i);
  t.Method("Roulette", &Ammopickupmore::Roulette);
}

}  // namespace game
