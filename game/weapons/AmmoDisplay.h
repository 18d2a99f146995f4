#pragma once
// The HUD's ammunition line: the held weapon's rounds in the magazine and its reserve,
// "12 / 48", written into a canvas Text each frame. Weapons without a magazine (bow,
// grenades) show only the reserve; melee and empty hands show nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

class PlayerWeapons;

class AmmoDisplay : public engine::Component {
 public:
  engine::Ref<PlayerWeapons> weapons;
  engine::Ref<engine::Text> text;

  // After the weapons' Update, so a shot or reload of this frame is already counted.
  void LateUpdate() override;

  // The line for these numbers ("" for a weapon that counts no ammunition).
  static std::string Format(bool counts, bool magazine, int bulletsLeft, int ammo);

 private:
  // What is on screen now: the text is only rebuilt when a number changes, so a steady
  // frame allocates nothing.
  int shownLeft_ = -1, shownAmmo_ = -1, shownKind_ = -1;
};

}  // namespace game
