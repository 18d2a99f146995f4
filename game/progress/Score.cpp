/*
 * Does all its work in OnEnable, so each activation of a pop-up pays its score again. The label
 * comes from the virtual Label, which lets the headshot variant change only the wording.
 */
#include "game/progress/Score.h"

#include "engine/runtime/Game.h"
#include "engine/core/Warnings.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/TextMesh.h"
#include "game/progress/GoldText.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

TOVAK_GCC12_STRING_RESTRICT_BEGIN
std::string Score::Label() const { return "+" + std::to_string(score); }
TOVAK_GCC12_STRING_RESTRICT_END
std::string Scoreheadshot::Label() const { return "HEADSHOT \n +" + std::to_string(score); }

void Score::OnEnable() {
  engine::Game& g = game();
  if (engine::GameObject* cam = g.mainCamera()) transform()->LookAt(cam->transform()->position());
  if (auto* mesh = GetComponent<engine::TextMesh>()) mesh->text = Label();
  weapon = Get(keys::Weapon);
  // An index outside the weapon order adds no ammunition; the rest still runs.
  if (auto* inventory = g.FindObjectOfType<PlayerWeapons>())
    if (WeaponBehavior* w = inventory->WeaponAt(weapon)) {
      w->magazine.ammo += score;
      // Caps the reserve at 999 whatever the weapon's maxAmmo: 995 + 10 gives 1005, stored as 999.
      if (w->magazine.ammo >= 1000) w->magazine.ammo = 999;
    }
  Set(keys::GoldLevel, Get(keys::GoldLevel) + score);
  // The gold still missing stays the same: with a score of 50, 200 of 700 becomes 250 of 750.
  Set(keys::Gold, Get(keys::Gold) + score);
  if (auto* display = g.FindObjectOfType<GoldText>()) display->UpdateGold();
}

TOVAK_REGISTER(Score, engine::Component) {
  t.Field("score", &Score::score);
  // Runtime state: the weapon chosen, read from the progress store.
  t.State("weapon", &Score::weapon);
}
TOVAK_REGISTER(Scoreheadshot, Score) {}

}  // namespace game
