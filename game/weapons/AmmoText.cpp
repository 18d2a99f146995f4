/*
 * Shows the two numbers held in ammoGui and ammoGui2 on the Text of its own object, rewriting it
 * only after a change. It looks up no weapon, so the line is as current as those fields.
 */
#include "game/weapons/AmmoText.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "game/weapons/AmmoDisplay.h"

namespace game {

void AmmoText::LateUpdate() {
  auto* out = gameObject()->GetComponent<engine::Text>();
  if (!out) return;
  if (ammoGui == shownLeft_ && ammoGui2 == shownAmmo_ && static_cast<int>(showMags) == shownMags_) return;
  shownLeft_ = ammoGui;
  shownAmmo_ = ammoGui2;
  shownMags_ = showMags;
  // For 12 and 48 this gives "12 / 48" with showMags and "48" without.
  out->text = AmmoDisplay::Format(true, showMags, ammoGui, ammoGui2);
}

TOVAK_REGISTER(AmmoText, engine::Component) {
  t.Field("ammoGui", &AmmoText::ammoGui);
  t.Field("ammoGui2", &AmmoText::ammoGui2);
  t.Field("horizontalOffset", &AmmoText::horizontalOffset);
  t.Field("verticalOffset", &AmmoText::verticalOffset);
  t.Field("horizontalOffsetAmt", &AmmoText::horizontalOffsetAmt);
  t.Field("verticalOffsetAmt", &AmmoText::verticalOffsetAmt);
  t.Field("showMags", &AmmoText::showMags);
}

}  // namespace game
